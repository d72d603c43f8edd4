#include "ui/editors/zRelationshipEditState.h"

#include <utility>
#include <vector>

#include "model/zConstraint.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNameTemplates.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/editors/zLinkedAttributePairs.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zScopeExit.h"

namespace {

constexpr int kRowShift = 24;

}  // namespace

std::string FKTemplateWithName(std::string_view fkText, std::string_view nameText) {
  return ReplaceAllIgnoringCase(fkText, "%relname%", nameText);
}

bool MandatoryParentEditable(int typeIndex, bool subCategory) { return !subCategory && typeIndex == 1; }

int StoredRelationshipType(int typeIndex, bool subCategory, bool selfReference) {
  if (subCategory) return static_cast<int>(TVELRelationshipType::SubCategory);
  if (selfReference) return static_cast<int>(TVELRelationshipType::NonIdentifying);
  return typeIndex;
}

TRelationshipEditState::TRelationshipEditState(TVELRelationship& relationship)
    : relationship_(relationship),
      parent_(relationship.GetParentEntity()),
      child_(relationship.GetChildEntity()),
      oldType_(static_cast<int32_t>(relationship.RelationshipType)),
      oldMandatory_(relationship.MandatoryParent) {}

bool TRelationshipEditState::IsSubCategory() const {
  return relationship_.RelationshipType == TVELRelationshipType::SubCategory;
}

bool TRelationshipEditState::IsSelfReference() const { return parent_ != nullptr && parent_ == child_; }

TRelationshipEditShape TRelationshipEditState::Shape(bool hideLinkedAttributes) const {
  TRelationshipEditShape shape;
  const TVELDatabaseSettings* settings = relationship_.GetDatabaseSettings();
  shape.LinkedAttributesPage = !hideLinkedAttributes;
  shape.ConstraintOptionsPage = settings != nullptr && settings->enablefkconstraintoptions;
  shape.Integrity = settings != nullptr && settings->enablerefint;
  shape.FKNames = settings != nullptr && settings->enablefkconstraintnames;
  shape.SubCategory = IsSubCategory();
  shape.Phrases = !shape.SubCategory;
  shape.FKShift = shape.FKNames ? 0 : kRowShift;
  shape.TypeShift = shape.FKShift + (shape.SubCategory ? kRowShift : 0);
  if (settings != nullptr) {
    AddReferentialActionNames(settings->RefIntOnDelete, shape.DeleteRules);
    AddReferentialActionNames(settings->RefIntOnUpdate, shape.UpdateRules);
  }
  return shape;
}

TRelationshipEditValues TRelationshipEditState::ReadValues() const {
  TRelationshipEditValues v;
  v.NameTemplate = relationship_.NameTemplate;
  v.FKNameTemplate = relationship_.FKConstraint->NameTemplate;
  v.ParentPhrase = relationship_.ParentPhrase;
  v.ChildPhrase = relationship_.ChildPhrase;
  v.Cardinality = static_cast<int>(relationship_.Cardinality);
  v.TypeIndex = IsSubCategory() ? 0 : static_cast<int>(relationship_.RelationshipType);
  v.MandatoryParent = relationship_.MandatoryParent;
  v.DeleteRule = ReferentialActionName(relationship_.DeleteRule);
  v.UpdateRule = ReferentialActionName(relationship_.UpdateRule);
  v.Note = relationship_.Note;
  v.ToDo = relationship_.ToDo;
  v.ConstraintOptions = relationship_.FKConstraint->Options;
  return v;
}

std::string TRelationshipEditState::RelationshipNameTemplate() const {
  TVELProject* project = AppContext().ActiveProject;
  return project ? project->GetNameTemplates().GetValue("RELNAMETEMPLATE") : std::string();
}

std::string TRelationshipEditState::FKNameTemplate() const {
  TVELProject* project = AppContext().ActiveProject;
  return project ? project->GetNameTemplates().GetValue("FKCONNAMETEMPLATE") : std::string();
}

std::string TRelationshipEditState::ExpandedName(std::string_view nameText) const {
  return ExpandNameTemplate(&relationship_, nameText);
}

std::string TRelationshipEditState::ExpandedFKName(std::string_view fkText, std::string_view nameText) const {
  return ExpandNameTemplate(&relationship_, FKTemplateWithName(fkText, nameText));
}

void TRelationshipEditState::Check(const TRelationshipEditValues& values) {
  const TVELDatabaseSettings* settings = relationship_.GetDatabaseSettings();
  lastRefusal_ = TRelationshipRefusal::Name;
  const auto* model = dynamic_cast<const TVELNamedObjectsList*>(relationship_.Owner);
  relationship_.CheckName(ExpandedName(values.NameTemplate), "Relationship name", model == nullptr, false, nullptr, -1,
                          model);

  lastRefusal_ = TRelationshipRefusal::Other;
  TVELConstraint& fk = *relationship_.FKConstraint;
  if (fk.IsNameSupported()) {
    // Listing the child's constraints binds every foreign key into it to its
    // columns, which the project file keeps: put them back as they were, so
    // a check never changes what Cancel leaves.
    std::vector<std::pair<TVELConstraint*, TVELAttributeIDs>> bindings;
    if (child_ != nullptr && model != nullptr) {
      TVELObjectRefs incoming;
      CollectRelationshipsToChild(child_->ID, *model, incoming);
      for (TVELNamedObject* object : incoming)
        if (auto* r = dynamic_cast<TVELRelationship*>(object))
          bindings.emplace_back(r->FKConstraint.get(), r->FKConstraint->AttributeIDs);
    }
    const TScopeExit rebind([&] {
      for (auto& [constraint, ids] : bindings) constraint->AttributeIDs = ids;
    });
    TVELObjectRefs constraints;
    if (child_ != nullptr)
      for (TVELConstraint* constraint : child_->GetAllConstraints()) constraints.Add(constraint);
    fk.CheckName(ExpandedFKName(values.FKNameTemplate, values.NameTemplate), "Foreign key constraint name",
                 child_ == nullptr, true, nullptr, settings ? settings->maxconstraintnamelength : -1, &constraints);
  }
  if (!IsSubCategory() && values.TypeIndex == 0 && IsSelfReference())
    throw EVELError("A self referencing relationship may not be an identifying relationship.");

  // The cycle test reads the relationship's own type: it sees the proposed
  // one for the length of the test only, so a refusal writes nothing.
  const TVELRelationshipType stored = relationship_.RelationshipType;
  const TScopeExit restore([&] { relationship_.RelationshipType = stored; });
  relationship_.RelationshipType =
      static_cast<TVELRelationshipType>(StoredRelationshipType(values.TypeIndex, IsSubCategory(), IsSelfReference()));
  if (relationship_.CreatesIdentifyingCycle())
    throw EVELError(
        "Recursive relationship. The relationship will not be recursive when you make it's type \"non "
        "identifying\".");
  lastRefusal_ = TRelationshipRefusal::None;
}

void TRelationshipEditState::Write(const TRelationshipEditValues& values, const TLinkedAttributePairs* pairs) {
  const TVELDatabaseSettings* settings = relationship_.GetDatabaseSettings();
  TVELRelationship& r = relationship_;
  r.DeleteRule = ReferentialActionFromText(values.DeleteRule);
  r.UpdateRule = ReferentialActionFromText(values.UpdateRule);
  r.SetNameTemplate(values.NameTemplate);
  if (!IsSubCategory()) {
    r.Cardinality = static_cast<TVELCardinality>(values.Cardinality);
    r.RelationshipType =
        static_cast<TVELRelationshipType>(StoredRelationshipType(values.TypeIndex, false, IsSelfReference()));
    r.MandatoryParent = values.MandatoryParent;
  }
  r.ParentPhrase = values.ParentPhrase;
  r.ChildPhrase = values.ChildPhrase;
  r.Note = values.Note;
  r.ToDo = values.ToDo;
  if (settings != nullptr && settings->enablefkconstraintnames) r.FKConstraint->SetNameTemplate(values.FKNameTemplate);
  if (settings != nullptr && settings->enablefkconstraintoptions) r.FKConstraint->Options = values.ConstraintOptions;
  if (pairs != nullptr) pairs->Apply(r);
  if (static_cast<int32_t>(r.RelationshipType) != oldType_) r.ApplyRelationshipType();
  if (r.MandatoryParent != oldMandatory_) r.ApplyMandatoryParent();
  r.DoChange();
}

void TRelationshipEditState::Apply(const TRelationshipEditValues& values, const TLinkedAttributePairs* pairs) {
  Check(values);
  Write(values, pairs);
}

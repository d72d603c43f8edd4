/*
 * Renames many objects of the active project at once: to a default name template, to another
 * letter case, or to names a server has given to keys. ApplyNameTemplateToObjects and
 * ChangeCaseOfNames take the project and the undo list from the application context and raise when
 * no project is open, while FollowRenamedKeyNamesCommand is handed both model and list. Changes
 * are recorded within a TVELUndoTransaction, and each record call is guarded because the undo list
 * may be null.
 */
#include "project/zNamingTools.h"

#include <array>
#include <vector>

#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"

namespace {

// KindText is singular because NameTemplateInfoText adds the plural s itself. FindNameTemplateKind
// hands out pointers into this array, which stay valid for the whole run and are not to be freed.
constexpr std::array<TVELNameTemplateKind, 8> kKinds{{
    {"PKCONNAMETEMPLATE", "primary key constraint name"},
    {"FKCONNAMETEMPLATE", "foreign key constraint name"},
    {"NOTNULLCONNAMETEMPLATE", "not null constraint name"},
    {"DEFAULTCONNAMETEMPLATE", "default constraint name"},
    {"TUCONNAMETEMPLATE", "unique constraint name"},
    {"TCCONNAMETEMPLATE", "check table constraint name"},
    {"CCONNAMETEMPLATE", "check column constraint name"},
    {"RELNAMETEMPLATE", "relationship name"},
}};

// Check constraints are the one kind split by level: a check on a column answers to
// CCONNAMETEMPLATE, one on a table to TCCONNAMETEMPLATE. RELNAMETEMPLATE gives false here, since
// relationships are gathered separately by ApplyNameTemplateToObjects.
bool ConstraintMatchesKey(const TVELConstraint& constraint, std::string_view key) {
  using K = TVELConstraintKind;
  if (key == "PKCONNAMETEMPLATE") return constraint.Kind == K::PrimaryKey;
  if (key == "FKCONNAMETEMPLATE") return constraint.Kind == K::ForeignKey;
  if (key == "NOTNULLCONNAMETEMPLATE") return constraint.Kind == K::NotNull;
  if (key == "DEFAULTCONNAMETEMPLATE") return constraint.Kind == K::Default;
  if (key == "TUCONNAMETEMPLATE") return constraint.Kind == K::Unique;
  if (key == "TCCONNAMETEMPLATE")
    return constraint.Kind == K::Check && constraint.Level == TVELConstraintLevel::TableConstraint;
  if (key == "CCONNAMETEMPLATE")
    return constraint.Kind == K::Check && constraint.Level == TVELConstraintLevel::ColumnConstraint;
  return false;
}

TVELProject& ActiveProjectOrRaise() {
  if (AppContext().ActiveProject == nullptr) throw EVELError("No project is open.");
  return *AppContext().ActiveProject;
}

// A name change through the template when the object uses one, so that a
// templated name keeps following what it refers to.
bool ChangeNameCase(TVELNamedObject& object, TVELTextFormat format) {
  // Copied before the change, because the result is judged by the name the object ends up with,
  // not by the text that was formatted.
  const std::string before = object.GetName();
  if (object.UseNameTemplate)
    object.SetNameTemplate(FormatNameCase(format, object.NameTemplate));
  else
    object.SetName(FormatNameCase(format, before));
  return object.GetName() != before;
}

}  // namespace

const TVELNameTemplateKind* FindNameTemplateKind(std::string_view key) {
  for (const auto& kind : kKinds)
    if (key == kind.Key) return &kind;
  return nullptr;
}

std::string NameTemplateInfoText(std::string_view key, std::string_view currentTemplate) {
  const TVELNameTemplateKind* kind = FindNameTemplateKind(key);
  // For an unknown key the key itself is put into the sentence, so the text is never left with a
  // gap.
  const std::string kindText = kind != nullptr ? kind->KindText : std::string(key);
  return "Rename " + kindText + "s to the name defined by the default " + kindText + " template (" +
         std::string(currentTemplate) + ").\n\nNote: You can define the default name templates in the " +
         "project options dialog.";
}

// The objects are gathered before the undo action opens, so an unknown key, or a model without
// objects of that kind, returns 0 and opens no action.
int ApplyNameTemplateToObjects(std::string_view templateKey, TVELNameScope scope, std::string_view oldTemplate) {
  TVELProject& project = ActiveProjectOrRaise();
  TVELDataDictionary& model = project.DataDictionary;
  const std::string currentTemplate = project.GetNameTemplates().GetValue(templateKey);

  TVELObjectRefs objects;
  if (templateKey == "RELNAMETEMPLATE") {
    model.GetRelationships(objects);
  } else {
    TVELObjectRefs constraints;
    model.GetAllTableConstraints(constraints);
    for (TVELNamedObject* object : constraints.Items())
      if (auto* constraint = dynamic_cast<TVELConstraint*>(object))
        if (ConstraintMatchesKey(*constraint, templateKey)) objects.Add(constraint);
  }
  if (objects.Count() == 0) return 0;

  TVELUndoList* undo = AppContext().UndoList;
  int count = 0;
  TVELUndoTransaction action(undo, "apply name template: " + currentTemplate);
  for (TVELNamedObject* object : objects.Items()) {
    // Scope EmptyNames ignores oldTemplate. With scope All and old template X, an object carrying
    // X is renamed and one carrying Y is left alone; without an old template both are renamed,
    // unless they already carry the current one.
    bool rename = false;
    if (scope == TVELNameScope::EmptyNames)
      // A constraint the target cannot name reads an empty name.
      rename = object->GetName().empty();
    else if (oldTemplate.empty())
      rename = object->NameTemplate != currentTemplate;
    else
      rename = object->NameTemplate == oldTemplate;
    if (!rename) continue;
    // Recorded before the change, while the object still has its old name, as this call is not
    // given one.
    if (undo != nullptr) undo->RecordRenamed(object);
    object->SetNameTemplate(currentTemplate);
    ++count;
  }
  // If all objects were passed over, no empty action stays on the undo list.
  action.KeepIf(count > 0);
  return count;
}

bool TVELCaseChangeKinds::Any() const {
  return Entity || Relationship || SubCategory || Sequence || Trigger || Index || Attribute || Domain || View ||
         Procedure || Rule;
}

// Without settings nothing is offered. Entities, attributes, indexes, domains, relationships and
// subcategories have no flag here, as they do not depend on these settings.
TVELCaseChangeOffer CaseChangeOfferFor(const TVELDatabaseSettings* settings) {
  TVELCaseChangeOffer offer;
  if (settings == nullptr) return offer;
  offer.Trigger = settings->enabletriggers;
  offer.Sequence = settings->enablesequences;
  offer.View = settings->enableviews;
  offer.Procedure = settings->enableprocedures;
  offer.Rule = settings->enablerules;
  return offer;
}

int ChangeCaseOfNames(const TVELCaseChangeKinds& kinds, TVELTextFormat format) {
  TVELProject& project = ActiveProjectOrRaise();
  TVELUndoList* undo = AppContext().UndoList;
  // The action opens before the check so that a refusal, which records
  // nothing, drops it and leaves the list as it was.
  TVELUndoTransaction action(undo, "change case of names");
  if (!kinds.Any()) throw EVELError(kNoCaseKindMessage);

  int count = 0;
  // Whether a name changes is known only after trying, so the record follows the change and must
  // be given the old name. Names already in the wanted case are neither recorded nor counted.
  auto renameOwn = [&](TVELNamedObject& object) {
    const std::string oldName = object.GetName();
    if (!ChangeNameCase(object, format)) return;
    if (undo != nullptr) undo->RecordRenamed(&object, oldName);
    ++count;
  };

  // Walks a copy of the list, so renaming cannot disturb the loop.
  std::vector<TVELNamedObject*> topLevel = project.DataDictionary.Items();
  for (TVELNamedObject* object : topLevel) {
    auto* database = dynamic_cast<TVELDatabaseObject*>(object);
    if (database == nullptr) continue;
    switch (database->ObjectType) {
      case TVELObjectType::SubCategory: if (kinds.SubCategory) renameOwn(*object); break;
      case TVELObjectType::Sequence: if (kinds.Sequence) renameOwn(*object); break;
      case TVELObjectType::Rule: if (kinds.Rule) renameOwn(*object); break;
      case TVELObjectType::Procedure: if (kinds.Procedure) renameOwn(*object); break;
      case TVELObjectType::View: if (kinds.View) renameOwn(*object); break;
      case TVELObjectType::Domain: if (kinds.Domain) renameOwn(*object); break;
      case TVELObjectType::Relationship: if (kinds.Relationship) renameOwn(*object); break;
      case TVELObjectType::Entity: {
        // Spares the XML snapshot below when neither the entity nor its children are concerned.
        if (!(kinds.Entity || kinds.Attribute || kinds.Index || kinds.Trigger)) break;
        auto* entity = dynamic_cast<TVELEntity*>(object);
        if (entity == nullptr) break;
        // Taken before anything changes, since it serves as the earlier state if a child is
        // renamed.
        const std::string kept = entity->ToXML("");
        const std::string oldName = entity->GetName();
        const bool ownChanged = kinds.Entity && ChangeNameCase(*entity, format);
        int childChanges = 0;
        // Generic because attributes, indexes and triggers sit in lists of their own types. It
        // only counts; the changes are recorded once for the whole entity further down.
        auto children = [&](auto& list, bool chosen) {
          if (!chosen) return;
          const std::vector<TVELNamedObject*> items = list.Items();
          for (TVELNamedObject* child : items)
            if (ChangeNameCase(*child, format)) ++childChanges;
        };
        children(entity->Attributes, kinds.Attribute);
        children(entity->Indexes, kinds.Index);
        children(entity->Triggers, kinds.Trigger);
        // One record per entity. The snapshot already contains the entity's old name, so a changed
        // child makes a separate rename record needless; a change of the entity's name alone needs
        // just the lighter one.
        if (childChanges > 0) {
          if (undo != nullptr) undo->RecordModified(entity, kept);
        } else if (ownChanged) {
          if (undo != nullptr) undo->RecordRenamed(entity, oldName);
        }
        // Counts names, not records: an entity renamed along with two attributes adds 3.
        count += childChanges + (ownChanged ? 1 : 0);
        break;
      }
      default: break;
    }
  }
  // Reached only when no step has thrown.
  action.Keep();
  return count;
}

int FollowRenamedKeyNamesCommand(TVELUndoList* undo, TVELDataDictionary& model,
                                 const std::vector<TDBRestructure::TRenamedTable>& renamed) {
  // Worked out before the undo action opens, so that a run without affected keys returns without
  // one.
  const std::vector<std::pair<TVELConstraint*, std::string>> keys = KeysRenamedWithTables(model, renamed);
  if (keys.empty()) return 0;
  TVELUndoTransaction action(undo, "follow the database's key names");
  for (const auto& [key, name] : keys) {
    if (undo != nullptr) undo->RecordRenamed(key);
    // The server's name is set as the key's template, replacing the one it had.
    key->SetNameTemplate(name);
  }
  return static_cast<int>(keys.size());
}

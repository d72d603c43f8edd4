#include "model/zNameTemplates.h"

#include <utility>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zERDUtils.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Every occurrence of the placeholder, found without regard to case; the
// inserted value is not searched again by this replacement (later ones do).
void Replace(std::string& text, std::string_view placeholder, std::string_view value) {
  // Names are written on every save: found in place, nothing copied until a
  // placeholder is there.
  if (text.find('%') == std::string::npos) return;
  std::size_t at = FindTextFrom(placeholder, text, 1);
  if (at == 0) return;
  std::string out;
  std::size_t from = 0;
  for (; at != 0; at = FindTextFrom(placeholder, text, static_cast<long long>(from) + 1)) {
    out.append(text, from, at - 1 - from);
    out.append(value);
    from = at - 1 + placeholder.size();
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

bool HasPlaceholder(std::string_view text, std::string_view placeholder) {
  return text.find('%') != std::string_view::npos && FindTextFrom(placeholder, text, 1) != 0;
}

// For values that are dear to compute (names of other templated objects, a
// scan of the model): computed only when the text asks for them.
template <class Value>
void ReplaceWith(std::string& text, std::string_view placeholder, Value value) {
  if (HasPlaceholder(text, placeholder)) Replace(text, placeholder, value());
}

// Position counted from 1; 0 when the object is not in the list.
int PositionIn(const TVELNamedObjectsBase& list, const TVELNamedObject* object) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetObject(i) == object) return i + 1;
  return 0;
}

void ExpandEntityNames(std::string& text, const TVELEntity& entity) {
  Replace(text, "%quotedqualifiedtablename%", entity.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedtablename%", entity.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpletablename%", entity.GetQuotedName());
  Replace(text, "%nonquotedsimpletablename%", entity.GetNonQuotedName());
  Replace(text, "%tablename%", entity.GetNonQuotedName());
  Replace(text, "%table%", entity.GetNonQuotedName());
  Replace(text, "%tableabbreviation%", entity.Abbreviation);
  Replace(text, "%tableabb%", entity.Abbreviation);
}

void ExpandDomain(std::string& text, const TVELDomain& domain) {
  Replace(text, "%quotedqualifieddomainname%", domain.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifieddomainname%", domain.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpledomainname%", domain.GetQuotedName());
  Replace(text, "%nonquotedsimpledomainname%", domain.GetNonQuotedName());
  Replace(text, "%domainname%", domain.GetNonQuotedName());
}

void ExpandTrigger(std::string& text, const TVELTrigger& trigger) {
  if (const TVELEntity* entity = trigger.GetEntity()) ExpandEntityNames(text, *entity);
  // Trigger names are never qualified or quoted: every form gives the bare name.
  const std::string name = trigger.GetNonQuotedName();
  Replace(text, "%quotedqualifiedtriggername%", name);
  Replace(text, "%nonquotedqualifiedtriggername%", name);
  Replace(text, "%quotedsimpletriggername%", name);
  Replace(text, "%nonquotedsimpletriggername%", name);
  Replace(text, "%triggername%", name);
  Replace(text, "%trigger%", name);
}

void ExpandView(std::string& text, const TVELView& view) {
  Replace(text, "%quotedqualifiedviewname%", view.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedviewname%", view.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpleviewname%", view.GetQuotedName());
  Replace(text, "%nonquotedsimpleviewname%", view.GetNonQuotedName());
  Replace(text, "%viewname%", view.GetName());
  Replace(text, "%view%", view.GetName());
}

void ExpandSequence(std::string& text, const TVELSequence& sequence) {
  Replace(text, "%quotedqualifiedseqname%", sequence.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedseqname%", sequence.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpleseqname%", sequence.GetQuotedName());
  Replace(text, "%nonquotedsimpleseqname%", sequence.GetNonQuotedName());
  Replace(text, "%seqname%", sequence.GetName());
}

void ExpandIndex(std::string& text, const TVELIndex& index) {
  const TVELEntity* entity = index.GetEntity();
  if (entity != nullptr) ExpandEntityNames(text, *entity);
  Replace(text, "%counter%", IntToStr(entity ? PositionIn(entity->Indexes, &index) : 0));
  Replace(text, "%column%", index.Columns.Count() > 0 ? index.GetColumn(0)->GetName() : std::string());
}

void ExpandEntityConstraint(std::string& text, const TVELConstraint& constraint, const TVELEntity& entity) {
  // The primary key lives outside the table-constraint list and counts 0.
  Replace(text, "%counter%", IntToStr(PositionIn(entity.TableConstraints, &constraint)));
  Replace(text, "%quotedqualifiedtablename%", entity.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedtablename%", entity.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpletablename%", entity.GetQuotedName());
  Replace(text, "%nonquotedsimpletablename%", entity.GetNonQuotedName());
  Replace(text, "%tablename%", entity.GetNonQuotedName());
  Replace(text, "%tableabb%", entity.Abbreviation);
  Replace(text, "%tableabbreviation%", entity.Abbreviation);
  Replace(text, "%table%", entity.GetNonQuotedName());
  if (constraint.Kind == TVELConstraintKind::Unique && constraint.AttributeIDs.Count() == 1) {
    const auto* attribute = dynamic_cast<const TVELAttribute*>(
        entity.Attributes.FindByID(StrToIntDef(constraint.AttributeIDs.Get(0), -1)));
    const std::string name = attribute ? attribute->GetNonQuotedName() : std::string();
    Replace(text, "%column%", name);
    Replace(text, "%columnname%", name);
  }
}

// 0 when the relationship is outside a model.
int RelationshipCounter(const TVELRelationship& relationship) {
  const auto* model = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(&relationship));
  if (model == nullptr) return 0;
  int position = 0;
  for (const TVELNamedObject* object : *model) {
    const auto* other = dynamic_cast<const TVELRelationship*>(object);
    if (other == nullptr || other->ChildObjectID != relationship.ChildObjectID) continue;
    ++position;
    if (other == &relationship) return position;
  }
  return 0;
}

// "%<end>tableabbreviation%" wins: when the text holds it, "%<end>abb%" stays.
void ReplaceAbbreviation(std::string& text, std::string_view longForm, std::string_view shortForm,
                         const std::string& abbreviation) {
  if (HasPlaceholder(text, longForm))
    Replace(text, longForm, abbreviation);
  else
    Replace(text, shortForm, abbreviation);
}

void ExpandConstraint(std::string& text, const TVELConstraint& constraint) {
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(constraint.Owner)) {
    text = TVELNameTemplate::ExpandRelationship(*relationship, text);
    return;
  }
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(constraint.Owner)) {
    const TVELEntity* entity = attribute->GetEntity();
    if (constraint.Level != TVELConstraintLevel::ColumnConstraint || constraint.AttributeIDs.Count() != 1 ||
        entity == nullptr)
      return;
    const auto* target = dynamic_cast<const TVELAttribute*>(
        entity->Attributes.FindByID(StrToIntDef(constraint.AttributeIDs.Get(0), -1)));
    if (target != nullptr) text = TVELNameTemplate::ExpandAttribute(*target, text);
    return;
  }
  if (const auto* entity = dynamic_cast<const TVELEntity*>(constraint.Owner))
    ExpandEntityConstraint(text, constraint, *entity);
}

}  // namespace

std::string TVELNameTemplate::ExpandAttribute(const TVELAttribute& attribute, std::string_view text) {
  std::string out(text);
  Replace(out, "%columnname%", attribute.GetName());
  Replace(out, "%column%", attribute.GetName());
  const TVELEntity* entity = attribute.GetEntity();
  if (entity == nullptr) return out;
  Replace(out, "%quotedqualifiedtablename%", entity->GetQuotedQualifiedName());
  Replace(out, "%nonquotedqualifiedtablename%", entity->GetNonQuotedQualifiedName());
  Replace(out, "%quotedsimpletablename%", entity->GetQuotedName());
  Replace(out, "%nonquotedsimpletablename%", entity->GetNonQuotedName());
  // Unlike the entity's and the index's group: the plain name, delimiters kept.
  Replace(out, "%tablename%", entity->GetName());
  Replace(out, "%table%", entity->GetName());
  Replace(out, "%tableabbreviation%", entity->Abbreviation);
  Replace(out, "%tableabb%", entity->Abbreviation);
  Replace(out, "%counter%", IntToStr(PositionIn(entity->Attributes, &attribute)));
  return out;
}

std::string TVELNameTemplate::ExpandRelationship(const TVELRelationship& relationship, std::string_view text,
                                                 bool ownName) {
  std::string out(text);
  if (out.find('%') == std::string::npos) return out;
  const TVELRelationship& r = relationship;
  using NameForm = std::string (TVELDatabaseObject::*)() const;
  const std::pair<std::string_view, NameForm> ownNames[] = {
      {"%quotedqualifiedrelname%", &TVELDatabaseObject::GetQuotedQualifiedName},
      {"%nonquotedqualifiedrelname%", &TVELDatabaseObject::GetNonQuotedQualifiedName},
      {"%quotedsimplerelname%", &TVELDatabaseObject::GetQuotedName},
      {"%nonquotedsimplerelname%", &TVELDatabaseObject::GetNonQuotedName},
      {"%relname%", &TVELDatabaseObject::GetNonQuotedName},
      {"%relationshipname%", &TVELDatabaseObject::GetNonQuotedName},
  };
  for (const auto& [placeholder, form] : ownNames)
    ReplaceWith(out, placeholder, [&, form = form] { return ownName ? std::string() : (r.*form)(); });

  if (const TVELEntity* parent = r.GetParentEntity()) {
    ReplaceWith(out, "%parentquotedqualifiedtablename%", [&] { return parent->GetQuotedQualifiedName(); });
    ReplaceWith(out, "%parentnonquotedqualifiedtablename%", [&] { return parent->GetNonQuotedQualifiedName(); });
    ReplaceWith(out, "%parentquotedsimpletablename%", [&] { return parent->GetQuotedName(); });
    ReplaceWith(out, "%parentnonquotedsimpletablename%", [&] { return parent->GetNonQuotedName(); });
    ReplaceWith(out, "%parenttablename%", [&] { return parent->GetNonQuotedName(); });
    ReplaceWith(out, "%parent%", [&] { return parent->GetNonQuotedName(); });
    ReplaceAbbreviation(out, "%parenttableabbreviation%", "%parentabb%", parent->Abbreviation);
    ReplaceWith(out, "%parentcolumn%", [&] {
      std::vector<TVELAttribute*> keys;
      r.GetKeyAttributes(keys);
      return keys.empty() ? std::string() : keys.front()->GetName();
    });
  }

  if (const TVELEntity* child = r.GetChildEntity()) {
    ReplaceWith(out, "%childquotedqualifiedtablename%", [&] { return child->GetQuotedQualifiedName(); });
    ReplaceWith(out, "%childnonquotedqualifiedtablename%", [&] { return child->GetNonQuotedQualifiedName(); });
    // Qualified, unlike the parent's simple form: existing models were named so.
    ReplaceWith(out, "%childquotedsimpletablename%", [&] { return child->GetQuotedQualifiedName(); });
    ReplaceWith(out, "%childnonquotedsimpletablename%", [&] { return child->GetNonQuotedName(); });
    ReplaceWith(out, "%childtablename%", [&] { return child->GetNonQuotedName(); });
    ReplaceWith(out, "%child%", [&] { return child->GetNonQuotedName(); });
    ReplaceAbbreviation(out, "%childtableabbreviation%", "%childabb%", child->Abbreviation);
    ReplaceWith(out, "%childcolumn%", [&] {
      std::vector<TVELAttribute*> foreignKeys;
      r.GetFKAttributes(foreignKeys);
      return foreignKeys.empty() ? std::string() : foreignKeys.front()->GetName();
    });
  }

  ReplaceWith(out, "%counter%", [&] { return IntToStr(RelationshipCounter(r)); });
  return out;
}

std::string TVELNameTemplate::Expand() const {
  std::string text = Template;
  if (Subject == nullptr || text.find('%') == std::string::npos) return text;
  if (const auto* entity = dynamic_cast<const TVELEntity*>(Subject)) ExpandEntityNames(text, *entity);
  if (const auto* domain = dynamic_cast<const TVELDomain*>(Subject)) ExpandDomain(text, *domain);
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(Subject))
    text = ExpandRelationship(*relationship, text);
  if (const auto* trigger = dynamic_cast<const TVELTrigger*>(Subject)) ExpandTrigger(text, *trigger);
  if (const auto* view = dynamic_cast<const TVELView*>(Subject)) ExpandView(text, *view);
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(Subject)) text = ExpandAttribute(*attribute, text);
  if (const auto* index = dynamic_cast<const TVELIndex*>(Subject)) ExpandIndex(text, *index);
  if (const auto* sequence = dynamic_cast<const TVELSequence*>(Subject)) ExpandSequence(text, *sequence);
  if (const auto* constraint = dynamic_cast<const TVELConstraint*>(Subject)) ExpandConstraint(text, *constraint);
  return text;
}

std::string ExpandNameTemplate(const TVELNamedObject* object, std::string_view text) {
  return TVELNameTemplate(object, text).Expand();
}

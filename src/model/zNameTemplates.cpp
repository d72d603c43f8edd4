#include "model/zNameTemplates.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>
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

// Every placeholder is "%" letters "%", so an occurrence of one always starts
// at a "%" of the text and ends at the next one. The first such occurrence at
// or after from, the letters compared without regard to case; npos when none.
// This is the leftmost occurrence a plain caseless search would find.
std::size_t FindPlaceholder(std::string_view text, std::string_view letters, std::size_t from) {
  const std::size_t size = text.size();
  for (std::size_t open = from; open < size; ++open) {
    if (text[open] != '%') continue;
    const std::size_t close = open + letters.size() + 1;
    if (close >= size) return std::string_view::npos;
    if (text[close] != '%') continue;
    std::size_t k = 0;
    while (k < letters.size() && FoldUpper(text[open + 1 + k]) == FoldUpper(letters[k])) ++k;
    if (k == letters.size()) return open;
  }
  return std::string_view::npos;
}

// The text of a name while its placeholders are replaced one kind after the
// other. Each replacement works on the text the earlier ones left, so a value
// holding "%" can complete a placeholder for a later step. Names are expanded
// on every save and every uniqueness test, so most steps must cost nothing:
// the lengths of the runs between neighbouring "%" are kept as a bit set, and
// a placeholder whose length is not among them is absent without a search.
// Values are computed only for placeholders the text holds.
class TTemplateText {
public:
  // Room is made up front for the names that will replace placeholders, so
  // that the usual name grows without moving.
  explicit TTemplateText(std::string_view text) : runLengths_(RunLengths(text)) {
    if (MayHoldPlaceholders()) text_.reserve(text.size() + 48);
    text_.assign(text);
  }

  // Every occurrence, left to right; the inserted value is not searched again
  // by this replacement (later ones do).
  void Replace(std::string_view placeholder, std::string_view value) {
    const std::size_t at = Find(placeholder);
    if (at != std::string::npos) ReplaceFrom(at, placeholder, value);
  }
  // For values that are dear to compute (names of other templated objects, a
  // scan of the model): computed only when the text asks for them.
  template <class Value>
  void ReplaceWith(std::string_view placeholder, Value value) {
    const std::size_t at = Find(placeholder);
    if (at != std::string::npos) ReplaceFrom(at, placeholder, value());
  }
  // "%<end>tableabbreviation%" wins: when the text holds it, "%<end>abb%" stays.
  void ReplaceAbbreviation(std::string_view longForm, std::string_view shortForm, std::string_view abbreviation) {
    const std::size_t at = Find(longForm);
    if (at != std::string::npos)
      ReplaceFrom(at, longForm, abbreviation);
    else
      Replace(shortForm, abbreviation);
  }

  // False when no two "%" enclose anything: no placeholder can be there.
  bool MayHoldPlaceholders() const { return (runLengths_ >> 1) != 0; }
  std::string Take() { return std::move(text_); }

private:
  // The first occurrence; npos when none. Most calls end at the bit test,
  // which inlined is a test of a constant bit.
  [[gnu::always_inline]] std::size_t Find(std::string_view placeholder) const {
    const std::size_t length = placeholder.size() - 2;
    if (length >= 64 || ((runLengths_ >> length) & 1) == 0) return std::string::npos;
    return FindPlaceholder(text_, placeholder.substr(1, length), 0);
  }

  static uint64_t RunLengths(std::string_view text) {
    uint64_t lengths = 0;
    const char* end = text.data() + text.size();
    const auto next = [end](const char* from) { return static_cast<const char*>(std::memchr(from, '%', end - from)); };
    for (const char* open = text.empty() ? nullptr : next(text.data()); open != nullptr;) {
      const char* close = next(open + 1);
      if (close == nullptr) break;
      if (close - open - 1 < 64) lengths |= uint64_t{1} << (close - open - 1);
      open = close;
    }
    return lengths;
  }
  void Scan() { runLengths_ = RunLengths(text_); }

  // Replaced in place from the first occurrence at: the search goes on after
  // the inserted value, in the part of the text that is still as it was.
  void ReplaceFrom(std::size_t at, std::string_view placeholder, std::string_view value) {
    const std::string_view letters = placeholder.substr(1, placeholder.size() - 2);
    for (; at != std::string::npos; at = FindPlaceholder(text_, letters, at + value.size()))
      ReplaceAt(at, placeholder.size(), value);
    Scan();
  }

  // The general replace of the library guards against a value inside the
  // text; values here never are.
  void ReplaceAt(std::size_t at, std::size_t length, std::string_view value) {
    const std::size_t tail = text_.size() - at - length;
    if (value.size() > length) {
      text_.resize(text_.size() + (value.size() - length));
      std::memmove(text_.data() + at + value.size(), text_.data() + at + length, tail);
    } else if (value.size() < length) {
      std::memmove(text_.data() + at + value.size(), text_.data() + at + length, tail);
      text_.resize(text_.size() - (length - value.size()));
    }
    if (!value.empty()) std::memcpy(text_.data() + at, value.data(), value.size());
  }

  std::string text_;
  uint64_t runLengths_ = 0;  // bit n: two neighbouring "%" with n characters between them
};

// Position counted from 1; 0 when the object is not in the list.
int PositionIn(const TVELNamedObjectsBase& list, const TVELNamedObject* object) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetObject(i) == object) return i + 1;
  return 0;
}

void ExpandEntityNames(TTemplateText& text, const TVELEntity& entity) {
  text.ReplaceWith("%quotedqualifiedtablename%", [&] { return entity.GetQuotedQualifiedName(); });
  text.ReplaceWith("%nonquotedqualifiedtablename%", [&] { return entity.GetNonQuotedQualifiedName(); });
  text.ReplaceWith("%quotedsimpletablename%", [&] { return entity.GetQuotedName(); });
  text.ReplaceWith("%nonquotedsimpletablename%", [&] { return entity.GetNonQuotedName(); });
  text.ReplaceWith("%tablename%", [&] { return entity.GetNonQuotedName(); });
  text.ReplaceWith("%table%", [&] { return entity.GetNonQuotedName(); });
  text.Replace("%tableabbreviation%", entity.Abbreviation);
  text.Replace("%tableabb%", entity.Abbreviation);
}

void ExpandDomain(TTemplateText& text, const TVELDomain& domain) {
  text.ReplaceWith("%quotedqualifieddomainname%", [&] { return domain.GetQuotedQualifiedName(); });
  text.ReplaceWith("%nonquotedqualifieddomainname%", [&] { return domain.GetNonQuotedQualifiedName(); });
  text.ReplaceWith("%quotedsimpledomainname%", [&] { return domain.GetQuotedName(); });
  text.ReplaceWith("%nonquotedsimpledomainname%", [&] { return domain.GetNonQuotedName(); });
  text.ReplaceWith("%domainname%", [&] { return domain.GetNonQuotedName(); });
}

void ExpandTrigger(TTemplateText& text, const TVELTrigger& trigger) {
  if (const TVELEntity* entity = trigger.GetEntity()) ExpandEntityNames(text, *entity);
  // Trigger names are never qualified or quoted: every form gives the bare name.
  const auto name = [&] { return trigger.GetNonQuotedName(); };
  text.ReplaceWith("%quotedqualifiedtriggername%", name);
  text.ReplaceWith("%nonquotedqualifiedtriggername%", name);
  text.ReplaceWith("%quotedsimpletriggername%", name);
  text.ReplaceWith("%nonquotedsimpletriggername%", name);
  text.ReplaceWith("%triggername%", name);
  text.ReplaceWith("%trigger%", name);
}

void ExpandView(TTemplateText& text, const TVELView& view) {
  text.ReplaceWith("%quotedqualifiedviewname%", [&] { return view.GetQuotedQualifiedName(); });
  text.ReplaceWith("%nonquotedqualifiedviewname%", [&] { return view.GetNonQuotedQualifiedName(); });
  text.ReplaceWith("%quotedsimpleviewname%", [&] { return view.GetQuotedName(); });
  text.ReplaceWith("%nonquotedsimpleviewname%", [&] { return view.GetNonQuotedName(); });
  text.ReplaceWith("%viewname%", [&] { return view.GetName(); });
  text.ReplaceWith("%view%", [&] { return view.GetName(); });
}

void ExpandSequence(TTemplateText& text, const TVELSequence& sequence) {
  text.ReplaceWith("%quotedqualifiedseqname%", [&] { return sequence.GetQuotedQualifiedName(); });
  text.ReplaceWith("%nonquotedqualifiedseqname%", [&] { return sequence.GetNonQuotedQualifiedName(); });
  text.ReplaceWith("%quotedsimpleseqname%", [&] { return sequence.GetQuotedName(); });
  text.ReplaceWith("%nonquotedsimpleseqname%", [&] { return sequence.GetNonQuotedName(); });
  text.ReplaceWith("%seqname%", [&] { return sequence.GetName(); });
}

void ExpandIndex(TTemplateText& text, const TVELIndex& index) {
  const TVELEntity* entity = index.GetEntity();
  if (entity != nullptr) ExpandEntityNames(text, *entity);
  text.ReplaceWith("%counter%", [&] { return IntToStr(entity ? PositionIn(entity->Indexes, &index) : 0); });
  text.ReplaceWith("%column%",
                   [&] { return index.Columns.Count() > 0 ? index.GetColumn(0)->GetName() : std::string(); });
}

void ExpandEntityConstraint(TTemplateText& text, const TVELConstraint& constraint, const TVELEntity& entity) {
  // The primary key lives outside the table-constraint list and counts 0.
  text.ReplaceWith("%counter%", [&] { return IntToStr(PositionIn(entity.TableConstraints, &constraint)); });
  text.ReplaceWith("%quotedqualifiedtablename%", [&] { return entity.GetQuotedQualifiedName(); });
  text.ReplaceWith("%nonquotedqualifiedtablename%", [&] { return entity.GetNonQuotedQualifiedName(); });
  text.ReplaceWith("%quotedsimpletablename%", [&] { return entity.GetQuotedName(); });
  text.ReplaceWith("%nonquotedsimpletablename%", [&] { return entity.GetNonQuotedName(); });
  text.ReplaceWith("%tablename%", [&] { return entity.GetNonQuotedName(); });
  text.Replace("%tableabb%", entity.Abbreviation);
  text.Replace("%tableabbreviation%", entity.Abbreviation);
  text.ReplaceWith("%table%", [&] { return entity.GetNonQuotedName(); });
  if (constraint.Kind == TVELConstraintKind::Unique && constraint.AttributeIDs.Count() == 1) {
    const auto name = [&] {
      const auto* attribute = dynamic_cast<const TVELAttribute*>(
          entity.Attributes.FindByID(StrToIntDef(constraint.AttributeIDs.Get(0), -1)));
      return attribute ? attribute->GetNonQuotedName() : std::string();
    };
    text.ReplaceWith("%column%", name);
    text.ReplaceWith("%columnname%", name);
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

void ExpandAttributeGroup(TTemplateText& text, const TVELAttribute& attribute) {
  text.ReplaceWith("%columnname%", [&] { return attribute.GetName(); });
  text.ReplaceWith("%column%", [&] { return attribute.GetName(); });
  const TVELEntity* entity = attribute.GetEntity();
  if (entity == nullptr) return;
  text.ReplaceWith("%quotedqualifiedtablename%", [&] { return entity->GetQuotedQualifiedName(); });
  text.ReplaceWith("%nonquotedqualifiedtablename%", [&] { return entity->GetNonQuotedQualifiedName(); });
  text.ReplaceWith("%quotedsimpletablename%", [&] { return entity->GetQuotedName(); });
  text.ReplaceWith("%nonquotedsimpletablename%", [&] { return entity->GetNonQuotedName(); });
  // Unlike the entity's and the index's group: the plain name, delimiters kept.
  text.ReplaceWith("%tablename%", [&] { return entity->GetName(); });
  text.ReplaceWith("%table%", [&] { return entity->GetName(); });
  text.Replace("%tableabbreviation%", entity->Abbreviation);
  text.Replace("%tableabb%", entity->Abbreviation);
  text.ReplaceWith("%counter%", [&] { return IntToStr(PositionIn(entity->Attributes, &attribute)); });
}

void ExpandRelationshipGroup(TTemplateText& text, const TVELRelationship& r, bool ownName) {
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
    text.ReplaceWith(placeholder, [&, form = form] { return ownName ? std::string() : (r.*form)(); });

  // Finding an end is a look-up in the model: skipped when nothing is left to replace.
  if (!text.MayHoldPlaceholders()) return;
  if (const TVELEntity* parent = r.GetParentEntity()) {
    text.ReplaceWith("%parentquotedqualifiedtablename%", [&] { return parent->GetQuotedQualifiedName(); });
    text.ReplaceWith("%parentnonquotedqualifiedtablename%", [&] { return parent->GetNonQuotedQualifiedName(); });
    text.ReplaceWith("%parentquotedsimpletablename%", [&] { return parent->GetQuotedName(); });
    text.ReplaceWith("%parentnonquotedsimpletablename%", [&] { return parent->GetNonQuotedName(); });
    text.ReplaceWith("%parenttablename%", [&] { return parent->GetNonQuotedName(); });
    text.ReplaceWith("%parent%", [&] { return parent->GetNonQuotedName(); });
    text.ReplaceAbbreviation("%parenttableabbreviation%", "%parentabb%", parent->Abbreviation);
    text.ReplaceWith("%parentcolumn%", [&] {
      std::vector<TVELAttribute*> keys;
      r.GetKeyAttributes(keys);
      return keys.empty() ? std::string() : keys.front()->GetName();
    });
  }

  if (!text.MayHoldPlaceholders()) return;
  if (const TVELEntity* child = r.GetChildEntity()) {
    text.ReplaceWith("%childquotedqualifiedtablename%", [&] { return child->GetQuotedQualifiedName(); });
    text.ReplaceWith("%childnonquotedqualifiedtablename%", [&] { return child->GetNonQuotedQualifiedName(); });
    // Qualified, unlike the parent's simple form: existing models were named so.
    text.ReplaceWith("%childquotedsimpletablename%", [&] { return child->GetQuotedQualifiedName(); });
    text.ReplaceWith("%childnonquotedsimpletablename%", [&] { return child->GetNonQuotedName(); });
    text.ReplaceWith("%childtablename%", [&] { return child->GetNonQuotedName(); });
    text.ReplaceWith("%child%", [&] { return child->GetNonQuotedName(); });
    text.ReplaceAbbreviation("%childtableabbreviation%", "%childabb%", child->Abbreviation);
    text.ReplaceWith("%childcolumn%", [&] {
      std::vector<TVELAttribute*> foreignKeys;
      r.GetFKAttributes(foreignKeys);
      return foreignKeys.empty() ? std::string() : foreignKeys.front()->GetName();
    });
  }

  text.ReplaceWith("%counter%", [&] { return IntToStr(RelationshipCounter(r)); });
}

// A column constraint takes the group of the attribute it names.
void ExpandColumnConstraint(TTemplateText& text, const TVELConstraint& constraint, const TVELAttribute& owner) {
  const TVELEntity* entity = owner.GetEntity();
  if (constraint.Level != TVELConstraintLevel::ColumnConstraint || constraint.AttributeIDs.Count() != 1 ||
      entity == nullptr)
    return;
  const auto* target = dynamic_cast<const TVELAttribute*>(
      entity->Attributes.FindByID(StrToIntDef(constraint.AttributeIDs.Get(0), -1)));
  if (target != nullptr) ExpandAttributeGroup(text, *target);
}

void ExpandConstraint(TTemplateText& text, const TVELConstraint& constraint) {
  const TVELObject* owner = constraint.Owner;
  if (owner == nullptr) return;
  // Owners are nearly always of exactly one of these classes: told apart
  // without a cast, which would walk the class tree.
  const std::type_info& type = typeid(*owner);
  if (&type == &typeid(TVELAttribute))
    return ExpandColumnConstraint(text, constraint, static_cast<const TVELAttribute&>(*owner));
  if (&type == &typeid(TVELEntity))
    return ExpandEntityConstraint(text, constraint, static_cast<const TVELEntity&>(*owner));
  if (&type == &typeid(TVELRelationship))
    return ExpandRelationshipGroup(text, static_cast<const TVELRelationship&>(*owner), false);
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(owner))
    return ExpandRelationshipGroup(text, *relationship, false);
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(owner))
    return ExpandColumnConstraint(text, constraint, *attribute);
  if (const auto* entity = dynamic_cast<const TVELEntity*>(owner)) ExpandEntityConstraint(text, constraint, *entity);
}

// The subject's own group. The classes with a group derive from one another
// nowhere, so at most one applies; the exact class is tried first because it
// is a pointer comparison where a failed cast walks the class tree.
void ExpandSubject(TTemplateText& text, const TVELNamedObject& subject) {
  const std::type_info& type = typeid(subject);
  if (&type == &typeid(TVELConstraint))
    return ExpandConstraint(text, static_cast<const TVELConstraint&>(subject));
  if (&type == &typeid(TVELIndex)) return ExpandIndex(text, static_cast<const TVELIndex&>(subject));
  if (&type == &typeid(TVELAttribute)) return ExpandAttributeGroup(text, static_cast<const TVELAttribute&>(subject));
  if (&type == &typeid(TVELEntity)) return ExpandEntityNames(text, static_cast<const TVELEntity&>(subject));
  if (&type == &typeid(TVELRelationship))
    return ExpandRelationshipGroup(text, static_cast<const TVELRelationship&>(subject), false);
  const TVELNamedObject* s = &subject;
  if (const auto* entity = dynamic_cast<const TVELEntity*>(s)) return ExpandEntityNames(text, *entity);
  if (const auto* domain = dynamic_cast<const TVELDomain*>(s)) return ExpandDomain(text, *domain);
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(s))
    return ExpandRelationshipGroup(text, *relationship, false);
  if (const auto* trigger = dynamic_cast<const TVELTrigger*>(s)) return ExpandTrigger(text, *trigger);
  if (const auto* view = dynamic_cast<const TVELView*>(s)) return ExpandView(text, *view);
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(s)) return ExpandAttributeGroup(text, *attribute);
  if (const auto* index = dynamic_cast<const TVELIndex*>(s)) return ExpandIndex(text, *index);
  if (const auto* sequence = dynamic_cast<const TVELSequence*>(s)) return ExpandSequence(text, *sequence);
  if (const auto* constraint = dynamic_cast<const TVELConstraint*>(s)) return ExpandConstraint(text, *constraint);
}

}  // namespace

std::string TVELNameTemplate::ExpandAttribute(const TVELAttribute& attribute, std::string_view text) {
  TTemplateText out{text};
  if (out.MayHoldPlaceholders()) ExpandAttributeGroup(out, attribute);
  return out.Take();
}

std::string TVELNameTemplate::ExpandRelationship(const TVELRelationship& relationship, std::string_view text,
                                                 bool ownName) {
  TTemplateText out{text};
  if (out.MayHoldPlaceholders()) ExpandRelationshipGroup(out, relationship, ownName);
  return out.Take();
}

std::string TVELNameTemplate::Expand() const {
  TTemplateText text{Template};
  if (Subject != nullptr && text.MayHoldPlaceholders()) ExpandSubject(text, *Subject);
  return text.Take();
}

std::string ExpandNameTemplate(const TVELNamedObject* object, std::string_view text) {
  return TVELNameTemplate(object, text).Expand();
}

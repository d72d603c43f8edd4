/*
 * Turns filters into text and back, and tests objects against them. Reading splits from the
 * outside in, from list to filter to rule to rule part; writing joins in the opposite direction
 * once the parts are known to hold no separator. Rule parts pass through the named properties in
 * both directions, which is where an operator changes between enum value and name. For a test,
 * FilterMatches asks RuleMatches rule by rule until the outcome is settled and applies Include or
 * Exclude last.
 */
#include "compare/zObjectFilters.h"

#include <memory>

#include "model/zDatabaseObject.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {

const char* const kPartSeparator = "+";
const char* const kRuleSeparator = "#";
const char* const kValueSeparator = "=";
const char* const kFilterSeparator = "(-)";

// Indexed by the enum's value, so the order must follow TVELFilterOperator. These names are also
// what filter texts hold: after a rename, a text with the old name would read back as Contains.
const std::string kOperatorNames[kFilterOperatorCount] = {
    "Contains",   "Does not contain",  "Starts with", "Does not start with",
    "Ends with",  "Does not end with", "Is equal to", "Is not equal to"};

bool HoldsAnyOf(std::string_view text, std::initializer_list<std::string_view> separators) {
  for (std::string_view separator : separators)
    if (text.find(separator) != std::string_view::npos) return true;
  return false;
}

// Checked access for split text: a missing part raises the list-index error instead of reading
// past the end.
const std::string& Piece(const TStringList& pieces, std::size_t index) {
  if (index >= pieces.size()) throw EVELListIndexError(static_cast<long long>(index));
  return pieces[index];
}

// None for an object that is not a database object, so a rule that names a kind rejects it.
TVELObjectType KindOf(const TVELNamedObject& object) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object);
  return database != nullptr ? database->ObjectType : TVELObjectType::None;
}

}  // namespace

const std::string& FilterOperatorName(TVELFilterOperator op) {
  // The function returns a reference, so a value out of range needs a string that outlives the
  // call.
  static const std::string empty;
  const int index = static_cast<int>(op);
  return index < kFilterOperatorCount ? kOperatorNames[index] : empty;
}

TVELFilterOperator FilterOperatorFromText(std::string_view text) {
  for (int i = 0; i < kFilterOperatorCount; ++i)
    if (SameText(kOperatorNames[i], text)) return static_cast<TVELFilterOperator>(i);
  return TVELFilterOperator::Contains;
}

TVELObjectType ObjectTypeFromText(std::string_view text) {
  auto display = [](int i) { return ObjectTypeDisplayName(static_cast<TVELObjectType>(i)); };
  auto physical = [](int i) { return ObjectTypePhysicalDescription(static_cast<TVELObjectType>(i)); };
  // Each form is tried on all kinds before the next form, so a text that is one kind's display
  // name and another's physical description finds the first of these.
  for (int round = 0; round < 3; ++round)
    for (int i = 1; i < kObjectTypeCount; ++i) {
      const std::string name = round == 0 ? display(i) + "/" + physical(i) : round == 1 ? display(i) : physical(i);
      // Without the test for an empty name, an empty text would match a kind that has no
      // description.
      if (!name.empty() && SameText(name, text)) return static_cast<TVELObjectType>(i);
    }
  return TVELObjectType::None;
}

// ---------------------------------------------------------------- rules

std::string TVELFilterRule::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "ObjectType")) return ObjectType;
  if (SameText(name, "ObjectProperty")) return ObjectProperty;
  if (SameText(name, "Operator")) return FilterOperatorName(Operator);
  if (SameText(name, "FilterValue")) return FilterValue;
  return TVELNamedObject::GetPropertyValue(name);
}

void TVELFilterRule::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectType"))
    ObjectType = std::string(value);
  else if (SameText(name, "ObjectProperty"))
    ObjectProperty = std::string(value);
  else if (SameText(name, "Operator"))
    Operator = FilterOperatorFromText(value);
  else if (SameText(name, "FilterValue"))
    FilterValue = std::string(value);
  else
    TVELNamedObject::SetPropertyValue(name, value);
}

// ---------------------------------------------------------------- filters

TVELFilterRule* TVELFilter::AddRule() { return Rules.Add(std::make_unique<TVELFilterRule>(&Rules)); }

std::string TVELFilter::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "FilterType")) return FilterType == TVELFilterType::Exclude ? "Exclude" : "Include";
  return TVELNamedObject::GetPropertyValue(name);
}

std::string TVELFilter::GetAsText() const {
  // A name with "#" or "=" reads back whole, so stored filters stay writable.
  bool storable = !HoldsAnyOf(GetName(), {kPartSeparator, kFilterSeparator});
  // The operator needs no check: its text comes from the fixed names, none of which holds a
  // separator.
  for (int i = 0; i < Rules.Count() && storable; ++i) {
    const TVELFilterRule* rule = GetRule(i);
    for (const std::string* part : {&rule->ObjectType, &rule->ObjectProperty, &rule->FilterValue})
      if (HoldsAnyOf(*part, {kPartSeparator, kRuleSeparator, kValueSeparator, kFilterSeparator})) storable = false;
  }
  if (!storable)
    throw EVELError("Filter " + Quoted(GetName()) +
                    " cannot be stored: its name may not contain \"+\" or \"(-)\", its rules may not contain \"+\", "
                    "\"#\", \"=\" or \"(-)\".");
  TStringList rules;
  for (int i = 0; i < Rules.Count(); ++i) {
    const TVELFilterRule* rule = GetRule(i);
    rules.push_back(JoinStrings({rule->GetPropertyValue("ObjectType"), rule->GetPropertyValue("ObjectProperty"),
                                 rule->GetPropertyValue("Operator"), rule->GetPropertyValue("FilterValue")},
                                kValueSeparator));
  }
  // A filter F with one rule reads "F+Include+And+Table=Name=Contains=abc"; a second rule would
  // follow after "#".
  return JoinStrings({GetName(), GetPropertyValue("FilterType"),
                      Combination == TVELFilterCombination::Or ? "Or" : "And", JoinStrings(rules, kRuleSeparator)},
                     kPartSeparator);
}

void TVELFilter::SetAsText(std::string_view text) {
  // The old rules go before the text is examined, so a text that raises does not bring them back.
  Rules.FreeAll();
  TStringList pieces;
  SplitString(text, pieces, kPartSeparator);
  SetName(Piece(pieces, 0));
  // Only "Exclude" and, below, "Or" are recognised, ignoring case; other words quietly become
  // Include and And.
  FilterType = SameText(Piece(pieces, 1), "Exclude") ? TVELFilterType::Exclude : TVELFilterType::Include;
  Combination = SameText(Piece(pieces, 2), "Or") ? TVELFilterCombination::Or : TVELFilterCombination::And;
  // A filter without rules is valid, whether its fourth part is empty or absent.
  if (pieces.size() <= 3 || pieces[3].empty()) return;
  TStringList ruleTexts;
  SplitString(pieces[3], ruleTexts, kRuleSeparator);
  for (const std::string& ruleText : ruleTexts) {
    TStringList parts;
    SplitString(ruleText, parts, kValueSeparator);
    // All four parts are checked before AddRule, so a rule that is too short raises without
    // leaving a half-filled rule behind. Parts after the fourth are ignored.
    for (std::size_t i = 0; i < 4; ++i) Piece(parts, i);
    TVELFilterRule* rule = AddRule();
    rule->SetPropertyValue("ObjectType", parts[0]);
    rule->SetPropertyValue("ObjectProperty", parts[1]);
    rule->SetPropertyValue("Operator", parts[2]);
    rule->SetPropertyValue("FilterValue", parts[3]);
  }
}

std::string FiltersToText(const TVELNamedObjectsBase& filters) {
  TStringList texts;
  for (const TVELFilter* filter : filters.Items<TVELFilter>()) texts.push_back(filter->GetAsText());
  return JoinStrings(texts, kFilterSeparator);
}

void FiltersFromText(std::string_view text, TVELNamedObjectsList& filters) {
  filters.FreeAll();
  TStringList texts;
  SplitString(text, texts, kFilterSeparator);
  // The filter joins the list before its text is read. When a text raises, the list keeps the
  // filters read so far and the one that failed.
  for (const std::string& filterText : texts)
    filters.Add(std::make_unique<TVELFilter>(&filters))->SetAsText(filterText);
}

void GetFilterNames(std::string_view text, TStringList& names) {
  names.clear();
  TStringList texts;
  SplitString(text, texts, kFilterSeparator);
  // One ownerless filter serves for all texts, as SetAsText replaces its rules each time. A
  // malformed text raises, with the names before it already in the list.
  TVELFilter filter(nullptr);
  for (const std::string& filterText : texts) {
    filter.SetAsText(filterText);
    names.push_back(filter.GetName());
  }
}

bool FindFilterInText(TVELFilter& filter, std::string_view name, std::string_view text) {
  TStringList texts;
  SplitString(text, texts, kFilterSeparator);
  for (const std::string& filterText : texts) {
    // The caller's object is the work area, so its former content is lost even when the name is
    // not found.
    filter.SetAsText(filterText);
    if (SameText(filter.GetName(), name)) return true;
  }
  return false;
}

bool RuleMatches(const TVELNamedObject& object, const TVELFilterRule& rule, const TVELStringMappingList& mapping) {
  const TVELObjectType kind = ObjectTypeFromText(rule.ObjectType);
  // Another kind fails the rule whatever the operator: a "Does not contain" rule for one kind is
  // not met by objects of the others. An Exclude filter with that single rule therefore lets them
  // pass.
  if (!IsBlankText(rule.ObjectType) && kind != TVELObjectType::None && kind != KindOf(object)) return false;
  std::string property = mapping.GetRight(rule.ObjectProperty);
  // A property text the mapping does not know is used as the property name itself.
  if (property.empty()) property = rule.ObjectProperty;
  const std::string value = object.GetPropertyValue(property);
  const std::string& wanted = rule.FilterValue;
  // An empty filter value counts as not contained, so Contains fails and DoesNotContain holds for
  // any object of the right kind.
  auto contains = [&] { return !wanted.empty() && FindTextFrom(wanted, value, 1) != 0; };
  switch (rule.Operator) {
    case TVELFilterOperator::Contains: return contains();
    case TVELFilterOperator::DoesNotContain: return !contains();
    case TVELFilterOperator::StartsWith: return StartsWithText(value, wanted);
    case TVELFilterOperator::DoesNotStartWith: return !StartsWithText(value, wanted);
    case TVELFilterOperator::EndsWith: return EndsWithText(value, wanted);
    case TVELFilterOperator::DoesNotEndWith: return !EndsWithText(value, wanted);
    case TVELFilterOperator::IsEqualTo: return SameText(value, wanted);
    case TVELFilterOperator::IsNotEqualTo: return !SameText(value, wanted);
  }
  return false;
}

bool FilterMatches(const TVELNamedObject& object, const TVELFilter& filter, const TVELStringMappingList& mapping) {
  bool result = false;
  if (filter.Rules.Count() > 0) {
    const bool all = filter.Combination == TVELFilterCombination::And;
    // And starts true and falls at the first rule that fails; Or starts false and rises at the
    // first that matches. With Or and the results no, yes, no, the third rule is not evaluated.
    result = all;
    for (int i = 0; i < filter.Rules.Count(); ++i) {
      const bool matches = RuleMatches(object, *filter.GetRule(i), mapping);
      if (all && !matches) {
        result = false;
        break;
      }
      if (!all && matches) {
        result = true;
        break;
      }
    }
  }
  // Without rules the result is still false here, so an empty Include filter passes nothing and an
  // empty Exclude filter passes everything.
  return filter.FilterType == TVELFilterType::Exclude ? !result : result;
}

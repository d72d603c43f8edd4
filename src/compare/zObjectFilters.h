#pragma once
// Named object filters: sets of rules that decide whether a model object is
// shown in an object grid. Filters live as text; users parse them when they
// need them and write them back.
//
// Text of one filter: name "+" Include|Exclude "+" And|Or "+" rules, the
// rules joined by "#", each rule its kind, property, operator name and value
// joined by "=". Filters of a list are joined by "(-)". Nothing is escaped,
// so a filter whose parts hold a separator is refused when it is written
// rather than stored as some other filter.
#include <cstdint>
#include <string>
#include <string_view>

#include "elements/zObjectTypes.h"
#include "elements/zStringMappingList.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"

enum class TVELFilterOperator : uint8_t {
  Contains = 0,
  DoesNotContain = 1,
  StartsWith = 2,
  DoesNotStartWith = 3,
  EndsWith = 4,
  DoesNotEndWith = 5,
  IsEqualTo = 6,
  IsNotEqualTo = 7,
};

constexpr int kFilterOperatorCount = 8;

// "Contains", "Does not contain", "Starts with", "Does not start with",
// "Ends with", "Does not end with", "Is equal to", "Is not equal to".
const std::string& FilterOperatorName(TVELFilterOperator op);
// The operator of the name (ignoring case); Contains for any other text.
TVELFilterOperator FilterOperatorFromText(std::string_view text);
// Kinds 0-19 tried on "display name/physical description", then on the
// display name, then on the physical description, ignoring case; the first
// hit wins, None when nothing matches.
TVELObjectType ObjectTypeFromText(std::string_view text);

class TVELFilterRule : public TVELNamedObject {
public:
  // As the user picked it; empty, or a text naming no kind, means every kind.
  std::string ObjectType;
  // As shown to the user; the caller's mapping turns it into a property name.
  std::string ObjectProperty;
  TVELFilterOperator Operator = TVELFilterOperator::Contains;
  std::string FilterValue;

  explicit TVELFilterRule(TVELObject* owner) : TVELNamedObject(owner) {}
  std::string ClassName() const override { return "TVELFilterRule"; }

  // "ObjectType", "ObjectProperty", "Operator" (its name), "FilterValue".
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
};

enum class TVELFilterType : uint8_t { Include = 0, Exclude = 1 };
enum class TVELFilterCombination : uint8_t { And = 0, Or = 1 };

class TVELFilter : public TVELNamedObject {
public:
  TVELNamedObjectsList Rules;  // owns its TVELFilterRule objects
  TVELFilterType FilterType = TVELFilterType::Include;
  TVELFilterCombination Combination = TVELFilterCombination::And;

  explicit TVELFilter(TVELObject* owner) : TVELNamedObject(owner) {}
  std::string ClassName() const override { return "TVELFilter"; }

  TVELFilterRule* GetRule(int index) const { return Rules.GetObjectAs<TVELFilterRule>(index); }
  TVELFilterRule* AddRule();

  // "FilterType": "Exclude" or "Include".
  std::string GetPropertyValue(std::string_view name) const override;
  // Raises, and gives nothing, for a filter that would read back as another
  // one: a name holding "+" or "(-)", a rule part holding "+", "#", "=" or "(-)".
  std::string GetAsText() const;
  // Replaces the filter. A text with fewer than three parts, or a rule with
  // fewer than four, raises the list-index error and keeps the rules read so far.
  void SetAsText(std::string_view text);
};

// The filters of the list (all TVELFilter) joined by "(-)"; raises before
// writing anything when one of them cannot be stored.
std::string FiltersToText(const TVELNamedObjectsBase& filters);
// Frees the list's objects, then appends one filter per filter of the text.
void FiltersFromText(std::string_view text, TVELNamedObjectsList& filters);
// Clears the list, then the name of each filter of the text, in text order.
void GetFilterNames(std::string_view text, TStringList& names);
// Reads the text's filters into the object until one has the name (ignoring
// case): true. Otherwise false, the object holding the text's last filter.
bool FindFilterInText(TVELFilter& filter, std::string_view name, std::string_view text);

// Whether the object meets the rule; the mapping turns the rule's property
// text into the object's property name (exact, last pair wins).
bool RuleMatches(const TVELNamedObject& object, const TVELFilterRule& rule, const TVELStringMappingList& mapping);
// Whether the object passes the filter: rules combined by And or Or (false
// without rules), then inverted for an Exclude filter.
bool FilterMatches(const TVELNamedObject& object, const TVELFilter& filter, const TVELStringMappingList& mapping);

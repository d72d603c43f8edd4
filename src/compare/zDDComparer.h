#pragma once
// Compares two models object by object into a difference list. Objects are
// paired by identifier (callers renumber the right model first with
// MatchDictionaryIDs unless both come from one project). Each object becomes
// a text, its create statement or a property listing; comparison rules
// (find and replace) run over the text, optionally it is upper-cased, and
// the two texts are compared line by line.
//
// Create statements come from the target's templates, which live above this
// folder: the caller hands in a TVELObjectDDLSource (the generation folder
// has one). A property listing needs nothing above the model.
#include <memory>
#include <string>
#include <string_view>

#include "compare/zDifferences.h"
#include "elements/zSettingsList.h"
#include "elements/zStringMappingList.h"
#include "model/zDatabaseObject.h"
#include "model/zNamedObject.h"

class TVELDataDictionary;
class TVELEntity;

// The create text of an object as a comparison reads it: templates switched
// off with "*" still give their text; "" for kinds without a statement.
class TVELObjectDDLSource {
public:
  virtual ~TVELObjectDDLSource() = default;
  virtual std::string GetDDLText(TVELNamedObject& object) = 0;
};

// One find-and-replace rule run over every object text before the diff.
class TVELComparisonRule : public TVELNamedObject {
public:
  std::string TextToFind;
  std::string ReplaceText;
  bool WholeWordsOnly = false;
  bool CaseSensitive = false;
  bool IsRegularExpression = false;

  explicit TVELComparisonRule(TVELObject* owner) : TVELNamedObject(owner) {}
  std::string ClassName() const override { return "TVELComparisonRule"; }

  // "TextToFind", "ReplaceText", "WholeWordsOnly", "CaseSensitive",
  // "IsRegularExpression" (flags as "Yes"/"No") after the inherited names.
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // The rule as one line of six elements: line breaks inside values are lost.
  std::string WriteXMLBody() const override;
  // Elements found by tag anywhere in the text; missing ones read empty / "No".
  bool ReadXMLBody(std::string_view text) override;
};

// Owns its rules; only rules are added to it.
class TVELComparisonRules : public TVELNamedObjectsList {
public:
  std::string ClassName() const override { return "TVELComparisonRules"; }
  TVELComparisonRule* GetRule(int index) const { return GetObjectAs<TVELComparisonRule>(index); }
  TVELComparisonRule* AddRule() { return Add(std::make_unique<TVELComparisonRule>(this)); }
};

// Every non-blank line becomes a rule appended to the list.
void ParseComparisonRules(std::string_view text, TVELComparisonRules& rules);
// Each rule's line followed by CR LF; "" for no rules.
std::string ComparisonRulesToText(const TVELComparisonRules& rules);

// Each pair left schema / right schema is renamed on both sides to
// "left<>right", in the objects and in the code of code objects.
void ApplyNameMappings(TVELDataDictionary& left, TVELDataDictionary& right, const TVELStringMappingList* mapping);

class TVELDDComparer {
public:
  TVELDifferences* Differences = nullptr;
  bool AsPropertyListing = false;
  bool IgnoreCase = false;
  bool MarkChangedWords = true;
  TVELDataDictionary* Left = nullptr;
  TVELDataDictionary* Right = nullptr;
  // Needed only without property listing. Not owned.
  TVELObjectDDLSource* DDLSource = nullptr;

  // Raises "Missing source and/or reference data dictionary." when a model
  // is missing (the list is then untouched); otherwise empties the list and
  // fills it with one difference per selected object.
  void Compare(TVELDifferences& differences, bool ignoreCase, bool asPropertyListing, std::string_view rulesText,
               bool markChangedWords);

  // The texts the comparison reads, exposed for previews and tests.
  std::string GetObjectText(TVELNamedObject& object);
  std::string GetPropertyListing(TVELNamedObject& object) const;
  std::string ApplyComparisonRules(std::string_view text) const;

private:
  void CompareObject(TVELDifference& difference, TVELNamedObject* left, TVELNamedObject* right);
  static void MarkWordsInDetails(TVELDifference& difference);

  std::unique_ptr<TVELComparisonRules> rules_;
};

// Compares copies of the two models (prepared for generation with the
// options, schema mappings applied, and, with `defaultSchemaAsNone` where
// both targets name one default schema, a paired object without a schema and
// one in that schema read as one) and counts the statuses. The callers'
// models stay untouched; the copies are freed on every path. Comparing two
// versions of one model passes `defaultSchemaAsNone` false: there a move into
// the default schema is the user's edit and must show.
void CompareDictionaries(const TVELDataDictionary* left, const TVELDataDictionary* right,
                         TVELDifferences& differences, const TVELSettingsList* options,
                         const TVELStringMappingList* schemaMapping, std::string_view rulesText, bool ignoreCase,
                         bool asPropertyListing, bool markChangedWords, TVELObjectDDLSource* ddlSource = nullptr,
                         bool defaultSchemaAsNone = true);

// Spells the two compared models' paired objects alike where the comparison
// reads them as one: an object without a schema and its partner in the
// targets' shared default schema both take that schema, and an ascending
// index column becomes one without an order. The alter road that follows a
// comparison with a database runs on models spelt so, and writes only what
// the comparison showed.
void AlignComparedSpellings(TVELDataDictionary& left, TVELDataDictionary& right);

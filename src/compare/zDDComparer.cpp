/*
 * Compares two data dictionaries object by object and records each outcome with its line details.
 * CompareDictionaries copies both sides, then prepares, renames and aligns the copies so that
 * agreed spellings cannot show as differences. TVELDDComparer pairs the objects by ID, turns each
 * into text, either a property listing or a create statement from DDLSource, applies the
 * comparison rules and diffs the lines by their hashes. The preparation has to be finished before
 * Compare, since it changes the texts compared. AlignComparedSpellings does part of that
 * preparation in place, on the dictionaries it is given.
 */
#include "compare/zDDComparer.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "compare/zIDMatcher.h"
#include "compare/zLineDiff.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

const char* const kCRLF = "\r\n";

// Lines of a listing; each ends with CR LF when the text is made.
class TListing {
public:
  void Line(std::string_view text) {
    text_ += text;
    text_ += kCRLF;
  }
  // Only when there is a value.
  void Optional(std::string_view label, std::string_view value) {
    if (!value.empty()) Line(std::string(label) + std::string(value));
  }
  void Remarks(const TVELDatabaseObject& object) {
    Optional("Note: ", object.Note);
    Optional("Comment: ", object.Comment);
    Optional("To do: ", object.ToDo);
  }
  // GetObjectText trims create statements with the same call, so both kinds of text reach the
  // rules in the same state.
  std::string Text() const { return TrimLinesRight(text_); }

private:
  std::string text_;
};

// An empty value drops the label too, so a missing remark leaves no trace in the line. Quotes
// inside the value are not escaped: the result is for comparing and reading, not for parsing back.
std::string QuotedPart(std::string_view label, std::string_view value) {
  return value.empty() ? std::string() : std::string(label) + "\"" + std::string(value) + "\"";
}

// The comment, note and to-do parts of a line.
std::string RemarkParts(const TVELDatabaseObject& object) {
  return QuotedPart(" COMMENT ", object.Comment) + QuotedPart(" NOTE ", object.Note) +
         QuotedPart(" TODO ", object.ToDo);
}

std::string OptionalPart(std::string_view label, std::string_view value) {
  return value.empty() ? std::string() : std::string(label) + std::string(value);
}

// A missing constraint and one without a name both give empty text, so the two cases read alike in
// a listing.
std::string ConstraintNamePart(const TVELConstraint* constraint) {
  return constraint == nullptr ? std::string() : OptionalPart(" CONSTRAINT ", constraint->GetName());
}

// Puts a whole column on one line, so that any change to it shows as one changed line. A column
// with a named default reads, for example, "price INTEGER DEFAULT CONSTRAINT df_price 0 NOT NULL".
// The name of a default or check constraint appears only beside its expression; without the
// expression the whole part is left out.
std::string AttributeLine(const TVELAttribute& attribute) {
  std::string line = attribute.GetName() + " " + attribute.GetScriptDataType();
  const std::string defaultValue = attribute.GetDefaultValue();
  if (!defaultValue.empty())
    line += " DEFAULT" + ConstraintNamePart(attribute.DefaultConstraint.get()) + " " + defaultValue;
  if (attribute.IsNotNull()) line += ConstraintNamePart(attribute.NotNullConstraint.get()) + " NOT NULL";
  const std::string check = attribute.GetCheckConstraint();
  if (!check.empty()) line += ConstraintNamePart(attribute.CheckConstraint.get()) + " CHECK (" + check + ")";
  return line + QuotedPart(" COMMENT ", attribute.Comment) + QuotedPart(" NOTE ", attribute.Note);
}

std::string ConstraintLine(const TVELConstraint& constraint) {
  return "CONSTRAINT " + constraint.GetName() + " " + constraint.GetDefinitionSQL() + RemarkParts(constraint);
}

// Writes the sections in a fixed order, because the texts of both sides are compared line by line.
// The attribute and primary key headings are written even with nothing below them; the later
// sections appear only when they have content. Attributes keep the order of the entity, so a moved
// column counts as a difference.
std::string ListEntity(TVELEntity& entity) {
  TListing listing;
  listing.Line("Name: " + entity.GetNonQuotedQualifiedName());
  listing.Optional("Abbreviation: ", entity.Abbreviation);
  listing.Remarks(entity);

  listing.Line("");
  listing.Line("Attributes:");
  for (const TVELAttribute* attribute : entity.Attributes) listing.Line(AttributeLine(*attribute));

  listing.Line("");
  listing.Line("Primary key constraint:");
  if (entity.PKConstraint) listing.Line(ConstraintLine(*entity.PKConstraint));

  if (entity.TableConstraints.Count() > 0) {
    listing.Line("");
    listing.Line("Table constraints:");
    for (const TVELConstraint* constraint : entity.TableConstraints) listing.Line(ConstraintLine(*constraint));
  }

  std::vector<TVELConstraint*> foreignKeys = entity.GetFKConstraints();
  if (!foreignKeys.empty()) {
    auto relationshipOf = [](const TVELConstraint* constraint) {
      return dynamic_cast<const TVELRelationship*>(constraint->Owner);
    };
    // Keys are ordered by the ID of their relationship, so the listing does not depend on the
    // order in which the model returns them. Keys without a relationship count as 0, and the
    // stable sort keeps those in their given order: IDs 12, none, 7 become none, 7, 12. The sort
    // works on a local vector, not on the entity.
    std::stable_sort(foreignKeys.begin(), foreignKeys.end(), [&](const TVELConstraint* a, const TVELConstraint* b) {
      const TVELRelationship* ra = relationshipOf(a);
      const TVELRelationship* rb = relationshipOf(b);
      return (ra ? static_cast<int32_t>(ra->ID) : 0) < (rb ? static_cast<int32_t>(rb->ID) : 0);
    });
    listing.Line("");
    listing.Line("Foreign key constraints (relationships):");
    for (const TVELConstraint* constraint : foreignKeys) {
      listing.Line("CONSTRAINT " + constraint->GetName() + " " + constraint->GetDefinitionSQL());
      const TVELRelationship* relationship = relationshipOf(constraint);
      // A key that no relationship owns has just its constraint line.
      if (relationship == nullptr) continue;
      // Relationship properties stand on a line of their own, so a changed phrase or cardinality
      // marks this line and leaves the constraint line above it unchanged.
      listing.Line("   RELATIONSHIPNAME " + relationship->GetName() + " TYPE " +
                   RelationshipTypeName(relationship->RelationshipType) + " CARDINALITY " +
                   CardinalityName(relationship->Cardinality) + " UPDATERULE " +
                   ReferentialActionName(relationship->UpdateRule) + " DELETERULE " +
                   ReferentialActionName(relationship->DeleteRule) +
                   OptionalPart(" PARENTPHRASE ", relationship->ParentPhrase) +
                   OptionalPart(" CHILDPHRASE ", relationship->ChildPhrase) + RemarkParts(*relationship));
    }
  }

  if (entity.Indexes.Count() > 0) {
    listing.Line("");
    listing.Line("Indexes:");
    // Parts without a value are left out with their labels. A descending index reads "INDEX ix_a
    // (a) ORDER DESC"; one marked ASC has no ORDER part once DropDefaultIndexOrder has cleared the
    // option.
    for (const TVELIndex* index : entity.Indexes)
      listing.Line((index->IndexType.empty() ? std::string() : index->IndexType + " ") + "INDEX " +
                   index->GetName() + " (" + index->GetColumnsText("", "") + ")" +
                   OptionalPart(" ORDER ", index->IndexSortOption) + OptionalPart(" CASE ", index->CaseOption) +
                   OptionalPart(" COMPRESSION ", index->Compression) +
                   OptionalPart(" CLUSTERING ", index->Clustering) + OptionalPart(" OPTIONS ", index->IndexOptions) +
                   RemarkParts(*index));
  }

  if (entity.Triggers.Count() > 0) {
    listing.Line("");
    listing.Line("Triggers:");
    // Trigger code may contain line breaks. The listing is split into lines again before the diff,
    // so a change inside the code marks the lines concerned and not the whole trigger.
    for (const TVELTrigger* trigger : entity.Triggers)
      listing.Line("NAME " + trigger->GetName() + " CODE " + trigger->GetCode() + RemarkParts(*trigger));
  }

  // A global temporary table is another kind of table: its rows last a
  // transaction or a session, as its ON COMMIT action says.
  std::string kind = entity.ExtraProps.GetValue("ep_temporary");
  // The ON COMMIT action counts only together with a table kind; a value left on an ordinary table
  // stays out of the listing.
  if (!IsBlankText(kind)) kind += OptionalPart(" ON COMMIT ", entity.ExtraProps.GetValue("ep_oncommit"));
  if (!entity.TableOptions.empty() || !entity.BeginTableScript.empty() || !entity.EndTableScript.empty() ||
      !kind.empty()) {
    listing.Line("");
    listing.Line("Misc. table properties:");
    listing.Optional("Table kind: ", kind);
    listing.Optional("Table options: ", entity.TableOptions);
    listing.Optional("Begin table script: ", entity.BeginTableScript);
    listing.Optional("End table script: ", entity.EndTableScript);
  }
  return listing.Text();
}

// Code goes in as it is, line breaks included, and is later compared line by line like the rest of
// the listing.
std::string ListCodeObject(const TVELCodeObject& object) {
  TListing listing;
  listing.Line("Name: " + object.GetNonQuotedQualifiedName());
  listing.Remarks(object);
  listing.Line("Code: " + object.GetCode());
  return listing.Text();
}

std::string ListDomain(const TVELDomain& domain) {
  TListing listing;
  listing.Line("Name: " + domain.GetNonQuotedQualifiedName());
  listing.Line("Data type: " + domain.DataType->GetPhysicalText());
  // The constraint object is read only when there is an expression, which relies on CheckCon being
  // set whenever GetCheckConstraint returns text. The default below follows the same rule with
  // DefaultCon.
  if (!domain.GetCheckConstraint().empty()) {
    listing.Optional("Check constraint name: ", domain.CheckCon->GetName());
    listing.Line("Check constraint: " + domain.GetCheckConstraint());
  }
  if (!domain.GetDefaultValue().empty()) {
    listing.Optional("Default constraint name: ", domain.DefaultCon->GetName());
    listing.Line("Default: " + domain.GetDefaultValue());
  }
  listing.Remarks(domain);
  return listing.Text();
}

std::string ListSequence(const TVELSequence& sequence) {
  TListing listing;
  listing.Line("Name: " + sequence.GetNonQuotedQualifiedName());
  listing.Line("Increment: " + std::to_string(sequence.Increment));
  listing.Line("Seed: " + std::to_string(sequence.Seed));
  listing.Optional("Min: ", sequence.MinValue);
  listing.Optional("Max: ", sequence.MaxValue);
  listing.Optional("Cycle: ", sequence.Cycle);
  listing.Optional("Cache: ", sequence.Cache);
  listing.Optional("CacheCode: ", sequence.CacheCode);
  listing.Optional("Order: ", sequence.Order);
  listing.Remarks(sequence);
  return listing.Text();
}

// Every label is written even when its value is empty, so a stamp has the same leading lines on
// both sides and a filled-in value shows as a change of its line.
std::string ListStamp(const TVELStamp& stamp) {
  TListing listing;
  listing.Line("ProjectName: " + stamp.ProjectName);
  listing.Line("Created: " + stamp.Created);
  listing.Line("Modified: " + stamp.Modified);
  listing.Line("Author: " + stamp.Author);
  listing.Line("CopyRight: " + stamp.Copyright);
  listing.Line("DBMSName: " + stamp.DBMSName);
  listing.Line("Properties: " + JoinLines(stamp.Properties, false));
  return listing.Text();
}

TStringList TextLines(std::string_view text) { return SplitLines(text); }

// Gives DiffSequences numbers to compare in place of strings. Entry i belongs to item i, which is
// why callers can use the indexes of a diff record directly on their own lists.
std::vector<uint32_t> Hashes(const TStringList& items) {
  std::vector<uint32_t> result;
  result.reserve(items.size());
  for (const std::string& item : items) result.push_back(HashText(item));
  return result;
}

// The diff reads the left text as the old one and the right as the new one: an added line exists
// only on the right, a deleted one only on the left.
TVELDifferenceStatus DetailStatus(TDiffKind kind) {
  switch (kind) {
    case TDiffKind::Add: return TVELDifferenceStatus::RightOnly;
    case TDiffKind::Delete: return TVELDifferenceStatus::LeftOnly;
    case TDiffKind::Modify: return TVELDifferenceStatus::Changed;
    default: return TVELDifferenceStatus::Unchanged;
  }
}

std::string Bold(std::string_view word) { return "<BOLD>" + std::string(word) + "</BOLD>"; }

// Only database objects have a qualified name; the others are shown by their plain name.
std::string QualifiedNameOf(const TVELNamedObject& object) {
  if (const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object))
    return database->GetNonQuotedQualifiedName();
  return object.GetName();
}

TVELObjectType TypeOf(const TVELNamedObject& object) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object);
  return database != nullptr ? database->ObjectType : TVELObjectType::None;
}

struct TAlignedNames {
  std::string Left, Right;
};

// Paired objects (same identifier and class) of which one has no schema and
// the other the target's default schema take the named schema on both sides:
// the texts of the two, and of every table whose keys point at them, then
// read alike. Gives the names each side had, which the differences show.
std::unordered_map<int32_t, TAlignedNames> AlignDefaultSchemas(TVELDataDictionary& left, TVELDataDictionary& right,
                                                               const std::string& defaultSchema) {
  std::unordered_map<int32_t, TAlignedNames> aligned;
  // CompareDictionaries passes an empty schema when the alignment is not wanted; both models then
  // stay as they are.
  if (defaultSchema.empty()) return aligned;
  for (TVELNamedObject* object : left) {
    auto* leftObject = dynamic_cast<TVELDatabaseObject*>(object);
    if (leftObject == nullptr || object->AsConnectionLink() != nullptr) continue;
    auto* rightObject = dynamic_cast<TVELDatabaseObject*>(right.FindByID(object->ID));
    // The classes must be exactly the same: a table and a view that share an ID keep their own
    // schemas. A missing partner ends here too, as the cast gives null for it.
    if (rightObject == nullptr || typeid(*rightObject) != typeid(*leftObject)) continue;
    if (!OnlyDefaultSchemaDiffers(leftObject->Schema, rightObject->Schema, defaultSchema)) continue;
    // The names have to be taken before the assignment below; after it both sides would give the
    // same qualified name.
    aligned[object->ID] = {QualifiedNameOf(*leftObject), QualifiedNameOf(*rightObject)};
    // The side without a schema takes the other's: with "" on the left and "public" on the right
    // both become "public", and the other way round as well.
    if (leftObject->Schema.empty())
      leftObject->Schema = rightObject->Schema;
    else
      rightObject->Schema = leftObject->Schema;
  }
  return aligned;
}

// Ascending is the order every target gives an index column unless told: a
// model that writes no order and a catalogue that reads ASC back mean one index.
void DropDefaultIndexOrder(TVELDataDictionary& model) {
  // Spaces around the word do not matter. Any other order, such as DESC, is kept, because it does
  // describe a different index.
  auto isDefault = [](const std::string& order) { return SameText(TrimView(order), "ASC"); };
  for (TVELNamedObject* object : model) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELIndex* index : entity->Indexes) {
      if (isDefault(index->IndexSortOption)) index->IndexSortOption.clear();
      for (TVELIndexColumn* column : index->Columns)
        if (isDefault(column->SortOption)) column->SortOption.clear();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- rules

std::string TVELComparisonRule::GetPropertyValue(std::string_view name) const {
  // Flags leave as the text of BoolToYesNo, the form SetPropertyValue reads back. Names that are
  // not the rule's own go to the base class; a new field needs a branch here, in SetPropertyValue,
  // in AssignFrom and in both XML methods.
  if (SameText(name, "TextToFind")) return TextToFind;
  if (SameText(name, "ReplaceText")) return ReplaceText;
  if (SameText(name, "WholeWordsOnly")) return BoolToYesNo(WholeWordsOnly);
  if (SameText(name, "CaseSensitive")) return BoolToYesNo(CaseSensitive);
  if (SameText(name, "IsRegularExpression")) return BoolToYesNo(IsRegularExpression);
  return TVELNamedObject::GetPropertyValue(name);
}

// A flag becomes false for every text IsYesText does not accept; such a value is not reported and
// the earlier setting is not kept.
void TVELComparisonRule::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "TextToFind"))
    TextToFind = std::string(value);
  else if (SameText(name, "ReplaceText"))
    ReplaceText = std::string(value);
  else if (SameText(name, "WholeWordsOnly"))
    WholeWordsOnly = IsYesText(value);
  else if (SameText(name, "CaseSensitive"))
    CaseSensitive = IsYesText(value);
  else if (SameText(name, "IsRegularExpression"))
    IsRegularExpression = IsYesText(value);
  else
    TVELNamedObject::SetPropertyValue(name, value);
}

void TVELComparisonRule::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELNamedObject::AssignFrom(source, copyShapes);
  // A source of another class passes on only what the base class copies; the five rule fields then
  // keep their values.
  if (const auto* rule = dynamic_cast<const TVELComparisonRule*>(source)) {
    TextToFind = rule->TextToFind;
    ReplaceText = rule->ReplaceText;
    WholeWordsOnly = rule->WholeWordsOnly;
    CaseSensitive = rule->CaseSensitive;
    IsRegularExpression = rule->IsRegularExpression;
  }
}

std::string TVELComparisonRule::WriteXMLBody() const {
  const std::string body = ValueToXML("CRNAME", GetName()) + ValueToXML("CRTTF", TextToFind) +
                           ValueToXML("CRRT", ReplaceText) + ValueToXML("CRWW", BoolToYesNo(WholeWordsOnly)) +
                           ValueToXML("CRCS", BoolToYesNo(CaseSensitive)) +
                           ValueToXML("CRREGEX", BoolToYesNo(IsRegularExpression));
  // A stored rule must stay on one line, since ParseComparisonRules takes each line as a complete
  // rule. A line break inside a search or replacement text therefore does not survive saving.
  return RemoveLineBreaks(body);
}

// Flags missing from the text are read as No, so a rule stored without one of them still loads.
// The result is true whatever the text holds.
bool TVELComparisonRule::ReadXMLBody(std::string_view text) {
  Name = ReadLeafFromXML("CRNAME", text);
  TextToFind = ReadLeafFromXML("CRTTF", text);
  ReplaceText = ReadLeafFromXML("CRRT", text);
  WholeWordsOnly = IsYesText(ReadLeafFromXML("CRWW", text, "No"));
  CaseSensitive = IsYesText(ReadLeafFromXML("CRCS", text, "No"));
  IsRegularExpression = IsYesText(ReadLeafFromXML("CRREGEX", text, "No"));
  return true;
}

// Reads one rule per line, the form ComparisonRulesToText writes, and skips blank lines such as
// the one after the last line break. Rules are added to those already in the list.
void ParseComparisonRules(std::string_view text, TVELComparisonRules& rules) {
  for (const std::string& line : SplitLines(text)) {
    const std::string_view trimmed = TrimView(line);
    if (trimmed.empty()) continue;
    rules.AddRule()->ReadXMLBody(trimmed);
  }
}

std::string ComparisonRulesToText(const TVELComparisonRules& rules) {
  std::string text;
  for (int i = 0; i < rules.Count(); ++i) text += rules.GetRule(i)->WriteXMLBody() + kCRLF;
  return text;
}

// ---------------------------------------------------------------- comparison

void ApplyNameMappings(TVELDataDictionary& left, TVELDataDictionary& right, const TVELStringMappingList* mapping) {
  if (mapping == nullptr) return;
  for (int i = 0; i < mapping->Count(); ++i) {
    const std::string& leftSchema = mapping->Lefts()[i];
    const std::string& rightSchema = mapping->Rights()[i];
    // Both schemas of a pair get one joint name, so that equal objects give equal texts: "dbo" on
    // the left and "public" on the right both become "dbo<>public". Lefts and Rights belong
    // together by index, and the pairs are applied in list order.
    const std::string joined = leftSchema + "<>" + rightSchema;
    left.RenameSchema(leftSchema, joined);
    right.RenameSchema(rightSchema, joined);
    // Schema names also stand inside the code of objects; renaming the objects alone would leave
    // those texts different.
    left.RenameSchemaInCode(leftSchema, joined);
    right.RenameSchemaInCode(rightSchema, joined);
  }
}

// Chooses the listing by the class of the object. A class without a branch gives empty text on
// both sides, so its changes would go unnoticed; a new kind of object needs a branch here.
std::string TVELDDComparer::GetPropertyListing(TVELNamedObject& object) const {
  if (auto* entity = dynamic_cast<TVELEntity*>(&object)) return ListEntity(*entity);
  // Rules are listed like views and procedures: an empty listing would hide
  // every local edit of a rule from merges and commits.
  if (dynamic_cast<TVELView*>(&object) != nullptr || dynamic_cast<TVELProcedure*>(&object) != nullptr ||
      dynamic_cast<TVELRule*>(&object) != nullptr)
    return ListCodeObject(static_cast<TVELCodeObject&>(object));
  if (const auto* domain = dynamic_cast<const TVELDomain*>(&object)) return ListDomain(*domain);
  if (const auto* sequence = dynamic_cast<const TVELSequence*>(&object)) return ListSequence(*sequence);
  if (const auto* groupbox = dynamic_cast<const TVELGroupbox*>(&object)) {
    TListing listing;
    listing.Line("Name: " + groupbox->GetName());
    return listing.Text();
  }
  if (const auto* textArea = dynamic_cast<const TVELTextArea*>(&object)) {
    TListing listing;
    listing.Line("Name: " + textArea->GetName());
    listing.Line("Text: " + textArea->Text);
    return listing.Text();
  }
  if (const auto* stamp = dynamic_cast<const TVELStamp*>(&object)) return ListStamp(*stamp);
  return std::string();
}

// Each rule works on the result of the one before it, so their order matters: with a to b followed
// by b to c, an a ends up as c. Rules with nothing to search for are skipped.
std::string TVELDDComparer::ApplyComparisonRules(std::string_view text) const {
  std::string result(text);
  if (!rules_) return result;
  for (int i = 0; i < rules_->Count(); ++i) {
    const TVELComparisonRule* rule = rules_->GetRule(i);
    if (rule->TextToFind.empty()) continue;
    TSearchReplaceResult replaced = SearchReplaceText(result, rule->TextToFind, rule->ReplaceText,
                                                      rule->IsRegularExpression, true, rule->WholeWordsOnly,
                                                      rule->CaseSensitive);
    if (replaced.Count > 0) result = std::move(replaced.Text);
  }
  return result;
}

// Makes the text that is compared and also shown. With IgnoreCase the stored lines are therefore
// in upper case too. A DDLSource is needed only for create statements; property listings work
// without one.
std::string TVELDDComparer::GetObjectText(TVELNamedObject& object) {
  std::string text;
  if (AsPropertyListing) {
    text = GetPropertyListing(object);
  } else {
    if (DDLSource == nullptr) throw EVELError("No source of create statements given for the comparison.");
    text = TrimLinesRight(DDLSource->GetDDLText(object));
  }
  // Rules see the letters as the model holds them; the case goes afterwards.
  text = ApplyComparisonRules(text);
  if (IgnoreCase) text = UpperCase(text);
  return text;
}

// At least one of the two objects must be given. When both are, the right one supplies the ID,
// type and class name of the difference. An object found on one side only skips the diff, and all
// its lines take the one-sided status.
void TVELDDComparer::CompareObject(TVELDifference& difference, TVELNamedObject* left, TVELNamedObject* right) {
  difference.Status = TVELDifferenceStatus::Unchanged;
  const TVELNamedObject& source = right != nullptr ? *right : *left;
  difference.ObjectID = source.ID;
  difference.ObjectType = TypeOf(source);
  difference.ObjectClassName = source.ClassName();
  if (right == nullptr) {
    difference.Status = TVELDifferenceStatus::LeftOnly;
    difference.LeftName = QualifiedNameOf(*left);
    difference.LeftLines = TextLines(GetObjectText(*left));
    // The missing side gets as many empty lines as the other has, so both lists have the same
    // length.
    difference.RightLines.assign(difference.LeftLines.size(), std::string());
    // The right text comes first in a details item and the left text second; here the right one is
    // empty.
    for (const std::string& line : difference.LeftLines)
      difference.Details.push_back({std::string(), line, TVELDifferenceStatus::LeftOnly});
    return;
  }
  if (left == nullptr) {
    difference.Status = TVELDifferenceStatus::RightOnly;
    difference.RightName = QualifiedNameOf(*right);
    difference.RightLines = TextLines(GetObjectText(*right));
    difference.LeftLines.assign(difference.RightLines.size(), std::string());
    for (const std::string& line : difference.RightLines)
      difference.Details.push_back({line, std::string(), TVELDifferenceStatus::RightOnly});
    return;
  }
  difference.LeftName = QualifiedNameOf(*left);
  difference.RightName = QualifiedNameOf(*right);
  difference.LeftLines = TextLines(GetObjectText(*left));
  difference.RightLines = TextLines(GetObjectText(*right));
  // One record that is not unchanged is enough to mark the object as changed. Lines A, B, C
  // against A, X, C, with B and X reported as a modification, give three details of which the
  // second is changed.
  for (const TDiffRecord& record : DiffSequences(Hashes(difference.LeftLines), Hashes(difference.RightLines))) {
    TVELDiffDetailsItem item;
    item.Status = DetailStatus(record.Kind);
    if (record.Kind != TDiffKind::Unchanged) difference.Status = TVELDifferenceStatus::Changed;
    // An added line has no counterpart on the left and a deleted one none on the right, so the
    // index of that side must not be used and its text stays empty.
    if (record.Kind != TDiffKind::Add) item.LeftString = difference.LeftLines[record.LeftIndex];
    if (record.Kind != TDiffKind::Delete) item.RightString = difference.RightLines[record.RightIndex];
    difference.Details.push_back(std::move(item));
  }
  if (MarkChangedWords) MarkWordsInDetails(difference);
}

// Repeats the diff on the words of each changed line and puts BOLD tags around those that differ:
// "qty INTEGER" against "qty BIGINT" marks only the type on each side. Lines found on one side
// only are left alone. Just the detail texts change; LeftLines and RightLines stay without tags.
void TVELDDComparer::MarkWordsInDetails(TVELDifference& difference) {
  for (TVELDiffDetailsItem& item : difference.Details) {
    if (item.Status != TVELDifferenceStatus::Changed) continue;
    TStringList leftWords;
    TStringList rightWords;
    SplitString(item.LeftString, leftWords, " ");
    SplitString(item.RightString, rightWords, " ");
    // The hashes are taken once, before the loop starts, so tagging words inside it does not
    // disturb the comparison.
    for (const TDiffRecord& record : DiffSequences(Hashes(leftWords), Hashes(rightWords))) {
      if (record.Kind == TDiffKind::Add || record.Kind == TDiffKind::Modify)
        rightWords[record.RightIndex] = Bold(rightWords[record.RightIndex]);
      if (record.Kind == TDiffKind::Delete || record.Kind == TDiffKind::Modify)
        leftWords[record.LeftIndex] = Bold(leftWords[record.LeftIndex]);
    }
    item.LeftString = JoinStrings(leftWords, " ");
    item.RightString = JoinStrings(rightWords, " ");
  }
}

void TVELDDComparer::Compare(TVELDifferences& differences, bool ignoreCase, bool asPropertyListing,
                             std::string_view rulesText, bool markChangedWords) {
  // These members carry the options to CompareObject and GetObjectText, so they have to be set
  // before the first object is compared.
  IgnoreCase = ignoreCase;
  AsPropertyListing = asPropertyListing;
  MarkChangedWords = markChangedWords;
  if (Left == nullptr || Right == nullptr) throw EVELError("Missing source and/or reference data dictionary.");
  Differences = &differences;
  // The old results are dropped only after both dictionaries are known to be there; a call refused
  // for a missing one leaves the list as it was.
  differences.FreeAll();
  // Clears the rules of an earlier call, which would otherwise still apply when this one brings
  // none.
  rules_.reset();
  if (!IsBlankText(rulesText)) {
    rules_ = std::make_unique<TVELComparisonRules>();
    ParseComparisonRules(rulesText, *rules_);
  }
  auto isConnection = [](const TVELNamedObject* object) { return object->AsConnectionLink() != nullptr; };
  // The first pass covers the objects of the left side, paired or alone, and the second adds those
  // found only on the right. The results thus follow the left order, with right-only objects at
  // the end.
  for (TVELNamedObject* left : *Left) {
    if (left == nullptr || isConnection(left) || !left->Selected) continue;
    TVELNamedObject* right = Right->FindByID(left->ID);
    // A deselected partner takes the whole pair out; without this check the left object would be
    // reported as missing on the right.
    if (right != nullptr && !right->Selected) continue;
    auto* difference = differences.Add(std::make_unique<TVELDifference>(&differences));
    CompareObject(*difference, left, right);
  }
  for (TVELNamedObject* right : *Right) {
    // The search by ID ignores selection, so a right object whose left partner is deselected is
    // not reported as new.
    if (right == nullptr || isConnection(right) || !right->Selected || Left->FindByID(right->ID) != nullptr) continue;
    auto* difference = differences.Add(std::make_unique<TVELDifference>(&differences));
    CompareObject(*difference, nullptr, right);
  }
}

void CompareDictionaries(const TVELDataDictionary* left, const TVELDataDictionary* right,
                         TVELDifferences& differences, const TVELSettingsList* options,
                         const TVELStringMappingList* schemaMapping, std::string_view rulesText, bool ignoreCase,
                         bool asPropertyListing, bool markChangedWords, TVELObjectDDLSource* ddlSource,
                         bool defaultSchemaAsNone) {
  if (left == nullptr || right == nullptr) throw EVELError("Missing source and/or reference data dictionary.");
  auto leftCopy = std::make_unique<TVELDataDictionary>();
  auto rightCopy = std::make_unique<TVELDataDictionary>();
  // Everything below changes the models, so it works on copies and the caller's dictionaries stay
  // as they are.
  leftCopy->Assign(*left);
  rightCopy->Assign(*right);
  TVELSettingsList settings;
  // Without options both copies are prepared with the same default settings.
  if (options != nullptr) settings.Assign(*options);
  // Whatever the options remove goes from both copies alike, so it cannot
  // show as a difference.
  leftCopy->PrepareForGeneration(&settings, left->RelationshipSettings());
  rightCopy->PrepareForGeneration(&settings, right->RelationshipSettings());
  // A create run marks what it wrote; a model compared after one must still
  // give every key and index in its statements.
  leftCopy->ResetGenerationFlags();
  rightCopy->ResetGenerationFlags();
  // The mapping comes before the default schema alignment, so a mapped pair already has its joint
  // name when AlignDefaultSchemas looks at the schemas.
  ApplyNameMappings(*leftCopy, *rightCopy, schemaMapping);
  DropDefaultIndexOrder(*leftCopy);
  DropDefaultIndexOrder(*rightCopy);
  // The shared default schema is read from the caller's dictionaries, not from the copies, whose
  // schemas the mapping may have renamed.
  const std::unordered_map<int32_t, TAlignedNames> aligned =
      AlignDefaultSchemas(*leftCopy, *rightCopy, defaultSchemaAsNone ? SharedDefaultSchema(*left, *right) : "");
  TVELDDComparer comparer;
  comparer.Left = leftCopy.get();
  comparer.Right = rightCopy.get();
  comparer.DDLSource = ddlSource;
  comparer.Compare(differences, ignoreCase, asPropertyListing, rulesText, markChangedWords);
  // Aligned objects get back the names each side had before: "orders" and "public.orders" are
  // shown as such, although their compared lines both use the schema. Objects that were not
  // aligned keep the names CompareObject gave them.
  for (TVELNamedObject* object : differences) {
    auto* difference = dynamic_cast<TVELDifference*>(object);
    if (difference == nullptr) continue;
    const auto names = aligned.find(difference->ObjectID);
    if (names == aligned.end()) continue;
    difference->LeftName = names->second.Left;
    difference->RightName = names->second.Right;
  }
  CountDifferenceStatuses(differences);
}

// Changes both dictionaries in place, so pass only models that may be altered. The names from
// before the alignment are not kept, and neither options nor schema mappings are applied here.
void AlignComparedSpellings(TVELDataDictionary& left, TVELDataDictionary& right) {
  DropDefaultIndexOrder(left);
  DropDefaultIndexOrder(right);
  AlignDefaultSchemas(left, right, SharedDefaultSchema(left, right));
}

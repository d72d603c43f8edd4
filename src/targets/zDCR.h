#pragma once
// Conversion rules of a target: how data types (".dcr") and the functions of
// default values (".fcr") of another target are rewritten when a model moves to
// this one. Both files belong to the destination target; every line names in
// its first column the target it converts from, and a list keeps only the
// lines of one such source.
//
// Lines are ";"-separated text, read as text files from outside are
// (zEncoding.h), CR LF written, a lone LF read.
// Identifiers, type names and function names compare without regard to case
// through the engine's fixed case fold.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"
#include "utils/zStringUtils.h"

class TSLDatatypes;

// ---- Data-type rules ------------------------------------------------------------

// The lower bound that makes a rule fit only a type declared without a length.
inline constexpr const char* kNoLengthBound = "NONE";

// Columns: SourceDBID; SourceDataType; SourceLengthRangeFrom;
// SourceLengthRangeTo; DestinationDataType; DestinationLengthConversion;
// DestinationPrecisionConversion.
class TSLDataTypeConversionRules {
public:
  // Keeps the rules of the source target, sorted. A missing file raises (the
  // caller looks for it first) and leaves the list as it was.
  void LoadRules(const std::filesystem::path& fileName, std::string_view sourceTargetId);
  // "<destination id>.dcr" of the definitions folder, when it exists; false,
  // and the list untouched, when it does not.
  bool LoadRulesForTarget(std::string_view destinationTargetId, std::string_view sourceTargetId);
  // Stable, by TDCRLine::Compare: equal rules keep their file order, so for one
  // source type numeric ranges come first by rising lower bound, then the other
  // lower bounds (MAX ...), then the open rules that act as fall-backs.
  void SortRules();

  int Count() const { return static_cast<int>(lines_.size()); }
  const TStringList& Lines() const { return lines_; }

  // The first rule at or after start whose SourceDataType, trimmed, is the type;
  // -1 when none.
  int FindRule(std::string_view sourceType, int start) const;
  // Texts trimmed, except lowerText. A bound is -1 when the line lacks its
  // column and 0 when the column is empty or no whole number.
  void GetRule(int index, std::string& sourceId, std::string& sourceType, std::string& lowerText,
               int32_t& lower, int32_t& upper, std::string& destinationType,
               std::string& lengthConversion, std::string& precisionConversion) const;
  // True when a rule fitted; otherwise the outputs are the inputs.
  bool ConvertDataType(std::string_view sourceType, std::string_view lengthText, int32_t precision,
                       std::string& destinationType, std::string& destinationLength,
                       int32_t& destinationPrecision) const;

  // "+n"/"-n" shift, "+PREC"/"-PREC" shift by the new precision, anything else
  // is the new length itself (255, MAX ...); a sign anywhere in the text counts.
  static std::string ApplyLengthConversion(std::string_view lengthText, std::string_view conversion,
                                           int32_t precision);
  // "+n"/"-n" shift, a plain number is the new precision, anything else keeps it.
  static int32_t ApplyPrecisionConversion(int32_t precision, std::string_view conversion);

private:
  TStringList lines_;
};

// ---- Function rules ---------------------------------------------------------------

// Columns: SourceDBID; SourceFunction; DestinationFunction (empty: the default
// value is dropped). File order counts: rules are never sorted.
class TSLFunctionConversionRules {
public:
  void LoadRules(const std::filesystem::path& fileName, std::string_view sourceTargetId);
  // "<destination id>.fcr", as LoadRulesForTarget of the data-type rules.
  bool LoadRulesForTarget(std::string_view destinationTargetId, std::string_view sourceTargetId);

  int Count() const { return static_cast<int>(lines_.size()); }
  const TStringList& Lines() const { return lines_; }

  // Names compare without blanks, a final "()" or "[]" and case. An exact match
  // at or after start wins at once; otherwise the last rule whose name is a
  // prefix of the text. A rule without a source function matches nothing.
  int FindRule(std::string_view text, int start) const;
  void GetRule(int index, std::string& sourceId, std::string& sourceFunction,
               std::string& destinationFunction) const;
  // True when a rule applied; otherwise the result is the text.
  bool ConvertFunction(std::string_view text, std::string& result) const;

private:
  TStringList lines_;
};

// ---- One data-type rule as an object ---------------------------------------------------

// What the rule editor shows and edits, and what the sort compares. It answers
// the by-name property calls of model objects but is no model object: targets/
// stays below the model, so an editor that lists rules with model objects wraps
// it there.
class TDCRLine {
public:
  const TSLDatatypes* SourceDataTypes = nullptr;  // not owned; decides the read-only ranges
  std::string SourceDBID;
  std::string SourceDataType;
  std::string SourceLengthRangeFrom;
  std::string SourceLengthRangeTo;
  std::string DestinationDataType;
  std::string DestinationLengthConversion;
  std::string DestinationPrecisionConversion;
  std::string DestinationDBID;  // the target whose file holds the rule; no column

  // The columns of a file line as they stand, missing ones empty.
  static TDCRLine FromLine(std::string_view line);

  // By SourceDataType (bytes, case and blanks count), then by lower bound:
  // a number, else 2147483646 for other texts, 2147483647 for none. 1, 0 or -1.
  static int Compare(const TDCRLine& rule, const TDCRLine& other);

  // The eight texts by name, and the display texts "Source" (VARCHAR (1-255),
  // VARCHAR (>255)) and "Destination" (NUMBER (+2,4)); "" for other names.
  std::string GetPropertyValue(std::string_view name) const;
  // The eight texts; the display texts and other names are ignored.
  void SetPropertyValue(std::string_view name, std::string_view value);
  // The range bounds are read-only for a source type that prints no length.
  TVELPropertyState GetPropertyState(std::string_view name) const;
};

// ---- The rule file as a whole ---------------------------------------------------------

// What the rules editor works on: one destination's ".dcr" split into the rules
// of the source being edited and every other line. The engine's reader picks a
// source without regard to case; the editor takes only the rules whose id is
// the chosen one exactly, so that rules of a source spelt otherwise are neither
// shown nor lost when the file is written back.
struct TDCRFileRules {
  std::vector<TDCRLine> Edited;  // file order
  TStringList Kept;              // as read, file order
};

inline constexpr const char* kDCRHeaderLine =
    "Source DBMS;Source data type;Source data type length range from;Source data type length range to;"
    "Target data type;Length conversion;Precision conversion";

// Stable: rules that compare equal keep their order.
void SortDCRLines(std::vector<TDCRLine>& rules);
// The seven columns joined by ";", as they stand.
std::string DCRLineText(const TDCRLine& rule);
// A missing file gives empty lists and false. Only a first line beginning with
// "Source" is the header; blank lines are dropped.
bool ReadDCRFile(const std::filesystem::path& fileName, std::string_view sourceTargetId, TDCRFileRules& rules);
// Header, the edited rules sorted, then the kept lines; CR LF, replacing the
// file atomically. Raises EVELError when it cannot be written.
void WriteDCRFile(const std::filesystem::path& fileName, std::vector<TDCRLine> edited, const TStringList& kept);


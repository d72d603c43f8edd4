/*
 * Turns the text lines of a target's rule files into rules, applies them to data types and
 * default-value functions, and gives the rules editor a way to read and rewrite the data-type
 * file. The two engine lists hold raw lines of one source target and split them into columns again
 * on each lookup. Conversion walks FindRule from index to index, reads the hit with GetRule and
 * stops at the first rule that settles the result. Data-type rules must be sorted before they are
 * searched, while function rules depend on their file order. The editor's path goes through
 * TDCRLine and shares the column table and the comparison with the engine's sort.
 */
#include "targets/zDCR.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "targets/zDefinitionFiles.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFileUtils.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

TStringList Columns(std::string_view line) {
  TStringList cols;
  SplitString(line, cols, ";");
  return cols;
}

std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }

// Both rule files: an optional header, blank lines, and the lines of every
// source target, of which only one source's are kept.
TStringList ReadRulesOfSource(const std::filesystem::path& fileName, std::string_view sourceTargetId) {
  // The header test here and the one in ReadDCRFile have to agree, or the editor and the engine
  // would see different rules in the same file.
  TStringList fileLines = SplitLines(ReadTextFile(fileName));
  // Only the first line can be the header, and only its first six bytes are
  // looked at: a file without a header loses no rule.
  if (!fileLines.empty() && fileLines.front().compare(0, 6, "Source") == 0) fileLines.erase(fileLines.begin());
  TStringList rules;
  for (std::string& line : fileLines) {
    if (IsBlankText(line)) continue;
    const TStringList cols = Columns(line);
    // The id is matched trimmed and without regard to case, but the line is kept as read; GetRule
    // trims the columns when they are used.
    if (cols.empty() || !SameText(TrimView(cols[0]), sourceTargetId)) continue;
    rules.push_back(std::move(line));
  }
  return rules;
}

bool RuleFileOfTarget(std::string_view targetId, std::string_view ext, std::filesystem::path& path) {
  path = DefinitionFilePath(targetId, ext);
  std::error_code ec;
  // The error_code overload makes a file system error count as "no such file" instead of raising.
  // The path is set even when the answer is false.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Strips signs wherever they stand, so "+PREC" leaves "PREC" and "+2" leaves "2". The callers look
// for the sign in the original text afterwards.
std::string WithoutSigns(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '+' && c != '-') out += c;
  return out;
}

bool HasSign(std::string_view text) { return text.find_first_of("+-") != std::string_view::npos; }

// Lets a line with too few columns read as if the missing ones were empty, so short lines need no
// check of their own.
std::string Column(const TStringList& cols, std::size_t i) { return i < cols.size() ? cols[i] : std::string(); }

int32_t Bound(const TStringList& cols, std::size_t i) {
  if (i >= cols.size()) return -1;
  int32_t value = 0;
  return TryStrToInt(TrimView(cols[i]), value) ? value : 0;
}

// Gives the sort key of a rule's lower bound: 256 stays 256, MAX becomes 2147483646 and an empty
// bound 2147483647. ConvertDataType takes the first rule that fits, so an open rule has to come
// last or it would hide the narrower ones.
int64_t LowerBoundKey(const TDCRLine& rule) {
  const std::string_view lower = TrimView(rule.SourceLengthRangeFrom);
  if (lower.empty()) return INT32_MAX;
  int32_t value = 0;
  return TryStrToInt(lower, value) ? value : INT32_MAX - 1;
}

bool EndsWithPair(std::string_view text) {
  return text.size() >= 2 && (text.substr(text.size() - 2) == "()" || text.substr(text.size() - 2) == "[]");
}

}  // namespace

// ---- Data-type rules ----------------------------------------------------------------

void TSLDataTypeConversionRules::LoadRules(const std::filesystem::path& fileName, std::string_view sourceTargetId) {
  // The lines are read in full before the assignment, so an exception while reading leaves the old
  // list in place.
  lines_ = ReadRulesOfSource(fileName, sourceTargetId);
  SortRules();
}

bool TSLDataTypeConversionRules::LoadRulesForTarget(std::string_view destinationTargetId,
                                                    std::string_view sourceTargetId) {
  std::filesystem::path path;
  if (!RuleFileOfTarget(destinationTargetId, kDataTypeRulesExt, path)) return false;
  LoadRules(path, sourceTargetId);
  return true;
}

void TSLDataTypeConversionRules::SortRules() {
  // Both lines are parsed anew for each comparison; the stored text itself is only moved, not
  // rewritten.
  std::stable_sort(lines_.begin(), lines_.end(), [](const std::string& a, const std::string& b) {
    return TDCRLine::Compare(TDCRLine::FromLine(a), TDCRLine::FromLine(b)) < 0;
  });
}

// Returns an index that the caller passes back as i + 1 to go on to the next rule of the same
// type. A negative start counts as 0, and one past the end gives -1.
int TSLDataTypeConversionRules::FindRule(std::string_view sourceType, int start) const {
  for (int i = std::max(start, 0); i < Count(); ++i) {
    const TStringList cols = Columns(lines_[static_cast<std::size_t>(i)]);
    if (cols.size() >= 2 && SameText(TrimView(cols[1]), sourceType)) return i;
  }
  return -1;
}

void TSLDataTypeConversionRules::GetRule(int index, std::string& sourceId, std::string& sourceType,
                                         std::string& lowerText, int32_t& lower, int32_t& upper,
                                         std::string& destinationType, std::string& lengthConversion,
                                         std::string& precisionConversion) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  const TStringList cols = Columns(lines_[static_cast<std::size_t>(index)]);
  sourceId = Trimmed(Column(cols, 0));
  sourceType = Trimmed(Column(cols, 1));
  // Left untrimmed, unlike the other texts: ConvertDataType compares it with the length text as it
  // stands.
  lowerText = Column(cols, 2);
  lower = Bound(cols, 2);
  upper = Bound(cols, 3);
  destinationType = Trimmed(Column(cols, 4));
  lengthConversion = Trimmed(Column(cols, 5));
  precisionConversion = Trimmed(Column(cols, 6));
}

// Tries the rules of the type in sorted order and takes the first that names a destination type
// and fits the length. The input views are read again after the outputs have been filled, so they
// must not refer to the output strings.
bool TSLDataTypeConversionRules::ConvertDataType(std::string_view sourceType, std::string_view lengthText,
                                                 int32_t precision, std::string& destinationType,
                                                 std::string& destinationLength,
                                                 int32_t& destinationPrecision) const {
  destinationType = std::string(sourceType);
  destinationLength = std::string(lengthText);
  destinationPrecision = precision;
  const int32_t length = StrToIntOrZero(lengthText);
  for (int i = FindRule(sourceType, 0); i >= 0; i = FindRule(sourceType, i + 1)) {
    std::string sourceId, type, lowerText, destType, lengthConversion, precisionConversion;
    int32_t lower = 0, upper = 0;
    GetRule(i, sourceId, type, lowerText, lower, upper, destType, lengthConversion, precisionConversion);
    // A rule without a destination type decides nothing; the search goes on to the next rule of
    // the type.
    if (destType.empty()) continue;
    bool fits = false;
    // Without a positive length no range is tested. A rule then fits by an empty lower bound, by
    // the same text, or through NONE, so a rule for 1 to 255 does not catch a type declared
    // without a length.
    if (length <= 0) {
      // A length such as MAX finds the rule that names it; NONE names a type
      // declared without a length (unbounded on some targets, refused on others).
      fits = lowerText.empty() || SameText(lowerText, lengthText) ||
             (SameText(lowerText, kNoLengthBound) && (IsBlankText(lengthText) || TrimView(lengthText) == "0"));
    } else if (lowerText.empty() || IsDigitsOnly(lowerText)) {
      // An upper bound of 0 leaves the range open. Length 300 fails 1 to 255 but fits a rule with
      // lower bound 256 and an empty upper column, and two empty columns (0 and 0) fit any
      // positive length. A line too short to have an upper column has no destination type either
      // and was skipped above, so a negative upper bound reaching this point was written in the
      // file.
      if (lower >= 0 && upper >= 0)
        fits = (length >= lower && length <= upper) || (lower == 0 && upper == 0) || (length >= lower && upper == 0);
      else if (lower >= 0)
        fits = length >= lower;
    }
    if (!fits) continue;
    destinationType = destType;
    // The precision has to be converted first, because PREC in the length conversion means the new
    // one. With length 10, precision 2 and the conversions "+PREC" and "+3", the precision becomes
    // 5 and the length 15.
    destinationPrecision = ApplyPrecisionConversion(precision, precisionConversion);
    destinationLength = ApplyLengthConversion(lengthText, lengthConversion, destinationPrecision);
    return true;
  }
  return false;
}

std::string TSLDataTypeConversionRules::ApplyLengthConversion(std::string_view lengthText,
                                                              std::string_view conversion, int32_t precision) {
  if (conversion.empty()) return std::string(lengthText);
  // A conversion without a sign replaces the length outright: "255" turns a length of 4000 into
  // 255.
  if (!HasSign(conversion)) return std::string(conversion);
  const std::string rest = WithoutSigns(conversion);
  int32_t amount = 0;
  if (IsDigitsOnly(rest)) {
    if (!TryStrToInt(rest, amount)) return std::string(conversion);
  } else if (SameText(rest, "PREC")) {
    amount = precision;
  } else {
    return std::string(conversion);
  }
  int32_t length = 0;
  if (!TryStrToInt(TrimView(lengthText), length)) return std::string(conversion);
  // A length is text: a sum past 32 bits prints as it is, never wrapped.
  const bool plus = conversion.find('+') != std::string_view::npos;
  return IntToStr(plus ? static_cast<int64_t>(length) + amount : static_cast<int64_t>(length) - amount);
}

// Works like the length conversion, but knows no PREC and has to return a 32-bit number. Precision
// 2 becomes 6 with "+4" and 4 with "4".
int32_t TSLDataTypeConversionRules::ApplyPrecisionConversion(int32_t precision, std::string_view conversion) {
  if (conversion.empty()) return precision;
  int32_t fixed = 0;
  if (HasSign(conversion)) {
    const std::string rest = WithoutSigns(conversion);
    if (IsDigitsOnly(rest)) {
      int32_t amount = 0;
      if (!TryStrToInt(rest, amount)) return precision;
      const int64_t result = conversion.find('+') != std::string_view::npos
                                 ? static_cast<int64_t>(precision) + amount
                                 : static_cast<int64_t>(precision) - amount;
      // The sum is formed in 64 bits so that this test can see an overflow; a result that does not
      // fit leaves the precision unchanged.
      if (result > INT32_MAX || result < INT32_MIN) return precision;
      return static_cast<int32_t>(result);
    }
  }
  return TryStrToInt(conversion, fixed) ? fixed : precision;
}

// ---- Function rules ---------------------------------------------------------------------

void TSLFunctionConversionRules::LoadRules(const std::filesystem::path& fileName, std::string_view sourceTargetId) {
  // Must stay unsorted: among several prefix matches FindRule takes the last, so the order in the
  // file decides which one wins.
  lines_ = ReadRulesOfSource(fileName, sourceTargetId);
}

bool TSLFunctionConversionRules::LoadRulesForTarget(std::string_view destinationTargetId,
                                                    std::string_view sourceTargetId) {
  std::filesystem::path path;
  if (!RuleFileOfTarget(destinationTargetId, kFunctionRulesExt, path)) return false;
  LoadRules(path, sourceTargetId);
  return true;
}

// For the text "DATEADD(day,1,x)" the rules DATE and DATEADD are both prefixes, and the one
// further down the file is returned. The more specific name therefore belongs after the shorter
// one.
int TSLFunctionConversionRules::FindRule(std::string_view text, int start) const {
  const std::string wanted = NormalizeFunctionName(text);
  int remembered = -1;
  for (int i = std::max(start, 0); i < Count(); ++i) {
    const TStringList cols = Columns(lines_[static_cast<std::size_t>(i)]);
    if (cols.size() < 2) continue;
    const std::string name = NormalizeFunctionName(cols[1]);
    // An empty name would be a prefix of every default value, literals and
    // empty defaults included, and rewrite them all.
    if (name.empty()) continue;
    // An exact match ends the search even when a prefix match was already remembered.
    if (name == wanted) return i;
    if (wanted.compare(0, name.size(), name) == 0) remembered = i;
  }
  return remembered;
}

void TSLFunctionConversionRules::GetRule(int index, std::string& sourceId, std::string& sourceFunction,
                                         std::string& destinationFunction) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  const TStringList cols = Columns(lines_[static_cast<std::size_t>(index)]);
  sourceId = Trimmed(Column(cols, 0));
  sourceFunction = Trimmed(Column(cols, 1));
  destinationFunction = Trimmed(Column(cols, 2));
}

// Replaces the function name at the start of a default value and carries its arguments over where
// it can. The text is read again after the result is first written, so it must not be a view of
// the result string.
bool TSLFunctionConversionRules::ConvertFunction(std::string_view text, std::string& result) const {
  result = std::string(text);
  for (int i = FindRule(text, 0); i >= 0; i = FindRule(text, i + 1)) {
    std::string sourceId, source, destination;
    GetRule(i, sourceId, source, destination);
    if (!destination.empty()) {
      std::string suffix;
      // The destination's own pair is set aside so that it does not end up in front of carried
      // arguments. With the rule DATEADD to ADDDATE(), "DATEADD(day,1,x)" becomes
      // "ADDDATE(day,1,x)" and not "ADDDATE()(day,1,x)".
      if (EndsWithPair(destination)) {
        suffix = destination.substr(destination.size() - 2);
        destination.resize(destination.size() - 2);
      }
      // The arguments carry over only when the text starts with the rule's
      // name as written: "DATEADD" passes "(day,1,x)" on, "DATEADD()" does not.
      std::string tail;
      if (StartsWithText(text, source)) {
        tail = std::string(text.substr(source.size()));
        // A bare pair is no argument list. Dropping it lets the destination choose its own form:
        // GETDATE() becomes NOW() under a rule to NOW(), and CURRENT_TIMESTAMP without brackets
        // under a rule to that name.
        if (tail == "()" || tail == "[]") tail.clear();
      }
      result = destination + (tail.empty() ? suffix : tail);
      return true;
    }
    // An empty destination drops the default value: the result is cleared, and true tells the
    // caller that this was a rule's doing and not a missing match.
    if (!source.empty()) {
      result.clear();
      return true;
    }
  }
  return false;
}

// ---- TDCRLine ---------------------------------------------------------------------------------

namespace {

struct TRuleText {
  const char* name;
  std::string TDCRLine::*field;
};

// The first seven entries stand in the order of the file's columns, and FromLine and DCRLineText
// address them by index. Moving one changes the file format; a field without a column, such as
// DestinationDBID, has to come after them.
constexpr TRuleText kRuleTexts[] = {
    {"SourceDBID", &TDCRLine::SourceDBID},
    {"SourceDataType", &TDCRLine::SourceDataType},
    {"SourceLengthRangeFrom", &TDCRLine::SourceLengthRangeFrom},
    {"SourceLengthRangeTo", &TDCRLine::SourceLengthRangeTo},
    {"DestinationDataType", &TDCRLine::DestinationDataType},
    {"DestinationLengthConversion", &TDCRLine::DestinationLengthConversion},
    {"DestinationPrecisionConversion", &TDCRLine::DestinationPrecisionConversion},
    {"DestinationDBID", &TDCRLine::DestinationDBID},
};

}  // namespace

// Keeps blanks inside the columns, so that the editor writes back what it read. Columns after the
// seventh are not taken over.
TDCRLine TDCRLine::FromLine(std::string_view line) {
  const TStringList cols = Columns(line);
  TDCRLine rule;
  for (std::size_t i = 0; i < 7; ++i) rule.*(kRuleTexts[i].field) = Column(cols, i);
  return rule;
}

int TDCRLine::Compare(const TDCRLine& rule, const TDCRLine& other) {
  const int byType = rule.SourceDataType.compare(other.SourceDataType);
  if (byType != 0) return byType > 0 ? 1 : -1;
  // Comparing the bounds as numbers puts 256 before 1000; as text they would sort the other way
  // round.
  const int64_t a = LowerBoundKey(rule);
  const int64_t b = LowerBoundKey(other);
  return a > b ? 1 : (a < b ? -1 : 0);
}

std::string TDCRLine::GetPropertyValue(std::string_view name) const {
  for (const TRuleText& t : kRuleTexts)
    if (SameText(name, t.name)) return this->*(t.field);
  if (SameText(name, "Source")) {
    std::string text = SourceDataType;
    // The range is shown only when there is a lower bound; an upper bound on its own does not
    // appear.
    if (!IsBlankText(SourceLengthRangeFrom)) {
      if (!IsBlankText(SourceLengthRangeTo))
        text += " (" + SourceLengthRangeFrom + "-" + SourceLengthRangeTo + ")";
      else
        text += " (>" + SourceLengthRangeFrom + ")";
    }
    return text;
  }
  if (SameText(name, "Destination")) {
    std::string text = DestinationDataType;
    const bool length = !IsBlankText(DestinationLengthConversion);
    const bool precision = !IsBlankText(DestinationPrecisionConversion);
    // The comma appears only between two conversions, so a precision conversion of 4 alone reads
    // "NUMBER (4)".
    if (length || precision)
      text += " (" + DestinationLengthConversion + (length && precision ? "," : "") +
              DestinationPrecisionConversion + ")";
    return text;
  }
  return {};
}

void TDCRLine::SetPropertyValue(std::string_view name, std::string_view value) {
  for (const TRuleText& t : kRuleTexts)
    if (SameText(name, t.name)) {
      this->*(t.field) = std::string(value);
      return;
    }
}

// Advice for the editor: SetPropertyValue does not consult it. Without a list of source types, or
// with a type the list does not know, the bounds stay editable.
TVELPropertyState TDCRLine::GetPropertyState(std::string_view name) const {
  if (SourceDataTypes != nullptr &&
      (SameText(name, "SourceLengthRangeFrom") || SameText(name, "SourceLengthRangeTo"))) {
    const int i = SourceDataTypes->IndexOfListName(SourceDataType);
    if (i >= 0) {
      TDefRec rec;
      SourceDataTypes->GetDataType(i, rec);
      // "%L" marks the place of the length in the physical name; without it a length range has
      // nothing to act on.
      if (rec.PhysName.find("%L") == std::string::npos) return TVELPropertyState::ReadOnly;
    }
  }
  return TVELPropertyState::Editable;
}

// ---- The rule file as a whole ---------------------------------------------------------------

void SortDCRLines(std::vector<TDCRLine>& rules) {
  // Uses the same comparison as SortRules, so a written file already has its edited rules in the
  // order the engine would give them.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const TDCRLine& a, const TDCRLine& b) { return TDCRLine::Compare(a, b) < 0; });
}

// The counterpart of FromLine. A line that was read with fewer columns comes out with all seven,
// the added ones empty. Nothing is escaped, so a field must not contain ";" or a line break.
std::string DCRLineText(const TDCRLine& rule) {
  TStringList cols;
  for (std::size_t i = 0; i < 7; ++i) cols.push_back(rule.*(kRuleTexts[i].field));
  return JoinStrings(cols, ";");
}

bool ReadDCRFile(const std::filesystem::path& fileName, std::string_view sourceTargetId, TDCRFileRules& rules) {
  // Cleared before the file is looked for, so no rules of an earlier read remain when the answer
  // is false.
  rules = {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  TStringList fileLines = SplitLines(ReadTextFile(fileName));
  // As the engine's reader: a later line that begins with "Source" is a rule
  // (of a source id such as "Sourcedb") and must survive the write-back.
  if (!fileLines.empty() && fileLines.front().compare(0, 6, "Source") == 0) fileLines.erase(fileLines.begin());
  for (std::string& line : fileLines) {
    if (IsBlankText(line)) continue;
    TDCRLine rule = TDCRLine::FromLine(line);
    // No trimming and no case folding here: a line whose id has a blank in front goes to Kept and
    // is written back as it was.
    if (rule.SourceDBID == sourceTargetId)
      rules.Edited.push_back(std::move(rule));
    else
      rules.Kept.push_back(std::move(line));
  }
  return true;
}

// Takes the edited rules by value, so the sort leaves the caller's order alone.
void WriteDCRFile(const std::filesystem::path& fileName, std::vector<TDCRLine> edited, const TStringList& kept) {
  SortDCRLines(edited);
  // The header is written even when the file had none. It also keeps a rule whose id begins with
  // "Source" off the first line, where the readers would drop it as a header.
  std::string text = kDCRHeaderLine;
  text += "\r\n";
  for (const TDCRLine& rule : edited) text += DCRLineText(rule) + "\r\n";
  for (const std::string& line : kept) text += line + "\r\n";
  WriteFileAtomically(fileName, text);
}


#include "model/zTypeSwitch.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zSequence.h"
#include "targets/zDCR.h"
#include "elements/zObjectTypes.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zLiteralConversion.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

const char* const kAutonumberGroup = "Autonumber";
const char* const kBooleanGroup = "Boolean";

// The record of the list that has the name as list name or synonym.
bool RecordByNameOrSynonym(const TSLDatatypes& list, std::string_view name, TDefRec& record) {
  if (list.IndexOfNameOrSynonym(name) < 0) return false;
  list.GetDataTypeByNameOrSynonym(name, record);
  return true;
}

// The bits a record of the list holds: its own definition id's, or for an
// auto-number type that of its key type.
int WidthOfRecord(const TSLDatatypes& list, const TDefRec& record) {
  if (const int width = IntegerWidthOfDefinition(record.DefinitionID); width > 0) return width;
  TDefRec key;
  if (!record.FKPhysName.empty() && RecordByNameOrSynonym(list, record.FKPhysName, key))
    return IntegerWidthOfDefinition(key.DefinitionID);
  return 0;
}

// What the column's type becomes on the new target as a type that does not
// number itself: by rule, else by the previous list's definition id, else by
// name. An auto-number type of the previous target stands for its key type.
TDefRec PlainCounterpart(const TVELDataDictionary& model, const TVELDataType& dataType, const TSwitchLists& lists,
                         int& sourceWidth) {
  std::string name = dataType.DataType;
  int32_t definitionId = -1;
  sourceWidth = 0;
  TDefRec previous;
  if (lists.Previous != nullptr && RecordByNameOrSynonym(*lists.Previous, name, previous)) {
    if (previous.TypeGroup == kAutonumberGroup && !previous.FKPhysName.empty()) {
      TDefRec key;
      if (RecordByNameOrSynonym(*lists.Previous, previous.FKPhysName, key)) previous = key;
      name = previous.ListName.empty() ? previous.FKPhysName : previous.ListName;
    }
    definitionId = previous.DefinitionID;
    sourceWidth = WidthOfRecord(*lists.Previous, previous);
    // An exact number of whole digits that numbers itself (DECIMAL(19)
    // IDENTITY) holds as many bits as its digits need, and its sign.
    int32_t digits = 0;
    if (sourceWidth == 0 && previous.TypeGroup == "Exact Numeric" && dataType.Precision == 0 &&
        TryStrToInt(TrimView(dataType.Length), digits) && digits > 0)
      sourceWidth = static_cast<int>(std::ceil(digits * std::log2(10.0))) + 1;
  }
  if (lists.Rules != nullptr) {
    std::string type, length;
    int32_t precision = 0;
    if (lists.Rules->ConvertDataType(name, dataType.Length, dataType.Precision, type, length, precision)) {
      name = type;
      definitionId = -1;
    }
  }
  TDefRec found;
  if (definitionId < 0 && RecordByNameOrSynonym(*model.DataTypes, name, found)) {
    if (sourceWidth == 0) sourceWidth = WidthOfRecord(*model.DataTypes, found);
    return found;
  }
  std::string message;
  model.DataTypes->FindBestMatch(definitionId, name, found, message);
  // A type the list only guessed says nothing of the width.
  if (!message.empty()) return TDefRec();
  if (sourceWidth == 0) sourceWidth = WidthOfRecord(*model.DataTypes, found);
  return found;
}

}  // namespace

std::string ColumnTitle(const TVELNamedObject& owner) {
  const auto* attribute = dynamic_cast<const TVELAttribute*>(&owner);
  const TVELNamedObject* table =
      attribute != nullptr && attribute->Owner != nullptr ? attribute->Owner->AsNamedObject() : nullptr;
  return table != nullptr ? table->GetName() + "." + owner.GetName() : owner.GetName();
}

std::string AutoNumberTypeByWidth(TVELDataDictionary& model, const TVELDataType& dataType, const TSwitchLists& lists,
                                  TVELNamedObject* owner) {
  const TSLDatatypes& list = *model.DataTypes;
  TDefRec own;
  if (RecordByNameOrSynonym(list, dataType.DataType, own) && (own.EnableAutoNumber || own.IsAutoNumber)) return {};

  int sourceWidth = 0;
  const TDefRec plain = PlainCounterpart(model, dataType, lists, sourceWidth);
  TDefRec record;
  if (!plain.ListName.empty())
    for (int i = 0; i < list.Count(); ++i) {
      list.GetDataType(i, record);
      if (record.IsAutoNumber && SameText(record.FKPhysName, plain.ListName)) return record.ListName;
    }
  if (plain.EnableAutoNumber) return {};

  // No type of the column's own width numbers itself: the narrowest that
  // holds the width, else the widest there is.
  std::string best;
  int bestWidth = 0;
  bool bestHolds = false;
  for (int i = 0; i < list.Count(); ++i) {
    list.GetDataType(i, record);
    if (!record.EnableAutoNumber && !record.IsAutoNumber) continue;
    const int width = WidthOfRecord(list, record);
    const bool holds = sourceWidth > 0 && width >= sourceWidth;
    const bool better = best.empty() || (holds && !bestHolds) ||
                        (holds && bestHolds && width < bestWidth) || (!holds && !bestHolds && width > bestWidth);
    if (!better) continue;
    best = record.ListName;
    bestWidth = width;
    bestHolds = holds;
  }
  if (best.empty()) return {};
  const std::string from = plain.ListName.empty() ? dataType.DataType : plain.ListName;
  // Widths come from the types' shared ids, which do not tell every
  // engine's storage (SQLite's INTEGER holds 64 bits): the user judges.
  model.DoMessage(&model, TVELMessageKind::Warning,
                  Fmt("Column \"%s\": %s numbers no \"%s\" column itself; the auto-numbered column is now \"%s\"%s.",
                      ColumnTitle(*owner), model.DatabaseSettings->dbmsname, from, best,
                      bestHolds || sourceWidth == 0 ? "" : ", which may be narrower: check that it holds the column's values"),
                  owner);
  return best;
}

namespace {

// The first value a start gives on a target of the kind, and back.
int64_t FirstValue(int64_t start, int32_t increment, bool startsBefore) {
  return startsBefore ? start + increment : start;
}
int32_t StartFor(int64_t first, int32_t increment, bool startsBefore) {
  const int64_t start = startsBefore ? first - increment : first;
  return static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
}

// Maps a code through the previous list's place of it to the new list's word
// there; the code as it was when either list lacks it.
std::string Respelled(const std::string& code, const TStringList& previous, const TStringList& current) {
  if (code.empty() || current.empty()) return code;
  for (std::size_t i = 0; i < previous.size(); ++i)
    if (SameText(previous[i], code)) return i < current.size() ? current[i] : code;
  return code;
}

}  // namespace

void FitNumberingStarts(TVELDataDictionary& model, bool previousStartsBefore, bool newStartsBefore) {
  TVELObjectRefs attributes;
  model.GetAllAttributes(attributes);
  for (TVELNamedObject* object : attributes) {
    auto* attribute = static_cast<TVELAttribute*>(object);
    TVELDataType& dataType = *attribute->DataType;
    if (!dataType.AutoNumber || dataType.Increment == 0) continue;
    int64_t first = FirstValue(dataType.Seed, dataType.Increment, previousStartsBefore);
    if (dataType.Increment > 0 && first < 1) first = 1;
    const int32_t start = StartFor(first, dataType.Increment, newStartsBefore);
    if (start != dataType.Seed) dataType.SetSeed(start);
    // A type that prints no start numbers from the engine's own first value.
    const TDefRec* record = model.DataTypes->FindListName(dataType.DataType);
    if (first != 1 && record != nullptr && (TSLDatatypes::RecordCapabilities(*record) & tcSeed) == 0)
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Column \"%s\": %s writes no start for the numbering of \"%s\"; its first value %s "
                          "is not carried.",
                          ColumnTitle(*attribute), model.DatabaseSettings->dbmsname, dataType.DataType,
                          std::to_string(first)),
                      attribute);
  }
  TVELObjectRefs sequences;
  model.GetSequences(sequences);
  for (TVELNamedObject* object : sequences) {
    auto* sequence = static_cast<TVELSequence*>(object);
    if (sequence->Increment == 0) continue;
    // 0 is a start no one gave on a target that gives the start itself
    // first: the sequence gives its least value first, 1 unless it names one.
    int64_t first = FirstValue(sequence->Seed, sequence->Increment, previousStartsBefore);
    int64_t least = 1;
    if (sequence->Increment > 0 && (sequence->MinValue.empty() || TryStrToInt64(sequence->MinValue, least)) &&
        first < least)
      first = least;
    const int32_t start = StartFor(first, sequence->Increment, newStartsBefore);
    // A start of 0 the new target reads as "none" stays so, as it was written.
    if (!(sequence->Seed == 0 && start == 0)) sequence->Seed = start;
  }
}

void RespellSequenceOptions(TVELDataDictionary& model, const TVELDatabaseSettings& previous) {
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  TVELObjectRefs sequences;
  model.GetSequences(sequences);
  for (TVELNamedObject* object : sequences) {
    auto* sequence = static_cast<TVELSequence*>(object);
    sequence->Cycle = Respelled(sequence->Cycle, previous.SeqCycleCodes, target.SeqCycleCodes);
    sequence->Order = Respelled(sequence->Order, previous.SeqOrderCodes, target.SeqOrderCodes);
    sequence->CacheCode = Respelled(sequence->CacheCode, previous.SeqCacheCodes, target.SeqCacheCodes);
    // A cache that is no number ("NO" of NO CACHE) is no cache size anywhere.
    if (!IsBlankText(sequence->Cache) && !IsDigitsOnly(TrimView(sequence->Cache))) {
      sequence->Cache.clear();
      sequence->CacheCode = target.SeqCacheCodes.size() > 2 ? target.SeqCacheCodes[2] : std::string();
    }
    // The greatest 64-bit number is every engine's own bound, and one engine
    // refuses it written: it is left to the engine.
    if (TrimView(sequence->MaxValue) == "9223372036854775807") sequence->MaxValue.clear();
  }
}

std::string DefaultForNewType(TVELDataDictionary& model, std::string_view value, std::string_view oldGroup,
                              std::string_view newGroup, TVELNamedObject* owner) {
  if (IsBlankText(value)) return std::string(value);
  const std::string uncast = WithoutLiteralCast(value);
  const bool toBoolean = newGroup == kBooleanGroup;
  if (toBoolean || oldGroup == kBooleanGroup) {
    const int truth = BooleanLiteralValue(uncast);
    if (truth >= 0) {
      if (toBoolean) return truth == 1 ? "TRUE" : "FALSE";
      // A truth kept in a number: the digit reads on every numeric type.
      if (newGroup == "Exact Numeric" || newGroup == "Approximate Numeric") return truth == 1 ? "1" : "0";
      return uncast;
    }
    if (toBoolean && !SameText(TrimView(uncast), "NULL"))
      model.DoMessage(&model, TVELMessageKind::Warning,
                      Fmt("Column \"%s\": the default %s is no truth value %s reads; check it.", ColumnTitle(*owner),
                          std::string(TrimView(value)), model.DatabaseSettings->dbmsname),
                      owner);
    return uncast;
  }
  if (newGroup == "Exact Numeric" || newGroup == "Approximate Numeric") {
    if (std::string number = BitLiteralAsNumber(uncast); !number.empty()) return number;
    // TRUE and FALSE are numbers to some engines (SQLite, MySQL) only: the
    // digit reads on every numeric type.
    const std::string_view word = WithoutEnclosingParentheses(TrimView(uncast));
    if (SameText(word, "TRUE")) return "1";
    if (SameText(word, "FALSE")) return "0";
  }
  // A number as the default of a text column is the text of its digits: the
  // literal says so on every engine, where the number is cast by some only.
  if (newGroup == "String") {
    const std::string_view number = TrimView(uncast);
    const std::size_t digits = number.find_first_not_of("+-");
    if (!number.empty() && digits != std::string_view::npos && digits <= 1 &&
        number.find_first_not_of("0123456789.", digits) == std::string_view::npos &&
        std::isdigit(static_cast<unsigned char>(number[digits])))
      return "'" + std::string(number) + "'";
  }
  // The zero date some engines take for "no date" is no date elsewhere.
  if (newGroup == "Date and Time" && StartsWithText(TrimView(uncast), "'0000-00-00")) {
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Column \"%s\": the default %s is no date %s reads; it was dropped.", ColumnTitle(*owner),
                        std::string(TrimView(uncast)), model.DatabaseSettings->dbmsname),
                    owner);
    return {};
  }
  return uncast;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text[from, from + pattern.size()) has a digit where the pattern
// has '9' and the pattern's character elsewhere.
bool MatchesPattern(std::string_view text, std::size_t from, std::string_view pattern) {
  if (text.size() < from + pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == '9' ? !IsDigit(text[from + i]) : text[from + i] != pattern[i]) return false;
  return true;
}

}  // namespace

std::string DefaultWithoutZoneOffset(TVELDataDictionary& model, std::string_view value, const TVELDataType& dataType,
                                     TVELNamedObject* owner) {
  const std::string_view literal = TrimView(value);
  const TDefRec* record = model.DataTypes->FindListName(dataType.DataType);
  if (record == nullptr || record->TypeGroup != "Date and Time" || literal.size() < 2 || literal.front() != '\'' ||
      literal.back() != '\'')
    return std::string(value);
  const std::string folded = FoldedText(dataType.DataType);
  if (folded.find("tz") != std::string::npos || folded.find("zone") != std::string::npos ||
      folded.find("offset") != std::string::npos)
    return std::string(value);
  const std::string_view body = literal.substr(1, literal.size() - 2);
  // date, time, then any fraction of a second: the offset is what follows.
  if (!MatchesPattern(body, 0, "9999-99-99") || body.size() < 19 || (body[10] != ' ' && body[10] != 'T') ||
      !MatchesPattern(body, 11, "99:99:99"))
    return std::string(value);
  std::size_t end = 19;
  if (end < body.size() && body[end] == '.')
    for (++end; end < body.size() && IsDigit(body[end]);) ++end;
  const std::string_view offset = TrimView(body.substr(end));
  if (offset.empty()) return std::string(value);
  const bool zero = offset == "Z" || offset == "+00:00" || offset == "-00:00" || offset == "+00" || offset == "+0000" ||
                    offset == "UTC";
  if (!zero) {
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Column \"%s\": the default %s holds a time zone offset that \"%s\" of %s does not keep; check it.",
                        ColumnTitle(*owner), std::string(literal), dataType.DataType, model.DatabaseSettings->dbmsname),
                    owner);
    return std::string(value);
  }
  return "'" + std::string(TrimView(body.substr(0, end))) + "'";
}

std::string TimeFunctionWithColumnPrecision(std::string_view value, const TVELDataType& dataType) {
  int32_t digits = 0;
  if (!TryStrToInt(TrimView(dataType.Length), digits) || digits <= 0) return std::string(value);
  const std::string_view text = TrimView(value);
  static const char* const kFunctions[] = {"CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "NOW"};
  for (const char* function : kFunctions) {
    const std::string_view name(function);
    if (text.size() < name.size() || !SameText(text.substr(0, name.size()), name)) continue;
    std::string rest(text.substr(name.size()));
    std::erase_if(rest, [](char c) { return c == ' ' || c == '\t'; });
    // No argument, or empty parentheses; a precision given stays as written.
    if (!rest.empty() && rest != "()") return std::string(value);
    return std::string(text.substr(0, name.size())) + "(" + std::to_string(digits) + ")";
  }
  return std::string(value);
}

TDeclaredName TakeApartDeclaredName(const TSwitchLists& lists, TVELDataType& dataType) {
  TDeclaredName kept;
  if (lists.Previous == nullptr || lists.Previous->IndexOfNameOrSynonym(dataType.DataType) >= 0) return kept;
  TDeclaredType declared;
  if (!SplitDeclaredType(dataType.DataType, declared)) return kept;
  kept = {true, dataType.DataType, dataType.Length, dataType.Precision, dataType.Unsigned, dataType.ZeroFill};
  dataType.SetDataType(declared.Name);
  if (!declared.Length.empty()) dataType.SetLength(declared.Length);
  if (!declared.Precision.empty()) dataType.SetPrecision(StrToIntOrZero(declared.Precision));
  if (declared.Unsigned) dataType.SetUnsigned(true);
  if (declared.ZeroFill) dataType.SetZeroFill(true);
  return kept;
}

void TakeOffTypeNameDelimiters(TVELDataType& dataType) {
  const std::string_view name = TrimView(dataType.DataType);
  if (name.size() < 3) return;
  const char open = name.front(), close = name.back();
  const bool delimited = (open == '[' && close == ']') || (open == '"' && close == '"') || (open == '`' && close == '`');
  if (!delimited) return;
  const std::string_view inner = name.substr(1, name.size() - 2);
  // "[a].[b]" is a qualified name, not one delimited name.
  if (inner.find(close) != std::string_view::npos) return;
  dataType.SetDataType(std::string(inner));
}

void PutBackUnconvertedDeclaration(TVELDataType& dataType, const TDeclaredName& declared) {
  if (!declared.TakenApart || !dataType.KeepsUnlistedName()) return;
  dataType.SetDataType(declared.Text);
  dataType.SetLength(declared.Length);
  dataType.SetPrecision(declared.Precision);
  dataType.SetUnsigned(declared.Unsigned);
  dataType.SetZeroFill(declared.ZeroFill);
}

int PreviousIntegerWidth(const TSwitchLists& lists, std::string_view name) {
  TDefRec record;
  if (lists.Previous == nullptr || !RecordByNameOrSynonym(*lists.Previous, name, record)) return 0;
  return WidthOfRecord(*lists.Previous, record);
}

void WidenUnsignedInteger(TVELDataDictionary& model, TVELDataType& dataType, int sourceWidth,
                          TVELNamedObject* owner) {
  if (!dataType.Unsigned || sourceWidth <= 0) return;
  const TSLDatatypes& list = *model.DataTypes;
  const TDefRec* current = list.FindListName(dataType.DataType);
  if (current == nullptr || (TSLDatatypes::RecordCapabilities(*current) & tcUnsigned) != 0) return;
  dataType.SetUnsigned(false);
  if (WidthOfRecord(list, *current) > sourceWidth) return;
  // A column numbered by a type that numbers itself (SQLite's INTEGER
  // PRIMARY KEY) stays numbered: a wider type that cannot number it would
  // make a script the engine refuses.
  const bool mustNumber = dataType.AutoNumber && !current->IsAutoNumber && current->EnableAutoNumber;
  std::string best;
  int bestWidth = 0;
  TDefRec record;
  for (int i = 0; i < list.Count(); ++i) {
    list.GetDataType(i, record);
    if (record.IsAutoNumber != current->IsAutoNumber || record.ViewInDomainOnly) continue;
    if (mustNumber && !record.EnableAutoNumber) continue;
    const int width = WidthOfRecord(list, record);
    if (width > sourceWidth && (best.empty() || width < bestWidth)) {
      best = record.ListName;
      bestWidth = width;
    }
  }
  if (!best.empty()) {
    dataType.SetDataType(best);
    return;
  }
  if (mustNumber) {
    // Widths come from the types' shared ids, which do not tell every
    // engine's storage (SQLite's INTEGER holds 64 bits): the user judges.
    model.DoMessage(&model, TVELMessageKind::Warning,
                    Fmt("Column \"%s\": %s numbers no integer type wider than \"%s\"; the auto-numbered column, "
                        "unsigned of %d bits, stays \"%s\", which may be narrower: check that it holds the "
                        "column's values.",
                        ColumnTitle(*owner), model.DatabaseSettings->dbmsname, dataType.DataType, sourceWidth,
                        dataType.DataType),
                    owner);
    return;
  }
  // Nothing wider numbers alike: keys and the columns that refer to them
  // must keep one type, so the widest integer stays, and the user hears of it.
  model.DoMessage(&model, TVELMessageKind::Warning,
                  Fmt("Column \"%s\": %s has no integer type as wide as an unsigned one of %d bits; it is now \"%s\".",
                      ColumnTitle(*owner), model.DatabaseSettings->dbmsname, sourceWidth, dataType.DataType),
                  owner);
}

void NameNumericCheckOfBoolean(TVELDataDictionary& model, std::string_view check, std::string_view newGroup,
                               TVELNamedObject* owner) {
  if (newGroup != kBooleanGroup || IsBlankText(check)) return;
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
  bool quoted = false, digit = false;
  for (std::size_t i = 0; i < check.size() && !digit; ++i) {
    const char c = check[i];
    if (c == '\'' || c == '"' || c == '`') quoted = !quoted;
    if (quoted || (c != '0' && c != '1')) continue;
    digit = (i == 0 || !word(check[i - 1])) && (i + 1 == check.size() || !word(check[i + 1]));
  }
  if (!digit) return;
  model.DoMessage(&model, TVELMessageKind::Warning,
                  Fmt("Column \"%s\": its check %s compares the boolean column of %s with a number; check it.",
                      ColumnTitle(*owner), std::string(TrimView(check)), model.DatabaseSettings->dbmsname),
                  owner);
}

void KeepLengthWithinType(TVELDataDictionary& model, TVELDataType& dataType, TVELNamedObject* owner) {
  const TDefRec* record = model.DataTypes->FindListName(dataType.DataType);
  if (record == nullptr || record->MaxLength <= 0) return;
  int32_t length = 0;
  if (!TryStrToInt(TrimView(dataType.Length), length) || length <= record->MaxLength) return;
  const std::string before = dataType.GetPhysicalText();
  dataType.SetLength(std::to_string(record->MaxLength));
  if (dataType.Precision > record->MaxLength) dataType.SetPrecision(record->MaxLength);
  model.DoMessage(&model, TVELMessageKind::Warning,
                  Fmt("Column \"%s\": %s takes \"%s\" up to %d; \"%s\" is now \"%s\".", ColumnTitle(*owner),
                      model.DatabaseSettings->dbmsname, dataType.DataType, record->MaxLength, before,
                      dataType.GetPhysicalText()),
                  owner);
}

bool IsUnboundedExactNumber(const TSwitchLists& lists, const TVELDataType& dataType) {
  TDefRec record;
  if (lists.Previous == nullptr || !RecordByNameOrSynonym(*lists.Previous, dataType.DataType, record)) return false;
  // A type that takes digits but gives none of its own when written without
  // them holds any number that way (Oracle's NUMBER); an integer has its bits.
  if (record.TypeGroup != "Exact Numeric" || record.DefLength != 0 ||
      record.PhysName.find("%L") == std::string::npos || IntegerWidthOfDefinition(record.DefinitionID) > 0)
    return false;
  const std::string_view length = TrimView(dataType.Length);
  return (length.empty() || length == "0") && dataType.Precision == 0;
}

void NameBoundedNumber(TVELDataDictionary& model, const TVELDataType& dataType, std::string_view previousName,
                       TVELNamedObject* owner) {
  if (StrToIntOrZero(TrimView(dataType.Length)) <= 0) return;
  model.DoMessage(&model, TVELMessageKind::Warning,
                  Fmt("Column \"%s\": \"%s\" without digits holds any number, and %s has no exact number as wide; "
                      "it is now \"%s\", which is narrower.",
                      ColumnTitle(*owner), std::string(previousName), model.DatabaseSettings->dbmsname,
                      dataType.GetPhysicalText()),
                  owner);
}

#include "targets/zSLDatatypes.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "elements/zXMLUtils.h"
#include "targets/zDefinitionFiles.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileCache.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zMarkedText.h"

namespace {

// ---- Template filling ----------------------------------------------------------
//
// A text being filled is marked text (utils/zMarkedText.h): segment brackets,
// escapes and placeholders are looked for in template bytes only, so a value
// can never open a segment, be unescaped or be filled a second time by an
// enclosing level.

enum TPlaceholder {
  phItems,
  phPrecision,
  phLength,
  phSegmentSize,
  phDTOptions,
  phArrayOptions,
  phSubType,
  phSeed,
  phIncrement,
  phUnsigned,
  phZeroFill,
  phAllowZeroLength,
  phExpression,
  phCharacterSet,
  phCollation,
  phGeneration,
  phIdentityOptions,
};

constexpr std::string_view kPlaceholders[] = {
    "%ITEMS", "%P", "%L", "%SEGMENTSIZE", "%DTOPT", "%ARRAYOPTIONS", "%SUBTYPE", "%S",
    "%I", "%UNSIGNED", "%ZEROFILL", "%ALLOWZEROLENGTH", "%EXPRESSION", "%CHARACTERSET", "%COLLATION", "%GENERATION",
    "%IDENTITYOPTIONS"};

struct TFoundPlaceholder {
  TPlaceholder which;
  std::size_t length;
  bool exactCase;
  bool condition;  // "%?NAME": asks for the value, prints nothing
};

// The longest placeholder starting at a template "%", ignoring case. Taking the
// longest is what makes "%SUBTYPE" one placeholder rather than "%S" + "UBTYPE".
bool MatchPlaceholder(const TMarkedText& t, std::size_t pos, TFoundPlaceholder& found) {
  if (pos + 1 < t.size() && t.IsTemplate(pos + 1) && t.text[pos + 1] == '?') {
    // The longest placeholder name is far shorter than this.
    TMarkedText rest;
    rest.Append(t, pos + 1, std::min(t.size(), pos + 32));
    rest.text[0] = '%';
    if (!MatchPlaceholder(rest, 0, found)) return false;
    found.length += 1;
    found.condition = true;
    return true;
  }
  bool any = false;
  for (int p = 0; p < static_cast<int>(std::size(kPlaceholders)); ++p) {
    const std::string_view ph = kPlaceholders[p];
    if (pos + ph.size() > t.size() || (any && ph.size() <= found.length)) continue;
    bool match = true;
    bool exact = true;
    for (std::size_t k = 0; k < ph.size() && match; ++k) {
      const char c = t.text[pos + k];
      if (!t.IsTemplate(pos + k) || FoldUpper(c) != static_cast<unsigned char>(ph[k])) match = false;
      else if (c != ph[k]) exact = false;
    }
    if (match) {
      found = {static_cast<TPlaceholder>(p), ph.size(), exact, false};
      any = true;
    }
  }
  return any;
}

bool HasValue(TPlaceholder p, const TTypeValues& v) {
  switch (p) {
    case phPrecision: return v.Precision > 0;
    case phLength: return v.Length != "0" && !IsBlankText(v.Length);
    case phItems: return !v.Items.empty();
    case phSubType: return !v.SubType.empty();
    case phExpression: return !v.Expression.empty();
    case phCharacterSet: return !v.CharacterSet.empty();
    case phCollation: return !v.Collation.empty();
    case phGeneration: return true;
    case phIdentityOptions: return !v.IdentityOptions.empty();
    case phSegmentSize: return !v.SegmentSize.empty();
    case phDTOptions: return !v.DTOptions.empty();
    case phArrayOptions: return !v.ArrayOptions.empty();
    case phSeed: return v.Seed != 0;
    case phIncrement: return v.Increment != 0;
    case phUnsigned: return v.Unsigned;
    case phZeroFill: return v.ZeroFill;
    case phAllowZeroLength: return v.AllowZeroLength;
  }
  return false;
}

std::string Replacement(TPlaceholder p, const TTypeValues& v) {
  switch (p) {
    case phItems: return v.Items;
    case phPrecision: return std::to_string(v.Precision);
    case phLength: return v.Length;
    case phSegmentSize: return "SEGMENT SIZE " + v.SegmentSize;
    case phDTOptions: return v.DTOptions;
    case phArrayOptions: return v.ArrayOptions;
    case phSubType: return "SUB_TYPE " + v.SubType;
    case phSeed: return std::to_string(v.Seed);
    case phIncrement: return std::to_string(v.Increment);
    // The flag words print whatever the flag: templates put them in segments.
    case phUnsigned: return "UNSIGNED";
    case phZeroFill: return "ZEROFILL";
    case phAllowZeroLength: return "True";
    case phExpression: return v.Expression;
    case phCharacterSet: return "CHARACTER SET " + v.CharacterSet;
    case phCollation: return "COLLATE " + v.Collation;
    case phGeneration: return v.IdentityAlways ? "ALWAYS" : "BY DEFAULT";
    case phIdentityOptions: return v.IdentityOptions.empty() ? std::string() : " " + v.IdentityOptions;
  }
  return {};
}

// The first segment: the first unescaped "[" and the last unescaped "]" that
// closes at depth zero (a later closing bracket at depth zero moves the end).
bool FindBracketSegment(const TMarkedText& t, std::size_t& start, std::size_t& end) {
  bool open = false;
  bool closed = false;
  int depth = 0;
  char prev = '\0';
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!t.IsTemplate(i)) {
      prev = '\0';
      continue;
    }
    const char c = t.text[i];
    if (c == '[' && prev != '~') {
      if (!open) {
        open = true;
        start = i;
      } else {
        ++depth;
      }
    } else if (c == ']' && prev != '~') {
      if (depth > 0) {
        --depth;
      } else if (open) {
        end = i;
        closed = true;
      }
    }
    prev = c;
  }
  return open && closed;
}

TMarkedText FillSegment(const TMarkedText& t, const TTypeValues& values, bool segment) {
  if (segment) {
    bool hasValue = false;
    for (std::size_t i = 0; i < t.size() && !hasValue; ++i) {
      TFoundPlaceholder found{};
      if (t.IsTemplate(i) && t.text[i] == '%' && MatchPlaceholder(t, i, found)) {
        // Only a placeholder written in upper case makes a segment print.
        hasValue = found.exactCase && HasValue(found.which, values);
        i += found.length - 1;
      }
    }
    if (!hasValue) return {};
  }
  TMarkedText out;
  for (std::size_t i = 0; i < t.size();) {
    TFoundPlaceholder found{};
    if (t.IsTemplate(i) && t.text[i] == '%' && MatchPlaceholder(t, i, found)) {
      if (!found.condition) out.AppendValue(Replacement(found.which, values));
      i += found.length;
    } else {
      // Up to the next "%" nothing can be a placeholder: taken in one piece.
      std::size_t next = t.text.find('%', i + 1);
      if (next == std::string::npos) next = t.size();
      out.Append(t, i, next);
      i = next;
    }
  }
  return out;
}

// "~[" and "~]" lose their tilde, again and again, so a run of tildes before a
// bracket disappears entirely.
void UnescapeTypeBrackets(TMarkedText& t) {
  if (t.text.find('~') == std::string::npos) return;
  TMarkedText out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t.IsTemplate(i) && t.text[i] == '~') {
      std::size_t j = i;
      while (j < t.size() && t.IsTemplate(j) && t.text[j] == '~') ++j;
      if (j < t.size() && t.IsTemplate(j) && (t.text[j] == '[' || t.text[j] == ']')) {
        i = j - 1;
        continue;
      }
    }
    out.Append(t, i, i + 1);
  }
  t = std::move(out);
}

TMarkedText FillMarked(TMarkedText t, const TTypeValues& values, bool segment) {
  if (t.size() == 0) return t;
  std::size_t start = 0;
  std::size_t end = 0;
  while (FindBracketSegment(t, start, end)) {
    TMarkedText inner;
    inner.Append(t, start + 1, end);
    const TMarkedText filled = FillMarked(std::move(inner), values, true);
    TMarkedText next;
    next.Append(t, 0, start);
    next.Append(filled, 0, filled.size());
    next.Append(t, end + 1, t.size());
    t = std::move(next);
  }
  t = FillSegment(t, values, segment);
  UnescapeTypeBrackets(t);
  return t;
}

// ---- Lines ----------------------------------------------------------------------

constexpr int kColumnCount = 16;

// The list name is the text before the first ";".
std::string_view ListNameOfLine(std::string_view line) {
  const std::size_t p = line.find(';');
  return p == std::string_view::npos ? line : line.substr(0, p);
}

// Empty pieces (from "a,,b" or a trailing ",") name nothing and are skipped.
bool SynonymsHold(std::string_view synonyms, std::string_view name) {
  if (IsBlankText(synonyms)) return false;
  TStringList pieces;
  SplitString(synonyms, pieces, ",");
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](const std::string& s) { return !s.empty() && SameText(s, name); });
}

bool Holds(std::string_view text, std::string_view placeholder) {
  return text.find(placeholder) != std::string_view::npos;
}

constexpr const char* kFamilies[][14] = {
    {"INTEGER", "INT", "INT2", "INT4", "INT8", "TINYINT", "MEDIUMINT", "SMALLINT", "BIGINT", "LARGEINT"},
    {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "TEXT", "TXT", "STRING", "CHARACTER",
     "CHAR VARYING", "CHARACTER VARYING", "LONGTEXT", "MEMO", "NTEXT"},
    {"BLOB", "CLOB", "NCLOB", "BINARY", "VARBINARY", "BINARY VARYING", "LONGBINARY", "IMAGE", "LONG",
     "LONG RAW", "BYTES", "VARBYTES"},
    {"BOOLEAN", "BOOL", "BIT", "INTEGER", "INT", "TINYINT", "CHAR"},
    {"DATETIME", "DATE", "TIME", "TIMESTAMP", "TIME WITH TIMEZONE", "TIMESTAMP WITH TIMEZONE",
     "DATE WITH TIMEZONE", "DATETIME WITH TIMEZONE", "SMALLDATETIME", "YEAR"},
    {"COUNTER", "SERIAL", "AUTONUMBER", "SERIAL8", "AUTOINC", "AUTOINCREMENT", "IDENTITY", "INTEGER",
     "INT", "INT8", "INT4", "INT2", "TINYINT"},
    {"NUMERIC", "DECIMAL", "NUMBER", "DEC", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT4", "FLOAT8",
     "REAL", "MONEY", "SMALLMONEY", "CURRENCY", "CURDOUBLE"},
};

}  // namespace

// ---- Type groups ------------------------------------------------------------------

const char* TypeGroupName(TTypeGroup group) {
  const auto i = static_cast<int>(group);
  return i < kTypeGroupCount ? kTypeGroupNames[i] : kTypeGroupNames[0];
}

TTypeGroup TypeGroupFromName(std::string_view name) {
  for (int i = 0; i < kTypeGroupCount; ++i)
    if (name == kTypeGroupNames[i]) return static_cast<TTypeGroup>(i);
  throw EVELError("Unknown string for typegroup in data types file.");
}

// ---- Free operations ----------------------------------------------------------------

std::string FillTypeTemplate(std::string_view templateText, const TTypeValues& values, bool segment) {
  return FillMarked(TMarkedText::Template(templateText), values, segment).text;
}

bool FindSynonymFamily(std::string_view name, TStringList& family) {
  for (const auto& members : kFamilies) {
    const bool holds = std::any_of(std::begin(members), std::end(members),
                                   [&](const char* m) { return m && SameText(m, name); });
    if (!holds) continue;
    for (const char* m : members)
      if (m) family.emplace_back(m);
    return true;
  }
  return false;
}

// ---- Loading and saving ---------------------------------------------------------------

namespace {

// A type file as LoadFromFile takes it over.
struct TParsedTypeFile {
  TStringList Lines;
  TStringList NameIndex;
  TStringList TypeNames;
  uint32_t Capabilities = 0;
  std::vector<TDefRec> Records;
};

TParsedTypeFile ParseTypeFile(const std::string& bytes) {
  const std::string text = TextFileBytesToUtf8(bytes);
  if (!EndsAsDeclared(text)) throw EVELError(CutShortReason());
  TStringList fileLines = SplitLines(text);
  // The header written by SaveToFile starts with "List Name"; nothing more of it is checked.
  if (!fileLines.empty() && !fileLines.front().empty() && fileLines.front()[0] == 'L')
    fileLines.erase(fileLines.begin());

  TParsedTypeFile parsed;
  for (std::string& line : fileLines) {
    // No type name starts with ";": such lines are the file's own remarks.
    if (IsBlankText(line) || line.front() == ';') continue;
    TDefRec rec;
    TSLDatatypes::LineToRecord(line, rec);
    // Every line names its group: a line without one is not a data type.
    try {
      TypeGroupFromName(rec.TypeGroup);
    } catch (const EVELError&) {
      throw EVELError(Fmt("the data type line \"%s\" has no known type group.", rec.ListName));
    }
    parsed.Capabilities |= TSLDatatypes::RecordCapabilities(rec);
    parsed.NameIndex.push_back(rec.ListName);
    parsed.TypeNames.push_back(rec.ListName);
    if (!IsBlankText(rec.Synonyms)) {
      TStringList pieces;
      SplitString(rec.Synonyms, pieces, ",");
      for (std::string& piece : pieces)
        if (!piece.empty()) parsed.TypeNames.push_back(std::move(piece));
    }
    parsed.Lines.push_back(std::move(line));
    parsed.Records.push_back(std::move(rec));
  }
  return parsed;
}

// Every model and its packages load their target's types, once per load and
// import: a file is parsed again only when its bytes differ.
TFileCache<TParsedTypeFile>& TypeFiles() {
  static TFileCache<TParsedTypeFile> cache;
  return cache;
}

}  // namespace

void TSLDatatypes::LoadFromFile(const std::filesystem::path& fileName) {
  std::shared_ptr<const TParsedTypeFile> parsed;
  const auto damaged = [&](const std::string& why) {
    return EVELError(
        Fmt("Database definition file \"%s\" is damaged: %s", FromSystemPath(fileName.filename()), why));
  };
  try {
    parsed = TypeFiles().Get(fileName, ParseTypeFile);
  } catch (const EVELError& error) {
    throw damaged(error.what());
  }
  // A list without types would leave every column of the model untyped.
  if (parsed->Records.empty()) throw damaged("it holds no data type line.");
  lines_ = parsed->Lines;
  records_ = parsed->Records;
  recordsValid_ = true;
  nameIndex_ = parsed->NameIndex;
  typeNames_ = parsed->TypeNames;
  capabilities_ = parsed->Capabilities;
  lineBreak_ = DefinitionFileLineBreak(fileName);
}

bool TSLDatatypes::LoadForTarget(std::string_view targetId) {
  const std::filesystem::path path = DefinitionFilePath(targetId, kDataTypesExt);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  LoadFromFile(path);
  return true;
}

void TSLDatatypes::SaveToFile(const std::filesystem::path& fileName) const {
  std::string text = kHeaderLine;
  bool first = true;
  TTypeGroup previous = TTypeGroup::Unknown;
  for (const std::string& line : lines_) {
    TDefRec rec;
    LineToRecord(line, rec);
    const TTypeGroup group = TypeGroupFromName(rec.TypeGroup);
    if (first || group != previous) text += "\r\n";
    text += "\r\n";
    text += RecordToLine(rec);
    first = false;
    previous = group;
  }
  WriteFileAtomically(fileName, WithLineBreaks(WithDefinitionFileMarks(text, 1),
                                               lineBreak_.empty() ? DefinitionFileLineBreak(fileName) : lineBreak_));
}

// ---- Lines ------------------------------------------------------------------------------

void TSLDatatypes::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
}

const std::string& TSLDatatypes::Strings(int index) const {
  CheckIndex(index);
  return lines_[static_cast<std::size_t>(index)];
}

void TSLDatatypes::SetStrings(int index, std::string line) {
  CheckIndex(index);
  lines_[static_cast<std::size_t>(index)] = std::move(line);
  LinesChanged();
}

int TSLDatatypes::Add(std::string line) {
  nameIndex_.emplace_back(ListNameOfLine(line));
  lines_.push_back(std::move(line));
  LinesChanged();
  return Count() - 1;
}

// ---- Records --------------------------------------------------------------------------------

void TSLDatatypes::LineToRecord(std::string_view line, TDefRec& record) {
  record = TDefRec{};
  TStringList cols;
  SplitString(line, cols, ";");
  cols.resize(kColumnCount);
  record.ListName = cols[0];
  record.PhysName = cols[1];
  record.PhysExtra = cols[2];
  record.PhysAutoNumber = cols[3];
  record.TypeGroup = cols[4];
  record.DefLength = StrToIntOrZero(cols[5]);
  record.DefPrecision = StrToIntOrZero(cols[6]);
  record.IsDefault = TextToBool(cols[7]);
  record.EnableAutoNumber = TextToBool(cols[8]);
  record.IsAutoNumber = TextToBool(cols[9]);
  record.FKPhysName = cols[10];
  record.MaxLength = StrToIntOrZero(cols[11]);
  record.Synonyms = cols[12];
  record.DefinitionID = StrToIntOrZero(cols[13]);
  record.ViewInDomainOnly = TextToBool(cols[14]);
  record.CreateAsType = TextToBool(cols[15]);
}

std::string TSLDatatypes::RecordToLine(const TDefRec& r) {
  const TStringList cols = {
      r.ListName, r.PhysName, r.PhysExtra, r.PhysAutoNumber, r.TypeGroup,
      std::to_string(r.DefLength), std::to_string(r.DefPrecision), BoolToDigit(r.IsDefault),
      BoolToDigit(r.EnableAutoNumber), BoolToDigit(r.IsAutoNumber), r.FKPhysName,
      std::to_string(r.MaxLength), r.Synonyms, std::to_string(r.DefinitionID),
      BoolToDigit(r.ViewInDomainOnly), BoolToDigit(r.CreateAsType)};
  return JoinStrings(cols, ";");
}

void TSLDatatypes::GetDataType(int index, TDefRec& record) const {
  CheckIndex(index);
  record = Record(static_cast<std::size_t>(index));
}

const std::vector<TDefRec>& TSLDatatypes::Records() const {
  if (!recordsValid_) {
    records_.assign(lines_.size(), TDefRec{});
    for (std::size_t i = 0; i < lines_.size(); ++i) LineToRecord(lines_[i], records_[i]);
    recordsValid_ = true;
  }
  return records_;
}

void TSLDatatypes::DeleteDataType(int index) {
  CheckIndex(index);
  lines_.erase(lines_.begin() + index);
  LinesChanged();
  nameIndex_.erase(nameIndex_.begin() + index);
}

void TSLDatatypes::SetIndexedListName(int index, std::string name) {
  CheckIndex(index);
  nameIndex_[static_cast<std::size_t>(index)] = std::move(name);
}

// ---- Lookups ------------------------------------------------------------------------------------

int TSLDatatypes::IndexOfListName(std::string_view name) const {
  for (std::size_t i = 0; i < nameIndex_.size(); ++i)
    if (SameText(nameIndex_[i], name)) return static_cast<int>(i);
  return -1;
}

int TSLDatatypes::IndexOfSynonym(std::string_view name) const {
  const std::vector<TDefRec>& records = Records();
  for (std::size_t i = 0; i < records.size(); ++i)
    if (SynonymsHold(records[i].Synonyms, name)) return static_cast<int>(i);
  return -1;
}

int TSLDatatypes::IndexOfNameOrSynonym(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (SameText(ListNameOfLine(lines_[i]), name)) return static_cast<int>(i);
  return IndexOfSynonym(name);
}

int TSLDatatypes::IndexOfDefinitionId(int32_t definitionId) const {
  const std::vector<TDefRec>& records = Records();
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].DefinitionID == definitionId) return static_cast<int>(i);
  return -1;
}

std::string TSLDatatypes::FindListNameBySynonym(std::string_view name) const {
  const int i = IndexOfSynonym(name);
  return i < 0 ? std::string() : std::string(ListNameOfLine(lines_[static_cast<std::size_t>(i)]));
}

bool TSLDatatypes::FindRecord(std::string_view name, TDefRec& record) const {
  const TDefRec* found = FindListName(name);
  if (found == nullptr) return false;
  record = *found;
  return true;
}

void TSLDatatypes::GetDataTypeByName(std::string_view name, TDefRec& record) const {
  if (!FindRecord(name, record)) throw EVELError(Fmt("Data type with list name \"%s\" not found.", name));
}

void TSLDatatypes::GetDataTypeByNameOrSynonym(std::string_view name, TDefRec& record) const {
  if (FindRecord(name, record)) return;
  const int i = IndexOfSynonym(name);
  if (i < 0) throw EVELError(Fmt("Data type with list name \"%s\" not found.", name));
  GetDataType(i, record);
}

const TDefRec* TSLDatatypes::FindListName(std::string_view name) const {
  const int i = IndexOfListName(name);
  return i < 0 ? nullptr : &Record(static_cast<std::size_t>(i));
}

const TDefRec* TSLDatatypes::DefaultRecord() const {
  for (const TDefRec& rec : Records())
    if (rec.IsDefault) return &rec;
  return nullptr;
}

bool TSLDatatypes::GetDefaultDataType(TDefRec& record) const {
  const TDefRec* found = DefaultRecord();
  if (found == nullptr) return false;
  record = *found;
  return true;
}

void TSLDatatypes::SetDefaultDataType(std::string_view name) {
  for (std::string& line : lines_) {
    TDefRec rec;
    LineToRecord(line, rec);
    rec.IsDefault = SameText(rec.ListName, name);
    line = RecordToLine(rec);
  }
  LinesChanged();
}

std::string TSLDatatypes::GetAutoNumberDataType() const {
  std::string name;
  for (const TDefRec& rec : Records())
    if (rec.IsAutoNumber) name = rec.ListName;
  return name;
}

void TSLDatatypes::FindBestMatch(int32_t definitionId, std::string_view name, TDefRec& record,
                                 std::string& message) const {
  message.clear();
  if (definitionId > 0) {
    const int i = IndexOfDefinitionId(definitionId);
    if (i >= 0) return GetDataType(i, record);
  }
  if (FindRecord(name, record)) return;
  const int bySynonym = IndexOfSynonym(name);
  if (bySynonym >= 0) return GetDataType(bySynonym, record);
  TStringList family;
  if (FindSynonymFamily(name, family))
    for (const std::string& member : family)
      if (FindRecord(member, record)) return;
  TDefRec fallback;
  std::string defaultName;
  if (GetDefaultDataType(fallback)) {
    defaultName = fallback.ListName;
    record = std::move(fallback);
  }
  message = Fmt("No exact match found for source data type \"%s\". Overall default data type will be used:\"%s\".",
                name, defaultName);
}

// ---- Lists of names ----------------------------------------------------------------------------------

void TSLDatatypes::GetListNames(TStringList& list) const {
  for (const std::string& line : lines_) list.emplace_back(ListNameOfLine(line));
}

void TSLDatatypes::GetColumnListNames(TStringList& list) const {
  for (const TDefRec& rec : Records())
    if (!rec.ViewInDomainOnly) list.push_back(rec.ListName);
}

std::string TSLDatatypes::GetListNamesText(bool all) const {
  TStringList names;
  if (all) GetListNames(names);
  else GetColumnListNames(names);
  std::stable_sort(names.begin(), names.end(), TTextLess());
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              names.end());
  return JoinStrings(names, ",");
}

// ---- Per-type questions --------------------------------------------------------------------------------

uint32_t TSLDatatypes::RecordCapabilities(const TDefRec& r) {
  uint32_t bits = 0;
  if (Holds(r.PhysName, "%L")) bits |= tcLength;
  if (Holds(r.PhysName, "%P")) bits |= tcPrecision;
  if (Holds(r.PhysExtra, "%ZEROFILL")) bits |= tcZeroFill;
  if (Holds(r.PhysExtra, "%UNSIGNED")) bits |= tcUnsigned;
  if (Holds(r.PhysAutoNumber, "%S")) bits |= tcSeed;
  if (Holds(r.PhysAutoNumber, "%I")) bits |= tcIncrement;
  if (Holds(r.PhysName, "%ITEMS")) bits |= tcItems;
  if (r.EnableAutoNumber) bits |= tcAutoNumber;
  if (Holds(r.PhysExtra, "%ALLOWZEROLENGTH")) bits |= tcAllowZeroLength;
  if (Holds(r.PhysName, "%EXPRESSION") || Holds(r.PhysExtra, "%EXPRESSION")) bits |= tcExpression;
  if (Holds(r.PhysExtra, "%CHARACTERSET")) bits |= tcCharacterSet;
  if (Holds(r.PhysExtra, "%SUBTYPE")) bits |= tcSubType;
  if (Holds(r.PhysExtra, "%SEGMENTSIZE")) bits |= tcSegmentSize;
  if (Holds(r.PhysExtra, "%DTOPT")) bits |= tcDTOptions;
  if (Holds(r.PhysExtra, "%ARRAYOPTIONS")) bits |= tcArrayOptions;
  if (Holds(r.PhysExtra, "%COLLATION")) bits |= tcCollation;
  return bits;
}

bool TSLDatatypes::IsNumeric(std::string_view name) const {
  const TDefRec* rec = FindListName(name);
  if (rec == nullptr) return false;
  const TTypeGroup group = TypeGroupFromName(rec->TypeGroup);
  return group == TTypeGroup::ExactNumeric || group == TTypeGroup::ApproximateNumeric;
}

bool TSLDatatypes::GetCreateAsType(std::string_view name) const {
  const TDefRec* rec = FindListName(name);
  return rec != nullptr && rec->CreateAsType;
}

uint32_t TSLDatatypes::GetCapabilities(std::string_view name) const {
  const TDefRec* rec = FindListName(name);
  return rec != nullptr ? RecordCapabilities(*rec) : 0;
}

bool TSLDatatypes::HasLength(std::string_view name) const {
  const TDefRec* rec = FindListName(name);
  if (rec == nullptr) return false;
  return FillTypeTemplate(rec->PhysName, TTypeValues{}, false).find('0') != std::string::npos;
}

bool TSLDatatypes::PrintsZeroPrecision(std::string_view name, std::string_view length) const {
  const TDefRec* rec = FindListName(name);
  if (rec == nullptr || !Holds(rec->PhysName, "%P")) return false;
  TTypeValues values;
  values.Length = std::string(length);
  return FillTypeTemplate(rec->PhysName, values, false).find(",0") != std::string::npos;
}

// ---- Physical type texts ----------------------------------------------------------------------------------

std::string TSLDatatypes::GetPhysicalDataType(bool withAutoNumber, std::string_view name,
                                              const TTypeValues& values) const {
  const TDefRec* rec = FindListName(name);
  if (rec == nullptr) return {};
  std::string text = FillTypeTemplate(rec->PhysName, values, false);
  if (!IsBlankText(rec->PhysExtra)) text += FillTypeTemplate(rec->PhysExtra, values, false);
  if (withAutoNumber && !IsBlankText(rec->PhysAutoNumber)) text += FillTypeTemplate(rec->PhysAutoNumber, values, false);
  return text;
}

std::string TSLDatatypes::GetPhysicalAutoNumber(bool enabled, std::string_view name,
                                                const TTypeValues& values) const {
  if (!enabled) return {};
  const TDefRec* rec = FindListName(name);
  if (rec == nullptr || IsBlankText(rec->PhysAutoNumber)) return {};
  return FillTypeTemplate(rec->PhysAutoNumber, values, false);
}

std::string TSLDatatypes::GetPhysicalName(std::string_view name, const TTypeValues& values) const {
  const TDefRec* rec = FindListName(name);
  if (rec == nullptr) return {};
  std::string text = FillTypeTemplate(rec->PhysName, values, false);
  return text == "AS" ? rec->ListName : text;
}

// ---- Element form and derived lists -------------------------------------------------------------------------

std::string TSLDatatypes::GetDataTypeXML(int index) const {
  TDefRec rec;
  GetDataType(index, rec);
  return WrapInXMLTag("DATATYPEDEF", ValueToXML("LISTNAME", rec.ListName) + ValueToXML("PHYSNAME", rec.PhysName) +
                                         ValueToXML("TYPEGROUP", rec.TypeGroup));
}

std::string TSLDatatypes::GetDataTypesXML() const {
  std::string xml;
  for (int i = 0; i < Count(); ++i) xml += GetDataTypeXML(i);
  return xml;
}

int TSLDatatypes::IndexOfTypeName(std::string_view name) const {
  for (std::size_t i = 0; i < typeNames_.size(); ++i)
    if (SameText(typeNames_[i], name)) return static_cast<int>(i);
  return -1;
}

#pragma once
// A target's data-type list: the lines of its ".typ" file, one type per line
// as 16 ";"-separated columns, and the filling of a type's templates with the
// values of one attribute or domain into the physical type text of scripts.
//
// The list works on a path; LoadForTarget finds the file of a target id through
// the definition-file look-up, so an id can never name a file elsewhere.
//
// Files are read as text files from outside are (zEncoding.h) and written
// as UTF-8, with CR LF; they are read with CR LF
// or a lone LF. List names and synonyms compare without regard to case through
// the engine's fixed case fold.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

// ---- Type groups ------------------------------------------------------------

enum class TTypeGroup : uint8_t {
  Unknown = 0,
  ExactNumeric = 1,
  ApproximateNumeric = 2,
  String = 3,
  DateAndTime = 4,
  Binary = 5,
  Autonumber = 6,
  Set = 7,
  Boolean = 8,
  Others = 9,
  ComputedBy = 10,
};

inline constexpr int kTypeGroupCount = 11;
// The names as the ".typ" file spells them, indexed by TTypeGroup.
inline constexpr const char* kTypeGroupNames[kTypeGroupCount] = {
    "Unknown", "Exact Numeric", "Approximate Numeric", "String", "Date and Time", "Binary",
    "Autonumber", "Set", "Boolean", "Others", "Computed By"};

const char* TypeGroupName(TTypeGroup group);
// Exact, case-sensitive match of a name; any other text raises
// "Unknown string for typegroup in data types file.".
TTypeGroup TypeGroupFromName(std::string_view name);

// ---- Capability bits ----------------------------------------------------------
// What a type's templates can print; the model's data type offers a property only
// where its bit is set. 256 and 512 are never used.

enum TTypeCapability : uint32_t {
  tcLength = 1,
  tcPrecision = 2,
  tcZeroFill = 4,
  tcUnsigned = 8,
  tcSeed = 16,
  tcIncrement = 32,
  tcItems = 64,
  tcAutoNumber = 128,
  tcAllowZeroLength = 1024,
  tcExpression = 2048,
  tcCharacterSet = 4096,
  tcSubType = 8192,
  tcSegmentSize = 16384,
  tcDTOptions = 32768,
  tcArrayOptions = 65536,
  tcCollation = 131072,
};

// ---- One line as a record ------------------------------------------------------

// The 16 columns of a line, in column order.
struct TDefRec {
  std::string ListName;
  std::string PhysName;
  std::string PhysExtra;
  std::string PhysAutoNumber;
  std::string TypeGroup;  // one of kTypeGroupNames, kept as text: a bad name only fails where a group is asked for
  int32_t DefLength = 0;
  int32_t DefPrecision = 0;
  bool IsDefault = false;
  bool EnableAutoNumber = false;
  bool IsAutoNumber = false;
  std::string FKPhysName;
  int32_t MaxLength = 0;
  std::string Synonyms;  // "," between names, nothing trimmed
  int32_t DefinitionID = 0;
  bool ViewInDomainOnly = false;
  bool CreateAsType = false;
};

// ---- The values a template is filled with ---------------------------------------

// The values of one attribute, domain or package item that a type's templates
// print, in the order the data type keeps them. The model's data type copies its
// fields into one of these for every fill. The defaults are the "nothing set"
// values: Length "0" prints nothing in an optional segment, and Seed and
// Increment are 0 here (the data type itself starts them at 1).
struct TTypeValues {
  std::string Length = "0";
  int32_t Precision = 0;
  int32_t Seed = 0;
  int32_t Increment = 0;
  bool Unsigned = false;
  bool ZeroFill = false;
  bool AllowZeroLength = false;
  std::string Items;
  std::string Expression;
  std::string CharacterSet;
  std::string Collation;
  std::string SubType;
  std::string SegmentSize;
  std::string DTOptions;
  std::string ArrayOptions;
  // An identity the database numbers always, refusing a value an insert
  // gives; an identity is otherwise numbered by default.
  bool IdentityAlways = false;
  // The identity's sequence options besides its start and increment
  // (MINVALUE 10 CACHE 20 CYCLE, SEQUENCE NAME s), as the script wrote them.
  std::string IdentityOptions;
};

// Fills a template: "%L", "%P", "%S", "%I", "%ITEMS", "%UNSIGNED", "%ZEROFILL",
// "%ALLOWZEROLENGTH", "%EXPRESSION", "%CHARACTERSET", "%COLLATION", "%SUBTYPE",
// "%SEGMENTSIZE", "%DTOPT", "%ARRAYOPTIONS", "%GENERATION" (ALWAYS or BY
// DEFAULT, any case), "%IDENTITYOPTIONS" (with a blank before them) are replaced; "[...]" is an
// optional segment that stays, without its brackets, only when a placeholder in
// it (written in upper case) has a value; "~[" and "~]" print as brackets.
// "%?NAME" prints nothing and makes its segment print as "%NAME" would: words
// that belong to a value written elsewhere ("[ SUB_TYPE TEXT%?CHARACTERSET]"
// keeps the sub type before a segment size that prints on its own).
// Every value is inserted exactly as given: no later replacement, segment scan
// or unescaping looks into it, so a "%" or a bracket in an expression or an item
// prints as it stands. Callers pass segment false.
std::string FillTypeTemplate(std::string_view templateText, const TTypeValues& values, bool segment);

// Appends the built-in family of like names that holds the name (families tried
// in a fixed order, names compared without regard to case); false when none does.
bool FindSynonymFamily(std::string_view name, TStringList& family);

// ---- The list ---------------------------------------------------------------------

class TSLDatatypes {
public:
  static constexpr const char* kHeaderLine =
      "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;"
      "Is Default Data Type;EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;"
      "DefinitionID;ViewInDomainOnly;CreateAsType";

  // ---- Loading and saving
  // Replaces the lines by the type lines of the file and rebuilds Capabilities,
  // NameIndex and TypeNames. A file that cannot be read raises and leaves the
  // list as it was.
  void LoadFromFile(const std::filesystem::path& fileName);
  // Loads "<id>.typ" of the definitions folder when that file exists. A missing
  // file (or an id that is no bare name) is no error: the list keeps what it
  // held and false is returned, since a model converts by best match alone.
  bool LoadForTarget(std::string_view targetId);
  // Header, then every line in list order with a blank line before each change
  // of type group. A line of an unknown group raises before anything is written;
  // the file is replaced atomically.
  void SaveToFile(const std::filesystem::path& fileName) const;

  // ---- The lines
  int Count() const { return static_cast<int>(lines_.size()); }
  const TStringList& Lines() const { return lines_; }
  // Raises EVELListIndexError outside 0..Count()-1.
  const std::string& Strings(int index) const;
  // Replaces the text of a line. NameIndex, TypeNames and Capabilities stay as
  // they are: the data-type editor renames in NameIndex itself.
  void SetStrings(int index, std::string line);
  // Appends a line and its list name to NameIndex, so the new type is found by
  // name at once; TypeNames and Capabilities wait for the next load.
  int Add(std::string line);

  // ---- Records and lines
  // Never fails: missing columns keep their defaults, bad numbers read as 0.
  static void LineToRecord(std::string_view line, TDefRec& record);
  static std::string RecordToLine(const TDefRec& record);
  void GetDataType(int index, TDefRec& record) const;
  void DeleteDataType(int index);
  void SetIndexedListName(int index, std::string name);

  // ---- Lookups (list names and synonyms ignore case)
  int IndexOfListName(std::string_view name) const;
  int IndexOfNameOrSynonym(std::string_view name) const;
  int IndexOfDefinitionId(int32_t definitionId) const;
  std::string FindListNameBySynonym(std::string_view name) const;
  // Raise "Data type with list name "<name>" not found.".
  void GetDataTypeByName(std::string_view name, TDefRec& record) const;
  void GetDataTypeByNameOrSynonym(std::string_view name, TDefRec& record) const;
  // The first flagged type; the record is left alone (and false returned) when
  // no type is flagged.
  bool GetDefaultDataType(TDefRec& record) const;
  // The list's own records, without a copy: valid until the lines change.
  // None when no line has the list name (or no type is flagged).
  const TDefRec* FindListName(std::string_view name) const;
  const TDefRec* DefaultRecord() const;
  void SetDefaultDataType(std::string_view name);
  // The last flagged type's list name; empty when none.
  std::string GetAutoNumberDataType() const;
  // The counterpart of a type of another target: by definition id, list name,
  // synonym, family of like names, else the default type with a message.
  void FindBestMatch(int32_t definitionId, std::string_view name, TDefRec& record,
                     std::string& message) const;

  // ---- Lists of names
  void GetListNames(TStringList& list) const;
  // Without the types offered for domains only.
  void GetColumnListNames(TStringList& list) const;
  // Sorted without regard to case, duplicates dropped, joined by ",".
  std::string GetListNamesText(bool all) const;

  // ---- Per-type questions (an unknown list name gives false, 0 or "")
  bool IsNumeric(std::string_view name) const;
  bool GetCreateAsType(std::string_view name) const;
  uint32_t GetCapabilities(std::string_view name) const;
  // The length prints even when it is 0, so the type requires one.
  bool HasLength(std::string_view name) const;
  // The precision prints even when it is 0, so the type requires one.
  bool PrintsZeroPrecision(std::string_view name, std::string_view length) const;

  // ---- Physical type texts (empty for an unknown list name)
  std::string GetPhysicalDataType(bool withAutoNumber, std::string_view name, const TTypeValues& values) const;
  std::string GetPhysicalAutoNumber(bool enabled, std::string_view name, const TTypeValues& values) const;
  // A computed type whose name part fills to exactly "AS" shows its list name.
  std::string GetPhysicalName(std::string_view name, const TTypeValues& values) const;

  // ---- Element form for the data-type editor's grid
  std::string GetDataTypeXML(int index) const;
  std::string GetDataTypesXML() const;

  // ---- Derived lists
  // The union of the capabilities of every type at the last load.
  uint32_t Capabilities() const { return capabilities_; }
  // Every list name, each followed by its synonyms, at the last load: what the
  // script import accepts as a type word.
  const TStringList& TypeNames() const { return typeNames_; }
  int IndexOfTypeName(std::string_view name) const;
  // The list name of every line, at the line's index.
  const TStringList& NameIndex() const { return nameIndex_; }

  static uint32_t RecordCapabilities(const TDefRec& record);

private:
  bool FindRecord(std::string_view name, TDefRec& record) const;
  int IndexOfSynonym(std::string_view name) const;
  void CheckIndex(int index) const;
  // The parsed form of every line, built on first use after a change: a model
  // asks for the same few types once per column, and parsing the line each
  // time dominated the model check.
  const std::vector<TDefRec>& Records() const;
  const TDefRec& Record(std::size_t index) const { return Records()[index]; }
  void LinesChanged() { recordsValid_ = false; }

  TStringList lines_;
  mutable std::vector<TDefRec> records_;
  mutable bool recordsValid_ = false;
  uint32_t capabilities_ = 0;
  // The line break of the file the list was loaded from, which a save keeps.
  std::string lineBreak_;
  TStringList typeNames_;
  TStringList nameIndex_;
};

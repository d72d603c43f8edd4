// Lint of the target definitions the program ships (data/definitions): every
// file loads through the same readers and the same data-folder resolver the
// program uses, and the definitions keep the rules their scripts depend on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zFieldTypes.h"
#include "drivers/dbisam/zDBIsam4Driver.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/msaccess/zMSAccessDriver.h"
#include "drivers/paradox/zBDEDriver.h"
#include "drivers/xbase/zHalcyonDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "targets/zDCR.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zIniFile.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"
#include "utils/zTextFiles.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"

namespace {

std::string ShippedFolder() { return SourceDir() + "/data/definitions/"; }

std::string ReadText(const std::string& path) { return ReadFileRange(path, 0, INT64_MAX - 1); }

// 1-based position, ignoring case; 0 when absent.
std::size_t FindText(std::string_view text, std::string_view search) { return FindTextFrom(search, text, 1); }

TStringList Split(std::string_view text, std::string_view separator) {
  TStringList list;
  SplitString(text, list, separator);
  return list;
}

std::string RemoveText(std::string text, std::string_view search) {
  for (std::size_t pos = FindText(text, search); pos > 0; pos = FindText(text, search))
    text.erase(pos - 1, search.size());
  return text;
}

// The resolver points at the repository's data folder while a test runs, so
// ids are looked up exactly as the installed program looks them up.
class ShippedDefinitions : public ::testing::Test {
protected:
  void SetUp() override { AppContext().SetDataRootOverride(SourceDir() + "/data/"); }
  void TearDown() override { AppContext().SetDataRootOverride(""); }
};

// The targets a model can have: every definition but the local repository's,
// which has no data types, templates or word lists.
std::vector<std::string> ShippedIds() {
  std::vector<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator(ShippedFolder()))
    if (entry.path().extension() == ".def" && entry.path().stem() != kBuiltinRepositoryId)
      ids.push_back(entry.path().stem().string());
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::unique_ptr<TVELDatabaseSettings> LoadSettings(const std::string& id) {
  auto settings = std::make_unique<TVELDatabaseSettings>();
  settings->DBID = id;
  settings->LoadDefinition();
  return settings;
}

TSLDatatypes LoadTypes(const std::string& id) {
  TSLDatatypes types;
  types.LoadFromFile(ShippedFolder() + id + ".typ");
  return types;
}

bool InList(const TStringList& list, std::string_view word) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameText(item, word); });
}

TStringList ParameterNames(const TVELSettingsList& list) {
  TStringList names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(UpperCase(list.GetName(i)));
  return names;
}

// ---- Drivers ------------------------------------------------------------------------------

bool FactoryKnows(const std::string& driverName) {
  try {
    return CreateDBConnection(driverName) != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

// What the lint expects of each shipped target, one row each: a target a
// rule cannot hold for says so in its row, with the reason.
struct TTargetRow {
  std::string Id, Driver;
  // Identifier delimiters: MySQL reads a double-quoted name as a text
  // literal unless told otherwise; Jet SQL knows only square brackets.
  std::string NameBegin = "\"", NameEnd = "\"";
  // T-SQL ends a statement with a GO line: views, triggers and routines
  // must each start a batch.
  std::string Terminator = ";";
  // The import parameters the driver reads, and nothing more.
  TStringList ImportParameters;
  // The driver makes the tables in a folder instead of writing a script.
  bool LiveFolder = false;
  // Why no database of the target can be read; none when one can.
  const char* NoImport = nullptr;
  // Why a column check is not written with the column; none when it is.
  const char* NoInlineColumnChecks = nullptr;
  // Why a table check is written by no statement; none when it is.
  const char* NoTableChecks = nullptr;
  // Why a rebuilt table is made under its final name instead of renamed.
  const char* NoRename = nullptr;
  // One of the targets shipped first: every pair of them converts without
  // a best-match warning.
  bool First = false;
  // Why a column's default and NOT NULL are not written with the column.
  const char* NoInlineDefaultsOrNotNull = nullptr;
  // Why no statement writes a foreign key though the target keeps them.
  const char* NoForeignKeyStatement = nullptr;
  // Why a table's primary key is written by no statement.
  const char* NoPrimaryKey = nullptr;
};

const char* const kFirebirdCannotRename = "Firebird and InterBase cannot rename a table";
const char* const kJetCannotRename = "Jet SQL cannot rename a table";
const char* const kJetValidationRules =
    "a column check is a validation rule the driver sets on the file; a script warns of it";
const char* const kJetNoTableChecks = "the driver keeps checks as validation rules of columns only";
const char* const kXBaseFieldsOnly = "an xBase field has a name, a type letter, a width and decimals only";

const std::vector<TTargetRow>& TargetRows() {
  static const std::vector<TTargetRow> rows = [] {
    const TStringList server = {"DATABASENAME", "USERNAME", "PASSWORD"};
    std::vector<TTargetRow> list = {
        {.Id = "dbindependent", .Driver = "sql", .ImportParameters = {}, .NoImport = "no database is independent",
         .First = true},
        {.Id = "sqlite3", .Driver = "sqlite", .ImportParameters = {"DATABASEFILE"}, .First = true},
        {.Id = "postgresql9", .Driver = "postgresql",
         .ImportParameters = {"HOST", "PORT", "DATABASENAME", "USERNAME", "PASSWORD", "SCHEMANAME"}, .First = true},
        {.Id = "mysql8", .Driver = "mysql", .NameBegin = "`", .NameEnd = "`",
         .ImportParameters = {"HOST", "PORT", "DATABASENAME", "USERNAME", "PASSWORD"}, .First = true},
        {.Id = "firebird3", .Driver = "interbase", .ImportParameters = server, .NoRename = kFirebirdCannotRename,
         .First = true},
        {.Id = "db2luw11", .Driver = "db2", .ImportParameters = {"DATABASENAME", "USERNAME", "PASSWORD", "SCHEMANAME"}},
        {.Id = "interbase2020", .Driver = "interbase", .ImportParameters = server, .NoRename = kFirebirdCannotRename},
        {.Id = "dbisam4", .Driver = "DBISAM4Driver.DLL", .ImportParameters = {"DATABASEDIRECTORY"},
         .NoImport = "no DBISAM table can be read on Linux",
         .NoInlineColumnChecks = "DBISAM has no CHECK, only MIN and MAX values"},
    };
    for (const char* access : {"msaccess97", "msaccess2000", "msaccess2003", "msaccess2007"})
      list.push_back({.Id = access, .Driver = access, .NameBegin = "[", .NameEnd = "]",
                      .ImportParameters = {"DATABASEFILE"}, .NoInlineColumnChecks = kJetValidationRules,
                      .NoTableChecks = kJetNoTableChecks, .NoRename = kJetCannotRename});
    // An Oracle connection is direct (host, port, service) or by TNS name:
    // one choice group, whose GRP line the connection frame reads.
    for (const char* oracle : {"oracle9", "oracle10", "oracle11"})
      list.push_back({.Id = oracle, .Driver = "oracle",
                      .ImportParameters = {"GRPCONNECTIONTYPE", "CONNECTIONTYPE", "HOST", "PORT", "DATABASENAME",
                                           "TNSNAME", "USERNAME", "PASSWORD", "SCHEMANAME"}});
    list.push_back({.Id = "paradox7", .Driver = "paradox", .ImportParameters = {"DATABASEDIRECTORY"},
                    .LiveFolder = true,
                    .NoInlineColumnChecks = "a column's range is a validity check the driver sets on the file",
                    .NoInlineDefaultsOrNotNull = "Local SQL has neither; the driver sets them as validity checks",
                    .NoForeignKeyStatement = "Local SQL has none; the driver sets referential integrity on the file"});
    for (const auto& [xbase, driver] : {std::pair{"dbase4", "dbase"}, {"clipper5", "clipper"}, {"foxpro2", "foxpro"}})
      list.push_back({.Id = xbase, .Driver = driver, .NameBegin = "", .NameEnd = "",
                      .ImportParameters = {"DATABASEDIRECTORY"}, .LiveFolder = true,
                      .NoInlineColumnChecks = kXBaseFieldsOnly, .NoInlineDefaultsOrNotNull = kXBaseFieldsOnly,
                      .NoPrimaryKey = "an xBase table has no key; a unique index keeps its values apart"});
    for (const char* sqlServer : {"mssqlserver2005", "mssqlserver2016"})
      list.push_back({.Id = sqlServer, .Driver = "mssqlserver", .NameBegin = "[", .NameEnd = "]",
                      .Terminator = "#13#10GO",
                      .ImportParameters = {"SERVERNAME", "DATABASENAME", "AUTHENTICATIONMODE", "USERNAME",
                                           "PASSWORD", "SCHEMANAME"}});
    std::sort(list.begin(), list.end(), [](const TTargetRow& a, const TTargetRow& b) { return a.Id < b.Id; });
    return list;
  }();
  return rows;
}

const TTargetRow& RowOf(const std::string& id) {
  for (const TTargetRow& row : TargetRows())
    if (row.Id == id) return row;
  throw std::runtime_error("no lint row for " + id);
}

// ---- Placeholders of each fill ---------------------------------------------------------------

enum class TFill { None, Table, Column, Index, IndexColumn, Constraint, Domain, Sequence, View, Procedure, Rule,
                   Trigger };

std::set<std::string> NameForms(const std::string& prefix, const std::string& kind) {
  return {"%" + prefix + "quotedqualified" + kind + "name%", "%" + prefix + "nonquotedqualified" + kind + "name%",
          "%" + prefix + "quotedsimple" + kind + "name%", "%" + prefix + "nonquotedsimple" + kind + "name%",
          "%" + prefix + kind + "name%"};
}

void AddAll(std::set<std::string>& to, const std::set<std::string>& from) { to.insert(from.begin(), from.end()); }

const std::set<std::string>& DataTypePlaceholders() {
  static const std::set<std::string> set = {
      "%physicaldatatype%", "%length%",       "%precision%",   "%items%",    "%expression%",
      "%characterset%",     "%collation%",    "%subtype%",     "%segmentsize%", "%arrayoptions%",
      "%unsigned%",         "%zerofill%",     "%auto_increment%", "%autoincrement%"};
  return set;
}

std::set<std::string> TablePlaceholders() {
  std::set<std::string> set = {"%tablecomment%",    "%tablename_nonfixed%", "%oldtablename_nonfixed%",
                               "%tableschema%",     "%mssqltableschema%",   "%tablecolumns%",
                               "%temptablecolumns%", "%pkconstraint%",      "%tableconstraints%",
                               "%tableabbreviation%", "%tableoptions%",     "%begintablescript%",
                               "%endtablescript%",  "%terminator%",       "%partitionby%",
                               "%partitionof%",     "%partitionbound%",     "%virtualtable%",
                               "%temporary%",       "%oncommit%",           "%autonumberkeys%"};
  AddAll(set, NameForms("", "table"));
  AddAll(set, NameForms("old", "table"));
  return set;
}

std::set<std::string> ColumnPlaceholders() {
  std::set<std::string> set = {
      "%columncomment%",   "%columnname%",     "%columnname_nonfixed%", "%oldcolumnname%",
      "%oldcolumnname_nonfixed%", "%mssqltableschema%", "%tableschema%", "%tablename_nonfixed%",
      "%position%",        "%columnposition%",   "%attributeoptions%", "%collate%",         "%prevcolumnname%",
      "%datatype%",        "%defaultvalue%",   "%check%",             "%notnull%",
      "%sqliteautoincpk%", "%db2autoinc%",     "%defaultconstraint%", "%notnullconstraint%",
      "%checkconstraint%", "%generatedexpression%", "%generatedkind%", "%terminator%"};
  AddAll(set, NameForms("", "table"));
  AddAll(set, NameForms("", "domain"));
  AddAll(set, DataTypePlaceholders());
  return set;
}

std::set<std::string> SequencePlaceholders() {
  std::set<std::string> set = {"%seqcomment%", "%seqseed%",    "%seqincrement%",        "%seqmin%",
                               "%seqmax%",     "%seqintegertype%", "%oraseqmax%",       "%oraseqmin%",
                               "%oraseqcache%", "%mssqlserverseqcache%", "%seqcycle%",   "%seqcache%",
                               "%seqcachecode%", "%seqorder%",  "%terminator%"};
  AddAll(set, NameForms("", "seq"));
  return set;
}

std::set<std::string> PlaceholdersOf(TFill fill) {
  std::set<std::string> set;
  switch (fill) {
    case TFill::None:
      return {"%terminator%"};
    case TFill::Table:
      return TablePlaceholders();
    case TFill::Column:
      return ColumnPlaceholders();
    case TFill::Index:
      set = {"%indexcomment%",   "%oldindexname%",  "%indexsortoption%", "%indextype%", "%indexcompression%",
             "%indexclustering%", "%indexcase%",    "%ibfbidxprefix%",   "%indexcolumns%", "%indexoptions%",
             "%tableschema%",    "%indexmethod%", "%terminator%"};
      AddAll(set, NameForms("", "index"));
      AddAll(set, NameForms("", "table"));
      return set;
    case TFill::IndexColumn:
      set = {"%indexcolumnname%", "%indexcolumn%", "%indexcolumn_nonfixed%", "%indexcolumnsortoption%",
             "%indexsortoption%", "%terminator%"};
      AddAll(set, NameForms("", "index"));
      return set;
    case TFill::Constraint:
      set = {"%oldconstraintname%", "%constraint%",    "%parentcolumns%", "%writtenparentcolumns%", "%deleterule%",  "%updaterule%",
             "%constraintcolumn%",  "%constraintcolumns%", "%constraintoptions%", "%constraintnullsoption%",
             "%constraintmatchoption%", "%deleterulecolumns%", "%fkindexname%",
             "%defaultvalue%",
             "%pkclustering%",      "%notnull%",       "%columndatatype%", "%childcolumns%", "%terminator%"};
      AddAll(set, NameForms("", "constraint"));
      AddAll(set, NameForms("", "table"));
      AddAll(set, NameForms("old", "table"));
      AddAll(set, NameForms("parent", "table"));
      AddAll(set, NameForms("child", "table"));
      return set;
    case TFill::Domain:
      set = {"%domaincomment%",   "%domainname_nonfixed%", "%mssqlrule%",      "%mssqldroprule%",
             "%mssqldefault%",    "%mssqldropdefault%",    "%mssqlbindrule%",  "%mssqlunbindrule%",
             "%mssqlbindefault%", "%mssqlunbindefault%",   "%mssqladdtype%",   "%mssqldroptype%",
             "%datatype%",        "%defaultvalue%",        "%checkconstraint%", "%collate%", "%domainnotnull%",
             "%domaincheckname%", "%domainmorechecks%",    "%terminator%"};
      AddAll(set, NameForms("", "domain"));
      AddAll(set, NameForms("old", "domain"));
      AddAll(set, DataTypePlaceholders());
      return set;
    case TFill::Sequence:
      return SequencePlaceholders();
    case TFill::View:
      set = {"%viewcomment%", "%viewcode%", "%terminator%"};
      AddAll(set, NameForms("", "view"));
      return set;
    case TFill::Procedure:
      set = {"%proccomment%", "%procparams%", "%procsignature%", "%proccode%", "%terminator%"};
      AddAll(set, NameForms("", "proc"));
      return set;
    case TFill::Rule:
      set = {"%rulecomment%", "%ruleparams%", "%rulecode%", "%ruletype%", "%terminator%"};
      AddAll(set, NameForms("", "rule"));
      return set;
    case TFill::Trigger:
      // An auto-number trigger is filled once more for its column and sequence.
      set = {"%triggercode%", "%tableschema%", "%terminator%"};
      AddAll(set, NameForms("", "trigger"));
      AddAll(set, NameForms("", "table"));
      AddAll(set, ColumnPlaceholders());
      AddAll(set, SequencePlaceholders());
      return set;
  }
  return set;
}

// The fill that expands each template.
TFill FillOfKey(std::string_view key) {
  static const std::map<std::string, TFill, std::less<>> byKey = [] {
    std::map<std::string, TFill, std::less<>> map;
    const auto put = [&](TFill fill, std::initializer_list<const char*> keys) {
      for (const char* key : keys) map[key] = fill;
    };
    put(TFill::Table, {"SQLCreateTable", "SQLAddTableComment", "SQLDropTable", "SQLDropTableComment",
                       "SQLModifyTableComment", "SQLRenameTable", "SQLCreateTempTable", "SQLCreatePartition",
                       "SQLCreateVirtualTable", "SQLBeforeInsertData", "SQLAfterInsertData", "SQLCopyData"});
    put(TFill::Column, {"SQLCreateColumn", "SQLCreateTempTableColumn", "SQLAddColumn", "SQLAddColumnComment",
                        "SQLDropColumn", "SQLDropColumnComment", "SQLModifyColumn", "SQLModifyColumnDataType",
                        "SQLModifyPosition", "SQLModifyColumnComment", "SQLRenameColumn"});
    put(TFill::Index, {"SQLCreateIndex", "SQLCreateTableIndex", "SQLDropIndex"});
    put(TFill::IndexColumn, {"SQLIndexColumn"});
    put(TFill::Constraint,
        {"SQLCreateUniqueConstraint", "SQLCreatePKConstraint", "SQLCreateFKConstraint",
         "SQLCreateDefaultConstraint", "SQLCreateNotNullConstraint", "SQLCreateCheckConstraint",
         "SQLDropConstraint", "SQLDropPKConstraint", "SQLDropFKConstraint", "SQLDropUniqueConstraint",
         "SQLDropCheckConstraint", "SQLDropUnnamedPKConstraint", "SQLDropUnnamedCheckConstraint",
         "SQLDropNotNullConstraint", "SQLDropDefaultConstraint",
         "SQLAddCheckConstraint", "SQLAddUniqueConstraint", "SQLAddPKConstraint", "SQLAddFKConstraint",
         "SQLAddDefaultConstraint", "SQLAddNotNullConstraint", "SQLModifyColumnSetDefault",
         "SQLModifyColumnDropDefault", "SQLModifyColumnSetNotNull", "SQLModifyColumnDropNotNull",
         "SQLEnableFKConstraint", "SQLDisableFKConstraint", "SQLEnableFKConstraints", "SQLDisableFKConstraints",
         "SQLEnablePKConstraint", "SQLDisablePKConstraint", "SQLEnablePKConstraints", "SQLDisablePKConstraints",
         "SQLEnableUniqueConstraint", "SQLDisableUniqueConstraint", "SQLEnableUniqueConstraints",
         "SQLDisableUniqueConstraints", "SQLEnableCheckConstraint", "SQLDisableCheckConstraint",
         "SQLEnableCheckConstraints", "SQLDisableCheckConstraints"});
    put(TFill::Domain, {"SQLCreateDomain", "SQLCreateType", "SQLDropDomain", "SQLDropType",
                        "SQLModifyDomainDataType", "SQLModifyDomainSetDefault", "SQLModifyDomainDropDefault",
                        "SQLModifyDomainDropCheck", "SQLModifyDomainAddCheck", "SQLRenameDomain"});
    put(TFill::Sequence,
        {"SQLCreateSequence", "SQLDropSequence", "SQLAddSequenceComment", "SQLModifySequenceComment"});
    put(TFill::View, {"SQLCreateView", "SQLDropView", "SQLDropViewIfExists", "SQLAddViewComment", "SQLModifyViewComment"});
    put(TFill::Procedure,
        {"SQLCreateProcedure", "SQLDropProcedure", "SQLAddProcedureComment", "SQLModifyProcedureComment"});
    put(TFill::Rule, {"SQLCreateRule", "SQLDropRule", "SQLAddRuleComment", "SQLModifyRuleComment"});
    put(TFill::Trigger, {"SQLCreateTrigger", "SQLDropTrigger", "SQLEnableTrigger", "SQLDisableTrigger"});
    put(TFill::None, {"SQLAddSchema", "SQLCreateScriptHead", "SQLStartTransAction", "SQLEndTransAction"});
    return map;
  }();
  const auto it = byKey.find(key);
  return it == byKey.end() ? TFill::None : it->second;
}

bool KeyHasFill(std::string_view key) {
  return FillOfKey(key) != TFill::None || key == "SQLAddSchema" || key == "SQLCreateScriptHead" ||
         key == "SQLStartTransAction" || key == "SQLEndTransAction";
}

// Every "%word%" of a text, in lower case (fills match them without regard to case).
std::vector<std::string> PlaceholdersIn(const std::string& text) {
  static const std::regex placeholder("%[A-Za-z0-9_]+%");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.push_back(LowerCase(it->str()));
  return found;
}

// Optional groups: a group is kept or dropped by the first placeholder in it
// that its fill replaces, so a group of one placeholder says what it means; a
// brace outside a group would reach the script.
std::string GroupProblem(const std::string& text) {
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      if (open != std::string::npos) return "nested group";
      open = i;
    } else if (text[i] == '}') {
      if (open == std::string::npos) return "\"}\" without \"{\"";
      const std::size_t count = PlaceholdersIn(text.substr(open + 1, i - open - 1)).size();
      if (count != 1) return "group holding " + std::to_string(count) + " placeholders";
      open = std::string::npos;
    }
  }
  return open == std::string::npos ? "" : "\"{\" without \"}\"";
}

// ---- Templates by feature ------------------------------------------------------------------------

using TTemplate = std::string TVELDatabaseSettings::*;

bool Present(const TVELDatabaseSettings& s, TTemplate key) {
  const std::string& text = s.*key;
  return !TrimBlanksAndBreaks(text).empty() && text.front() != '*';
}

bool Holds(const TVELDatabaseSettings& s, TTemplate key, std::string_view placeholder) {
  return FindText(s.*key, placeholder) > 0;
}

struct TObjectFeature {
  const char* Name;
  bool TVELDatabaseSettings::*Flag;
  std::vector<std::pair<const char*, TTemplate>> Create;
  std::vector<std::pair<const char*, TTemplate>> Drop;
};

#define T(key) std::pair<const char*, TTemplate>(#key, &TVELDatabaseSettings::key)

const std::vector<TObjectFeature>& ObjectFeatures() {
  using S = TVELDatabaseSettings;
  static const std::vector<TObjectFeature> features = {
      {"indexes", &S::enableindexes, {T(SQLCreateIndex), T(SQLIndexColumn)}, {T(SQLDropIndex)}},
      {"domains", &S::enabledomains, {T(SQLCreateDomain)}, {T(SQLDropDomain)}},
      {"triggers", &S::enabletriggers, {T(SQLCreateTrigger)}, {T(SQLDropTrigger)}},
      {"sequences", &S::enablesequences, {T(SQLCreateSequence)}, {T(SQLDropSequence)}},
      {"views", &S::enableviews, {T(SQLCreateView)}, {T(SQLDropView)}},
      {"procedures", &S::enableprocedures, {T(SQLCreateProcedure)}, {T(SQLDropProcedure)}},
      {"rules", &S::enablerules, {T(SQLCreateRule)}, {T(SQLDropRule)}},
      {"table comments", &S::enabletablecomments, {T(SQLAddTableComment), T(SQLModifyTableComment)},
       {T(SQLDropTableComment)}},
      {"column comments", &S::enablecolumncomments, {T(SQLAddColumnComment), T(SQLModifyColumnComment)},
       {T(SQLDropColumnComment)}},
      {"view comments", &S::enableviewcomments, {T(SQLAddViewComment), T(SQLModifyViewComment)}, {}},
      {"procedure comments", &S::enableprocedurecomments,
       {T(SQLAddProcedureComment), T(SQLModifyProcedureComment)}, {}},
      {"sequence comments", &S::enablesequencecomments,
       {T(SQLAddSequenceComment), T(SQLModifySequenceComment)}, {}},
      {"rule comments", &S::enablerulecomments, {T(SQLAddRuleComment), T(SQLModifyRuleComment)}, {}},
      // The alter road adds columns at the end and rebuilds tables for the rest.
      {"database alteration", &S::enableupdatedatabase,
       {T(SQLAddColumn), T(SQLCreateTempTable), T(SQLCreateTempTableColumn), T(SQLCopyData)},
       {T(SQLDropColumn)}},
  };
  return features;
}

#undef T

// A constraint kind: the statement that adds it to an existing table, the one
// that drops it, the part of CREATE TABLE that writes it inline (if any) and
// whether the target names it.
struct TConstraintKind {
  const char* Name;
  TTemplate Add;
  TTemplate Drop;
  TTemplate Inline;
  bool (*Named)(const TVELDatabaseSettings&);
};

const std::vector<TConstraintKind>& ConstraintKinds() {
  using S = TVELDatabaseSettings;
  static const std::vector<TConstraintKind> kinds = {
      {"primary key", &S::SQLAddPKConstraint, &S::SQLDropPKConstraint, &S::SQLCreatePKConstraint,
       [](const S& s) { return s.enablepkconstraintnames; }},
      {"foreign key", &S::SQLAddFKConstraint, &S::SQLDropFKConstraint, &S::SQLCreateFKConstraint,
       [](const S& s) { return s.enablefkconstraintnames; }},
      {"unique", &S::SQLAddUniqueConstraint, &S::SQLDropUniqueConstraint, &S::SQLCreateUniqueConstraint,
       [](const S& s) { return s.enableuniqueconstraintnames; }},
      {"check", &S::SQLAddCheckConstraint, &S::SQLDropCheckConstraint, &S::SQLCreateCheckConstraint,
       [](const S& s) { return s.SupportsCheckConstraintNames(); }},
      {"not null", &S::SQLAddNotNullConstraint, &S::SQLDropNotNullConstraint, nullptr,
       [](const S& s) { return s.enablenotnullconstraintnames; }},
      {"default", &S::SQLAddDefaultConstraint, &S::SQLDropDefaultConstraint, nullptr,
       [](const S& s) { return s.enabledefaultconstraintnames; }},
  };
  return kinds;
}

bool EndsNameGroup(const std::string& text) {
  for (const std::string& form : NameForms("", "constraint"))
    if (FindText(text, form + "}") > 0) return true;
  return false;
}

// ---- The DefinitionID table of the README ------------------------------------------------------

// Rows "| id | meaning | dbindependent | sqlite3 | postgresql9 |": for each
// target column, the list name of each id ("-" for none).
std::map<std::string, std::map<int32_t, std::string>> ReadmeDefinitionIds() {
  std::map<std::string, std::map<int32_t, std::string>> byTarget;
  TStringList header;
  for (const std::string& line : SplitLines(ReadText(ShippedFolder() + "README"))) {
    if (line.empty() || line.front() != '|') continue;
    TStringList cells;
    for (const std::string& cell : Split(line.substr(1), "|")) cells.push_back(TrimBlanksAndBreaks(cell));
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    if (cells.size() >= 2 && cells[0] == "ID") {
      header = cells;
      continue;
    }
    int32_t id = 0;
    if (header.empty() || cells.size() != header.size() || !TryStrToInt(cells[0], id)) continue;
    for (std::size_t c = 2; c < cells.size(); ++c)
      if (cells[c] != "-") byTarget[header[c]][id] = cells[c];
  }
  return byTarget;
}

}  // namespace

// ---- The folder --------------------------------------------------------------------------------

TEST_F(ShippedDefinitions, FolderHoldsTheShippedTargetsAndOnlyTheirFiles) {
  TStringList rows;
  for (const TTargetRow& row : TargetRows()) rows.push_back(row.Id);
  EXPECT_EQ(ShippedIds(), rows);

  // Besides the targets: the built-in repository's definition and the list of
  // targets a repository database may be kept on.
  std::set<std::string> expected = {"README", std::string(kBuiltinRepositoryId) + ".def", "repositorydatabases.txt"};
  for (const std::string& id : ShippedIds()) {
    const auto settings = LoadSettings(id);
    for (const char* ext : {".def", ".typ", ".dcr", ".fcr"}) expected.insert(id + ext);
    expected.insert(settings->reservedwordsfile);
    expected.insert(settings->keywordsfile);
  }
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(ShippedFolder()))
    present.insert(entry.path().filename().string());
  EXPECT_EQ(present, expected);

  TTargetDatabases catalogue;
  EXPECT_EQ(catalogue.GetDatabaseIndependentId(), "dbindependent");
}

TEST_F(ShippedDefinitions, LocalRepositoryIsAnSQLiteFileAndNoTargetForModels) {
  const auto s = LoadSettings(kBuiltinRepositoryId);
  EXPECT_EQ(s->drivername, "sqlite");
  EXPECT_TRUE(FactoryKnows(s->drivername));
  EXPECT_EQ(ParameterNames(s->ReverseEngineeringParameters), TStringList{"DATABASEFILE"});
  for (const char* ext : {".typ", ".dcr", ".fcr"}) {
    EXPECT_FALSE(std::filesystem::exists(ShippedFolder() + kBuiltinRepositoryId + ext)) << ext;
  }

  TTargetDatabases catalogue;
  const std::string name = catalogue.GetTargetName(kBuiltinRepositoryId);
  EXPECT_FALSE(name.empty());
  TStringList offered;
  catalogue.GetSelectableTargetNames(offered);
  EXPECT_FALSE(InList(offered, name));
  EXPECT_EQ(offered.size(), ShippedIds().size());
}

// ---- Definitions --------------------------------------------------------------------------------

TEST_F(ShippedDefinitions, EveryDefinitionLoadsWithAKnownDriverAndScriptSyntaxBothSystemsAccept) {
  for (const std::string& id : ShippedIds()) {
    SCOPED_TRACE(id);
    const auto s = LoadSettings(id);
    const TTargetRow& row = RowOf(id);

    EXPECT_EQ(s->drivername, row.Driver);
    EXPECT_TRUE(FactoryKnows(s->drivername)) << s->drivername;
    EXPECT_TRUE(std::count(std::begin(kTargetTypeNames), std::end(kTargetTypeNames), s->targettype))
        << "targettype " << s->targettype;
    EXPECT_EQ(s->targettype == "Database Independent", s->drivername == "sql");

    // The built-in defaults (a double quote, "//") give scripts neither system accepts.
    EXPECT_EQ(s->QUOTE, "'");
    EXPECT_EQ(s->BLOCKCOMMENTBEGIN, "/*");
    EXPECT_EQ(s->BLOCKCOMMENTEND, "*/");
    EXPECT_EQ(s->LINECOMMENT, "--");
    EXPECT_EQ(s->TERMINATOR, row.Terminator);
    for (const std::string* delimiter : {&s->DELIMITERDDLBEGIN, &s->DELIMITERDMLBEGIN})
      EXPECT_EQ(*delimiter, row.NameBegin);
    for (const std::string* delimiter : {&s->DELIMITERDDLEND, &s->DELIMITERDMLEND}) EXPECT_EQ(*delimiter, row.NameEnd);

    // Script mode on every road, or a folder whose table files the driver
    // makes itself and never alters.
    if (row.LiveFolder) {
      EXPECT_EQ(ParameterNames(s->ForwardEngineeringParameters), TStringList{"DATABASEDIRECTORY"});
      EXPECT_FALSE(s->enableupdatedatabase);
    } else {
      EXPECT_EQ(ParameterNames(s->ForwardEngineeringParameters), (TStringList{"SQLCREATEFILE", "SQLDROPFILE"}));
      EXPECT_EQ(ParameterNames(s->ModifyDatabaseParameters), (TStringList{"SQLMODIFYFILE"}));
    }
    EXPECT_EQ(ParameterNames(s->ReverseEngineeringParameters), row.ImportParameters);
    EXPECT_EQ(s->renativeimporteravailable, row.NoImport == nullptr) << row.NoImport;
    if (s->targettype != "Database Independent") {
      EXPECT_EQ(s->enableupdatemodel, row.NoImport == nullptr) << row.NoImport;
    }
    EXPECT_EQ(s->ReverseEngineeringParameters.GetValue("PASSWORD"), "") << "no built-in password";

    for (int32_t length : {s->maxtablenamelength, s->maxcolumnnamelength, s->maxindexnamelength,
                           s->maxdomainnamelength, s->maxtriggernamelength, s->maxsequencenamelength,
                           s->maxprocedurenamelength, s->maxviewnamelength, s->maxconstraintnamelength})
      EXPECT_GT(length, 0);

    EXPECT_FALSE(s->ReservedWords.empty());
    EXPECT_FALSE(s->Keywords.empty());
    for (const char* word : {"NULL", "CURRENT_TIMESTAMP"}) { EXPECT_TRUE(InList(s->DefaultKeywords, word)) << word; }
  }
}

TEST_F(ShippedDefinitions, EveryKeyIsWrittenOut) {
  // A key left out silently takes a default written for no target in particular.
  for (const std::string& id : ShippedIds()) {
    SCOPED_TRACE(id);
    TIniFile ini;
    ini.LoadFromFile(ShippedFolder() + id + ".def");
    for (const TDefinitionKey& key : DefinitionKeys())
      EXPECT_TRUE(key.Optional || ini.HasKey(key.Section, key.Name)) << "[" << key.Section << "] " << key.Name;
  }
}

TEST_F(ShippedDefinitions, TemplatesUseOnlyThePlaceholdersTheirFillReplacesInSingleGroups) {
  for (const std::string& id : ShippedIds()) {
    const auto s = LoadSettings(id);
    for (const TDefinitionKey& key : DefinitionKeys()) {
      if (!SameText(key.Section, "sqlcommands")) continue;
      SCOPED_TRACE(id + " " + key.Name);
      ASSERT_TRUE(KeyHasFill(key.Name)) << "no fill known for the key";
      std::string text = s.get()->*key.Text;
      std::set<std::string> allowed = PlaceholdersOf(FillOfKey(key.Name));
      // The create road fills the schema statement itself, one per schema.
      if (SameText(key.Name, "SQLAddSchema")) allowed.insert("%schemaname%");
      // The rebuild replaces these two itself after the table fill; a target
      // that rebuilds nothing has no copy statement.
      if (SameText(key.Name, "SQLCopyData") && !TrimBlanksAndBreaks(text).empty())
        for (const char* copy : {"%intofields%", "%selectfields%"}) {
          EXPECT_GT(FindText(text, copy), 0) << copy;
          text = RemoveText(text, copy);
        }
      for (const std::string& placeholder : PlaceholdersIn(text))
        EXPECT_TRUE(allowed.count(placeholder)) << placeholder;
      EXPECT_EQ(GroupProblem(text), "");
      EXPECT_EQ(FindText(text, "<#") + FindText(text, "#>") + FindText(text, "&^"), 0);
    }
    for (const std::string& placeholder : PlaceholdersIn(s->autonumberdefaulttemplate))
      EXPECT_TRUE(NameForms("", "seq").count(placeholder)) << id << " autonumberdefaulttemplate " << placeholder;
  }
}

TEST_F(ShippedDefinitions, EveryEnabledFeatureHasItsCreateAndDropTemplates) {
  for (const std::string& id : ShippedIds()) {
    const auto s = LoadSettings(id);
    const TVELDatabaseSettings& d = *s;
    SCOPED_TRACE(id);

    for (TTemplate key : {&TVELDatabaseSettings::SQLCreateTable, &TVELDatabaseSettings::SQLCreateColumn,
                          &TVELDatabaseSettings::SQLDropTable})
      EXPECT_TRUE(Present(d, key));
    for (const TObjectFeature& feature : ObjectFeatures()) {
      for (const auto& [name, key] : feature.Create)
        EXPECT_EQ(Present(d, key), d.*feature.Flag) << feature.Name << ": " << name;
      for (const auto& [name, key] : feature.Drop)
        if (d.*feature.Flag) { EXPECT_TRUE(Present(d, key)) << feature.Name << ": " << name; }
    }

    // A rebuilt table is renamed from its temporary name, except where the
    // driver rebuilds under the final name because the server cannot rename.
    const TTargetRow& row = RowOf(id);
    if (d.enableupdatedatabase) {
      EXPECT_EQ(Present(d, &TVELDatabaseSettings::SQLRenameTable), row.NoRename == nullptr) << row.NoRename;
    }

    // Every constraint a model can hold is written, inline or by its own
    // statement; what can be added to a table can be dropped from it.
    const bool inlineConstraints = Holds(d, &TVELDatabaseSettings::SQLCreateTable, "%tableconstraints%");
    for (const TConstraintKind& kind : ConstraintKinds()) {
      SCOPED_TRACE(kind.Name);
      if (Present(d, kind.Add)) { EXPECT_TRUE(Present(d, kind.Drop)); }
      if (!kind.Named(d)) { EXPECT_FALSE(EndsNameGroup(d.*kind.Drop)) << "the drop road would drop it nameless"; }
    }
    EXPECT_EQ(Holds(d, &TVELDatabaseSettings::SQLCreateTable, "%pkconstraint%") ||
                  Present(d, &TVELDatabaseSettings::SQLAddPKConstraint),
              row.NoPrimaryKey == nullptr)
        << row.NoPrimaryKey;
    const std::vector<std::pair<bool, TConstraintKind>> tableLevel = {
        {d.enablerefint, ConstraintKinds()[1]}, {d.enabletableconstraints, ConstraintKinds()[2]},
        {d.enabletableconstraints, ConstraintKinds()[3]}};
    for (const auto& [enabled, kind] : tableLevel) {
      if (!enabled) continue;
      if (kind.Add == &TVELDatabaseSettings::SQLAddCheckConstraint && row.NoTableChecks != nullptr) {
        EXPECT_FALSE(Present(d, kind.Add) || Present(d, kind.Inline)) << row.NoTableChecks;
        continue;
      }
      if (kind.Add == &TVELDatabaseSettings::SQLAddFKConstraint && row.NoForeignKeyStatement != nullptr) {
        EXPECT_FALSE(Present(d, kind.Add) || Present(d, kind.Inline)) << row.NoForeignKeyStatement;
        continue;
      }
      const bool inlined = inlineConstraints && Present(d, kind.Inline);
      EXPECT_TRUE(inlined || Present(d, kind.Add)) << kind.Name;
      // A rebuilt table only gets back what it is created with.
      if (inlined && !Present(d, kind.Add) && d.enableupdatedatabase) {
        EXPECT_TRUE(Holds(d, &TVELDatabaseSettings::SQLCreateTempTable, "%tableconstraints%")) << kind.Name;
      }
    }

    // Column constraints go inline wherever a column is written, so none is
    // left to a statement the target may not have.
    for (TTemplate column : {&TVELDatabaseSettings::SQLCreateColumn, &TVELDatabaseSettings::SQLCreateTempTableColumn,
                             &TVELDatabaseSettings::SQLAddColumn})
      for (const char* placeholder : {"%defaultvalue%", "%notnull%", "%check%"}) {
        if (std::string_view(placeholder) == "%check%" && row.NoInlineColumnChecks != nullptr) {
          EXPECT_FALSE(Holds(d, column, placeholder)) << row.NoInlineColumnChecks;
          continue;
        }
        if (std::string_view(placeholder) != "%check%" && row.NoInlineDefaultsOrNotNull != nullptr) {
          EXPECT_FALSE(Holds(d, column, placeholder)) << row.NoInlineDefaultsOrNotNull;
          continue;
        }
        EXPECT_TRUE(Holds(d, column, placeholder)) << placeholder;
      }

    for (const TDefinitionKey& key : DefinitionKeys()) {
      if (SameText(key.Section, "sqlcommands") && StartsWithText(key.Name, "SQLDrop")) {
        EXPECT_EQ(FindText(s.get()->*key.Text, "CASCADE"), 0u) << key.Name << " would drop what depends on it";
      }
    }
  }
}

// ---- Data types -------------------------------------------------------------------------------

TEST_F(ShippedDefinitions, EveryDataTypeListIsConsistent) {
  for (const std::string& id : ShippedIds()) {
    SCOPED_TRACE(id);
    const auto settings = LoadSettings(id);
    TSLDatatypes types;
    ASSERT_TRUE(types.LoadForTarget(id));
    ASSERT_GT(types.Count(), 0);

    int defaults = 0;
    std::set<std::string> names;
    std::set<int32_t> ids;
    bool printsNoAutoNumber = false;
    for (int i = 0; i < types.Count(); ++i) {
      TDefRec rec;
      types.GetDataType(i, rec);
      SCOPED_TRACE(rec.ListName);
      // Kept in the form the data-type editor writes back.
      EXPECT_EQ(TSLDatatypes::RecordToLine(rec), types.Strings(i));
      EXPECT_NO_THROW(TypeGroupFromName(rec.TypeGroup));
      EXPECT_TRUE(names.insert(UpperCase(rec.ListName)).second) << "list name twice";
      defaults += rec.IsDefault ? 1 : 0;
      if (!rec.Synonyms.empty())
        for (const std::string& synonym : Split(rec.Synonyms, ",")) {
          EXPECT_FALSE(synonym.empty());
          EXPECT_EQ(TrimBlanksAndBreaks(synonym), synonym) << "synonym with blanks: \"" << synonym << "\"";
          EXPECT_TRUE(names.insert(UpperCase(synonym)).second) << synonym << " names two types";
        }
      if (!rec.FKPhysName.empty()) { EXPECT_GE(types.IndexOfListName(rec.FKPhysName), 0) << rec.FKPhysName; }
      if (rec.IsAutoNumber) { EXPECT_FALSE(rec.FKPhysName.empty()); }
      if (rec.DefinitionID != 0) { EXPECT_TRUE(ids.insert(rec.DefinitionID).second) << rec.DefinitionID; }
      if (rec.CreateAsType) { EXPECT_TRUE(Present(*settings, &TVELDatabaseSettings::SQLCreateType)); }
      if (rec.EnableAutoNumber && TrimBlanksAndBreaks(rec.PhysAutoNumber).empty()) printsNoAutoNumber = true;
    }
    EXPECT_EQ(defaults, 1);
    // An auto-numbered type that prints nothing itself needs the column template to say it.
    if (printsNoAutoNumber) {
      EXPECT_TRUE(Holds(*settings, &TVELDatabaseSettings::SQLCreateColumn, "%sqliteautoincpk%") ||
                  Holds(*settings, &TVELDatabaseSettings::SQLCreateColumn, "%autoincrement%") ||
                  Holds(*settings, &TVELDatabaseSettings::SQLCreateColumn, "%db2autoinc%") ||
                  Holds(*settings, &TVELDatabaseSettings::SQLCreateColumn, "%auto_increment%"));
    }
  }
}

// The key rules of the model check name what the target itself has: types
// of its own list, index types of its codes, a scope it knows.
TEST_F(ShippedDefinitions, TheKeyRulesNameTheTargetsOwnTypesAndIndexTypes) {
  int named = 0;
  for (const std::string& id : ShippedIds()) {
    SCOPED_TRACE(id);
    const auto settings = LoadSettings(id);
    TSLDatatypes types;
    ASSERT_TRUE(types.LoadForTarget(id));
    for (const TStringList* list : {&settings->UnindexableTypes, &settings->PrefixIndexTypes})
      for (const std::string& name : *list) {
        EXPECT_GE(types.IndexOfListName(name), 0) << name;
        ++named;
      }
    for (const std::string& type : settings->UnboundIndexTypes)
      EXPECT_TRUE(std::any_of(settings->IdxTypeCodes.begin(), settings->IdxTypeCodes.end(),
                              [&](const std::string& code) { return SameText(code, type); }))
          << type;
    if (settings->indexkeycharbytes > 0) { EXPECT_GT(settings->maxindexkeylength, 0); }
    EXPECT_TRUE(settings->indexnamescope.empty() || settings->indexnamescope == "table") << settings->indexnamescope;
  }
  EXPECT_GT(named, 0);
}

namespace {

// The list name of the target's 32-bit integer (definition id 1).
std::string IntegerTypeOf(const std::string& id) {
  const TSLDatatypes types = LoadTypes(id);
  TDefRec record;
  for (int i = 0; i < types.Count(); ++i) {
    types.GetDataType(i, record);
    if (record.DefinitionID == 1) return record.ListName;
  }
  return "INTEGER";
}

// The model check's messages by kind.
std::map<TVELMessageKind, std::vector<std::string>> CheckMessages(TVELDataDictionary& model) {
  std::map<TVELMessageKind, std::vector<std::string>> out;
  model.SelectAllObjects();
  model.OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
    out[kind].push_back(text);
  };
  model.ValidateForTarget();
  model.OnMessage = nullptr;
  return out;
}

}  // namespace

// A target that says its scripts quote a reserved word used as a name does
// so wherever its create script names the object, so the model check names
// such a name in a Warning instead of refusing it.
TEST_F(ShippedDefinitions, ReservedWordsAsNamesAreQuotedWhereTheTargetSaysSo) {
  int checked = 0;
  for (const std::string& id : ShippedIds()) {
    const auto settings = LoadSettings(id);
    if (!settings->quotesreservednames) continue;
    SCOPED_TRACE(id);
    ++checked;
    TVELDataDictionary model;
    model.SetTargetDBMS(id);
    TVELEntity* table = AddNamedEntity(model, "order");
    TVELAttribute* column = AddTypedAttribute(*table, "group", IntegerTypeOf(id));
    column->SetNotNull(true);
    table->AddToPrimaryKey(*column);
    auto messages = CheckMessages(model);
    EXPECT_EQ(messages[TVELMessageKind::Error], std::vector<std::string>{});
    const std::vector<std::string>& warnings = messages[TVELMessageKind::Warning];
    for (const char* warning :
         {"Entity name \"order\" contains a reserved word.", "Attribute name \"group\" contains a reserved word."})
      EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1) << warning << "\nin\n" << JoinStrings(warnings, "\n");
    model.SelectAllObjects();
    const TScripts scripts = GenerateScripts(model, id);
    // Comments name the objects in words of their own.
    const std::string script =
        std::regex_replace(std::regex_replace(Joined(scripts.Create), std::regex(R"(/\*[^*]*\*+([^/*][^*]*\*+)*/)"), ""),
                           std::regex("--[^\n]*"), "");
    EXPECT_EQ(scripts.CreateErrors, 0) << script;
    // Every whole-word use of the two names stands between the delimiters.
    const std::regex word("\\b(order|group)\\b", std::regex::icase);
    int uses = 0;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), word); it != std::sregex_iterator(); ++it) {
      const std::size_t at = static_cast<std::size_t>(it->position());
      const std::size_t end = at + it->length();
      ++uses;
      EXPECT_TRUE(at > 0 && script.compare(at - settings->DELIMITERDDLBEGIN.size(), settings->DELIMITERDDLBEGIN.size(),
                                           settings->DELIMITERDDLBEGIN) == 0 &&
                  script.compare(end, settings->DELIMITERDDLEND.size(), settings->DELIMITERDDLEND) == 0)
          << "bare at " << at << " in\n" << script;
    }
    EXPECT_GE(uses, 2) << script;
  }
  EXPECT_GE(checked, 11);
  // A target that says nothing of quoting still refuses the name.
  auto plain = NewModel("full");
  ASSERT_FALSE(plain->DatabaseSettings->quotesreservednames);
  AddTypedAttribute(*AddNamedEntity(*plain, "T"), "select", "INTEGER");
  EXPECT_EQ(CheckMessages(*plain)[TVELMessageKind::Error],
            std::vector<std::string>{"Attribute name \"select\" contains a reserved word."});
}

// The key rules of the model check refuse only what the engine refuses: an
// auto-numbered key the engine makes NOT NULL itself (SQLite's INTEGER
// PRIMARY KEY, the identities of Firebird and Db2) need not say so, and a
// unique constraint over the key's only column is refused only where the
// engine refuses the same columns twice (Firebird, Db2, Oracle).
TEST_F(ShippedDefinitions, KeyRulesOfTheModelCheckRefuseWhatTheEngineRefuses) {
  struct TCase {
    const char* Id;
    bool NullableAutoNumberRefused;
    bool UniqueBesideKeyRefused;
  };
  const TCase cases[] = {
      {"sqlite3", false, false},       {"firebird3", false, true}, {"db2luw11", false, true},
      {"postgresql9", true, false},    {"mysql8", true, false},    {"mssqlserver2016", true, false},
      {"oracle11", true, true},
  };
  const std::string autoNumber = "Autonumber/AUTO_INCREMENT attribute must be required.";
  const std::string uniqueBeside = "Unique constraint \"uq_t\" not allowed because the constraint's attribute is the "
                                   "only attribute in the primary key. Primary key is already unique.";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    TVELDataDictionary model;
    model.SetTargetDBMS(c.Id);
    TVELEntity* table = AddNamedEntity(model, "t");
    TVELAttribute* key = AddTypedAttribute(*table, "id", IntegerTypeOf(c.Id));
    table->AddToPrimaryKey(*key);
    key->SetNotNull(false);
    key->DataType->AutoNumber = true;
    TVELConstraint* unique = table->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
    unique->SetNameTemplate("uq_t");
    unique->AttributeIDs.AddAttribute(*key);
    const std::vector<std::string> errors = CheckMessages(model)[TVELMessageKind::Error];
    EXPECT_EQ(std::count(errors.begin(), errors.end(), autoNumber), c.NullableAutoNumberRefused ? 1 : 0);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), uniqueBeside), c.UniqueBesideKeyRefused ? 1 : 0)
        << JoinStrings(errors, "\n");
  }
}

TEST_F(ShippedDefinitions, DefinitionIdsMeanWhatTheReadmeTableSays) {
  const auto table = ReadmeDefinitionIds();
  ASSERT_EQ(table.size(), ShippedIds().size()) << "one README column per target";
  for (const std::string& id : ShippedIds()) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(table.count(id));
    const std::map<int32_t, std::string>& expected = table.at(id);
    const TSLDatatypes types = LoadTypes(id);
    std::map<int32_t, std::string> actual;
    for (int i = 0; i < types.Count(); ++i) {
      TDefRec rec;
      types.GetDataType(i, rec);
      if (rec.DefinitionID != 0) actual[rec.DefinitionID] = rec.ListName;
    }
    EXPECT_EQ(actual, expected);
  }
}

// ---- Conversion rules ------------------------------------------------------------------------------

TEST_F(ShippedDefinitions, ConversionRulesLoadAndNameTypesOfBothTargets) {
  const TStringList ids = ShippedIds();
  for (const std::string& destination : ids) {
    SCOPED_TRACE(destination);
    const TSLDatatypes destinationTypes = LoadTypes(destination);
    for (const char* ext : {".dcr", ".fcr"}) {
      // Every rule converts from another shipped target.
      const TStringList lines = SplitLines(ReadText(ShippedFolder() + destination + ext));
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(StartsWithText(lines.front(), "Source")) << ext << " header";
      for (std::size_t i = 1; i < lines.size(); ++i) {
        if (TrimBlanksAndBreaks(lines[i]).empty()) continue;
        const TStringList cols = Split(lines[i], ";");
        EXPECT_EQ(cols.size(), std::string(ext) == ".dcr" ? 7u : 3u) << lines[i];
        EXPECT_TRUE(cols.front() != destination && std::count(ids.begin(), ids.end(), cols.front()))
            << lines[i];
      }
    }
    for (const std::string& source : ids) {
      if (source == destination) continue;
      TSLDataTypeConversionRules rules;
      ASSERT_TRUE(rules.LoadRulesForTarget(destination, source));
      TSLFunctionConversionRules functions;
      ASSERT_TRUE(functions.LoadRulesForTarget(destination, source));
      const TSLDatatypes sourceTypes = LoadTypes(source);
      // A source that keeps the names its schemas declare (NVARCHAR on SQLite)
      // or the types its list lacks as written (PostgreSQL's INET, SQL
      // Server's SYSNAME) has rules for names its list does not hold.
      TVELDatabaseSettings sourceSettings;
      sourceSettings.DBID = source;
      sourceSettings.LoadDefinition();
      for (int i = 0; i < rules.Count(); ++i) {
        std::string sourceId, sourceType, lowerText, destinationType, lengthConversion, precisionConversion;
        int32_t lower = 0, upper = 0;
        rules.GetRule(i, sourceId, sourceType, lowerText, lower, upper, destinationType, lengthConversion,
                      precisionConversion);
        if (!sourceSettings.keepdeclareddatatypes && !sourceSettings.keepunlisteddatatypes)
          EXPECT_GE(sourceTypes.IndexOfListName(sourceType), 0) << source << " has no " << sourceType;
        EXPECT_GE(destinationTypes.IndexOfListName(destinationType), 0) << "no " << destinationType;
      }
    }
  }
}

// The pairs a model is expected to move between without a warning: all
// pairs of the targets shipped first, every target to and from the
// independent one, and one vendor's targets among themselves. Across other
// vendors a type without a counterpart still warns: a rule for every pair of
// targets would be thousands of rules.
bool ConvertsWithoutWarning(const std::string& source, const std::string& destination) {
  const TTargetRow &from = RowOf(source), &to = RowOf(destination);
  if (from.First && to.First) return true;
  if (source == "dbindependent" || destination == "dbindependent") return true;
  TTargetDatabases catalogue;
  return GetVendorName(catalogue.GetTargetName(source)) == GetVendorName(catalogue.GetTargetName(destination));
}

TEST_F(ShippedDefinitions, EveryTypeFindsItsCounterpartInEveryOtherTarget) {
  // What a model meets when it changes target: a rule, else the best match,
  // which must never fall back to the default type with a warning.
  for (const std::string& source : ShippedIds()) {
    const TSLDatatypes sourceTypes = LoadTypes(source);
    for (const std::string& destination : ShippedIds()) {
      if (source == destination || !ConvertsWithoutWarning(source, destination)) continue;
      const TSLDatatypes destinationTypes = LoadTypes(destination);
      TSLDataTypeConversionRules rules;
      ASSERT_TRUE(rules.LoadRulesForTarget(destination, source));
      for (int i = 0; i < sourceTypes.Count(); ++i) {
        TDefRec rec;
        sourceTypes.GetDataType(i, rec);
        SCOPED_TRACE(source + " " + rec.ListName + " to " + destination);
        std::string type, length;
        int32_t precision = 0;
        if (rules.ConvertDataType(rec.ListName, std::to_string(rec.DefLength), rec.DefPrecision, type, length,
                                  precision)) {
          EXPECT_GE(destinationTypes.IndexOfListName(type), 0) << type;
          continue;
        }
        TDefRec match;
        std::string message;
        destinationTypes.FindBestMatch(rec.DefinitionID, rec.ListName, match, message);
        EXPECT_EQ(message, "");
      }
    }
  }
}

// A rule keeps a type the target has no counterpart for as near as the
// target allows; the user moving the model hears of every column it
// narrowed, and of no other.
TEST_F(ShippedDefinitions, TargetChangeWarnsOfEveryNarrowedColumn) {
  struct TColumn {
    const char* Name;
    const char* Type;
    const char* Narrowed;  // the new type; none for a type the target has
  };
  const TColumn columns[] = {{"stamp", "TIMESTAMPTZ", "TIMESTAMP"}, {"doc", "JSON", "TEXT"},
                             {"page", "XML", "TEXT"},              {"span", "INTERVAL", "TEXT"},
                             {"uid", "UUID", "CHAR(36)"},          {"amount", "MONEY", "NUMERIC(19,2)"},
                             {"plain", "TIMESTAMP", nullptr},     {"count", "INTEGER", nullptr}};
  for (const char* destination : {"sqlite3", "dbindependent"}) {
    SCOPED_TRACE(destination);
    TVELDataDictionary model;
    model.SetTargetDBMS("postgresql9");
    TMessageCollector messages;
    model.OnMessage = messages.Event();
    TVELEntity* table = AddNamedEntity(model, "T");
    for (const TColumn& c : columns) AddTypedAttribute(*table, c.Name, c.Type);
    model.SetTargetDBMS(destination);
    model.ChangeTargetDBMS("postgresql9");
    std::multiset<std::string> warned;
    for (const TCollectedMessage& m : messages.messages)
      if (m.kind == TVELMessageKind::Warning && m.object != nullptr) warned.insert(m.object->Name);
    for (const TColumn& c : columns) {
      SCOPED_TRACE(c.Name);
      EXPECT_EQ(warned.count(c.Name), c.Narrowed != nullptr ? 1u : 0u);
      const auto* column = static_cast<TVELAttribute*>(table->Attributes.FindByName(c.Name));
      if (c.Narrowed == nullptr) continue;
      const std::string type = column->DataType->GetPhysicalText();
      // dbindependent calls its long text CLOB and its exact numbers DECIMAL.
      if (std::string(destination) == "dbindependent" && std::string(c.Narrowed) == "TEXT")
        EXPECT_EQ(type, "CLOB");
      else if (std::string(destination) == "dbindependent" && std::string(c.Type) == "MONEY")
        EXPECT_EQ(type, "DECIMAL(19,2)");
      else
        EXPECT_EQ(type, c.Narrowed);
    }
  }
}

// ---- What the drivers read -------------------------------------------------------------------------

// Every type name a driver's catalogue import can set is a list name or a
// synonym on each target of that driver, so no imported column falls back
// to the default type.
TEST_F(ShippedDefinitions, EveryTypeNameADriverImportsIsKnownToItsTargets) {
  std::set<std::string> interBase, access, dbisam, paradox, xbase;
  for (int code : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 23, 27, 35, 37, 40, 45, 261})
    for (int subType : {0, 1, 2}) interBase.insert(InterBaseTypeName(code, subType));
  for (int code : {2, 3, 4, 5, 6, 7, 11, 12, 14, 17, 20, 72, 128, 129, 130, 131, 135, 200, 201, 202, 203, 204, 205})
    for (int maxLength : {0, 50}) access.insert(AccessTypeName(code, 0, maxLength));
  for (int type = 0; type <= static_cast<int>(TFieldType::ftGuid); ++type)
    dbisam.insert(DBISAMTypeName(static_cast<TFieldType>(type)));
  EXPECT_EQ(dbisam.size(), 20u);  // the table's names and VARBYTES
  // Oracle: the dictionary's DATA_TYPE names without a size (a name with one
  // is read as a script type), and the names the driver binds and rebuilds
  // by (large objects, RAW). LONG BLOB, which the driver also names, is no
  // Oracle type.
  const std::set<std::string> oracle = {
      "VARCHAR2", "NVARCHAR2", "CHAR",  "NCHAR", "NUMBER",  "FLOAT",  "BINARY_FLOAT", "BINARY_DOUBLE",
      "LONG",     "DATE",      "RAW",   "LONG RAW", "ROWID", "UROWID", "CLOB",         "NCLOB",
      "BLOB",     "BFILE",     "XMLTYPE"};
  for (int type = 0; type <= static_cast<int>(TFieldType::ftGuid); ++type)
    paradox.insert(ParadoxTypeName(static_cast<TFieldType>(type)));
  EXPECT_EQ(paradox.size(), 14u);
  for (int type = 0; type <= static_cast<int>(TFieldType::ftGuid); ++type)
    xbase.insert(XBaseTypeName(static_cast<TFieldType>(type)));
  EXPECT_EQ(xbase.size(), 6u);

  const auto known = [](const TSLDatatypes& types, const std::string& name) {
    return types.IndexOfTypeName(name) >= 0;
  };
  int checked = 0;
  for (const std::string& id : ShippedIds()) {
    SCOPED_TRACE(id);
    const std::string driver = LoadSettings(id)->drivername;
    const std::set<std::string>* names = driver == "interbase"                ? &interBase
                                         : StartsWithText(driver, "msaccess") ? &access
                                         : driver == "DBISAM4Driver.DLL"      ? &dbisam
                                         : driver == "oracle"                 ? &oracle
                                         : driver == "paradox"                ? &paradox
                                         : driver == "dbase" || driver == "clipper" || driver == "foxpro" ? &xbase
                                                                              : nullptr;
    if (names == nullptr) continue;
    ++checked;
    const TSLDatatypes types = LoadTypes(id);
    for (const std::string& name : *names) EXPECT_TRUE(known(types, name)) << name;
  }
  EXPECT_EQ(checked, 14);
}

// Ids the program itself names: the sample project's target, the one the
// independent target is found by, the catalogue import's own target, the
// drivers that are their own target's id, a model's default target and the
// ones the conversion-rule editor and the generation and compare dialogs
// start with.
TEST_F(ShippedDefinitions, IdsTheProgramNamesAreShipped) {
  const TStringList ids = ShippedIds();
  for (const char* id : {"sqlite3", "dbindependent", "postgresql9", "msaccess97", "msaccess2000", "msaccess2003",
                         "msaccess2007", "oracle9", "oracle10", "oracle11", "mssqlserver2005"})
    EXPECT_TRUE(std::count(ids.begin(), ids.end(), id)) << id;
}

// The driver tells InterBase from Firebird by the id's first letters.
TEST_F(ShippedDefinitions, InterBaseIdsStartWithInterbase) {
  for (const std::string& id : ShippedIds()) {
    if (LoadSettings(id)->drivername != "interbase") continue;
    EXPECT_TRUE(StartsWithText(id, "interbase") || StartsWithText(id, "firebird")) << id;
  }
  EXPECT_EQ(LoadSettings("interbase2020")->drivername, "interbase");
}

TEST_F(ShippedDefinitions, VendorNamesGroupEachVendorsTargets) {
  TTargetDatabases catalogue;
  const std::map<std::string, std::string> vendors = {
      {"db2luw11", "DB2"},          {"interbase2020", "InterBase"}, {"msaccess97", "MS Access"},
      {"msaccess2000", "MS Access"}, {"msaccess2003", "MS Access"},  {"msaccess2007", "MS Access"},
      {"dbisam4", "DBISAM"},         {"firebird3", "Firebird"},      {"postgresql9", "PostgreSQL"},
      {"mysql8", "MySQL"},           {"sqlite3", "SQLite"},
      {"oracle9", "Oracle"},         {"oracle10", "Oracle"},         {"oracle11", "Oracle"},
      {"paradox7", "Paradox"},       {"dbase4", "dBase"},           {"clipper5", "Clipper"},        {"foxpro2", "FoxPro"},
      {"mssqlserver2005", "SQL Server"}, {"mssqlserver2016", "SQL Server"}};
  for (const auto& [id, vendor] : vendors) EXPECT_EQ(GetVendorName(catalogue.GetTargetName(id)), vendor) << id;

  TStringList list;
  catalogue.GetVendorNames(list);
  EXPECT_EQ(std::count(list.begin(), list.end(), "MS Access"), 1);
  for (const char* vendor :
       {"DB2", "InterBase", "DBISAM", "Oracle", "Paradox", "dBase", "Clipper", "FoxPro", "SQL Server"})
    EXPECT_TRUE(InList(list, vendor)) << vendor;
  EXPECT_EQ(std::count(list.begin(), list.end(), "Oracle"), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), "SQL Server"), 1);
}

// The SQL Server driver compares these list names exactly: a money or
// hierarchy value is converted on the server, a row version is never copied
// into a rebuilt table, a computed column is no stored one, and a national
// text's length is halved from bytes. A synonym would not be seen; a target
// without the type (SQL Server 2005 has no HIERARCHYID) has nothing to compare.
TEST_F(ShippedDefinitions, SqlServerTypesTheDriverComparesAreListNames) {
  const std::map<std::string, std::set<std::string>> missing = {{"mssqlserver2005", {"HIERARCHYID"}}};
  int checked = 0;
  for (const std::string& id : ShippedIds()) {
    if (LoadSettings(id)->drivername != "mssqlserver") continue;
    SCOPED_TRACE(id);
    ++checked;
    const TSLDatatypes types = LoadTypes(id);
    const auto gaps = missing.find(id);
    for (const char* name :
         {"MONEY", "SMALLMONEY", "HIERARCHYID", "XML", "TIMESTAMP", "COMPUTEDFIELD", "NCHAR", "NVARCHAR"}) {
      const bool lacks = gaps != missing.end() && gaps->second.count(name) != 0;
      EXPECT_EQ(types.IndexOfListName(name) >= 0, !lacks) << name;
      EXPECT_EQ(types.FindListNameBySynonym(name), "") << name << " is also a synonym";
    }
    TDefRec rowVersion;
    types.GetDataTypeByName("TIMESTAMP", rowVersion);
    EXPECT_EQ(rowVersion.TypeGroup, "Binary") << "TIMESTAMP is a row version, no date and time";
  }
  EXPECT_EQ(checked, 2);
}

// SQL Server's TIMESTAMP is a row version: a date and time must never land
// on it, nor a row version on a date and time. Long texts and binaries
// become the MAX types (written in small letters only when a script is
// prepared), and the independent current time GETDATE().
TEST_F(ShippedDefinitions, SqlServerAndTheIndependentTargetTradeTypesAndDefaultsByMeaning) {
  struct TColumn {
    const char* Type;
    const char* Length;
    const char* Default;
    const char* Physical;  // after the change
    const char* NewDefault;
  };
  struct TCase {
    const char* From;
    const char* To;
    std::vector<TColumn> Columns;
  };
  const TCase cases[] = {
      {"dbindependent", "mssqlserver2016",
       {{"TIMESTAMP", "", "CURRENT_TIMESTAMP", "DATETIME2", "GETDATE()"},
        {"DATE", "", "CURRENT_DATE", "DATE", "CAST(GETDATE() AS DATE)"},
        {"CLOB", "", "", "VARCHAR(MAX)", ""},
        {"VARCHAR", "9000", "", "VARCHAR(MAX)", ""},
        {"VARCHAR", "8000", "", "VARCHAR(8000)", ""},
        {"BLOB", "", "", "VARBINARY(MAX)", ""}}},
      {"dbindependent", "mssqlserver2005",
       {{"TIMESTAMP", "", "CURRENT_TIMESTAMP", "DATETIME", "GETDATE()"},
        {"DATE", "", "", "DATETIME", ""},
        {"TIME", "", "", "DATETIME", ""}}},
      {"mssqlserver2016", "dbindependent",
       {{"TIMESTAMP", "", "", "BLOB", ""},
        {"DATETIME", "", "GETDATE()", "TIMESTAMP", "CURRENT_TIMESTAMP"},
        {"NVARCHAR", "max", "", "CLOB", ""},
        {"NVARCHAR", "30", "", "VARCHAR(30)", ""},
        {"UNIQUEIDENTIFIER", "", "NEWID()", "CHAR(36)", ""}}},
      {"mssqlserver2016", "mssqlserver2005",
       {{"DATETIME2", "", "SYSDATETIME()", "DATETIME", "GETDATE()"},
        {"HIERARCHYID", "", "", "VARBINARY(892)", ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " to " + c.To);
    TVELDataDictionary model;
    model.SetTargetDBMS(c.From);
    TVELEntity* table = AddNamedEntity(model, "T");
    std::vector<TVELAttribute*> columns;
    for (const TColumn& column : c.Columns) {
      TVELAttribute* attribute = AddTypedAttribute(*table, "c" + std::to_string(columns.size()), column.Type);
      if (*column.Length != '\0') attribute->DataType->SetLength(column.Length);
      if (*column.Default != '\0') attribute->SetDefaultValue(column.Default);
      columns.push_back(attribute);
    }
    model.SetTargetDBMS(c.To);
    model.ChangeTargetDBMS(c.From);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      SCOPED_TRACE(c.Columns[i].Type);
      EXPECT_EQ(columns[i]->DataType->GetPhysicalText(), c.Columns[i].Physical);
      EXPECT_EQ(columns[i]->GetDefaultValue(), c.Columns[i].NewDefault);
    }
  }
}

// PostgreSQL's own spellings of the current date and time as the live
// targets write them: a cast of 'now' is no default any other engine reads.
TEST_F(ShippedDefinitions, PostgreSqlTimeDefaultsBecomeEachLiveTargetsOwn) {
  struct TCase {
    const char* To;
    const char* Type;
    const char* Default;
    const char* NewDefault;
  };
  const TCase cases[] = {
      {"sqlite3", "DATE", "('now'::text)::date", "CURRENT_DATE"},
      {"firebird3", "DATE", "('now'::text)::date", "CURRENT_DATE"},
      {"mysql8", "DATE", "('now'::text)::date", "CURRENT_DATE"},
      {"sqlite3", "TIMESTAMP", "now()", "CURRENT_TIMESTAMP"},
      {"firebird3", "TIMESTAMP", "now()", "CURRENT_TIMESTAMP"},
      {"sqlite3", "TIME", "LOCALTIME", "CURRENT_TIME"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.To) + " " + c.Default);
    TVELDataDictionary model;
    model.SetTargetDBMS("postgresql9");
    TVELAttribute* column = AddTypedAttribute(*AddNamedEntity(model, "T"), "c", c.Type);
    column->SetDefaultValue(c.Default);
    model.SetTargetDBMS(c.To);
    model.ChangeTargetDBMS("postgresql9");
    EXPECT_EQ(column->GetDefaultValue(), c.NewDefault);
  }
}

// A check names its columns bare as the old engine found them, without
// regard to case; where the new engine folds a bare name to another case
// than the column's, the name is written delimited as the column is.
TEST_F(ShippedDefinitions, ChecksNameTheirColumnsAsTheNewEngineFindsThem) {
  struct TCase {
    const char* From;
    const char* To;
    const char* Column;
    const char* Check;
    const char* NewCheck;
  };
  const TCase cases[] = {
      {"db2luw11", "postgresql9", "HAS_KEY_", "HAS_KEY_ IN (1,0)", "\"HAS_KEY_\" IN (1,0)"},
      {"db2luw11", "postgresql9", "HAS_KEY_", "has_key_ <> 'HAS_KEY_' AND upper(has_key_) > 0",
       "\"HAS_KEY_\" <> 'HAS_KEY_' AND upper(\"HAS_KEY_\") > 0"},
      {"db2luw11", "postgresql9", "lo", "\"lo\" > 0 AND t.LO > 1", "\"lo\" > 0 AND t.LO > 1"},
      {"mysql8", "postgresql9", "total", "TOTAL >= 0", "TOTAL >= 0"},
      {"mysql8", "postgresql9", "Total", "total >= 0", "\"Total\" >= 0"},
      {"postgresql9", "firebird3", "amount", "amount >= 0", "amount >= 0"},
      // PostgreSQL reads a bare Amount as amount, no column of this table:
      // the word stays as the old engine wrote it.
      {"postgresql9", "firebird3", "Amount", "\"Amount\" >= 0 OR Amount IS NULL",
       "\"Amount\" >= 0 OR Amount IS NULL"},
      {"db2luw11", "sqlite3", "HAS_KEY_", "has_key_ IN (1,0)", "has_key_ IN (1,0)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " to " + c.To + ": " + c.Check);
    TVELDataDictionary model;
    model.SetTargetDBMS(c.From);
    TVELEntity* table = AddNamedEntity(model, "T");
    TVELAttribute* column = AddTypedAttribute(*table, c.Column, "INTEGER");
    column->SetCheckConstraint(c.Check);
    auto* tableCheck = table->AddChild<TVELConstraint>(true);
    tableCheck->Kind = TVELConstraintKind::Check;
    tableCheck->Level = TVELConstraintLevel::TableConstraint;
    tableCheck->Value = c.Check;
    model.SetTargetDBMS(c.To);
    model.ChangeTargetDBMS(c.From);
    EXPECT_EQ(column->GetCheckConstraint(), c.NewCheck);
    EXPECT_EQ(tableCheck->Value, c.NewCheck);
  }
}

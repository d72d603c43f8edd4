/*
 * Loads, keeps and saves the definition of a target database as fields of TVELDatabaseSettings,
 * and answers questions about names and supported features from them. One table of keys ties each
 * ini entry to its field, and reading, copying, checking and saving all walk that table, so a key
 * is described once. LoadDefinition clears the old values, then either copies a kept definition
 * whose files are unchanged or parses, checks and reads the file, loads the word files it names
 * and keeps the result. The caches are shared by the whole process, while each settings object
 * holds its own copy of the values. The quoting and support queries read those fields, so they
 * give a target's answers after a load has succeeded.
 */
#include "targets/zDatabaseSettings.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "targets/zDefinitionFiles.h"
#include "targets/zQuoting.h"
#include "targets/zTargetDatabases.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zEncoding.h"
#include "utils/zFormat.h"
#include "utils/zFileCache.h"
#include "utils/zFileUtils.h"
#include "utils/zIniFile.h"
#include "utils/zNumberText.h"

namespace {

using S = TVELDatabaseSettings;
using K = TDefinitionKeyKind;

// The key name is the field name, so the two cannot drift apart.
#define KEY_TEXT(sec, f, def) TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::Text, .Default = def, .Text = &S::f}
// ReadKey replaces a value that is present but empty by the default too, where a plain text key
// would keep the empty value.
#define KEY_TEXT_OR_DEFAULT(sec, f, def) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::TextOrDefault, .Default = def, .Text = &S::f}
// The field holds real line breaks and the file holds their one-line encoding: ReadKey decodes it
// and DefinitionKeyText encodes it again.
#define KEY_LINE_BREAK_TEXT(sec, f) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::LineBreakText, .Default = "", .Text = &S::f}
// The default has to be "0" or "1", since ReadKey looks at its first character alone to get the
// fallback.
#define KEY_FLAG(sec, f, def) TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::Flag, .Default = def, .Flag = &S::f}
// The default is number text, which ReadKey converts with StrToInt before it serves as the
// fallback.
#define KEY_INT(sec, f, def) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::Integer, .Default = def, .Integer = &S::f}
// One key fills two fields, the raw text and the list split from it at ";". Saving takes the text,
// so a change made to the list alone does not reach the file.
#define KEY_CODES(sec, f, list, def) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::CodeText, .Default = def, .Text = &S::f, .List = &S::list}
// The key name is passed on its own because it differs from the field name in its letters' case,
// as "seqcyclecodes" and SeqCycleCodes do. The list is the sole store here, and saving joins it
// with ";".
#define KEY_CODE_LIST(sec, name, list) \
  TDefinitionKey{.Section = sec, .Name = name, .Kind = K::CodeList, .Default = "", .List = &S::list}
// The value is a run of letters, one for each action, which RefIntActionsFromText and
// RefIntActionsToText convert.
#define KEY_ACTIONS(sec, name, set, def) \
  TDefinitionKey{.Section = sec, .Name = name, .Kind = K::ReferentialActions, .Default = def, .Actions = &S::set}
// ReadKey adds the entries to the parameter list and does not empty it first, so LoadDefinition
// clears these lists before it reads.
#define KEY_PARAMS(sec, name, params) \
  TDefinitionKey{.Section = sec, .Name = name, .Kind = K::Parameters, .Default = "", .Parameters = &S::params}
// A key only a few targets fill, such as the look-up of a name a server gave
// a key itself: a definition may leave it out.
#define KEY_OPTIONAL_TEXT(sec, f) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::Text, .Default = "", .Text = &S::f, .Optional = true}
// A switch only a few targets turn on: a definition without it is not
// given it when saved.
#define KEY_OPTIONAL_FLAG(sec, f, def) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::Flag, .Default = def, .Flag = &S::f, .Optional = true}
// A list or a number only a few targets fill.
#define KEY_OPTIONAL_CODE_LIST(sec, name, list) \
  TDefinitionKey{.Section = sec, .Name = name, .Kind = K::CodeList, .Default = "", .List = &S::list, .Optional = true}
// The default "0" is also what SaveDefinition compares with: a value of 0 is not added to a
// definition that lacks the key.
#define KEY_OPTIONAL_INT(sec, f) \
  TDefinitionKey{.Section = sec, .Name = #f, .Kind = K::Integer, .Default = "0", .Integer = &S::f, .Optional = true}
// Short forms for the two most frequent kinds keep the key table readable. They are undefined
// again after SQLCommandKeys, so such short names cannot replace text in the code below.
#define F KEY_FLAG
#define T KEY_TEXT

// The placeholder takes the DBID without the extension. Loading and saving both throw this text.
constexpr char kNotFound[] =
    "Database definition file \"%s.def\" not found. Project is based on a non existing target DBMS. "
    "Did you remove a definition (*.def) file?";

// A definition that did not load whole must stop its user before any model
// object is judged by it: a file cut short or overwritten would otherwise
// read as a target that supports nothing. Every line of a definition is a
// comment, a section or a key with its value, and the [general] section is there.
void CheckDefinitionWhole(const std::filesystem::path& path, std::string_view text, const TIniFile& ini) {
  // Builds the error but does not throw it, so each check below shows its own throw.
  const auto damaged = [&](const std::string& why) {
    return EVELError(Fmt("Database definition file \"%s\" is damaged: %s", FromSystemPath(path.filename()), why));
  };
  // This comes first because a cut file can still consist of well-formed lines, which the line
  // check alone would accept.
  if (!EndsAsDeclared(text)) throw damaged(CutShortReason());
  // Lines count from 1 and blank lines and comments count too, so the number in the message is the
  // one an editor shows.
  int number = 0;
  for (std::string_view rest = text; !rest.empty();) {
    // Without a line feed the rest of the text is the last line. A text that ends in a line feed
    // yields no extra empty line, as the rest is then empty and the loop ends.
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++number;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    // An "=" anywhere makes the line a key with its value. The value itself is not judged here.
    if (line.empty() || line.front() == ';' || line.find('=') != std::string_view::npos) continue;
    // Both brackets are needed: a header cut to "[gen" falls through to the error, and so does a
    // lone "[".
    if (line.front() == '[' && line.back() == ']') continue;
    throw damaged(Fmt("line %d is neither a section nor a key with its value.", number));
  }
  if (!ini.HasSection("general")) throw damaged("its [general] section is missing.");
  // A file cut in its middle keeps its end line: one that declares it is
  // written whole by the program, with a section for every key it reads.
  // The local repository's file is no target for models and holds only the
  // sections it needs.
  if (!DeclaresWholeFile(text) || SameText(FromSystemPath(path.stem()), kBuiltinRepositoryId)) return;
  // Holds each section name once, although many keys share a section, so the message names a
  // section a single time.
  std::vector<std::string> missing;
  for (const TDefinitionKey& key : DefinitionKeys()) {
    // Sections are checked, not single keys: a key missing from a section that is there takes its
    // default. An optional key does not make its section required.
    if (key.Optional || ini.HasSection(key.Section) ||
        std::find(missing.begin(), missing.end(), key.Section) != missing.end())
      continue;
    missing.push_back(key.Section);
  }
  if (missing.empty()) return;
  // The separator closes and reopens the brackets: "rules" and "refint" become "[rules],
  // [refint]".
  throw damaged(Fmt("its section%s [%s] %s missing: part of the file was cut out or overwritten.",
                    missing.size() == 1 ? "" : "s", JoinStrings(missing, "], ["), missing.size() == 1 ? "is" : "are"));
}

// Declared ahead because BuildKeys appends these keys, while their long table stands below it.
std::vector<TDefinitionKey> SQLCommandKeys();

// Every key but the statement templates, section by section in the order a
// definition file is written.
std::vector<TDefinitionKey> BuildKeys() {
  // A row here is all a field needs to be read, copied between settings and saved. A row that is
  // not optional also makes its section required: CheckDefinitionWhole rejects a file that
  // declares itself whole but lacks that section. A key in a new section should therefore be
  // optional unless such definitions have the section already. The defaults serve where a
  // definition omits the key.
  std::vector<TDefinitionKey> keys = {
    T("general", dbmsname, "default target"),
    T("general", targettype, "SQL"),
    T("general", drivername, ""),
    T("general", reservedwordsfile, "reservedwords.txt"),
    T("general", keywordsfile, "keywords.txt"),
    T("general", comparisonrulesfile, "comparisonrules.txt"),
    T("general", invalidobjectnamechars, ""),
    F("general", precisionincludescale, "0"),
    T("general", dbdateformat, ""),
    T("general", dbtimeformat, ""),

    T("scriptelements", BLOCKCOMMENTBEGIN, "//"),
    T("scriptelements", BLOCKCOMMENTEND, "//"),
    F("scriptelements", AddTerminatorAfterBlockComment, "0"),
    T("scriptelements", LINECOMMENT, "//"),
    // Literal quoting takes its first character, so an empty value would leave
    // nothing to quote with.
    KEY_TEXT_OR_DEFAULT("scriptelements", QUOTE, "\""),
    T("scriptelements", DELIMITERDDLBEGIN, ""),
    T("scriptelements", DELIMITERDDLEND, ""),
    T("scriptelements", DELIMITERDMLBEGIN, ""),
    T("scriptelements", DELIMITERDMLEND, ""),
    T("scriptelements", TERMINATOR, ";"),
    T("scriptelements", BLOCKTERMINATOR, ";"),
    T("scriptelements", commit, ""),
    TDefinitionKey{.Section = "scriptelements", .Name = "internaltextformat", .Kind = K::TextFormat,
                   .Default = "Mixed case"},
    KEY_OPTIONAL_FLAG("scriptelements", foldsunquotednames, "0"),
    KEY_OPTIONAL_FLAG("scriptelements", foldsunquotednamestolower, "0"),
    KEY_OPTIONAL_FLAG("scriptelements", foldsunquotednamestoupper, "0"),
    KEY_OPTIONAL_FLAG("scriptelements", quotesreservednames, "0"),

    TDefinitionKey{.Section = "prefixes", .Name = "applyprefixto", .Kind = K::ObjectTypes, .Default = "Entity"},

    F("reverseengineering", getdatabasenamessupported, "0"),
    F("reverseengineering", renativeimporteravailable, "0"),
    KEY_OPTIONAL_FLAG("reverseengineering", keepscodetext, "0"),
    TDefinitionKey{.Section = "reverseengineering", .Name = "redbparams", .Kind = K::ChoiceParameters,
                   .Default = "", .Text = &S::redbparams, .Parameters = &S::ReverseEngineeringParameters},
    T("reverseengineering", refilefilter, ""),
    T("reverseengineering", reInfoText, ""),
    T("reverseengineering", defaultschema, ""),

    KEY_PARAMS("forwardengineering", "fedbparams", ForwardEngineeringParameters),
    T("forwardengineering", fefilefilter, ""),
    T("forwardengineering", feinfotext, ""),

    KEY_PARAMS("modifydatabase", "moddbparams", ModifyDatabaseParameters),
    T("modifydatabase", modfilefilter, ""),
    T("modifydatabase", modinfotext, ""),

    F("keybehaviour", pkautoindexed, "0"),
    F("keybehaviour", fkautoindexed, "0"),
    F("keybehaviour", pkalwaysnotnull, "0"),
    F("keybehaviour", uniquealwaysnotnull, "1"),
    F("keybehaviour", pkimplicitunique, "1"),
    F("keybehaviour", autonumberalwaysindexed, "0"),
    F("keybehaviour", autonumberalwayspk, "0"),
    F("keybehaviour", autonumberalwaysnotnull, "0"),
    F("keybehaviour", pkontop, "0"),
    F("keybehaviour", fkonlytopk, "0"),
    KEY_OPTIONAL_FLAG("keybehaviour", pknullableunlessdeclared, "0"),
    KEY_OPTIONAL_FLAG("keybehaviour", startbeforefirstvalue, "0"),
    KEY_OPTIONAL_FLAG("keybehaviour", timefunctionsneedprecision, "0"),
    KEY_OPTIONAL_TEXT("keybehaviour", renamedfkname),

    KEY_INT("namelengths", maxtablenamelength, "30"),
    KEY_INT("namelengths", maxcolumnnamelength, "30"),
    KEY_INT("namelengths", maxindexnamelength, "30"),
    KEY_INT("namelengths", maxdomainnamelength, "30"),
    KEY_INT("namelengths", maxtriggernamelength, "30"),
    KEY_INT("namelengths", maxsequencenamelength, "30"),
    KEY_INT("namelengths", maxprocedurenamelength, "30"),
    KEY_INT("namelengths", maxviewnamelength, "30"),
    KEY_INT("namelengths", maxconstraintnamelength, "30"),
    TDefinitionKey{.Section = "namelengths", .Name = "namelengthunit", .Kind = K::NameLengthUnit,
                   .Default = "characters"},
    KEY_OPTIONAL_FLAG("namelengths", cutslongnames, "0"),

    F("supported", enableindexes, "1"),
    F("supported", enablerefint, "1"),
    F("supported", enabledomains, "1"),
    F("supported", enabletriggers, "0"),
    F("supported", enablesequences, "0"),
    F("supported", enableviews, "0"),
    F("supported", enableprocedures, "0"),
    F("supported", enablerules, "0"),
    F("supported", enabletableoptions, "1"),
    F("supported", enableattributeoptions, "0"),
    F("supported", enableindexoptions, "0"),
    F("supported", enableindexexpressions, "0"),
    F("supported", keepunlisteddatatypes, "0"),
    KEY_OPTIONAL_FLAG("supported", keepdeclareddatatypes, "0"),
    KEY_OPTIONAL_FLAG("supported", keepsnulldefaults, "0"),
    KEY_OPTIONAL_TEXT("supported", generatedcolumnkind),
    F("supported", enablerelationships, "1"),
    F("supported", enablepkconstraintnames, "1"),
    F("supported", enablepkconstraintoptions, "1"),
    F("supported", enablefkconstraintnames, "1"),
    F("supported", enablefkconstraintoptions, "0"),
    F("supported", enableuniqueconstraintnames, "1"),
    F("supported", enableuniqueconstraintoptions, "0"),
    F("supported", enablechecktableconstraintnames, "1"),
    F("supported", enablechecktableconstraintoptions, "0"),
    F("supported", enablecheckcolumnconstraintnames, "1"),
    F("supported", enablecheckcolumnconstraintoptions, "0"),
    F("supported", enablenotnullconstraintnames, "1"),
    F("supported", enablenotnullconstraintoptions, "0"),
    F("supported", enabledefaultconstraintnames, "1"),
    F("supported", enabledefaultconstraintoptions, "0"),
    F("supported", enabletableconstraints, "1"),
    F("supported", enableschemas, "0"),
    F("supported", enablecolumncollate, "0"),
    F("supported", enablebeginendtablescripts, "1"),
    F("supported", enablebeginendscripts, "1"),
    F("supported", enableupdatedatabase, "0"),
    F("supported", enableupdatemodel, "0"),
    F("supported", enabletablecomments, "0"),
    F("supported", enablecolumncomments, "0"),
    F("supported", enablesequencecomments, "0"),
    F("supported", enableprocedurecomments, "0"),
    F("supported", enablerulecomments, "0"),
    F("supported", enableviewcomments, "0"),
    KEY_CODES("supported", pkclustering, PKClusteringCodes, ""),
    KEY_OPTIONAL_CODE_LIST("supported", "unsupportedstatements", UnsupportedStatements),
    KEY_OPTIONAL_CODE_LIST("supported", "unsupportedcolumnoptions", UnsupportedColumnOptions),
    KEY_OPTIONAL_CODE_LIST("supported", "unsupportedchecksyntax", UnsupportedCheckSyntax),
    KEY_OPTIONAL_INT("supported", maxcolumncommentlength),

    KEY_CODES("indexes", idxordercodes, IdxOrderCodes, ";ASC;DESC"),
    KEY_CODES("indexes", idxcolumnordercodes, IdxColumnOrderCodes, ""),
    KEY_CODES("indexes", idxtypecodes, IdxTypeCodes, ";UNIQUE"),
    KEY_CODES("indexes", idxcasecodes, IdxCaseCodes, ""),
    KEY_CODES("indexes", idxcompressioncodes, IdxCompressionCodes, ""),
    KEY_CODES("indexes", idxclustering, IdxClusteringCodes, ""),
    KEY_OPTIONAL_TEXT("indexes", indexnamescope),
    KEY_OPTIONAL_CODE_LIST("indexes", "indexnamingkeys", IndexNamingKeys),
    KEY_OPTIONAL_CODE_LIST("indexes", "unindexabletypes", UnindexableTypes),
    KEY_OPTIONAL_CODE_LIST("indexes", "prefixindextypes", PrefixIndexTypes),
    KEY_OPTIONAL_INT("indexes", maxindexkeylength),
    KEY_OPTIONAL_INT("indexes", indexkeycharbytes),
    KEY_OPTIONAL_CODE_LIST("indexes", "unsupportedindexcolumnoptions", UnsupportedIndexColumnOptions),
    KEY_OPTIONAL_CODE_LIST("indexes", "unboundindextypes", UnboundIndexTypes),
    KEY_OPTIONAL_TEXT("indexes", keytexttype),
    KEY_OPTIONAL_TEXT("indexes", keybinarytype),
    KEY_OPTIONAL_TEXT("indexes", keybinarycharset),
    KEY_OPTIONAL_FLAG("indexes", foreignkeytypesmatch, "0"),
    KEY_OPTIONAL_FLAG("indexes", onekeypercolumns, "0"),
    KEY_OPTIONAL_INT("indexes", compoundkeychunkbytes),
    KEY_OPTIONAL_FLAG("indexes", foreignkeysneedkeyconstraint, "0"),
    KEY_OPTIONAL_CODE_LIST("indexes", "unsupportedfkoptions", UnsupportedFKOptions),

    KEY_TEXT_OR_DEFAULT("schemas", schemalabel, "Schema"),
    KEY_TEXT_OR_DEFAULT("schemas", schemaslabel, "Schemas"),

    T("sequences", seqlabel, "Sequence"),
    T("sequences", seqslabel, "Sequences"),
    F("sequences", EnableSeqIncrement, "1"),
    F("sequences", EnableSeqMin, "1"),
    F("sequences", EnableSeqMax, "1"),
    F("sequences", EnableSeqCache, "1"),
    F("sequences", EnableSeqIntegerType, "1"),
    KEY_CODE_LIST("sequences", "seqcyclecodes", SeqCycleCodes),
    KEY_CODE_LIST("sequences", "seqordercodes", SeqOrderCodes),
    KEY_CODE_LIST("sequences", "seqcachecodes", SeqCacheCodes),
    KEY_CODE_LIST("sequences", "seqintegertypes", SeqIntegerTypes),

    KEY_CODE_LIST("rules", "ruletypes", RuleTypes),

    KEY_LINE_BREAK_TEXT("triggers", autonumbertriggertemplate),
    F("triggers", triggernamewithoutschema, "0"),

    T("autonumber", autoinclabel, "Identity"),
    TDefinitionKey{.Section = "autonumber", .Name = "simulateautonumber", .Kind = K::Byte, .Default = "0",
                   .Byte = &S::simulateautonumber},
    KEY_LINE_BREAK_TEXT("autonumber", autonumberdefaulttemplate),

    KEY_ACTIONS("refint", "refintondelete", RefIntOnDelete, "RCND"),
    KEY_ACTIONS("refint", "refintonupdate", RefIntOnUpdate, ""),
  };
  // The templates go in after all other keys, which keeps the table in the order of the file. The
  // temporary vector lives until the loop ends, so its elements can be moved out.
  for (TDefinitionKey& key : SQLCommandKeys()) keys.push_back(std::move(key));
  return keys;
}

// The statement templates of [sqlcommands], last in the file.
std::vector<TDefinitionKey> SQLCommandKeys() {
  // Each template defaults to an empty text. The difference shows on saving: an empty plain key is
  // still written, while an empty optional one is left out unless the file has it already.
  return {
    T("sqlcommands", SQLCreateTable, ""),
    T("sqlcommands", SQLCreateColumn, ""),
    T("sqlcommands", SQLCreateIndex, ""),
    T("sqlcommands", SQLCreateUniqueConstraint, ""),
    T("sqlcommands", SQLCreatePKConstraint, ""),
    T("sqlcommands", SQLCreateFKConstraint, ""),
    T("sqlcommands", SQLCreateDefaultConstraint, ""),
    T("sqlcommands", SQLCreateNotNullConstraint, ""),
    T("sqlcommands", SQLCreateCheckConstraint, ""),
    T("sqlcommands", SQLIndexColumn, ""),
    T("sqlcommands", SQLCreateDomain, ""),
    T("sqlcommands", SQLCreateType, ""),
    T("sqlcommands", SQLCreateTrigger, ""),
    T("sqlcommands", SQLCreateSequence, ""),
    T("sqlcommands", SQLCreateProcedure, ""),
    T("sqlcommands", SQLCreateView, ""),
    T("sqlcommands", SQLCreateRule, ""),
    T("sqlcommands", SQLCreateTempTable, ""),
    KEY_OPTIONAL_TEXT("sqlcommands", SQLCreatePartition),
    KEY_OPTIONAL_TEXT("sqlcommands", SQLCreateVirtualTable),
    KEY_OPTIONAL_TEXT("sqlcommands", SQLCreateTableIndex),
    T("sqlcommands", SQLBeforeInsertData, ""),
    T("sqlcommands", SQLAfterInsertData, ""),
    T("sqlcommands", SQLCopyData, ""),
    T("sqlcommands", SQLCreateTempTableColumn, ""),
    T("sqlcommands", SQLDropTable, ""),
    T("sqlcommands", SQLDropColumn, ""),
    T("sqlcommands", SQLDropConstraint, ""),
    T("sqlcommands", SQLDropPKConstraint, ""),
    KEY_OPTIONAL_TEXT("sqlcommands", SQLDropUnnamedPKConstraint),
    T("sqlcommands", SQLDropFKConstraint, ""),
    T("sqlcommands", SQLDropUniqueConstraint, ""),
    T("sqlcommands", SQLDropCheckConstraint, ""),
    KEY_OPTIONAL_TEXT("sqlcommands", SQLDropUnnamedCheckConstraint),
    T("sqlcommands", SQLDropNotNullConstraint, ""),
    T("sqlcommands", SQLDropDefaultConstraint, ""),
    T("sqlcommands", SQLDropIndex, ""),
    T("sqlcommands", SQLDropDomain, ""),
    T("sqlcommands", SQLDropType, ""),
    T("sqlcommands", SQLDropTrigger, ""),
    T("sqlcommands", SQLDropSequence, ""),
    T("sqlcommands", SQLDropProcedure, ""),
    T("sqlcommands", SQLDropRule, ""),
    T("sqlcommands", SQLDropView, ""),
    // A view the alter makes again may be missing from the database; only
    // targets whose DROP VIEW can tolerate that have it.
    KEY_OPTIONAL_TEXT("sqlcommands", SQLDropViewIfExists),
    T("sqlcommands", SQLDropTableComment, ""),
    T("sqlcommands", SQLDropColumnComment, ""),
    T("sqlcommands", SQLAddColumn, ""),
    T("sqlcommands", SQLAddCheckConstraint, ""),
    T("sqlcommands", SQLAddUniqueConstraint, ""),
    T("sqlcommands", SQLAddPKConstraint, ""),
    T("sqlcommands", SQLAddFKConstraint, ""),
    T("sqlcommands", SQLAddDefaultConstraint, ""),
    T("sqlcommands", SQLAddNotNullConstraint, ""),
    T("sqlcommands", SQLAddColumnComment, ""),
    T("sqlcommands", SQLAddTableComment, ""),
    T("sqlcommands", SQLAddViewComment, ""),
    T("sqlcommands", SQLAddProcedureComment, ""),
    T("sqlcommands", SQLAddSequenceComment, ""),
    T("sqlcommands", SQLAddRuleComment, ""),
    T("sqlcommands", SQLModifyColumnDataType, ""),
    T("sqlcommands", SQLModifyPosition, ""),
    T("sqlcommands", SQLModifyColumn, ""),
    T("sqlcommands", SQLModifyColumnSetDefault, ""),
    T("sqlcommands", SQLModifyColumnDropDefault, ""),
    T("sqlcommands", SQLModifyColumnSetNotNull, ""),
    T("sqlcommands", SQLModifyColumnDropNotNull, ""),
    T("sqlcommands", SQLModifyDomainDataType, ""),
    T("sqlcommands", SQLModifyDomainSetDefault, ""),
    T("sqlcommands", SQLModifyDomainDropDefault, ""),
    T("sqlcommands", SQLModifyDomainDropCheck, ""),
    T("sqlcommands", SQLModifyDomainAddCheck, ""),
    T("sqlcommands", SQLRenameTable, ""),
    T("sqlcommands", SQLRenameColumn, ""),
    T("sqlcommands", SQLRenameDomain, ""),
    T("sqlcommands", SQLModifyColumnComment, ""),
    T("sqlcommands", SQLModifyTableComment, ""),
    T("sqlcommands", SQLModifyViewComment, ""),
    T("sqlcommands", SQLModifyProcedureComment, ""),
    T("sqlcommands", SQLModifySequenceComment, ""),
    T("sqlcommands", SQLModifyRuleComment, ""),
    T("sqlcommands", SQLEnableTrigger, ""),
    T("sqlcommands", SQLDisableTrigger, ""),
    T("sqlcommands", SQLAddSchema, ""),
    T("sqlcommands", SQLEnableFKConstraint, ""),
    T("sqlcommands", SQLDisableFKConstraint, ""),
    T("sqlcommands", SQLEnableFKConstraints, ""),
    T("sqlcommands", SQLDisableFKConstraints, ""),
    T("sqlcommands", SQLEnablePKConstraint, ""),
    T("sqlcommands", SQLDisablePKConstraint, ""),
    T("sqlcommands", SQLEnablePKConstraints, ""),
    T("sqlcommands", SQLDisablePKConstraints, ""),
    T("sqlcommands", SQLEnableUniqueConstraint, ""),
    T("sqlcommands", SQLDisableUniqueConstraint, ""),
    T("sqlcommands", SQLEnableUniqueConstraints, ""),
    T("sqlcommands", SQLDisableUniqueConstraints, ""),
    T("sqlcommands", SQLEnableCheckConstraint, ""),
    T("sqlcommands", SQLDisableCheckConstraint, ""),
    T("sqlcommands", SQLEnableCheckConstraints, ""),
    T("sqlcommands", SQLDisableCheckConstraints, ""),
    KEY_OPTIONAL_TEXT("sqlcommands", SQLCreateScriptHead),
    T("sqlcommands", SQLStartTransAction, ""),
    T("sqlcommands", SQLEndTransAction, ""),
  };
}

#undef T
#undef F

// Works from left to right and resumes behind each match, so the inserted text is not searched
// again and a replacement that contains the search text cannot loop. The search text must not be
// empty, as the scan would then stay at the same position.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t p = text.find(search); p != std::string_view::npos; p = text.find(search, from)) {
    out.append(text.substr(from, p - from));
    out.append(replacement);
    // Skips the match in the source text; the replacement's length plays no part, since it goes to
    // the separate output.
    from = p + search.size();
  }
  out.append(text.substr(from));
  return out;
}

// Definition files write a line break inside a one-line value as "#13#10".
constexpr std::string_view kEncodedLineBreak = "#13#10";

// The overload with an error code answers false where the other one would throw, for instance on a
// folder that cannot be read. An empty path, which stands for "no such file" here, is false as
// well.
bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A value with a folder part is a path of its own; a bare name lives in the
// definitions folder. Empty when there is no such file.
std::filesystem::path WordFilePath(const std::string& value) {
  // An empty value names no word file. The empty path then fails IsRegularFile, so LoadWordFile
  // returns an empty list and StampOf an absent stamp.
  if (value.empty()) return {};
  if (value.find_first_of("/\\") != std::string::npos) {
    // Backslashes become slashes in a copy, so a path written in the Windows manner also has its
    // folders recognised where "\" is an ordinary character.
    std::string path = value;
    for (char& c : path)
      if (c == '\\') c = '/';
    return ToSystemPath(path);
  }
  return DefinitionsFolderFile(value);
}

// WordFilePath of a value named by the definition at definitionPath, whose
// folder is the definitions folder: a word file beside it under the exact
// name is the one the folder search finds first, without asking the
// application for the folder again.
std::filesystem::path WordFilePathBeside(const std::filesystem::path& definitionPath, const std::string& value) {
  // A value with a folder part, or one that is no bare name, takes the normal way through
  // WordFilePath, and so does a bare name with no file beside the definition.
  if (!value.empty() && value.find_first_of("/\\") == std::string::npos && IsBareDefinitionName(value)) {
    std::filesystem::path exact = definitionPath.parent_path() / ToSystemPath(value);
    if (IsRegularFile(exact)) return exact;
  }
  return WordFilePath(value);
}

// Accepts CR LF, a lone CR and a lone LF as line ends, also mixed. Blank lines stay as empty
// entries, but a final line break adds none: "a\r\n\r\nb\n" gives "a", "" and "b".
TStringList SplitWordFile(const std::string& text) {
  TStringList lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string::npos) eol = text.size();
    lines.push_back(text.substr(pos, eol - pos));
    // Steps over the LF of a CR LF pair; without this each such pair would add an empty line.
    if (eol < text.size() && text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n') ++eol;
    pos = eol + 1;
  }
  return lines;
}

// Every model and every connection loads its target's definition: the files
// are parsed once for as long as they stay the same.
TFileCache<TStringList>& WordFiles() {
  // Created on the first call, which C++ guarantees to happen once even when several threads
  // arrive together.
  static TFileCache<TStringList> cache;
  return cache;
}

TFileCache<TIniFile>& DefinitionFiles() {
  static TFileCache<TIniFile> cache;
  return cache;
}

// A missing word file is no error and gives an empty list. The cached list is returned as a copy,
// so a caller may change its own without touching the cache.
TStringList LoadWordFile(const std::string& value) {
  const std::filesystem::path path = WordFilePath(value);
  if (!IsRegularFile(path)) return {};
  return *WordFiles().Get(path, [](const std::string& bytes) { return SplitWordFile(TextFileBytesToUtf8(bytes)); });
}

// The placeholder "#n" of choice group n, not the start of "#n0".
std::size_t FindPlaceholder(std::string_view entry, std::string_view placeholder) {
  // A match followed by another digit belongs to a longer number and is passed over: looking for
  // "#1" in "A=#10" finds nothing, while "#10" is found at 2.
  for (std::size_t p = entry.find(placeholder); p != std::string_view::npos; p = entry.find(placeholder, p + 1)) {
    const std::size_t after = p + placeholder.size();
    if (after == entry.size() || entry[after] < '0' || entry[after] > '9') return p;
  }
  return std::string_view::npos;
}

// Turns one ini entry into its field, as the kind demands; DefinitionKeyText is the way back. A
// key absent from the file arrives here as its default. Lists and parameters count on
// LoadDefinition having emptied them.
void ReadKey(TVELDatabaseSettings& s, const TIniFile& ini, const TDefinitionKey& key) {
  const std::string text = ini.ReadString(key.Section, key.Name, key.Default);
  switch (key.Kind) {
    case K::Text: s.*key.Text = text; break;
    // An entry that is there but empty does not trigger the default of ReadString, so the empty
    // text is tested here.
    case K::TextOrDefault: s.*key.Text = text.empty() ? std::string(key.Default) : text; break;
    case K::LineBreakText: s.*key.Text = ReplaceAll(text, kEncodedLineBreak, "\r\n"); break;
    case K::Flag: s.*key.Flag = ini.ReadBool(key.Section, key.Name, key.Default[0] == '1'); break;
    case K::Integer: s.*key.Integer = ini.ReadInteger(key.Section, key.Name, StrToInt(key.Default)); break;
    case K::Byte:
      // Keeps the low eight bits, so a number out of range wraps and is not refused: 257 becomes
      // 1.
      s.*key.Byte = static_cast<uint8_t>(ini.ReadInteger(key.Section, key.Name, StrToInt(key.Default)) & 0xFF);
      break;
    case K::CodeText:
      // The raw text is kept beside the split list because it is what a save writes back.
      s.*key.Text = text;
      SplitFields(s.*key.List, text, ";");
      break;
    case K::CodeList: SplitFields(s.*key.List, text, ";"); break;
    case K::TextFormat: s.internaltextformat = TextFormatFromName(text); break;
    case K::NameLengthUnit: s.namelengthunit = NameLengthUnitFromName(TrimView(text)); break;
    case K::ObjectTypes: s.PrefixObjectTypes = PrefixObjectTypesFromText(text); break;
    case K::ReferentialActions: s.*key.Actions = RefIntActionsFromText(text); break;
    case K::Parameters: {
      TStringList entries;
      SplitFields(entries, text, ";");
      (s.*key.Parameters).AddStrings(entries);
      break;
    }
    case K::ChoiceParameters: {
      // The text is stored unexpanded for saving. The parameter list holds extra lines made from
      // the choice groups, which are not turned back into the original form.
      s.*key.Text = text;
      TStringList lines;
      // A plain split at ";" would cut through choice groups, as their entries may contain that
      // character themselves.
      ParseParameterDefinitions(lines, text);
      (s.*key.Parameters).AddStrings(lines);
      break;
    }
  }
}

// ---- Loaded definitions, kept ------------------------------------------------
// Every model, connection and import loads its target's definition, and
// reading its hundreds of keys cost more than a small script's whole import.
// A definition is read once and copied out again while its files keep their
// stamps; each caller gets a copy of its own.

struct TFileStamp {
  // A default stamp means "no such file". Two absent files compare equal, so a definition whose
  // word file is missing can still be kept, and the file's later appearance makes the stamps
  // differ.
  std::filesystem::file_time_type Time{};
  std::uintmax_t Size = 0;
  bool Exists = false;
  bool operator==(const TFileStamp&) const = default;
};

// Any failure gives the absent stamp, never a half-filled one: the size is asked for only when the
// time was read, and Exists is set last.
TFileStamp StampOf(const std::filesystem::path& path) {
  TFileStamp stamp;
  std::error_code ec;
  if (!IsRegularFile(path)) return stamp;
  stamp.Time = std::filesystem::last_write_time(path, ec);
  if (!ec) stamp.Size = std::filesystem::file_size(path, ec);
  // Drops the time that may already have been stored, so a failed look-up equals every other
  // absent stamp.
  if (ec) return {};
  stamp.Exists = true;
  return stamp;
}

// A file written moments ago could be written again within the clock's
// resolution, keeping its time and size: its stamp proves nothing yet.
bool IsSettled(const TFileStamp& stamp) {
  // An absent file counts as settled, as there is no time to doubt. A time in the future gives a
  // negative age and is not settled. A file written 1 second ago has to wait, one written 3
  // seconds ago passes.
  return !stamp.Exists ||
         std::filesystem::file_time_type::clock::now() - stamp.Time > std::chrono::seconds(2);
}

// A definition together with the state its three files had. All three matter, because the settings
// also hold the contents of the two word files, which can change while the definition does not.
struct TLoadedDefinition {
  TFileStamp Definition, ReservedWords, Keywords;
  TVELDatabaseSettings Settings;  // never changed once kept
};

// Every field LoadDefinition writes, and nothing else.
void CopyLoadedFields(const TVELDatabaseSettings& from, TVELDatabaseSettings& to) {
  // One key can have two targets, such as a text with its list or a text with its parameters, so
  // these are separate tests and not alternatives.
  for (const TDefinitionKey& key : DefinitionKeys()) {
    if (key.Text) to.*key.Text = from.*key.Text;
    if (key.Flag) to.*key.Flag = from.*key.Flag;
    if (key.Integer) to.*key.Integer = from.*key.Integer;
    if (key.Byte) to.*key.Byte = from.*key.Byte;
    if (key.List) to.*key.List = from.*key.List;
    if (key.Parameters) (to.*key.Parameters).Assign(from.*key.Parameters);
    if (key.Actions) to.*key.Actions = from.*key.Actions;
    // The last three kinds carry no member pointer in their keys, as each stands for one fixed
    // field. A new kind of that sort needs a line here, or a kept definition would lose its value.
    if (key.Kind == K::TextFormat) to.internaltextformat = from.internaltextformat;
    if (key.Kind == K::NameLengthUnit) to.namelengthunit = from.namelengthunit;
    if (key.Kind == K::ObjectTypes) to.PrefixObjectTypes = from.PrefixObjectTypes;
  }
  // The word lists come from files of their own and have no key, so they are copied apart from the
  // table. DBID, DefinitionFailed and OnLoaded are left to the callers.
  to.ReservedWords = from.ReservedWords;
  to.DefaultKeywords = from.DefaultKeywords;
  to.Keywords = from.Keywords;
}

// Maps a definition's path to its last kept state. The mutex guards the map alone: entries are not
// changed after they are stored, so a caller can read one without the lock.
class TLoadedDefinitions {
public:
  // The kept definition of the file, while it and its word files keep the
  // stamps they had when it was read; null otherwise.
  std::shared_ptr<const TLoadedDefinition> Find(const std::filesystem::path& path) {
    // Holding a share of the entry keeps it alive after the lock is released, even if another
    // thread replaces or erases it in the map meanwhile.
    std::shared_ptr<const TLoadedDefinition> found;
    {
      // The lock ends with this block, so the file system queries below do not hold up other
      // threads.
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = entries_.find(path.native());
      if (it == entries_.end()) return nullptr;
      found = it->second;
    }
    const TVELDatabaseSettings& s = found->Settings;
    // The word files are looked up by the names the kept settings hold. That is sound because the
    // definition's own stamp is compared first: if it is unchanged, so are the names in it. An
    // outdated entry stays in the map until Keep replaces or erases it.
    if (StampOf(path) != found->Definition ||
        StampOf(WordFilePathBeside(path, s.reservedwordsfile)) != found->ReservedWords ||
        StampOf(WordFilePathBeside(path, s.keywordsfile)) != found->Keywords)
      return nullptr;
    return found;
  }

  // Keeps what was just read, when its files have settled. The stamps are
  // taken after reading: a file written in between has a time too recent to
  // be kept.
  void Keep(const std::filesystem::path& path, const TVELDatabaseSettings& loaded) {
    auto entry = std::make_shared<TLoadedDefinition>();
    entry->Definition = StampOf(path);
    entry->ReservedWords = StampOf(WordFilePath(loaded.reservedwordsfile));
    entry->Keywords = StampOf(WordFilePath(loaded.keywordsfile));
    std::lock_guard<std::mutex> lock(mutex_);
    // A missing word file does not prevent keeping, but a missing definition does. If any of the
    // files is too recent, an older entry for this path goes as well, and the next load reads the
    // files again.
    if (!entry->Definition.Exists || !IsSettled(entry->Definition) || !IsSettled(entry->ReservedWords) ||
        !IsSettled(entry->Keywords)) {
      entries_.erase(path.native());
      return;
    }
    // The entry is filled before it enters the map, where it is reachable only as const, so no
    // reader meets it half written.
    CopyLoadedFields(loaded, entry->Settings);
    entries_[path.native()] = std::move(entry);
  }

private:
  std::mutex mutex_;
  // Keyed by the path, not the DBID, so a user's own copy and the shipped file of the same target
  // have separate entries.
  std::unordered_map<std::string, std::shared_ptr<const TLoadedDefinition>> entries_;
};

// One store for the whole process, made on first use, so settings objects on different threads
// share what was read.
TLoadedDefinitions& LoadedDefinitions() {
  static TLoadedDefinitions definitions;
  return definitions;
}

}  // namespace

// The table is built on the first call and does not change afterwards, so the reference and the
// keys in it stay valid for the rest of the run.
const std::vector<TDefinitionKey>& DefinitionKeys() {
  static const std::vector<TDefinitionKey> keys = BuildKeys();
  return keys;
}

// The value as SaveDefinition writes it, the counterpart of ReadKey. For kinds that fill a text
// and a list or parameters, the text is the one that counts.
std::string DefinitionKeyText(const TVELDatabaseSettings& s, const TDefinitionKey& key) {
  switch (key.Kind) {
    case K::Text:
    case K::TextOrDefault:
    case K::CodeText:
    case K::ChoiceParameters: return s.*key.Text;
    // A raw line break would end the entry in the file and leave a line that is neither a section
    // nor a key, so it is encoded first.
    case K::LineBreakText: return ReplaceAll(s.*key.Text, "\r\n", kEncodedLineBreak);
    case K::Flag: return s.*key.Flag ? "1" : "0";
    case K::Integer: return std::to_string(s.*key.Integer);
    case K::Byte: return std::to_string(s.*key.Byte);
    case K::CodeList: return JoinStrings(s.*key.List, ";");
    case K::TextFormat:
      // A format beyond the last known one is written as mixed case, which keeps the index inside
      // the table of names.
      return kTextFormatNames[s.internaltextformat <= tfFirstCharAfterUnderscoreUpper ? s.internaltextformat
                                                                                       : tfMixedCase];
    case K::NameLengthUnit: return std::string(NameLengthUnitName(s.namelengthunit));
    case K::ObjectTypes: return PrefixObjectTypesToText(s.PrefixObjectTypes);
    case K::ReferentialActions: return RefIntActionsToText(s.*key.Actions);
    case K::Parameters: return (s.*key.Parameters).GetAsText();
  }
  // Reached only with a kind that has no case above.
  return {};
}

// Replaces all loaded values of this object by those of the definition DBID names. It throws when
// the file is missing or damaged; the old lists are gone by then and DefinitionFailed stays true,
// so the object must not be used as a target's settings after that.
void TVELDatabaseSettings::LoadDefinition() {
  // Set before anything can throw and reset only at the end, so every early exit leaves the object
  // marked as failed.
  DefinitionFailed = true;
  ReverseEngineeringParameters.Clear();
  ForwardEngineeringParameters.Clear();
  ModifyDatabaseParameters.Clear();
  // Split values and parameters are gathered in lists that could still hold the previous target's
  // entries, so they are emptied before any key is read.
  for (const TDefinitionKey& key : DefinitionKeys())
    if (key.List) (this->*key.List).clear();
  ReservedWords.clear();
  DefaultKeywords.clear();
  Keywords.clear();

  // The id comes from project files, settings and dialogs: only a bare name
  // is looked up, so no other file can be reached through it.
  const std::filesystem::path path = DefinitionFilePath(DBID, kDefinitionExt);
  if (!IsRegularFile(path)) throw EVELError(Fmt(kNotFound, DBID));

  // The quick way: with unchanged files no text is parsed and no key converted. The result is a
  // copy, so later changes to this object do not reach the kept one.
  if (const std::shared_ptr<const TLoadedDefinition> kept = LoadedDefinitions().Find(path)) {
    CopyLoadedFields(kept->Settings, *this);
    DefinitionFailed = false;
    if (OnLoaded) OnLoaded(this);
    return;
  }
  // The check runs inside the parsing step, so a damaged file throws before a single key has been
  // read from it.
  const std::shared_ptr<const TIniFile> ini = DefinitionFiles().Get(path, [&path](const std::string& bytes) {
    TIniFile parsed;
    const std::string text = TextFileBytesToUtf8(bytes);
    parsed.LoadFromText(text);
    CheckDefinitionWhole(path, text, parsed);
    return parsed;
  });
  // The keys come first because they supply the names of the two word files loaded next.
  for (const TDefinitionKey& key : DefinitionKeys()) ReadKey(*this, *ini, key);
  LoadReservedWords();
  LoadKeywords();
  // Comes after the word lists, as the kept copy has to include them.
  LoadedDefinitions().Keep(path, *this);
  DefinitionFailed = false;
  // The handler runs last, when the values are complete and DefinitionFailed is already false.
  if (OnLoaded) OnLoaded(this);
}

// Takes over another object's loaded state without touching any file. This object keeps its own
// OnLoaded handler and calls it as after a load, also when the other object's load had failed;
// DefinitionFailed tells the two apart.
void TVELDatabaseSettings::AssignLoadedDefinition(const TVELDatabaseSettings& loaded) {
  // With the same object on both sides the Clear calls below would empty the very lists that are
  // to be copied.
  if (&loaded == this) return;
  // The id and the failure mark are no definition keys, so CopyLoadedFields does not carry them.
  DBID = loaded.DBID;
  ReverseEngineeringParameters.Clear();
  ForwardEngineeringParameters.Clear();
  ModifyDatabaseParameters.Clear();
  CopyLoadedFields(loaded, *this);
  DefinitionFailed = loaded.DefinitionFailed;
  if (OnLoaded) OnLoaded(this);
}

void TVELDatabaseSettings::SaveDefinition() const {
  // Read from the file in use (the user's or the shipped one), written to the
  // user's own copy.
  const std::filesystem::path source = DefinitionFilePath(DBID, kDefinitionExt);
  if (source.empty()) throw EVELError(Fmt(kNotFound, DBID));
  const std::filesystem::path path = UserDefinitionFilePath(DBID, kDefinitionExt);
  // Starts from the entries of the file in use and writes the keys over them, so HasKey below can
  // tell which optional keys that file already had.
  TIniFile ini;
  if (IsRegularFile(source)) ini.LoadFromFile(source);
  for (const TDefinitionKey& key : DefinitionKeys()) {
    const std::string text = DefinitionKeyText(*this, key);
    // An optional key at its default is left out only when the file does not have it. If the file
    // says foldsunquotednames=1 and the switch is now off, "0" must be written, or the old 1 would
    // stay in force.
    if (key.Optional && (text.empty() || text == key.Default) && !ini.HasKey(key.Section, key.Name)) continue;
    ini.WriteString(key.Section, key.Name, text);
  }
  // The file keeps its line breaks, and proves again that it is whole.
  WriteFileAtomically(path,
                      WithLineBreaks(WithDefinitionFileMarks(ini.SaveToText(), 0), DefinitionFileLineBreak(source)));
}

// A line such as "DEFAULT:NULL" adds "NULL" to DefaultKeywords; the mark is compared without
// regard to case. The line also stays in ReservedWords as it stands.
void TVELDatabaseSettings::LoadReservedWords() {
  ReservedWords = LoadWordFile(reservedwordsfile);
  // Makes a repeated call give the same list and not a doubled one.
  DefaultKeywords.clear();
  for (const std::string& line : ReservedWords)
    if (line.size() >= 8 && SameText(std::string_view(line).substr(0, 8), "DEFAULT:"))
      DefaultKeywords.push_back(line.substr(8));
}

void TVELDatabaseSettings::LoadKeywords() { Keywords = LoadWordFile(keywordsfile); }

std::string TVELDatabaseSettings::QuoteDDLName(std::string_view name) const {
  return QuoteScriptName(name, DELIMITERDDLBEGIN, DELIMITERDDLEND);
}

// True for a name of lower-case ASCII letters, digits and "_" that starts with a letter and is no
// reserved word: "order_1" passes, "Order", "1st" and "_id" do not. Without foldsunquotednames the
// answer is false for every name.
bool TVELDatabaseSettings::CanWriteNameBare(std::string_view part) const {
  if (!foldsunquotednames || part.empty()) return false;
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!lower(part.front())) return false;
  for (char c : part)
    if (!lower(c) && !digit(c) && c != '_') return false;
  // Compared without regard to case, as an entry "SELECT" has to rule out the name select too.
  for (const std::string& word : ReservedWords)
    if (SameText(word, part)) return false;
  return true;
}

// Leaves a name bare when the target reads it back unchanged, and puts it in the DDL delimiters
// otherwise. Targets with foldsunquotednames follow the stricter CanWriteNameBare; the rest are
// judged by the direction in which they fold.
std::string TVELDatabaseSettings::QuoteDDLNameWhereNeeded(std::string_view part) const {
  if (foldsunquotednames) return CanWriteNameBare(part) ? std::string(part) : QuoteDDLNameAsOnePart(part);
  // A server that folds bare names reads a letter of the other case as
  // another name: "Orders" written bare reaches only orders.
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  // A letter counts as plain when folding leaves it alone. With foldsunquotednamestolower "orders"
  // stays bare and "Orders" is quoted, with foldsunquotednamestoupper "ORDERS" stays bare, and
  // with neither both cases do. Characters outside ASCII are not plain.
  const auto letter = [&](char c) {
    return (lower(c) && !foldsunquotednamestoupper) || (upper(c) && !foldsunquotednamestolower) || c == '_';
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The first character is tested apart because a digit may follow but not lead. An empty name is
  // not plain either, which also keeps front() from being called on it.
  bool plain = !part.empty() && letter(part.front());
  for (char c : part) plain = plain && (letter(c) || digit(c));
  for (const std::string& word : ReservedWords) plain = plain && !SameText(word, part);
  return plain ? std::string(part) : QuoteDDLNameAsOnePart(part);
}

std::string TVELDatabaseSettings::QuoteDDLNameAsOnePart(std::string_view part) const {
  return QuoteScriptNamePart(part, DELIMITERDDLBEGIN, DELIMITERDDLEND);
}

std::string TVELDatabaseSettings::UnquoteDDLName(std::string_view name) const { return StripNameQuotes(name); }

std::string TVELDatabaseSettings::QuoteDMLName(std::string_view name) const {
  return QuoteQualifiedName(name, DELIMITERDMLBEGIN, DELIMITERDMLEND);
}

std::string TVELDatabaseSettings::UnquoteDMLName(std::string_view name) const { return StripNameQuotes(name); }

TSQLIdentifier TVELDatabaseSettings::DMLIdentifier(std::string_view name) const {
  return TSQLIdentifier(name, DELIMITERDMLBEGIN, DELIMITERDMLEND);
}

// One of the two check kinds is enough, so a caller that needs to know which one has to read the
// flags themselves.
bool TVELDatabaseSettings::SupportsCheckConstraintNames() const {
  return enablechecktableconstraintnames || enablecheckcolumnconstraintnames;
}

// Gives the name a generated foreign key bears after its table was renamed, or an empty text when
// the name does not fit the form in renamedfkname. With the form "%tablename%_ibfk_%n%", the key
// "orders_ibfk_2" and a rename from "orders" to "sales", the table name matches, "_ibfk_" follows,
// "2" is the number, and the result is "sales_ibfk_2".
std::string TVELDatabaseSettings::FKNameAfterTableRename(std::string_view keyName, std::string_view oldTable,
                                                          std::string_view newTable) const {
  // "<before>%tablename%<between>%n%<after>", n a number above 0.
  constexpr std::string_view tableWord = "%tablename%", numberWord = "%n%";
  const std::string_view form = renamedfkname;
  const std::size_t table = form.find(tableWord);
  const std::size_t number = form.find(numberWord);
  // Both words must be there, the table's before the number's, or the text between them would have
  // a negative length. An empty form, the default, ends here as well.
  if (table == std::string_view::npos || number == std::string_view::npos || number < table + tableWord.size() ||
      oldTable.empty() || newTable.empty())
    return {};
  const std::string_view before = form.substr(0, table);
  const std::string_view between = form.substr(table + tableWord.size(), number - table - tableWord.size());
  const std::string_view after = form.substr(number + numberWord.size());
  // Demands at least one character beyond the fixed parts, so that the length of the digits
  // computed below cannot wrap below zero. In the example the fixed parts take 6 + 6 characters
  // and the key has 13.
  if (keyName.size() <= before.size() + oldTable.size() + between.size() + after.size()) return {};
  // The fixed text has to match exactly, while the table name may differ in case. The old name's
  // spelling is dropped in any event, as the new name takes its place.
  if (!keyName.starts_with(before) || !SameText(keyName.substr(before.size(), oldTable.size()), oldTable)) return {};
  std::string_view rest = keyName.substr(before.size() + oldTable.size());
  if (!rest.starts_with(between) || !rest.ends_with(after)) return {};
  const std::string_view digits = rest.substr(between.size(), rest.size() - between.size() - after.size());
  // A leading zero is refused, so neither "0" nor "02" passes for a generated number and such a
  // name counts as one a user chose.
  if (digits.empty() || digits.front() == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return {};
  return std::string(before) + std::string(newTable) + std::string(between) + std::string(digits) + std::string(after);
}

// True as soon as one kind of constraint takes options; it does not say which.
bool TVELDatabaseSettings::SupportsConstraintOptions() const {
  return enablepkconstraintoptions || enablefkconstraintoptions || enablenotnullconstraintoptions ||
         enabledefaultconstraintoptions || enableuniqueconstraintoptions || enablechecktableconstraintoptions ||
         enablecheckcolumnconstraintoptions;
}

bool TVELDatabaseSettings::SupportsComments() const {
  return enabletablecomments || enablecolumncomments || enablesequencecomments || enableprocedurecomments ||
         enableviewcomments;
}

// ---- Conversions ---------------------------------------------------------------

TVELReferentialActions RefIntActionsFromText(std::string_view text) {
  TVELReferentialActions actions;
  // None is part of every set, even for an empty text, since no letter stands for it.
  actions.Include(TVELReferentialAction::None);
  // Letters are looked up one by one, so their order and repetition do not matter, but their case
  // does: "r" includes nothing.
  if (text.find('R') != std::string_view::npos) actions.Include(TVELReferentialAction::Restrict);
  if (text.find('C') != std::string_view::npos) actions.Include(TVELReferentialAction::Cascade);
  if (text.find('N') != std::string_view::npos) actions.Include(TVELReferentialAction::SetNull);
  if (text.find('D') != std::string_view::npos) actions.Include(TVELReferentialAction::SetDefault);
  return actions;
}

// Writes the letters in the fixed order R, C, N, D, so "DR" comes back as "RD". None has no
// letter, and a set that holds nothing else gives an empty text.
std::string RefIntActionsToText(const TVELReferentialActions& actions) {
  std::string text;
  if (actions.Contains(TVELReferentialAction::Restrict)) text += 'R';
  if (actions.Contains(TVELReferentialAction::Cascade)) text += 'C';
  if (actions.Contains(TVELReferentialAction::SetNull)) text += 'N';
  if (actions.Contains(TVELReferentialAction::SetDefault)) text += 'D';
  return text;
}

namespace {

// Pairs an object type with its word in the definition. Reading and writing share the one table,
// so a type added there works both ways.
struct TPrefixKind {
  TVELObjectType Type;
  const char* Name;
};
// Written in this order.
constexpr TPrefixKind kPrefixKinds[] = {
    {TVELObjectType::Entity, "Entity"}, {TVELObjectType::Trigger, "Trigger"},
    {TVELObjectType::Sequence, "Sequence"}, {TVELObjectType::Index, "Index"}, {TVELObjectType::View, "View"}};

}  // namespace

// Words are matched without regard to case. An unknown word is passed over without an error, and
// so is gone after the next save.
TVELObjectTypes PrefixObjectTypesFromText(std::string_view text) {
  TVELObjectTypes types;
  TStringList items;
  SplitFields(items, text, ";");
  for (const std::string& item : items) {
    const std::string upper = UpperCase(item);
    for (const TPrefixKind& kind : kPrefixKinds)
      if (upper == UpperCase(kind.Name)) types.Include(kind.Type);
  }
  return types;
}

// The names follow the order of the table, not that of the text they were read from.
std::string PrefixObjectTypesToText(const TVELObjectTypes& types) {
  TStringList names;
  for (const TPrefixKind& kind : kPrefixKinds)
    if (types.Contains(kind.Type)) names.emplace_back(kind.Name);
  return JoinStrings(names, ";");
}

// Splits parameter definitions at ";" and expands choice groups.
// "Server=;Auth=((OS|DB)(Trusted=yes|User=;Pass=))" gives "Server=", then "GRPAuth=" with the
// whole group behind it, then "Auth=OS", "Trusted=yes", "User=" and "Pass=". Results are added to
// the list; what it held before stays.
void ParseParameterDefinitions(TStringList& list, std::string_view text) {
  std::string rest(text);
  TStringList groups;
  // Takes the groups out first, as the ";" inside them would split the entries wrongly. Each round
  // removes at least one "((", so the loop ends; it also ends at brackets that do not pair up,
  // which then stay in the text as they are.
  for (;;) {
    const std::size_t open = rest.find("((");
    const std::size_t close = rest.find("))");
    if (open == std::string::npos || close == std::string::npos || open > close) break;
    std::string group = rest.substr(open, close + 2 - open);
    // Every equal copy of the group is replaced, so entries with identical groups share one
    // number. In the example the rest becomes "Server=;Auth=#0".
    rest = ReplaceAll(rest, group, "#" + std::to_string(groups.size()));
    groups.push_back(std::move(group));
  }

  TStringList entries;
  SplitFields(entries, rest, ";");
  for (const std::string& entry : entries) {
    bool expanded = false;
    // Stops at the first group found in the entry, so one entry expands at most one group.
    for (std::size_t n = 0; n < groups.size() && !expanded; ++n) {
      const std::string placeholder = "#" + std::to_string(n);
      const std::size_t at = FindPlaceholder(entry, placeholder);
      if (at == std::string::npos) continue;
      expanded = true;
      const std::string& group = groups[n];
      std::string restored = entry;
      restored.replace(at, placeholder.size(), group);
      // The first line carries the complete definition of the choice under the mark "GRP"; the
      // lines after it are ordinary entries made from it.
      list.push_back("GRP" + restored);

      // The part up to and including "=" is reused for the chosen value. An entry without "=" has
      // no such part, and the value then stands alone.
      const std::size_t eq = restored.find('=');
      const std::string head = eq == std::string::npos ? std::string() : restored.substr(0, eq + 1);
      // The search starts at 2, behind the opening "((", and finds the end of the choices. The
      // first choice becomes the preset value, "OS" in the example.
      const std::size_t choicesEnd = group.find(')', 2);
      TStringList choices;
      SplitFields(choices, group.substr(2, choicesEnd == std::string::npos ? std::string::npos : choicesEnd - 2), "|");
      list.push_back(head + (choices.empty() ? std::string() : choices.front()));

      const std::size_t entriesBegin = group.find(")(");
      const std::size_t entriesEnd = group.find("))");
      // A group such as "((A|B))" has choices but no entries of their own. Nothing is left to add
      // then, and the loop ends because expanded is set.
      if (entriesBegin == std::string::npos || entriesBegin > entriesEnd) continue;
      TStringList parts;
      SplitFields(parts, group.substr(entriesBegin + 2, entriesEnd - entriesBegin - 2), "|");
      // The parts are separated by "|" as the choices are, and each may hold several entries
      // separated by ";". The entries of all parts go into the list, not just those of the preset
      // choice.
      for (const std::string& part : parts) {
        TStringList items;
        SplitFields(items, part, ";");
        list.insert(list.end(), items.begin(), items.end());
      }
    }
    // An entry without a group passes through unchanged.
    if (!expanded) list.push_back(entry);
  }
}

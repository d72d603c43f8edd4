/*
 * Checks how target definitions are read from .def files, kept, and written back, and the
 * conversions of text that go with it. A typical test opens a TDataRootScope, puts a small
 * definition there, sets DBID, calls LoadDefinition and compares fields; DBID must be set before
 * the load because it picks the file. Checks that concern the whole definition loop over
 * DefinitionKeys, whose entries point to the fields, so a key added to that table is covered
 * without a new test. The remaining tests cover parameter groups, referential actions, name
 * prefixes and the renaming of foreign keys.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "test_database_settings_support.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "zSampleScripts.h"

namespace {

// Looks a key up by name alone and ignores its section, so the first entry of that name is used.
// An unknown name throws, which fails the test at once instead of checking nothing.
const TDefinitionKey& Key(std::string_view name) {
  for (const TDefinitionKey& key : DefinitionKeys())
    if (SameText(key.Name, name)) return key;
  throw std::runtime_error("no key " + std::string(name));
}

// The exact message LoadDefinition and SaveDefinition raise, with the id put in as the caller gave
// it, path parts included.
std::string NotFound(const std::string& id) {
  return "Database definition file \"" + id +
         ".def\" not found. Project is based on a non existing target DBMS. Did you remove a definition (*.def) "
         "file?";
}

// Turns the outcome of a load into text, so a load that should have failed shows up as "loaded" in
// the comparison. Only EVELError is caught; any other exception fails the test.
std::string LoadError(const std::string& id) {
  TVELDatabaseSettings settings;
  settings.DBID = id;
  try {
    settings.LoadDefinition();
  } catch (const EVELError& e) {
    return e.what();
  }
  return "loaded";
}

// Compares two definitions key by key in their written form, leaving out the key named by except;
// callers pass "" to leave out none. DBID is not compared itself, so a copy saved under another id
// can still count as the same.
void ExpectSameDefinition(const TVELDatabaseSettings& a, const TVELDatabaseSettings& b, std::string_view except) {
  for (const TDefinitionKey& key : DefinitionKeys()) {
    if (SameText(key.Name, except)) continue;
    EXPECT_EQ(DefinitionKeyText(a, key), DefinitionKeyText(b, key)) << key.Name;
    // List and Parameters are member pointers, set only for keys that have such a field. The field
    // is compared as well as its text, so a difference that the joined text would hide still
    // shows.
    if (key.List) { EXPECT_EQ(a.*key.List, b.*key.List) << key.Name; }
    if (key.Parameters) {
      EXPECT_EQ((a.*key.Parameters).Names(), (b.*key.Parameters).Names()) << key.Name;
      EXPECT_EQ((a.*key.Parameters).Values(), (b.*key.Parameters).Values()) << key.Name;
    }
  }
  // These lists come from the word files the definition names, so the loop over the keys sees only
  // the file names and not the words.
  EXPECT_EQ(a.ReservedWords, b.ReservedWords);
  EXPECT_EQ(a.DefaultKeywords, b.DefaultKeywords);
  EXPECT_EQ(a.Keywords, b.Keywords);
}

}  // namespace

TEST(DatabaseSettings, TableHoldsEveryKeyOnceInFileOrder) {
  const auto& keys = DefinitionKeys();
  // The terms add up to 261. A key added to the table or taken from it has to be matched here.
  EXPECT_EQ(keys.size(), 10u + 17 + 1 + 7 + 3 + 3 + 14 + 11 + 49 + 22 + 2 + 11 + 1 + 2 + 3 + 2 + 103);
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      EXPECT_FALSE(SameText(keys[i].Section, keys[j].Section) && SameText(keys[i].Name, keys[j].Name)) << keys[i].Name;
  // The two ends pin the order of the table: a key put before the first or after the last fails
  // here.
  EXPECT_STREQ(keys.front().Name, "dbmsname");
  EXPECT_STREQ(keys.back().Name, "SQLEndTransAction");
}

TEST(DatabaseSettings, CreateLeavesEveryFieldZeroOrEmpty) {
  TVELDatabaseSettings s;
  for (const TDefinitionKey& key : DefinitionKeys()) {
    const std::string text = DefinitionKeyText(s, key);
    // Two kinds are written as words even when their field is zero, so "Mixed case" and
    // "characters" count as zero here.
    EXPECT_TRUE(text.empty() || text == "0" || (key.Kind == TDefinitionKeyKind::TextFormat && text == "Mixed case") ||
                (key.Kind == TDefinitionKeyKind::NameLengthUnit && text == "characters"))
        << key.Name << "=" << text;
    if (key.List) { EXPECT_TRUE((s.*key.List).empty()) << key.Name; }
  }
  // Before a load the set lacks even TVELReferentialAction::None, which each set read from text
  // contains.
  EXPECT_TRUE(s.RefIntOnDelete.Empty());
  EXPECT_TRUE(s.PrefixObjectTypes.Empty());
  EXPECT_TRUE(s.DBID.empty());
}

TEST(DatabaseSettings, GeneralSectionAloneGivesTheDefaults) {
  TDataRootScope root;
  // Every key but the name is missing from this file, so each must fall back to the default its
  // table entry gives.
  root.Write("definitions/g.def", "[general]\r\ndbmsname=Only General\r\n");
  TVELDatabaseSettings s;
  s.DBID = "g";
  s.LoadDefinition();

  // Default is held in the written form, so it is compared with the key's text and not with the
  // field. The checks below then pin some defaults as real field values, which would also catch a
  // wrong entry in the table.
  for (const TDefinitionKey& key : DefinitionKeys())
    if (!SameText(key.Name, "dbmsname")) { EXPECT_EQ(DefinitionKeyText(s, key), key.Default) << key.Name; }

  EXPECT_EQ(s.dbmsname, "Only General");
  EXPECT_EQ(s.TERMINATOR, ";");
  EXPECT_EQ(s.QUOTE, "\"");
  for (int32_t TVELDatabaseSettings::*length :
       {&TVELDatabaseSettings::maxtablenamelength, &TVELDatabaseSettings::maxcolumnnamelength,
        &TVELDatabaseSettings::maxindexnamelength, &TVELDatabaseSettings::maxdomainnamelength,
        &TVELDatabaseSettings::maxtriggernamelength, &TVELDatabaseSettings::maxsequencenamelength,
        &TVELDatabaseSettings::maxprocedurenamelength, &TVELDatabaseSettings::maxviewnamelength,
        &TVELDatabaseSettings::maxconstraintnamelength})
    EXPECT_EQ(s.*length, 30);
  EXPECT_EQ(s.IdxOrderCodes, (TStringList{"", "ASC", "DESC"}));
  EXPECT_EQ(s.IdxTypeCodes, (TStringList{"", "UNIQUE"}));
  EXPECT_TRUE(s.IdxCaseCodes.empty());
  for (int a = 0; a < kReferentialActionCount; ++a)
    EXPECT_TRUE(s.RefIntOnDelete.Contains(static_cast<TVELReferentialAction>(a))) << a;
  // By default a delete allows all the actions, but an update only None. None has no letter of its
  // own, so the text of this set is empty.
  TVELReferentialActions none;
  none.Include(TVELReferentialAction::None);
  EXPECT_EQ(s.RefIntOnUpdate, none);
  EXPECT_EQ(s.internaltextformat, tfMixedCase);
  TVELObjectTypes entity;
  entity.Include(TVELObjectType::Entity);
  EXPECT_EQ(s.PrefixObjectTypes, entity);
  EXPECT_TRUE(s.uniquealwaysnotnull && s.pkimplicitunique && s.enableindexes && s.enablepkconstraintoptions);
  EXPECT_FALSE(s.enablefkconstraintoptions || s.enabletriggers || s.pkontop);
  EXPECT_EQ(s.schemalabel, "Schema");
  EXPECT_EQ(s.seqlabel, "Sequence");
  EXPECT_EQ(s.autoinclabel, "Identity");
  EXPECT_EQ(s.ReverseEngineeringParameters.Count(), 0);
}

// One key per case, written into a file of its own; the expectation is the
// key's value in the form the writer gives it.
TEST(DatabaseSettings, ReadsEachKindOfValue) {
  // The raw text goes into the file as it stands, and expected is what DefinitionKeyText gives
  // after the load. The two differ where reading trims, falls back to a default or puts values in
  // a fixed order.
  struct Case { const char* section; const char* key; const char* raw; const char* expected; };
  // 0x1E is 30, which is also the default, so the case $1F with 31 proves that hex is really read.
  // Text that is no number gives the default: "yes" leaves pkontop at 0, while "true" leaves
  // uniquealwaysnotnull at 1. The autonumber mode is kept in one byte, so 258 becomes 258 - 256 =
  // 2 and -1 becomes 255. Action letters count only in upper case and are written in the order
  // RCND. Of doubled parameters the first stays, and an entry without "=" is written as a bare
  // "=".
  const Case cases[] = {
      {"namelengths", "maxtablenamelength", "0x1E", "30"},
      {"namelengths", "maxtablenamelength", "$1F", "31"},
      {"namelengths", "maxtablenamelength", "  12  ", "12"},
      {"namelengths", "maxtablenamelength", "twelve", "30"},
      {"namelengths", "maxtablenamelength", "", "30"},
      {"namelengths", "namelengthunit", "bytes", "bytes"},
      {"namelengths", "namelengthunit", " UTF-16 ", "utf-16"},
      {"namelengths", "namelengthunit", "Characters", "characters"},
      {"namelengths", "namelengthunit", "octets", "characters"},
      {"namelengths", "namelengthunit", "", "characters"},
      {"keybehaviour", "pkontop", "2", "1"},
      {"keybehaviour", "pkontop", "-1", "1"},
      {"keybehaviour", "pkontop", "yes", "0"},
      {"keybehaviour", "uniquealwaysnotnull", "0", "0"},
      {"keybehaviour", "uniquealwaysnotnull", "true", "1"},
      {"schemas", "schemalabel", "   ", "Schema"},
      {"schemas", "schemaslabel", "", "Schemas"},
      // Values are trimmed, so a blank sequence label reads as empty and stays so.
      {"sequences", "seqlabel", "   ", ""},
      {"sequences", "seqslabel", " Generators ", "Generators"},
      {"scriptelements", "QUOTE", "", "\""},
      {"scriptelements", "QUOTE", "'", "'"},
      {"scriptelements", "internaltextformat", "Upper case", "Upper case"},
      {"scriptelements", "internaltextformat", "upper case", "Mixed case"},
      {"scriptelements", "internaltextformat", "First char after \"_\" upper case", "First char after \"_\" upper case"},
      {"prefixes", "applyprefixto", "entity;VIEW;Table", "Entity;View"},
      {"prefixes", "applyprefixto", "ENTITY,VIEW", ""},
      {"prefixes", "applyprefixto", "index;trigger;sequence", "Trigger;Sequence;Index"},
      {"refint", "refintondelete", "rcnd", ""},
      {"refint", "refintondelete", "DR", "RD"},
      {"refint", "refintonupdate", "xNxCx", "CN"},
      {"autonumber", "simulateautonumber", "258", "2"},
      {"autonumber", "simulateautonumber", "-1", "255"},
      {"sqlcommands", "SQLCreateTable", "CREATE TABLE x#13#10(%columns%)", "CREATE TABLE x#13#10(%columns%)"},
      {"sqlcommands", "SQLCreateView", "\"%v%\" 100% \\n 'q'", "\"%v%\" 100% \\n 'q'"},
      {"triggers", "autonumbertriggertemplate", "a#13#10b", "a#13#10b"},
      {"sequences", "seqcyclecodes", ";CYCLE;NOCYCLE", ";CYCLE;NOCYCLE"},
      {"rules", "ruletypes", "A;;B;", "A;;B;"},
      {"supported", "pkclustering", ";CLUSTERED", ";CLUSTERED"},
      {"forwardengineering", "fedbparams", "B=2;A=1;B=3;NOEQUALS", "B=2;A=1;="},
      {"modifydatabase", "moddbparams", "SQLMODIFYFILE=", "SQLMODIFYFILE="},
  };
  TDataRootScope root;
  for (const Case& c : cases) {
    // Each case overwrites the same file within moments, sometimes at the same size: "  12  " and
    // "twelve" both have six characters. The test therefore relies on a file just written being
    // read again.
    root.Write("definitions/t.def", std::string("[general]\n[") + c.section + "]\n" + c.key + "=" + c.raw + "\n");
    TVELDatabaseSettings s;
    s.DBID = "t";
    s.LoadDefinition();
    EXPECT_EQ(DefinitionKeyText(s, Key(c.key)), c.expected) << c.key << "=" << c.raw;
  }
}

TEST(DatabaseSettings, ConvertsLineBreaksOnlyInTheAutonumberTemplates) {
  TDataRootScope root;
  root.Write("definitions/t.def",
             "[general]\n"
             "[triggers]\nautonumbertriggertemplate=BEGIN#13#10  x;#13#10END\n"
             "[autonumber]\nautonumberdefaulttemplate=NEXT#13#10VALUE\n"
             "[sqlcommands]\nSQLCreateTrigger=BEGIN#13#10END\n"
             "[scriptelements]\nTERMINATOR=#13#10/\n");
  TVELDatabaseSettings s;
  s.DBID = "t";
  s.LoadDefinition();
  EXPECT_EQ(s.autonumbertriggertemplate, "BEGIN\r\n  x;\r\nEND");
  EXPECT_EQ(s.autonumberdefaulttemplate, "NEXT\r\nVALUE");
  // The marker stays as the six characters #13#10 in these fields, so code that uses them must not
  // expect a real line break.
  EXPECT_EQ(s.SQLCreateTrigger, "BEGIN#13#10END");
  EXPECT_EQ(s.TERMINATOR, "#13#10/");
}

TEST(DatabaseSettings, ReadsSectionsAndKeysIgnoringCaseAndTheFirstOfDoubledKeys) {
  TDataRootScope root;
  root.Write("definitions/t.def",
             "dbmsname=before any section\n"
             "[GENERAL]\n"
             "; dbmsname=commented\n"
             "  DBMSName =  First  \n"
             "dbmsname=Second\n"
             "[general]\n"
             "drivername=from the second section\n");
  TVELDatabaseSettings s;
  s.DBID = "t";
  s.LoadDefinition();
  // Of the doubled keys the first wins, whatever its letter case and the blanks around it. The
  // line before any section and the one after ";" do not count.
  EXPECT_EQ(s.dbmsname, "First");
  // A section that appears twice is read as one, so its later part can still add keys.
  EXPECT_EQ(s.drivername, "from the second section");
}

TEST(DatabaseSettings, FixtureTargetsLoad) {
  // With false the fixtures full and poor can be loaded at once; tests that use the default scope
  // write or copy their definitions first.
  TDataRootScope root(false);
  TVELDatabaseSettings full;
  full.DBID = "full";
  full.LoadDefinition();
  for (const TDefinitionKey& key : DefinitionKeys()) {
    // Keeping unlisted or declared type names would stop the target mapping
    // them, which the tests of the mapping need; folding bare names to lower
    // or upper case would rename what the script import tests read in, and so would
    // keeping key columns nullable or view headers' bare names, and shifting
    // numbering starts would change the starts a switch to it keeps, and
    // giving time functions their column's digits the defaults it keeps; quoting
    // reserved names would make the name checks' reserved-word Errors Warnings;
    // the key rules of a move would retype and drop keys of the switch tests.
    if (key.Kind == TDefinitionKeyKind::Flag && !SameText(key.Name, "keepunlisteddatatypes") &&
        !SameText(key.Name, "quotesreservednames") &&
        !SameText(key.Name, "startbeforefirstvalue") && !SameText(key.Name, "timefunctionsneedprecision") &&
        !SameText(key.Name, "keepdeclareddatatypes") && !SameText(key.Name, "foldsunquotednamestolower") &&
        !SameText(key.Name, "foldsunquotednamestoupper") &&
        !SameText(key.Name, "pknullableunlessdeclared") && !SameText(key.Name, "keepscodetext") &&
        !SameText(key.Name, "cutslongnames") && !SameText(key.Name, "foreignkeytypesmatch") &&
        !SameText(key.Name, "onekeypercolumns") && !SameText(key.Name, "foreignkeysneedkeyconstraint")) {
      EXPECT_TRUE(full.*key.Flag) << key.Name;
    }
    // Lists of what the target refuses would make the check of every
    // fixture model on it find errors: the full target refuses nothing.
    const bool refusal = key.List == &TVELDatabaseSettings::UnsupportedStatements ||
                         key.List == &TVELDatabaseSettings::UnsupportedColumnOptions ||
                         key.List == &TVELDatabaseSettings::UnsupportedCheckSyntax ||
                         key.List == &TVELDatabaseSettings::UnindexableTypes ||
                         key.List == &TVELDatabaseSettings::PrefixIndexTypes ||
                         key.List == &TVELDatabaseSettings::UnsupportedIndexColumnOptions ||
                         key.List == &TVELDatabaseSettings::UnboundIndexTypes ||
                         key.List == &TVELDatabaseSettings::IndexNamingKeys ||
                         key.List == &TVELDatabaseSettings::UnsupportedFKOptions;
    // An empty list here would mean that the fixture lacks the key or that its value was not read.
    // A new list key therefore needs a value in full.def, or a place among the refusals above.
    if (key.List && !refusal) { EXPECT_FALSE((full.*key.List).empty()) << key.Name; }
    // The string_view makes == compare the characters, which it would not do between two C
    // strings.
    if (key.Kind == TDefinitionKeyKind::Text && std::string_view(key.Section) == "sqlcommands") {
      EXPECT_FALSE((full.*key.Text).empty()) << key.Name;
    }
  }
  EXPECT_EQ(RefIntActionsToText(full.RefIntOnDelete), "RCND");
  EXPECT_EQ(RefIntActionsToText(full.RefIntOnUpdate), "RCND");
  EXPECT_EQ(full.QUOTE, "'");
  // Joined, so that one check covers the four delimiters: together they must be exactly four
  // double quotes.
  EXPECT_EQ(full.DELIMITERDDLBEGIN + full.DELIMITERDDLEND + full.DELIMITERDMLBEGIN + full.DELIMITERDMLEND, "\"\"\"\"");
  EXPECT_EQ(full.BLOCKCOMMENTBEGIN, "/*");
  EXPECT_EQ(full.BLOCKCOMMENTEND, "*/");
  EXPECT_EQ(full.LINECOMMENT, "--");
  EXPECT_EQ(full.internaltextformat, tfUpperCase);
  EXPECT_EQ(full.simulateautonumber, 3);
  EXPECT_EQ(full.maxconstraintnamelength, 68);
  // The file's group for CONNECTIONTYPE is spread out here. GRPCONNECTIONTYPE holds the whole
  // group, CONNECTIONTYPE gets the first choice, "Network", and the parameters of both choices
  // follow: HOST and PORT, then DATABASEFILE. PORT takes its 5000 from inside the group.
  EXPECT_EQ(full.ReverseEngineeringParameters.Names(),
            (TStringList{"GRPCONNECTIONTYPE", "CONNECTIONTYPE", "HOST", "PORT", "DATABASEFILE", "DATABASENAME",
                         "USERNAME", "PASSWORD", "SCHEMANAME"}));
  EXPECT_EQ(full.ReverseEngineeringParameters.GetValue("GRPCONNECTIONTYPE"),
            "((Network|Local file)(HOST=localhost;PORT=5000|DATABASEFILE=))");
  EXPECT_EQ(full.ReverseEngineeringParameters.GetValue("CONNECTIONTYPE"), "Network");
  EXPECT_EQ(full.ReverseEngineeringParameters.GetValue("PORT"), "5000");
  EXPECT_EQ(full.ForwardEngineeringParameters.GetAsText(), "SQLCREATEFILE=;SQLDROPFILE=");
  EXPECT_EQ(full.ModifyDatabaseParameters.GetAsText(), "SQLMODIFYFILE=");
  EXPECT_EQ(full.DefaultKeywords, (TStringList{"CURRENT_DATE", "CURRENT_TIMESTAMP", "NULL", "NEXT"}));
  EXPECT_EQ(full.ReservedWords.size(), 10u);
  // A default keyword stays in ReservedWords with its prefix; DefaultKeywords holds only the part
  // after the colon.
  EXPECT_EQ(full.ReservedWords[7], "default:CURRENT_TIMESTAMP");
  EXPECT_EQ(full.Keywords.size(), 7u);  // a word file with LF line breaks

  TVELDatabaseSettings poor;
  poor.DBID = "poor";
  poor.LoadDefinition();
  // The counterpart to full: a target on which each flag whose name starts with "enable" is off,
  // for tests of what happens without a feature.
  for (const TDefinitionKey& key : DefinitionKeys())
    if (key.Kind == TDefinitionKeyKind::Flag && StartsWithText(key.Name, "enable")) {
      EXPECT_FALSE(poor.*key.Flag) << key.Name;
    }
  // Both values are the reverse of the defaults, so they must have come from the file.
  EXPECT_TRUE(poor.pkontop);
  EXPECT_FALSE(poor.pkimplicitunique);
  EXPECT_EQ(poor.drivername, "poordriver");
  EXPECT_EQ(RefIntActionsToText(poor.RefIntOnDelete), "");
  EXPECT_TRUE(poor.ReservedWords.empty());  // its word files do not exist
  EXPECT_TRUE(poor.Keywords.empty());

  TVELDatabaseSettings independent;
  independent.DBID = "dbindependent";
  independent.LoadDefinition();
  EXPECT_EQ(independent.targettype, "Database Independent");
  EXPECT_EQ(independent.drivername, "sql");
}

TEST(DatabaseSettings, MissingOrForeignIdsRaiseNotFoundAndOpenNothing) {
  TDataRootScope root;
  // A definition just outside the folder, and one beside a sub-folder: ids that
  // walk there must not reach them.
  root.CopyFixture("full.def", "full.def");
  std::filesystem::create_directories(root.Definitions() + "a");
  root.CopyFixture("full.def", "definitions/a/b.def");
  root.CopyFixture("full.def", "definitions/.x.def");
  // The files for "../full", "a/b" and ".x" do exist, so an error there shows that the id itself
  // is refused. The length 5 keeps the NUL at the end of "full"; without it the string would be
  // plain "full".
  const std::string ids[] = {"nosuch", "../full", "a/b", "a\\b", ".x", "..", "", "fu\x01ll",
                             std::string("full\0", 5), "../definitions/full"};
  for (const std::string& id : ids)
    EXPECT_EQ(LoadError(id), std::string(NotFound(id).c_str())) << id;  // what() ends at a NUL

  TVELDatabaseSettings s;
  s.DBID = "../written";
  try {
    // Saving must refuse such an id just as loading does. If nothing is thrown, the next line
    // records the failure.
    s.SaveDefinition();
    ADD_FAILURE() << "saved outside the definitions folder";
  } catch (const EVELError& e) {
    EXPECT_EQ(std::string(e.what()), NotFound("../written"));
  }
  // Seen from the definitions folder, "../written" would be this file in the root, so its absence
  // shows that the refusal came before anything was written there.
  EXPECT_FALSE(std::filesystem::exists(root.Root() + "written.def"));
}

TEST(DatabaseSettings, FindsTheFileInAnyLetterCase) {
  TDataRootScope root(false);
  TVELDatabaseSettings s;
  s.DBID = "FULL";
  s.LoadDefinition();
  EXPECT_EQ(s.dbmsname, "Full Test SQL 1");
  // The id stays as the caller wrote it and does not take on the letter case of the file that was
  // found.
  EXPECT_EQ(s.DBID, "FULL");
}

TEST(DatabaseSettings, MissingFileClearsEverythingAndFiresNothing) {
  TDataRootScope root(false);
  TVELDatabaseSettings s;
  int loaded = 0;
  // The handler checks that it gets the object being loaded and counts its calls, so the failed
  // load below can be shown to add none.
  s.OnLoaded = [&](TVELDatabaseSettings* sender) {
    EXPECT_EQ(sender, &s);
    ++loaded;
  };
  s.DBID = "full";
  s.LoadDefinition();
  EXPECT_EQ(loaded, 1);
  // The same object is used again, so it still holds the values of full when the second load
  // fails.
  s.DBID = "nosuch";
  EXPECT_THROW(s.LoadDefinition(), EVELError);
  EXPECT_EQ(loaded, 1);
  // A failed load does not leave the old target in place. A caller that catches the error has
  // empty lists and must load again before using the settings.
  EXPECT_EQ(s.ReverseEngineeringParameters.Count(), 0);
  EXPECT_TRUE(s.IdxOrderCodes.empty() && s.RuleTypes.empty() && s.ReservedWords.empty() && s.DefaultKeywords.empty());
}

TEST(DatabaseSettings, SecondLoadKeepsNothingOfTheFirst) {
  TDataRootScope root(false);
  TVELDatabaseSettings s;
  s.DBID = "full";
  s.LoadDefinition();
  // A poor target after a full one: whatever the second load failed to reset would stand out,
  // because most of it should be off or empty.
  s.DBID = "poor";
  s.LoadDefinition();
  TVELDatabaseSettings fresh;
  fresh.DBID = "poor";
  fresh.LoadDefinition();
  // An object that has loaded only poor is the measure; the two must agree in each key and in the
  // word lists.
  ExpectSameDefinition(s, fresh, "");
  EXPECT_TRUE(s.ReservedWords.empty() && s.DefaultKeywords.empty() && s.Keywords.empty());
  EXPECT_TRUE(s.SeqIntegerTypes.empty() && s.PKClusteringCodes.empty());
  EXPECT_EQ(s.ReverseEngineeringParameters.Count(), 0);
  EXPECT_EQ(s.ForwardEngineeringParameters.Count(), 0);
}

TEST(DatabaseSettings, WordFilesByBareNameOrPath) {
  TDataRootScope root;
  root.Write("definitions/words.txt", "SELECT\r\ndefault:getdate\r\nDEFAULT:\r\nDEFAULTX:no\r\nDEFAULT\r\n");
  root.Write("elsewhere.txt", "ALPHA\nBETA");
  // The reserved words are named without a folder and in another letter case than the file on
  // disk; the keywords are given by a full path outside the definitions folder.
  root.Write("definitions/t.def",
             "[general]\nreservedwordsfile=WORDS.TXT\nkeywordsfile=" + root.Root() + "elsewhere.txt\n");
  TVELDatabaseSettings s;
  s.DBID = "t";
  s.LoadDefinition();
  EXPECT_EQ(s.ReservedWords, (TStringList{"SELECT", "default:getdate", "DEFAULT:", "DEFAULTX:no", "DEFAULT"}));
  // The prefix "default:" counts in any letter case. "DEFAULT:" with nothing after it gives an
  // empty keyword, while "DEFAULTX:no" and a plain "DEFAULT" give none.
  EXPECT_EQ(s.DefaultKeywords, (TStringList{"getdate", ""}));
  // The last word counts although no line break follows it.
  EXPECT_EQ(s.Keywords, (TStringList{"ALPHA", "BETA"}));

  // The same object loads again, now with word files that do not exist. That is no error, but the
  // words of the load before must go.
  root.Write("definitions/t.def", "[general]\nreservedwordsfile=none.txt\nkeywordsfile=" + root.Root() + "none.txt\n");
  s.LoadDefinition();
  EXPECT_TRUE(s.ReservedWords.empty());
  EXPECT_TRUE(s.DefaultKeywords.empty());
  EXPECT_TRUE(s.Keywords.empty());
}

TEST(DatabaseSettings, ReferentialActionAndPrefixConversions) {
  struct Case { const char* text; const char* written; };
  // Only the capital letters R, C, N and D are read, in any order and more than once: "Restrict"
  // gives just R, and "DD" gives one D.
  for (const Case& c : {Case{"", ""}, Case{"RCND", "RCND"}, Case{"DNCR", "RCND"}, Case{"rcnd", ""},
                        Case{"Restrict", "R"}, Case{"DD", "D"}}) {
    const TVELReferentialActions actions = RefIntActionsFromText(c.text);
    // None is in the set whatever the text says, even for "". As it has no letter, it does not
    // show in the written form.
    EXPECT_TRUE(actions.Contains(TVELReferentialAction::None)) << c.text;
    EXPECT_EQ(RefIntActionsToText(actions), c.written) << c.text;
  }
  EXPECT_EQ(RefIntActionsFromText(""), RefIntActionsFromText(RefIntActionsToText(RefIntActionsFromText(""))));

  // The types may be listed in any order but are written in a fixed one, so saving can reorder the
  // list without changing its meaning.
  EXPECT_EQ(PrefixObjectTypesToText(PrefixObjectTypesFromText("View;Index;Sequence;Trigger;Entity")),
            "Entity;Trigger;Sequence;Index;View");
  // Neither entry counts: Attribute is no type that takes a prefix, and " Entity" does not match
  // because of its leading blank.
  EXPECT_TRUE(PrefixObjectTypesFromText("Attribute; Entity;").Empty());
  EXPECT_EQ(PrefixObjectTypesToText(TVELObjectTypes{}), "");
}

TEST(DatabaseSettings, ExpandsChoiceGroups) {
  struct Case { const char* text; TStringList lines; };
  // In the first case the semicolons inside the parentheses do not split the text. GRPK keeps the
  // whole group, K takes the first choice, a, and then come the parameters of every choice, P1, P2
  // and P3, before S. A choice may have no parameters: (|X=1) adds only X=1. Empty text gives no
  // lines at all.
  const Case cases[] = {
      {"K=((a|b)(P1=;P2=|P3=));S=", {"GRPK=((a|b)(P1=;P2=|P3=))", "K=a", "P1=", "P2=", "P3=", "S="}},
      {"", {}},
      {"A=1;B", {"A=1", "B"}},
      {"K=((only))", {"GRPK=((only))", "K=only"}},
      {"K=((a|b)(|X=1))", {"GRPK=((a|b)(|X=1))", "K=a", "X=1"}},
      // The same group twice shares one placeholder.
      {"K=((a)(X=));L=((a)(X=))", {"GRPK=((a)(X=))", "K=a", "X=", "GRPL=((a)(X=))", "L=a", "X="}},
  };
  for (const Case& c : cases) {
    TStringList lines;
    ParseParameterDefinitions(lines, c.text);
    EXPECT_EQ(lines, c.lines) << c.text;
  }

  // Eleven groups: "#1" must not be taken for the start of "#10".
  std::string text;
  // Builds K0 to K10, each with a single choice and a single parameter, such as K1=((c1)(X1=)).
  for (int i = 0; i <= 10; ++i)
    text += "K" + std::to_string(i) + "=((c" + std::to_string(i) + ")(X" + std::to_string(i) + "=));";
  TStringList lines;
  ParseParameterDefinitions(lines, text);
  TStringList expected;
  // Three lines for each of the eleven groups, 33 in all, before the empty one at the end.
  for (int i = 0; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    expected.push_back("GRPK" + n + "=((c" + n + ")(X" + n + "=))");
    expected.push_back("K" + n + "=c" + n);
    expected.push_back("X" + n + "=");
  }
  expected.push_back("");  // the empty entry after the final ";"
  EXPECT_EQ(lines, expected);
}

TEST(DatabaseSettings, NewTargetRoundTripKeepsEverythingButTheName) {
  TVELDatabaseSettings original;
  {
    // This scope ends before the next one opens. The original settings outlive it and serve as the
    // measure for the saved copy.
    TDataRootScope fixtures(false);
    original.DBID = "full";
    original.LoadDefinition();
  }
  const std::string originalText = ReadBytes(FixturesDir() + "/definitions/full.def");
  TDataRootScope root;

  root.CopyFixture("full.def", "definitions/mytarget.def");
  // The definition names its word files, so they have to come along. Without them the copy would
  // load with empty word lists and differ from the original.
  root.CopyFixture("full_reservedwords.txt", "definitions/full_reservedwords.txt");
  root.CopyFixture("full_keywords.txt", "definitions/full_keywords.txt");
  {
    // The copy lives only in this block, and a new object reads the file afterwards, so the checks
    // see what was saved and not what was in memory.
    TVELDatabaseSettings copy;
    copy.DBID = "mytarget";
    copy.LoadDefinition();
    copy.dbmsname = "My Target 2";
    copy.SaveDefinition();
  }
  TVELDatabaseSettings reread;
  reread.DBID = "mytarget";
  reread.LoadDefinition();
  EXPECT_EQ(reread.dbmsname, "My Target 2");
  ExpectSameDefinition(reread, original, "dbmsname");

  // Every key already stood in the file, so only the name's line changed,
  // and the file now declares and has its last line.
  std::string expectedText = originalText;
  const std::string oldLine = "dbmsname=Full Test SQL 1";
  expectedText.replace(expectedText.find(oldLine), oldLine.size(), "dbmsname=My Target 2");
  expectedText = std::string(kWholeFileDeclaration) + "\r\n" + expectedText + kEndOfFileLine + "\r\n";
  // Comparing the bytes also catches keys that moved, changed line breaks and values that were
  // merely written in another form.
  EXPECT_EQ(ReadBytes(root.Definitions() + "mytarget.def"), expectedText);
}

TEST(DatabaseSettings, SaveAppendsMissingKeysAndKeepsForeignLines) {
  TDataRootScope root;
  root.Write("definitions/t.def",
             "; a comment\n[general]\ndbmsname=T\nfuture=kept\n[custom]\nx=1\n[refint]\nrefintondelete=DR\n");
  TVELDatabaseSettings s;
  s.DBID = "t";
  s.LoadDefinition();
  // A real line break in the field must become the marker #13#10 in the file, since a value has to
  // stay on its one line.
  s.autonumbertriggertemplate = "A\r\nB";
  s.SaveDefinition();

  // The file's own line breaks (LF here) are kept.
  const std::string text = ReadBytes(root.Definitions() + "t.def");
  // rfind with position 0 looks only at the start of the text, so the declaration must be the very
  // first line, even before the comment.
  EXPECT_EQ(text.rfind(std::string(kWholeFileDeclaration) + "\n; a comment\n[general]\ndbmsname=T\n", 0), 0u)
      << text.substr(0, 80);
  EXPECT_NE(text.find("future=kept\n"), std::string::npos);
  EXPECT_NE(text.find("[custom]\nx=1\n"), std::string::npos);
  // The value DR was read as a set, so it is written back in the fixed order as RD.
  EXPECT_NE(text.find("refintondelete=RD\n"), std::string::npos);
  EXPECT_NE(text.find("autonumbertriggertemplate=A#13#10B\n"), std::string::npos);
  // Neither the appended keys nor the line break put into the template may bring a carriage return
  // into a file with LF breaks.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // 14 is the length of the closing line with its LF. It must change together with kEndOfFileLine.
  EXPECT_EQ(text.substr(text.size() - 14), std::string(kEndOfFileLine) + "\n");

  TVELDatabaseSettings reread;
  reread.DBID = "t";
  reread.LoadDefinition();
  // Here no key is left out: those the file lacked at first must now read back with the values
  // they had in memory.
  ExpectSameDefinition(reread, s, "");
}

// Definitions are kept between loads while their files keep their stamps:
// every change must still be seen, and no load may share another's copy.
TEST(DatabaseSettings, KeptDefinitionsFollowTheirFiles) {
  using std::chrono::minutes;
  TDataRootScope root;
  const std::filesystem::path def = root.Definitions() + "kept.def";
  const std::filesystem::path words = root.Definitions() + "kept_words.txt";
  // The files get times an hour or less before this one, old enough for a loaded definition to be
  // kept and reused.
  const auto now = std::filesystem::file_time_type::clock::now();
  // The time is set after the text, because writing the file would otherwise move it to the
  // present.
  auto write = [&](const std::filesystem::path& path, const std::string& text, std::filesystem::file_time_type time) {
    WriteBytes(path, text);
    std::filesystem::last_write_time(path, time);
  };
  // Each call loads into a new object, so any memory of an earlier load must lie outside the
  // settings. OnLoaded has to fire once even when a kept copy is used.
  auto load = [] {
    auto settings = std::make_unique<TVELDatabaseSettings>();
    settings->DBID = "kept";
    int loaded = 0;
    settings->OnLoaded = [&loaded](TVELDatabaseSettings*) { ++loaded; };
    settings->LoadDefinition();
    EXPECT_EQ(loaded, 1);
    return settings;
  };
  auto defText = [](const std::string& name) {
    return "[general]\r\ndbmsname=" + name + "\r\nreservedwordsfile=kept_words.txt\r\n";
  };

  write(def, defText("First"), now - minutes(60));
  write(words, "ALPHA\r\nDEFAULT:NOW\r\n", now - minutes(60));
  auto first = load();
  EXPECT_EQ(first->dbmsname, "First");
  EXPECT_EQ(first->ReservedWords, (TStringList{"ALPHA", "DEFAULT:NOW"}));
  // A caller's changes stay its own.
  first->dbmsname = "Changed";
  first->ReservedWords.push_back("MINE");
  auto again = load();
  EXPECT_EQ(again->dbmsname, "First");
  EXPECT_EQ(again->ReservedWords, (TStringList{"ALPHA", "DEFAULT:NOW"}));
  // The keywords derived from the word file must be there too when the definition comes from the
  // kept copy.
  EXPECT_EQ(again->DefaultKeywords, (TStringList{"NOW"}));

  // Another size, then only another time, then a word file.
  write(def, defText("Second"), now - minutes(50));
  EXPECT_EQ(load()->dbmsname, "Second");
  // "Thirds" is as long as "Second", so the size stays the same and only the time shows the
  // change.
  write(def, defText("Thirds"), now - minutes(40));
  EXPECT_EQ(load()->dbmsname, "Thirds");
  // The .def file is untouched here, so a kept definition must also watch the word files it names.
  write(words, "BETA\r\n", now - minutes(40));
  EXPECT_EQ(load()->ReservedWords, TStringList{"BETA"});
  // A word file that disappears counts as a change, and its words must not live on in the kept
  // copy.
  std::filesystem::remove(words);
  EXPECT_TRUE(load()->ReservedWords.empty());

  // A file written just now may change again within its clock tick, same
  // size and same time: it is read again until it has settled.
  const auto recent = std::filesystem::file_time_type::clock::now();
  write(def, defText("AAAA"), recent);
  EXPECT_EQ(load()->dbmsname, "AAAA");
  // Both size and time equal those of the write before, so comparing stamps cannot find this
  // change; only reading the file again does.
  write(def, defText("BBBB"), recent);
  EXPECT_EQ(load()->dbmsname, "BBBB");
}

// A key the server named after its table follows the table's rename; any
// other name, or one that only looks alike, stays.
TEST(DatabaseSettings, GeneratedForeignKeyNamesFollowTheirTable) {
  TVELDatabaseSettings s;
  // %tablename% stands for the table and %n% for the server's number. A key's name must fit the
  // whole pattern before it is renamed.
  s.renamedfkname = "%tablename%_ibfk_%n%";
  // The number must be positive, without leading zeros and with nothing after it, so 0, 01 and 1a
  // leave the name alone. The table's name matches in any letter case but only as a whole, so
  // old_orders and orders_x are other tables. In a renamed key the number stays: orders_ibfk_12
  // becomes client_orders_ibfk_12.
  const struct {
    const char* key;
    const char* renamed;  // "" where the name stays
  } cases[] = {
      {"orders_ibfk_1", "client_orders_ibfk_1"},
      {"orders_ibfk_12", "client_orders_ibfk_12"},
      {"ORDERS_ibfk_2", "client_orders_ibfk_2"},
      {"orders_ibfk_", ""},
      {"orders_ibfk_0", ""},
      {"orders_ibfk_01", ""},
      {"orders_ibfk_1a", ""},
      {"orders_fk_1", ""},
      {"old_orders_ibfk_1", ""},
      {"orders_x_ibfk_1", ""},
      {"fk_orders_customer", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s.FKNameAfterTableRename(c.key, "orders", "client_orders"), c.renamed);
  }
  // A target whose server leaves key names alone.
  s.renamedfkname.clear();
  // Without a pattern even a name that fitted before gives "", which callers must take as "keep
  // the name" and not as a new one.
  EXPECT_EQ(s.FKNameAfterTableRename("orders_ibfk_1", "orders", "client_orders"), "");
  // The shipped MySQL target says its server renames them.
  TShippedTargetsScope targets;
  TVELDatabaseSettings mysql;
  mysql.DBID = "mysql8";
  mysql.LoadDefinition();
  // The pattern now comes from the shipped file, so this fails if the definition loses it or
  // changes its form.
  EXPECT_EQ(mysql.FKNameAfterTableRename("customer_ibfk_3", "customer", "client"), "client_ibfk_3");
}

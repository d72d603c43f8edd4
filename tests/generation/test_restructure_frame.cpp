/*
 * Checks the text the generator writes around and between statements: step captions, the script
 * header, titles, section templates, one constraint drop and the saved file. Most tests set
 * templates on the connection's settings or on the model's own target, call one writer and compare
 * the whole Script list, so a missing or additional empty entry fails as surely as wrong text.
 * Statements and section texts follow an empty entry of their own, while titles and step comments
 * carry their leading line break inside the entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"
#include "zGeneratorTestSupport.h"
#include "zTestHelpers.h"

namespace {

using Frame = GeneratorTest;

// The rule is 76 characters wide: 70 dashes plus three characters on each side. HeaderLine reaches
// the same width by other numbers, 3 + 23 + 48 + 2, so a change to one needs the other changed
// too.
std::string Dashes() { return "/* " + std::string(70, '-') + " */"; }

std::string HeaderLine(const std::string& label, const std::string& value) {
  return "/* " + PadRight(label, ' ', 23) + PadRight(value, ' ', 48) + "*/";
}

}  // namespace

TEST_F(Frame, DefaultCaptionsExpandForTheirTable) {
  auto* table = AddTable("ORDERS");
  table->Schema = "SALES";
  EXPECT_EQ(gen_->StepCaption("ADDTABLES"), "Add tables");
  EXPECT_EQ(gen_->StepCaption("DROPFOREIGNKEYCONSTRAINTS"), "Drop foreign key constraints");
  EXPECT_EQ(gen_->StepCaption("REPAIRVIEWS"), "Repair/add views");
  EXPECT_EQ(gen_->StepCaption("ADDTABLE", table), "Add table \"SALES.ORDERS\"");
  EXPECT_EQ(gen_->StepCaption("DROPANDRECREATETABLE", table), "Drop and recreate table \"SALES.ORDERS\"");
  // Pins the size of the default caption set, so adding or removing a caption means changing this
  // number.
  EXPECT_EQ(gen_->StepCaptions.Count(), 26);
  EXPECT_TRUE(gen_->IncludeHeader);
  EXPECT_TRUE(gen_->IncludeComments);
  EXPECT_FALSE(gen_->ScriptMode);
  EXPECT_FALSE(gen_->OnlySelected);
  // Compares addresses, not contents: the generator must hand out the connection's own settings
  // object, so templates changed there later are the ones it sees.
  EXPECT_EQ(gen_->GetDatabaseSettings(), &connection_->Settings);
}

TEST_F(Frame, HeaderLinesInTheirOrderWithTheClock) {
  Target().BLOCKCOMMENTBEGIN = "/*";
  Target().BLOCKCOMMENTEND = "*/";
  gen_->Model = model_.get();
  gen_->ProductName = "Varlo for Zavuradir";
  gen_->ProductVersion = "V10.0.2";
  gen_->ProjectFile = "shop.vlz";
  gen_->ProjectName = "Shop";
  gen_->Author = "Ann";
  gen_->WriteScriptHeader("Database creation script");
  // Ten entries: a rule, seven label lines, a rule and a closing empty entry. Product name and
  // version share one line, joined by a blank.
  const TStringList expected = {
      Dashes(),
      HeaderLine("Script generated with:", "Varlo for Zavuradir V10.0.2"),
      HeaderLine("Target DBMS:", ModelTarget().dbmsname),
      HeaderLine("Project file:", "shop.vlz"),
      HeaderLine("Project name:", "Shop"),
      HeaderLine("Author:", "Ann"),
      HeaderLine("Script type:", "Database creation script"),
      HeaderLine("Created on:", "2026-03-09 14:07"),
      Dashes(),
      "",
  };
  EXPECT_EQ(gen_->Script, expected);
  // The expected list above takes its name from this same field, so only this check pins the
  // actual text.
  EXPECT_EQ(ModelTarget().dbmsname, "Test SQL 1");

  // A value longer than its column is never cut.
  gen_->Script.clear();
  // Sixty characters exceed the 48 of the value column, so the closing mark moves right and the
  // line grows from 76 to 88. Entry 4 is the project name, after the rule, product, target and
  // file lines.
  gen_->ProjectName = std::string(60, 'x');
  gen_->WriteScriptHeader("Database drop script");
  EXPECT_EQ(gen_->Script[4], "/* " + PadRight("Project name:", ' ', 23) + std::string(60, 'x') + "*/");

  gen_->Script.clear();
  // Without the header the closing empty entry goes as well, not just the comment lines.
  gen_->IncludeHeader = false;
  gen_->WriteScriptHeader("Database drop script");
  EXPECT_TRUE(gen_->Script.empty());
}

TEST_F(Frame, TitlesAndCommentsReachTheScriptOnlyWithCommentsOnButAlwaysTheLog) {
  Target().BLOCKCOMMENTBEGIN = "/*";
  Target().BLOCKCOMMENTEND = "*/";
  Target().TERMINATOR = "#13#10GO";
  Target().AddTerminatorAfterBlockComment = true;
  gen_->WriteStepTitle("Add tables");
  gen_->WriteStepComment("Drop indexes");
  // The title is one entry holding three lines, and its terminator is an entry of its own. The
  // step comment gets no terminator, even with AddTerminatorAfterBlockComment on.
  const TStringList expected = {
      "\r\n" + Dashes() + "\r\n/* " + PadRight("Add tables", ' ', 70) + " */\r\n" + Dashes(),
      "\r\nGO",
      "\r\n/* Drop indexes */",
  };
  EXPECT_EQ(gen_->Script, expected);

  gen_->Script.clear();
  gen_->IncludeComments = false;
  gen_->WriteStepTitle("Add views");
  gen_->WriteStepComment("Drop constraints");
  EXPECT_TRUE(gen_->Script.empty());
  // The log was not cleared with the script, so it holds the texts of both halves of the test.
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Add tables", "Drop indexes", "Add views", "Drop constraints"}));
}

TEST_F(Frame, ScriptModeStatementsFollowAnEmptyEntry) {
  gen_->ScriptMode = true;
  auto* table = AddTable("T");
  EXPECT_TRUE(gen_->ExecuteStatement("CREATE X;", table));
  EXPECT_FALSE(gen_->ExecuteStatement("*CREATE Y;", table));
  EXPECT_FALSE(gen_->ExecuteStatement(" \r\n\t", table));
  EXPECT_FALSE(gen_->ExecuteStatement("", table));
  // Four calls leave one pair of entries. A leading asterisk, blanks alone and an empty text each
  // return false and add nothing, not even the empty entry.
  EXPECT_EQ(gen_->Script, (TStringList{"", "CREATE X;"}));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(connection_->Received.empty());
}

TEST_F(Frame, SectionTemplates) {
  gen_->ScriptMode = true;
  gen_->Model = model_.get();
  ModelTarget().TERMINATOR = ";";
  struct Case {
    const char* text;
    TStringList script;
  };
  // The asterisk suppresses a section just as an empty template does. The fourth case also shows
  // that the placeholder is found in capitals and that #13#10 becomes a line break inside the same
  // entry.
  const Case cases[] = {
      {"", {}},
      {"*SET NAMES UTF8%terminator%", {}},
      // Braces are text here, never optional groups.
      {"BEGIN {%terminator%}", {"", "BEGIN {;}"}},
      {"SET A{ %TERMINATOR%}#13#10SET B%terminator%", {"", "SET A{ ;}\r\nSET B;"}},
      {"{}", {"", "{}"}},
  };
  for (const Case& c : cases) {
    gen_->Script.clear();
    gen_->SectionTemplates.SetValue("BEGINDATABASESCRIPT", c.text);
    gen_->WriteSectionTemplate("BEGINDATABASESCRIPT");
    EXPECT_EQ(gen_->Script, c.script) << c.text;
  }
  // The terminator is the model's own target's, written as in its definition.
  gen_->Script.clear();
  ModelTarget().TERMINATOR = "#13#10GO";
  gen_->SectionTemplates.SetValue("ENDDATABASESCRIPT", "COMMIT%terminator%");
  gen_->WriteSectionTemplate("ENDDATABASESCRIPT");
  EXPECT_EQ(gen_->Script, (TStringList{"", "COMMIT\r\nGO"}));
}

TEST_F(Frame, UnnamedConstraintDropsOnlyWhenTheNameClosesAnOptionalGroup) {
  auto* orders = AddTable("ORDERS");
  AddColumn(orders, "ID", true);
  TVELConstraint& pk = *orders->PKConstraint;
  pk.UseNameTemplate = false;
  gen_->ScriptMode = true;
  struct Case {
    bool named;
    const char* templ;
    const char* statement;  // nullptr: nothing runs
  };
  // In the first two cases the name stands right before the closing brace, so the group vanishes
  // and a complete statement remains. In the fourth, text follows the name, and leaving out the
  // group would produce DROP CONSTRAINT CASCADE, so nothing is written.
  const Case cases[] = {
      {false, "ALTER TABLE %tablename% DROP PRIMARY KEY{ %constraintname%}%terminator%",
       "ALTER TABLE \"ORDERS\" DROP PRIMARY KEY;"},
      {false, "ALTER TABLE %tablename% DROP PRIMARY KEY{ %QUOTEDSIMPLECONSTRAINTNAME%}%terminator%",
       "ALTER TABLE \"ORDERS\" DROP PRIMARY KEY;"},
      {false, "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%", nullptr},
      {false, "ALTER TABLE %tablename% DROP CONSTRAINT {%constraintname% }CASCADE%terminator%", nullptr},
      {true, "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%",
       "ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"PK_ORDERS\";"},
  };
  for (const Case& c : cases) {
    ModelTarget().enablepkconstraintnames = c.named;
    pk.Name = c.named ? "PK_ORDERS" : "";
    gen_->Script.clear();
    Target().SQLDropPKConstraint = c.templ;
    EXPECT_EQ(gen_->DropPKConstraint(pk), c.statement != nullptr) << c.templ;
    const TStringList expected = c.statement ? TStringList{"", c.statement} : TStringList{};
    EXPECT_EQ(gen_->Script, expected) << c.templ;
  }
}

TEST_F(Frame, ScriptFileIsUtf8WithCrLfAfterEveryEntry) {
  const std::string folder = MakeTestTempDir();
  const std::string fileName = folder + "/create.sql";
  SaveScriptToFile({"", "INSERT INTO T VALUES ('été');", "/* a */\r\n/* b */"}, fileName);
  // The leading empty entry becomes a bare line break, and the break inside the last entry is kept
  // as it is. The accented letter takes two bytes, C3 A9, and no byte order mark comes first.
  EXPECT_EQ(ReadBytes(fileName), "\r\nINSERT INTO T VALUES ('\xC3\xA9t\xC3\xA9');\r\n/* a */\r\n/* b */\r\n");
  // A second write replaces the file.
  SaveScriptToFile({}, fileName);
  EXPECT_EQ(ReadBytes(fileName), "");
  // A missing folder is not created; the write raises the engine's own error.
  EXPECT_THROW(SaveScriptToFile({"X"}, folder + "/missing/create.sql"), EVELError);
}

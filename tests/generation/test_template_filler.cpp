// The template filler: the template language, the fills of each object kind
// on the fixture target t1, and the marks the fills leave on the model.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generation/zModelScripts.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"

namespace {

// Checks how SQL templates are turned into statements, first the bare placeholder and group rules,
// then the fills for each kind of model object, then whole scripts and the comparison of two
// models. The fixture Filler builds one small model with the table ORDERS and points a filler at
// that model's own settings, so a test changes a template through settings_ and the next fill sees
// it. Fills read the model but also write to it: GenerationState and CommentState become 2 once a
// part has been placed, and later fills may leave that part out. Several tests therefore depend on
// the order of their calls or reset a mark to 0 between them. ModelScripts and DifferenceMarks
// build on the same fixture and check that the script and comparison functions leave such marks as
// they found them, apart from a foreign key in the full script.
const char* const kKeyTemplate = "{CONSTRAINT %constraintname% }PRIMARY KEY (%constraintcolumns%)";

// Each row replaces one placeholder in one text and compares the whole result, so it shows what
// happens to the braces as well as to the value. With an empty value the innermost group around
// the placeholder goes together with its fixed text: "a{ (%x%)} b" becomes "a b", while the value
// "1" only strips the braces and gives "a (1) b".
TEST(TemplateLanguage, PlaceholdersAndGroups) {
  struct Case {
    const char* text;
    const char* placeholder;
    const char* value;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{
           {"a %x% b", "%x%", "1", "a 1 b"},
           {"a %X% b %x%", "%x%", "1", "a 1 b 1"},
           {"a{ (%x%)} b", "%x%", "1", "a (1) b"},
           {"a{ (%x%)} b", "%x%", "", "a b"},
           // Only the group around the first occurrence is resolved.
           {"{%x%}{%x%}", "%x%", "1", "1{1}"},
           {"{%x%}{%x%}", "%x%", "", "{}"},
           // Only the innermost group.
           {"{a{b%x%}c}", "%x%", "", "{ac}"},
           // Braces that enclose no replaced placeholder stay.
           {"{a} %x%", "%x%", "", "{a} "},
           {"{a %y%}", "%x%", "", "{a %y%}"},
           // A placeholder outside any group leaves open braces alone.
           {"%x%{", "%x%", "", "{"},
           // Text that looks like the marker of other fillers is model text.
           {"&^ %x%", "%x%", "1", "&^ 1"},
           // A value's own braces never close or open the group.
           {"a{ %x%}", "%x%", "}", "a }"},
           {"a{ %x%} {b}", "%x%", "{", "a { {b}"},
       })
    EXPECT_EQ(ReplaceTemplatePlaceholder(c.text, c.placeholder, c.value), c.result) << c.text << " / " << c.value;

  // A group holding two placeholders is decided by the first one replaced.
  std::string text = ReplaceTemplatePlaceholder("x{ %a% %b%}", "%a%", "A");
  // Replacing %a% with "A" has already removed the braces and left "x A %b%". The empty %b% then
  // finds no group to drop, so the blank before it stays at the end of the result.
  EXPECT_EQ(ReplaceTemplatePlaceholder(text, "%b%", ""), "x A ");
}

// A leading asterisk marks a template as disabled. With HonourDisabled on, such a template yields
// nothing; with it off, only the asterisk is removed and the rest is used. Text without the
// asterisk passes unchanged either way.
TEST(TemplateLanguage, DisabledMarkerDecodingAndEscapes) {
  TVELTemplateFiller filler;
  EXPECT_TRUE(filler.HonourDisabled);
  EXPECT_EQ(filler.ApplyDisabledMarker("*DROP X"), "");
  EXPECT_EQ(filler.ApplyDisabledMarker("DROP X"), "DROP X");
  filler.HonourDisabled = false;
  EXPECT_EQ(filler.ApplyDisabledMarker("*DROP X"), "DROP X");
  EXPECT_EQ(filler.ApplyDisabledMarker(""), "");

  // Decoding turns #13#10 into a real line break and the pairs <# and #> into braces. EscapeBraces
  // goes the other way, which lets a value carry braces through group handling. EscapeCommentText
  // also folds a line break into one blank, so a comment stays on one line.
  EXPECT_EQ(TVELTemplateFiller::DecodeTemplate("a#13#10<#b#>"), "a\r\n{b}");
  EXPECT_EQ(TVELTemplateFiller::EscapeBraces("{a}"), "<#a#>");
  EXPECT_EQ(TVELTemplateFiller::EscapeCommentText("{a}\r\nb"), "<#a#> b");

  EXPECT_EQ(DeleteRuleText(TVELReferentialAction::SetNull), "ON DELETE SET NULL");
  EXPECT_EQ(UpdateRuleText(TVELReferentialAction::Cascade), "ON UPDATE CASCADE");
  EXPECT_EQ(UpdateRuleText(TVELReferentialAction::None), "");
}

// Holds the model nearly all the tests below start from: ORDERS with a not-null INTEGER column ID
// as its key and a VARCHAR(40) column NAME that has no nullability, default or check. Expected
// texts rely on exactly this state, so a change here alters many of them.
class Filler : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("t1");
    settings_ = model_->DatabaseSettings.get();
    // The filler gets the settings object owned by the model, not a second one. Changing
    // settings_->TERMINATOR or a template in a test therefore takes effect in the next fill
    // without further setup.
    filler_.Settings = settings_;
    orders_ = AddEntity("ORDERS");
    id_ = Attr(orders_, "ID", "INTEGER");
    id_->SetNotNull(true);
    orders_->AddToPrimaryKey(*id_);
    // The key takes its name from NameTemplate, which holds plain text here. Clearing it leaves
    // the key without a name, and that is how the tests reach the unnamed form.
    orders_->PKConstraint->NameTemplate = "PK_ORDERS";
    name_ = Attr(orders_, "NAME", "VARCHAR");
    name_->DataType->SetLength("40");
  }

  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  template <class T>
  T* AddTop(const std::string& name) {
    return AddTopObject<T>(*model_, name);
  }
  static TVELAttribute* Attr(TVELEntity* entity, const std::string& name, const std::string& type) {
    return AddTypedAttribute(*entity, name, type);
  }

  // Owns the whole model; the raw pointers below refer to objects inside it and must not be
  // deleted. As members are destroyed in reverse order, filler_ goes before the model whose
  // settings it points to.
  std::unique_ptr<TVELDataDictionary> model_;
  TVELDatabaseSettings* settings_ = nullptr;
  TVELTemplateFiller filler_;
  TVELEntity* orders_ = nullptr;
  TVELAttribute* id_ = nullptr;
  TVELAttribute* name_ = nullptr;
};

TEST_F(Filler, KeyConstraintNameGroup) {
  // The name sits in a group with the word CONSTRAINT and a trailing blank. An empty name removes
  // all three, so the unnamed form starts directly with PRIMARY KEY and has no stray blank.
  EXPECT_EQ(filler_.FillConstraint(*orders_->PKConstraint, kKeyTemplate), "CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ID\")");
  orders_->PKConstraint->NameTemplate = "";
  EXPECT_EQ(filler_.FillConstraint(*orders_->PKConstraint, kKeyTemplate), "PRIMARY KEY (\"ID\")");
  // A target that cannot name keys gives no name either.
  orders_->PKConstraint->NameTemplate = "PK_ORDERS";
  // The name template is set again first, so the missing name can only come from this switch and
  // not from an empty template.
  settings_->enablepkconstraintnames = false;
  EXPECT_EQ(filler_.FillConstraint(*orders_->PKConstraint, kKeyTemplate), "PRIMARY KEY (\"ID\")");
}

TEST_F(Filler, TerminatorWithEncodedLineBreak) {
  // The terminator is itself template text: its #13#10 must be decoded after it has been inserted,
  // or the statement would end in the literal characters instead of a line break and GO.
  settings_->TERMINATOR = "#13#10GO";
  EXPECT_EQ(filler_.FillTable(*orders_, settings_->SQLDropTable), "DROP TABLE \"ORDERS\"\r\nGO");
}

TEST_F(Filler, CreateTableOnT1) {
  // The two templates are pinned before use because the expected statement depends on them. The
  // comma before the key belongs to the key's group, so a table without a key, or with one already
  // emitted, ends its column list without a dangling comma.
  EXPECT_EQ(settings_->SQLCreateTable, "CREATE TABLE %tablename% (%tablecolumns%{,#13#10  %pkconstraint%})%terminator%");
  EXPECT_EQ(settings_->SQLCreatePKConstraint, kKeyTemplate);
  EXPECT_EQ(filler_.FillTable(*orders_, settings_->SQLCreateTable),
            "CREATE TABLE \"ORDERS\" (\r\n"
            "  \"ID\" INTEGER NOT NULL,\r\n"
            "  \"NAME\" VARCHAR(40),\r\n"
            "  CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ID\"));");
  // State 2 means the part has been placed in a statement. The table fill sets it on the key it
  // nested, and the next fill reads it to decide whether the key is still due.
  EXPECT_EQ(orders_->PKConstraint->GenerationState, 2);
  // The columns' own constraints placed by the column template are marked too.
  EXPECT_EQ(id_->NotNullConstraint->GenerationState, 2);
  // ID has no default at all, yet its default constraint is marked. The mark therefore says that
  // the column template has dealt with it, not that a DEFAULT clause was written.
  EXPECT_EQ(id_->DefaultConstraint->GenerationState, 2);

  // An emitted key is not emitted again; its group goes.
  EXPECT_EQ(filler_.FillTable(*orders_, settings_->SQLCreateTable),
            "CREATE TABLE \"ORDERS\" (\r\n  \"ID\" INTEGER NOT NULL,\r\n  \"NAME\" VARCHAR(40));");

  // Without this reset the key would be missing from the next fill because it was emitted before,
  // and the test would say nothing about a key that has no columns.
  orders_->PKConstraint->GenerationState = 0;
  orders_->RemoveFromPrimaryKey(*id_);
  const std::string withoutKey = filler_.FillTable(*orders_, settings_->SQLCreateTable);
  EXPECT_TRUE(EndsWithText(withoutKey, "\"NAME\" VARCHAR(40));")) << withoutKey;
  // A key without columns yields no text and is not marked, so it can still be emitted if columns
  // are added later.
  EXPECT_EQ(orders_->PKConstraint->GenerationState, 0);
}

TEST_F(Filler, NamesSchemaAndOldModel) {
  orders_->Schema = "sales";
  // The upper-case %TABLENAME% shows that placeholder names ignore case. With the schema "sales"
  // the plain table name comes out quoted and qualified, just like the quotedqualified form, while
  // %tableschema% gives the bare schema without quotes.
  const std::string templ =
      "%quotedqualifiedtablename%|%nonquotedqualifiedtablename%|%quotedsimpletablename%|"
      "%nonquotedsimpletablename%|%TABLENAME%|%tablename_nonfixed%|%tableschema%|%mssqltableschema%";
  EXPECT_EQ(filler_.FillTable(*orders_, templ),
            "\"sales\".\"ORDERS\"|sales.ORDERS|\"ORDERS\"|ORDERS|\"sales\".\"ORDERS\"|ORDERS|sales|sales");
  orders_->Schema = "";
  // With no schema the two schema placeholders part ways: the general one is empty and the SQL
  // Server one falls back to dbo.
  EXPECT_EQ(filler_.FillTable(*orders_, "[%tableschema%]%mssqltableschema%"), "[]dbo");

  // Without an old model the old names stay; with one that lacks the table they go.
  const std::string rename = "ALTER TABLE %oldtablename% RENAME TO %tablename%";
  EXPECT_EQ(filler_.FillTable(*orders_, rename), "ALTER TABLE %oldtablename% RENAME TO \"ORDERS\"");
  // An old model that lacks the table still counts as an old model, so the old name is replaced by
  // an empty text and two blanks remain side by side in the statement.
  auto old = NewModel("t1");
  filler_.OldModel = old.get();
  EXPECT_EQ(filler_.FillTable(*orders_, rename), "ALTER TABLE  RENAME TO \"ORDERS\"");
  auto oldOrders = std::make_unique<TVELEntity>(old.get());
  oldOrders->Name = "ORDERS_OLD";
  // The old table is found by its identifier, not by its name. Sharing the ID is what lets
  // ORDERS_OLD match ORDERS and makes a rename recognisable.
  oldOrders->ID = orders_->ID;
  old->Add(std::move(oldOrders));
  EXPECT_EQ(filler_.FillTable(*orders_, rename), "ALTER TABLE \"ORDERS_OLD\" RENAME TO \"ORDERS\"");
}

TEST_F(Filler, OldNamesComeFromTheMatchingObjects) {
  // Column constraints share identifiers with the key; a defined one would
  // be matched in its place.
  id_->SetNotNull(false);
  auto old = NewModel("t1");
  {
    TFixtureTargetsScope scope;
    old->Assign(*model_);
  }
  auto* oldOrders = dynamic_cast<TVELEntity*>(old->FindMatching(orders_));
  ASSERT_NE(oldOrders, nullptr);
  // The renames come after the copy, so both objects still match while their names differ. Doing
  // it before the copy would give both models the same names and prove nothing.
  oldOrders->GetAttribute(1)->Name = "TITLE";
  oldOrders->PKConstraint->NameTemplate = "PK_OLD";
  filler_.OldModel = old.get();
  EXPECT_EQ(filler_.FillColumn(*name_, "%oldcolumnname%/%oldcolumnname_nonfixed% > %columnname%"),
            "\"TITLE\"/TITLE > \"NAME\"");
  EXPECT_EQ(filler_.FillConstraint(*orders_->PKConstraint, "%oldconstraintname% > %constraintname% ON %oldtablename%"),
            "\"PK_OLD\" > \"PK_ORDERS\" ON \"ORDERS\"");
  // Added after the copy, this column has no counterpart in the old model, so its old name is
  // empty instead of staying as an unreplaced placeholder.
  TVELAttribute* added = Attr(orders_, "NEW", "DATE");
  EXPECT_EQ(filler_.FillColumn(*added, "[%oldcolumnname%]"), "[]");
}

TEST_F(Filler, PartsUsedOnTheirOwnComeOutFinished) {
  // The item texts are the very pairs that decoding turns into braces. They must come back
  // unchanged, which requires the fill to protect the value before the result is decoded.
  name_->DataType->SetItems("'<#', '#>'");
  EXPECT_EQ(filler_.FillDataType(*name_->DataType, "(%items%)"), "('<#', '#>')");
  // Table options may hold placeholders of their own. The group around %tablename% is resolved and
  // loses its braces, while {y} encloses no replaced placeholder and stays. The same text must
  // result when the options are filled alone and when they are nested in a table template.
  orders_->TableOptions = "ENGINE=x {%tablename%} {y}";
  EXPECT_EQ(filler_.FillTableNames(*orders_, orders_->TableOptions), "ENGINE=x \"ORDERS\" {y}");
  EXPECT_EQ(filler_.FillTable(*orders_, "X{ %tableoptions%}"), "X ENGINE=x \"ORDERS\" {y}");
}

TEST_F(Filler, CommentsStayInsideTheirLiteral) {
  // Four things happen to this text: the outer blanks go, the line break becomes one blank, the
  // quote is doubled and the braces survive. Column comments are treated differently in that they
  // keep their outer blanks.
  orders_->Comment = "  Orders {open} and\r\nit's done  ";
  EXPECT_EQ(filler_.FillTable(*orders_, "COMMENT ON TABLE %tablename%{ IS %tablecomment%}"),
            "COMMENT ON TABLE \"ORDERS\" IS 'Orders {open} and it''s done'");
  EXPECT_EQ(orders_->CommentState, 2);
  orders_->Comment = "";
  // An empty comment also takes the word IS with it, because both stand in the same group.
  EXPECT_EQ(filler_.FillTable(*orders_, "X{ IS %tablecomment%}"), "X");

  name_->Comment = " a ";  // a column comment keeps its blanks
  EXPECT_EQ(filler_.FillColumn(*name_, "%columncomment%"), "' a '");
  EXPECT_EQ(name_->CommentState, 2);
  EXPECT_EQ(id_->CommentState, 0);
}

// A value the template puts inside one of its literals is text of that
// literal: its quote is doubled there and nowhere else, once also when a
// nested fill is finished again inside its table's statement.
TEST_F(Filler, ValuesInsideATemplateLiteralDoubleTheirQuote) {
  // The name holds one quote, so whether it was doubled shows at once. The rows tell real literals
  // from look-alikes: a doubled quote does not close a literal, and an apostrophe inside a line or
  // block comment does not open one, even though a value follows it.
  name_->SetName("it's");
  struct Case {
    const char* templ;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{
           {"N'%columnname_nonfixed%'", "N'it''s'"},
           {"'%columnname_nonfixed%' = %columnname_nonfixed%", "'it''s' = it's"},
           {"'a''%columnname_nonfixed%'", "'a''it''s'"},
           {"'a' || %columnname_nonfixed%", "'a' || it's"},
           {"-- don't#13#10%columnname_nonfixed%", "-- don't\r\nit's"},
           {"/* don't */ %columnname_nonfixed%", "/* don't */ it's"},
       })
    EXPECT_EQ(filler_.FillColumn(*name_, c.templ), c.result) << c.templ;

  // The column text is produced by one fill and then passes through the table's fill. Doubling in
  // both would give four quotes for the one in the name; the expected text has two.
  settings_->SQLCreateColumn = "'%columnname_nonfixed%'";
  EXPECT_EQ(filler_.FillTable(*orders_, "(%tablecolumns%)"), "('ID','it''s')");

  // MySQL reads a backslash in a literal as an escape.
  settings_->drivername = "mysql";
  // Inside the literal the backslash and the quote are both doubled, giving a\\b''s; outside it
  // the same name appears as a\b's. Other drivers in these tests double only the quote, so the
  // driver name must be set before the fill.
  name_->SetName("a\\b's");
  EXPECT_EQ(filler_.FillColumn(*name_, "'%columnname_nonfixed%' %columnname_nonfixed%"), "'a\\\\b''s' a\\b's");
}

TEST_F(Filler, ColumnPlaceholders) {
  // Positions count from 0. The first column has no predecessor and gives FIRST, the others give
  // AFTER with the quoted name of the column before them, so ID yields 0:FIRST and NAME yields
  // 1:AFTER "ID".
  EXPECT_EQ(filler_.FillColumn(*id_, "%position%:%prevcolumnname%"), "0:FIRST");
  EXPECT_EQ(filler_.FillColumn(*name_, "%position%:%prevcolumnname%"), "1:AFTER \"ID\"");
  // The placeholder %notnull% writes whatever nullability the column has, so an explicit NULL is
  // printed too. Without any nullability the placeholder is empty and its group goes.
  name_->SetNullability("NULL");
  EXPECT_EQ(filler_.FillColumn(*name_, "%columnname% %datatype%{ %notnull%}"), "\"NAME\" VARCHAR(40) NULL");
  EXPECT_EQ(filler_.FillColumn(*name_, "%physicaldatatype%/%length%/%precision%"), "VARCHAR(40)/40/0");
  name_->SetAttributeOptions("WITH {x}");
  EXPECT_EQ(filler_.FillColumn(*name_, "{ %attributeoptions%}"), " WITH {x}");
}

TEST_F(Filler, DefaultAndCheckValuesAreProtected) {
  // Braces in a value would be taken for a group if they reached the group handling unprotected.
  // The default and the check below each hold some, and the check has an unpaired closing brace
  // that could end its own group too early.
  name_->SetDefaultValue("'{}'");
  EXPECT_EQ(filler_.FillColumn(*name_, settings_->SQLCreateColumn), "\r\n  \"NAME\" VARCHAR(40) DEFAULT '{}'");
  name_->SetCheckConstraint("VALUE <> '}'");
  // A column check is written against VALUE, and the fill puts the quoted column name in its
  // place. NAME has no nullability here, so the second group disappears.
  EXPECT_EQ(filler_.FillColumn(*name_, "{CHECK (%check%)}{ %notnull%}"), "CHECK (\"NAME\" <> '}')");
  EXPECT_EQ(name_->CheckConstraint->GenerationState, 2);

  // Nested through the table statement the protection holds.
  id_->SetDefaultValue("'#>'");
  // A nested value goes through the column's fill and then the table's, so it has to stay
  // protected across both. NAME's default was already written by a column fill above and still
  // appears: the create templates write plain values again regardless of the marks.
  const std::string table = filler_.FillTable(*orders_, settings_->SQLCreateTable);
  EXPECT_NE(table.find("\"ID\" INTEGER DEFAULT '#>' NOT NULL,"), std::string::npos) << table;
  EXPECT_NE(table.find("DEFAULT '{}'"), std::string::npos) << table;
}

// Each row puts a value that resembles template syntax next to real template syntax. If the
// inserted text were scanned again, %tablename% in the comment would turn into "ORDERS" and
// '#13#10' into a line break inside the literal.
TEST_F(Filler, ValuesAreNeverReadAgain) {
  // Each value looks like template text that a later step of its fill would
  // otherwise take up: a placeholder, an encoded line break, an escape.
  struct Case {
    const char* what;
    // A callable rather than a template text, because the rows call different fill methods on
    // different objects. The lambdas capture by reference and run in the loop below, after all the
    // values have been set.
    std::function<std::string()> fill;
    const char* result;
  };
  orders_->Comment = "Copy of %tablename% rows";
  name_->SetDefaultValue("'#13#10'");
  name_->SetCheckConstraint("\"a\" LIKE '100%notnull%'");
  id_->Comment = "<# %terminator% #13#10";
  TVELConstraint* check = orders_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  // With the name template switched off the Name field is used as it stands. That allows a name
  // that itself contains a placeholder, which must come out unexpanded inside its quotes.
  check->UseNameTemplate = false;
  check->Name = "CK_%tablename%";
  check->Value = "\"a\" LIKE '100%notnull%'";
  auto* domain = AddTop<TVELDomain>("Positive %datatype%");
  domain->DataType->SetPropertyValue("DataType", "INTEGER");
  domain->SetCheckConstraint("VALUE <> '%collate%'");
  TVELAttribute* quantity = Attr(orders_, "QTY", "INTEGER");
  // A column with a domain shows the quoted domain name as its type instead of INTEGER. The name
  // contains %datatype%, the same placeholder that is being replaced, so a repeated search would
  // find it again.
  quantity->SetDomainByName(domain->Name);
  for (const Case& c : std::vector<Case>{
           {"table comment", [&] { return filler_.FillTable(*orders_, "COMMENT ON TABLE %tablename% IS %tablecomment%"); },
            "COMMENT ON TABLE \"ORDERS\" IS 'Copy of %tablename% rows'"},
           {"column comment", [&] { return filler_.FillColumn(*id_, "%columncomment%%terminator%"); },
            "'<# %terminator% #13#10';"},
           {"default", [&] { return filler_.FillColumn(*name_, "{DEFAULT %defaultvalue%}"); }, "DEFAULT '#13#10'"},
           {"column check", [&] { return filler_.FillColumn(*name_, "{CHECK (%check%)}{ %notnull%}"); },
            "CHECK (\"a\" LIKE '100%notnull%')"},
           {"table check",
            [&] { return filler_.FillConstraint(*check, "CONSTRAINT %constraintname% CHECK (%constraint%){ %notnull%}"); },
            "CONSTRAINT \"CK_%tablename%\" CHECK (\"a\" LIKE '100%notnull%') NOT NULL"},
           {"domain", [&] { return filler_.FillDomain(*domain, settings_->SQLCreateDomain); },
            "CREATE DOMAIN \"Positive %datatype%\" AS INTEGER CHECK (VALUE <> '%collate%');"},
           {"domain as type", [&] { return filler_.FillColumn(*quantity, "%columnname% %datatype%"); },
            "\"QTY\" \"Positive %datatype%\""},
       }) {
    EXPECT_EQ(c.fill(), c.result) << c.what;
  }

  // Nested in the table statement the column values stay as written.
  const std::string table = filler_.FillTable(*orders_, settings_->SQLCreateTable);
  EXPECT_NE(table.find("\"NAME\" VARCHAR(40) DEFAULT '#13#10',"), std::string::npos)
      << table;
}

TEST_F(Filler, ColumnConstraintForms) {
  name_->SetDefaultValue("'x'");
  const std::string templ = "%columnname%{ %defaultconstraint%}{ %notnullconstraint%}";
  EXPECT_EQ(filler_.FillColumn(*name_, templ), "\"NAME\"");  // t1 has no such templates
  // Both forms were empty before because their templates are. Once the templates exist, NAME still
  // shows no NOT NULL, as it has no nullability, and ID shows no DEFAULT, so an empty group can
  // come from the template or from the column.
  settings_->SQLCreateDefaultConstraint = "DEFAULT %defaultvalue%";
  settings_->SQLCreateNotNullConstraint = "NOT NULL";
  EXPECT_EQ(filler_.FillColumn(*name_, templ), "\"NAME\" DEFAULT 'x'");
  // Unlike %defaultvalue%, the constraint form looks at this mark before it writes.
  EXPECT_EQ(name_->DefaultConstraint->GenerationState, 2);
  // Once emitted, the form comes out empty.
  EXPECT_EQ(filler_.FillColumn(*name_, templ), "\"NAME\"");
  EXPECT_EQ(filler_.FillColumn(*id_, templ), "\"ID\" NOT NULL");
}

TEST_F(Filler, SqliteAutoIncrementKey) {
  // SQLite accepts AUTOINCREMENT only on a single INTEGER PRIMARY KEY column, so the key has to be
  // written inside the column definition. The placeholder then marks the key as emitted, which
  // keeps the table statement from adding it a second time.
  id_->DataType->SetAutoNumber(true);
  const std::string templ = "%columnname% %datatype%{ %sqliteautoincpk%}";
  EXPECT_EQ(filler_.FillColumn(*id_, templ), "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT");
  EXPECT_EQ(orders_->PKConstraint->GenerationState, 2);

  // The reset matters for the check below: with the mark still at 2, an untouched key could not be
  // told from one just emitted. Adding NAME makes a key of two columns, for which the placeholder
  // is empty and leaves the mark at 0.
  orders_->PKConstraint->GenerationState = 0;
  orders_->AddToPrimaryKey(*name_);
  EXPECT_EQ(filler_.FillColumn(*id_, templ), "\"ID\" INTEGER");
  EXPECT_EQ(orders_->PKConstraint->GenerationState, 0);
  EXPECT_EQ(filler_.FillColumn(*id_, "%db2autoinc%"),
            "generated always as identity (start with 0, increment by 1, no cache)");
}

TEST_F(Filler, EmitMarks) {
  TVELConstraint& key = *orders_->PKConstraint;
  // An empty template means that the target has no such statement. Nothing is written and the key
  // is not marked, so it stays open for another template.
  EXPECT_EQ(filler_.EmitConstraint(key, ""), "");
  EXPECT_EQ(key.GenerationState, 0);
  // A disabled template still counts as emitted.
  EXPECT_EQ(filler_.EmitConstraint(key, "*PRIMARY KEY"), "");
  EXPECT_EQ(key.GenerationState, 2);
  // This template is usable, yet the result is empty: the mark left by the disabled template just
  // before already counts.
  EXPECT_EQ(filler_.EmitConstraint(key, kKeyTemplate), "");

  TVELIndex* index = orders_->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "IX_NAME";
  index->AddColumn(name_, "");
  // Only an explicit sort option is written. The first column gets DESC after its name, and the
  // second, which has none, gets just its name.
  index->GetColumn(0)->SortOption = "DESC";
  index->AddColumn(id_, "");
  index->GenerationState = 2;  // never looked at
  EXPECT_EQ(filler_.EmitIndex(*index, settings_->SQLCreateIndex),
            "CREATE INDEX \"IX_NAME\" ON \"ORDERS\" (\"NAME\" DESC,\"ID\");");
  index->GenerationState = 0;
  EXPECT_EQ(filler_.EmitIndex(*index, "*CREATE INDEX"), "");
  EXPECT_EQ(index->GenerationState, 2);

  // An empty column template leaves one comma fewer than columns.
  settings_->SQLIndexColumn = "";
  // Both column texts are empty and only the separator between two entries is left. The list is
  // joined without looking at whether an entry has any text.
  EXPECT_EQ(filler_.FillIndexColumns(*index), ",");
  index->IndexOptions = "WITH (a={b})";
  orders_->Schema = "s";
  // For an index the schema comes out quoted, whereas the table and trigger fills give the bare
  // name for the same placeholder.
  EXPECT_EQ(filler_.FillIndex(*index, "%tableschema%/%indexoptions%"), "\"s\"/WITH (a={b})");
}

TEST_F(Filler, TableConstraintsList) {
  TVELConstraint* check = orders_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  check->UseNameTemplate = false;
  check->Name = "CK_A";
  check->Value = "ID > 0";
  TVELConstraint* unique = orders_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unique->UseNameTemplate = false;
  unique->Name = "UQ_NAME";
  unique->AttributeIDs.AddAttribute(*name_);
  settings_->SQLCreateCheckConstraint = "CONSTRAINT %constraintname% CHECK (%constraint%)";
  settings_->SQLCreateUniqueConstraint = "CONSTRAINT %constraintname% UNIQUE (%constraintcolumns%)";
  // Nothing selected (as in a model read from its file): every constraint counts.
  EXPECT_EQ(filler_.FillTableConstraints(*orders_),
            "CONSTRAINT \"CK_A\" CHECK (ID > 0),CONSTRAINT \"UQ_NAME\" UNIQUE (\"NAME\")");
  // The first list has marked both constraints, so without this reset the next result would be
  // empty or reduced to separators whatever the selection.
  check->GenerationState = unique->GenerationState = 0;
  filler_.OnlySelected = true;
  EXPECT_EQ(filler_.FillTableConstraints(*orders_), "");  // none selected
  // Both constraints are selected now, so each takes a place in the list. The check was emitted
  // before and contributes no text, which leaves the comma in front of the unique constraint.
  check->Selected = unique->Selected = true;
  check->GenerationState = 2;  // emitted before: only its separator remains
  EXPECT_EQ(filler_.FillTableConstraints(*orders_), ",CONSTRAINT \"UQ_NAME\" UNIQUE (\"NAME\")");
  EXPECT_EQ(unique->GenerationState, 2);
}

// Builds a second table whose ORDER_ID refers to ORDERS, then reads the foreign key through both
// its child and its parent. A relationship owns its constraint, and the pair is given as parent
// column first, child column second.
TEST_F(Filler, ForeignKeys) {
  TVELEntity* lines = AddEntity("LINES");
  TVELAttribute* orderID = Attr(lines, "ORDER_ID", "INTEGER");
  auto rel = std::make_unique<TVELRelationship>(model_.get());
  rel->ID = model_->NewID();
  rel->ParentObjectID = orders_->ID;
  rel->ChildObjectID = lines->ID;
  rel->UpdateRule = TVELReferentialAction::Restrict;
  // The model takes ownership here; the returned plain pointer is what remains usable, as rel is
  // empty after the move.
  TVELRelationship* relationship = model_->Add(std::move(rel));
  relationship->AddPair(id_->ID, orderID->ID);
  TVELConstraint& fk = *relationship->FKConstraint;
  fk.UseNameTemplate = false;
  fk.Name = "FK_LINES";
  lines->GetFKConstraints();  // binds the key's columns
  // Only the update rule is set, so the group of the delete rule vanishes and that of the update
  // rule stays. The unquoted parent name shows that the naming forms of a table also exist for the
  // parent.
  EXPECT_EQ(filler_.FillConstraint(fk, "%childtablename%(%childcolumns%) -> %parentnonquotedqualifiedtablename%"
                                       "(%parentcolumns%){ %deleterule%}{ %updaterule%}"),
            "\"LINES\"(\"ORDER_ID\") -> ORDERS(\"ID\") ON UPDATE RESTRICT");
  // Other kinds have no parent.
  EXPECT_EQ(filler_.FillConstraint(*orders_->PKConstraint, "[%parenttablename%%parentcolumns%%updaterule%]"), "[]");

  settings_->SQLCreateFKConstraint = "FOREIGN KEY (%constraintcolumns%) REFERENCES %parenttablename%";
  filler_.OnlySelected = true;
  EXPECT_EQ(filler_.FillTableConstraints(*lines), "");  // not selected
  // With OnlySelected on, the key is skipped until this flag is set. The skipped call left it
  // unmarked, so it can still be written into the table statement below.
  fk.Selected = true;
  settings_->SQLCreateTable = "CREATE TABLE %tablename% (%tablecolumns%{, %tableconstraints%})";
  settings_->SQLCreateColumn = "%columnname%";
  EXPECT_EQ(filler_.FillTable(*lines, settings_->SQLCreateTable),
            "CREATE TABLE \"LINES\" (\"ORDER_ID\", FOREIGN KEY (\"ORDER_ID\") REFERENCES \"ORDERS\")");
  EXPECT_EQ(fk.GenerationState, 2);
}

// The trigger's code refers to a column and a sequence that the trigger does not hold itself. They
// are found through ID, whose TriggerID points to the trigger and whose SequenceID points to S1,
// so all these links must be set before the fill.
TEST_F(Filler, TriggerFillsItsColumnAndSequence) {
  settings_->simulateautonumber = 2;
  auto* sequence = AddTop<TVELSequence>("S1");
  auto* trigger = orders_->AddChild<TVELTrigger>(false);
  trigger->Name = "TR";
  trigger->Code = "CREATE TRIGGER %triggername% ON %tablename% SET NEW.%columnname% = NEXT VALUE FOR %seqname%";
  id_->SequenceID = sequence->ID;
  id_->AutoNumberTrigger = true;
  id_->TriggerID = trigger->ID;
  const std::string templ = "%triggercode%{ -- %nonquotedsimpletriggername%}%terminator%";
  EXPECT_EQ(filler_.FillTrigger(*trigger, templ),
            "CREATE TRIGGER \"TR\" ON \"ORDERS\" SET NEW.\"ID\" = NEXT VALUE FOR \"S1\" -- TR;");
  // The trigger has no schema of its own set here; its qualified name follows the schema of its
  // table.
  orders_->Schema = "s";
  EXPECT_EQ(filler_.FillTrigger(*trigger, "%triggername% %tableschema%"), "\"s\".\"TR\" s");
}

// Whether a routine is a function is read from the head of its code, ignoring case and allowing a
// line break between the words. The word function further down, as in the SELECT, does not count,
// and empty code keeps the procedure form.
TEST_F(Filler, DropProcedureOfAFunction) {
  auto* p1 = AddTop<TVELProcedure>("P1");
  struct Case {
    const char* code;
    const char* drop;
  };
  for (const Case& c : std::vector<Case>{
           {"CREATE OR REPLACE FUNCTION %procname%(a integer) RETURNS integer AS $$ SELECT a $$;",
            "DROP FUNCTION \"P1\";"},
           {"create\r\nfunction p1() returns int", "DROP FUNCTION \"P1\";"},
           {"CREATE FUNCTION %procname%", "DROP FUNCTION \"P1\";"},
           {"CREATE OR REPLACE PROCEDURE p1(a integer)", "DROP PROCEDURE \"P1\";"},
           {"CREATE PROCEDURE p1 AS SELECT function FROM t", "DROP PROCEDURE \"P1\";"},
           {"", "DROP PROCEDURE \"P1\";"},
       }) {
    p1->Code = c.code;
    EXPECT_EQ(filler_.FillProcedure(*p1, settings_->SQLDropProcedure), c.drop) << c.code;
  }
  // Only a statement that begins with the drop is switched.
  p1->Code = "CREATE FUNCTION f()";
  // The code is a function, yet the text stays as it is because the template starts with comment
  // signs and not with the drop itself.
  EXPECT_EQ(filler_.FillProcedure(*p1, "-- DROP PROCEDURE %procname%"), "-- DROP PROCEDURE \"P1\"");
}

// A drop names the routine by its arguments as the code writes them, so an
// overloaded name drops the one routine; defaults are left out (a drop takes
// none) and an aggregate is dropped as one.
TEST_F(Filler, DropNamesARoutineByItsArguments) {
  auto* p1 = AddTop<TVELProcedure>("P1");
  const std::string templ = "DROP PROCEDURE %procname%%procsignature%";
  // The argument list is cut with regard to quotes and nested brackets: the comma in 'x, y' and
  // the one in numeric(10,2) separate nothing, and the parenthesis in the name "p(1)" does not
  // start the list. An empty list still gives (), while a routine without a list gives none.
  // Old-style aggregates carry their type in BASETYPE, where 'any' becomes an asterisk.
  for (const auto& c : std::initializer_list<std::pair<const char*, const char*>>{
           {"CREATE FUNCTION p1(a integer, b text DEFAULT 'x, y') RETURNS int", "DROP FUNCTION \"P1\"(a integer, b text)"},
           {"CREATE OR REPLACE FUNCTION public.p1(x numeric(10,2), VARIADIC v text[] = '{}') RETURNS int",
            "DROP FUNCTION \"P1\"(x numeric(10,2), VARIADIC v text[])"},
           {"CREATE FUNCTION \"p(1)\" (\"a,b\" integer, OUT r integer) AS $$ SELECT 1 $$",
            "DROP FUNCTION \"P1\"(\"a,b\" integer, OUT r integer)"},
           {"CREATE FUNCTION p1() RETURNS int", "DROP FUNCTION \"P1\"()"},
           {"CREATE PROCEDURE p1(IN a integer /* the count */)", "DROP PROCEDURE \"P1\"(IN a integer)"},
           {"CREATE AGGREGATE group_concat(text) (SFUNC = _group_concat, STYPE = text)",
            "DROP AGGREGATE \"P1\"(text)"},
           {"CREATE AGGREGATE mode(ORDER BY anyelement) (SFUNC = f, STYPE = internal)",
            "DROP AGGREGATE \"P1\"(ORDER BY anyelement)"},
           {"CREATE AGGREGATE old_sum (BASETYPE = int4, SFUNC = int4pl, STYPE = int4)", "DROP AGGREGATE \"P1\"(int4)"},
           {"CREATE AGGREGATE old_count (BASETYPE = 'any', SFUNC = f, STYPE = int8)", "DROP AGGREGATE \"P1\"(*)"},
           {"CREATE PROCEDURE p1 AS BEGIN END", "DROP PROCEDURE \"P1\""},
           {"", "DROP PROCEDURE \"P1\""},
       }) {
    p1->Code = c.first;
    EXPECT_EQ(filler_.FillProcedure(*p1, templ), c.second) << c.first;
  }
}

TEST_F(Filler, CodeObjects) {
  auto* p1 = AddTop<TVELProcedure>("P1");
  p1->Code = "CREATE PROCEDURE P1 (a int, b int) AS BEGIN END";
  // The parameters are the text between the outer parentheses without the parentheses themselves.
  // Code that has no parameter list gives an empty text, not an error.
  EXPECT_EQ(filler_.FillProcedure(*p1, "[%procparams%]"), "[a int, b int]");
  p1->Code = "CREATE PROCEDURE P1 AS BEGIN END";
  EXPECT_EQ(filler_.FillProcedure(*p1, "[%procparams%]"), "[]");
  // The code fills placeholders written in it.
  p1->Code = "CREATE PROCEDURE %procname%#13#10AS";
  EXPECT_EQ(filler_.FillProcedure(*p1, settings_->SQLCreateProcedure), "CREATE PROCEDURE \"P1\"\r\nAS");

  auto* view = AddTop<TVELView>("V1");
  // These JSON operators contain #>, which template decoding would turn into a closing brace, and
  // the paths contain braces. View code must pass through untouched, so the result is compared
  // with the code itself.
  view->Code = "CREATE VIEW v AS SELECT data #> '{a}', data #>> '{b}' FROM t";
  EXPECT_EQ(filler_.FillView(*view, settings_->SQLCreateView), view->Code);
  view->Comment = "c";
  EXPECT_EQ(filler_.FillView(*view, "%viewcode%{%terminator% -- %viewcomment%}"), view->Code + "; -- 'c'");
  EXPECT_EQ(view->CommentState, 2);

  auto* rule = AddTop<TVELRule>("R1");
  rule->Code = "x(@a int)";
  rule->RuleType = "INSERT";
  EXPECT_EQ(filler_.FillRule(*rule, "%rulename% %ruletype% %ruleparams%"), "\"R1\" INSERT @a int");
}

TEST_F(Filler, DomainTargetForms) {
  auto* d1 = AddTop<TVELDomain>("D1");
  d1->DataType->SetPropertyValue("DataType", "VARCHAR");
  d1->DataType->SetLength("20");
  // A type with a length is quoted because of its parentheses, while plain INTEGER is not. The
  // last argument is the nullability, given as 'NULL' for this domain.
  EXPECT_EQ(filler_.FillDomain(*d1, "%mssqladdtype%"), "EXEC sp_addtype D1, 'VARCHAR(20)','NULL'");
  d1->DataType->SetPropertyValue("DataType", "INTEGER");
  EXPECT_EQ(filler_.FillDomain(*d1, "%mssqladdtype%"), "EXEC sp_addtype D1, INTEGER,'NULL'");
  EXPECT_EQ(filler_.FillDomain(*d1, "%mssqldroptype%"), "EXEC sp_droptype D1");
  EXPECT_EQ(filler_.FillDomain(*d1, "X{ %mssqlrule%}{ %mssqldefault%}"), "X");

  auto* qty = AddTop<TVELDomain>("Qty");
  qty->DataType->SetPropertyValue("DataType", "INTEGER");
  // A SQL Server rule needs a variable where a domain check says VALUE. Only the keyword is
  // exchanged: 'value1' inside the literal has to stay, so a plain text search would not do.
  qty->SetCheckConstraint("VALUE IN ('value1', 'x')");
  EXPECT_EQ(filler_.FillDomain(*qty, "%mssqlrule%"), "CREATE RULE Qty_RULE AS @value IN ('value1', 'x')");
  struct Case {
    const char* check;
    const char* rule;
  };
  // The keyword is matched as a whole word in any case. A name already written with @ gets no
  // second one, a name in square brackets is an identifier and stays, and longer names such as
  // VALUE2 are left alone.
  for (const Case& c : std::vector<Case>{
           {"value > 0 AND Value < 9", "@value > 0 AND @value < 9"},
           {"@value > 0", "@value > 0"},
           {"[value] > 0 OR VALUES_X = 1 OR VALUE2 = 1", "[value] > 0 OR VALUES_X = 1 OR VALUE2 = 1"},
           {"(VALUE)", "(@value)"},
       }) {
    qty->SetCheckConstraint(c.check);
    EXPECT_EQ(filler_.FillDomain(*qty, "%mssqlrule%"), std::string("CREATE RULE Qty_RULE AS ") + c.rule) << c.check;
  }
  qty->SetDefaultValue("0");
  EXPECT_EQ(filler_.FillDomain(*qty, "%mssqlbindefault%;%mssqlunbindrule%"),
            "EXEC sp_bindefault 'Qty_DFT', 'Qty';EXEC sp_unbindrule Qty");
  qty->SetCheckConstraint("VALUE > 0");
  // The rule form alone uses the variable. In the ordinary CREATE DOMAIN the same check keeps
  // VALUE as written.
  EXPECT_EQ(filler_.FillDomain(*qty, settings_->SQLCreateDomain),
            "CREATE DOMAIN \"Qty\" AS INTEGER DEFAULT 0 CHECK (VALUE > 0);");
}

TEST_F(Filler, Sequences) {
  auto* seq = AddTop<TVELSequence>("S1");
  seq->Seed = 5;
  seq->Increment = 2;
  EXPECT_EQ(filler_.FillSequence(*seq, settings_->SQLCreateSequence), "CREATE SEQUENCE \"S1\" START WITH 5 INCREMENT BY 2;");
  struct Case {
    const char* max;
    const char* cacheCode;
    const char* cache;
    const char* result;
  };
  // A blank maximum and the word itself, in any case and with outer blanks, both give NOMAXVALUE;
  // a number gives MAXVALUE with that number. The cache size is written only with the code CACHE,
  // so 20 is ignored beside NoCache.
  for (const Case& c : std::vector<Case>{
           {"", "", "", "NOMAXVALUE|"},
           {" nomaxvalue ", "NoCache", "20", "NOMAXVALUE|NoCache"},
           {"99", "CACHE", "20", "MAXVALUE 99|CACHE 20"},
       }) {
    seq->MaxValue = c.max;
    seq->CacheCode = c.cacheCode;
    seq->Cache = c.cache;
    EXPECT_EQ(filler_.FillSequence(*seq, "%oraseqmax%|%oraseqcache%"), c.result) << c.max;
  }
}

}  // namespace

namespace {

// Covers the functions that return a finished script for an object. They use the fills and so
// touch the marks on the way, but are expected to put them back, which the tests check by
// comparing Marks before and after or by calling twice.
class ModelScripts : public Filler {
protected:
  // Every generation and comment mark of the table's objects, in a fixed order.
  std::vector<int> Marks() {
    std::vector<int> marks;
    // Adds two entries for an object, so a column with its three constraints contributes eight.
    // Vectors can be compared only while the table keeps the same columns, constraints and
    // indexes; take the first snapshot after the setup is complete.
    auto add = [&](const TVELDatabaseObject* o) {
      marks.push_back(o->GenerationState);
      marks.push_back(o->CommentState);
    };
    add(orders_);
    add(orders_->PKConstraint.get());
    for (int i = 0; i < orders_->Attributes.Count(); ++i) {
      TVELAttribute* a = orders_->GetAttribute(i);
      add(a);
      add(a->NotNullConstraint.get());
      add(a->DefaultConstraint.get());
      add(a->CheckConstraint.get());
    }
    for (int i = 0; i < orders_->TableConstraints.Count(); ++i) add(orders_->GetTableConstraint(i));
    for (int i = 0; i < orders_->Indexes.Count(); ++i) add(orders_->GetIndex(i));
    return marks;
  }
  TVELConstraint* AddCheck(const std::string& name, const std::string& value) {
    TVELConstraint* c = orders_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    c->UseNameTemplate = false;
    c->Name = name;
    c->Value = value;
    return c;
  }
};

// Shared by the table script tests as their first block. It must agree with the fixture's columns
// and with the create templates of t1.
const char* const kOrdersTable =
    "CREATE TABLE \"ORDERS\" (\r\n"
    "  \"ID\" INTEGER NOT NULL,\r\n"
    "  \"NAME\" VARCHAR(40),\r\n"
    "  CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ID\"));";

TEST_F(ModelScripts, TableScriptBlocksAndMarks) {
  AddCheck("CK_ID", "ID > 0");
  TVELIndex* index = orders_->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "IX_NAME";
  index->AddColumn(name_, "");
  const std::string expected = std::string(kOrdersTable) +
                               "\r\n\r\nALTER TABLE \"ORDERS\" ADD CONSTRAINT \"CK_ID\" CHECK (ID > 0);"
                               "\r\n\r\nCREATE INDEX \"IX_NAME\" ON \"ORDERS\" (\"NAME\");";
  const std::vector<int> before = Marks();
  // The script is asked for twice on purpose. Had the first call left the key at state 2, the
  // second would lack the PRIMARY KEY line.
  EXPECT_EQ(GetCreateTableScript(*orders_, settings_, true, true), expected);
  EXPECT_EQ(Marks(), before);
  EXPECT_EQ(GetCreateTableScript(*orders_, settings_, true, true), expected);

  // Comment placeholders in the create templates leave no mark behind either.
  settings_->SQLCreateTable = "CREATE TABLE %tablename% (%tablecolumns%) -- %tablecomment%%terminator%";
  settings_->SQLCreateColumn = "%columnname% %datatype% -- %columncomment%";
  orders_->Comment = "t";
  const std::string withComments = GetCreateTableScript(*orders_, settings_, true, true);
  EXPECT_EQ(Marks(), before);
  EXPECT_EQ(GetCreateTableScript(*orders_, settings_, true, true), withComments);
  // Without the key in the table statement it gets its own line.
  EXPECT_NE(withComments.find("ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ID\");"),
            std::string::npos)
      << withComments;
}

TEST_F(ModelScripts, TableScriptWithoutConstraintsOrIndexes) {
  EXPECT_EQ(GetCreateTableScript(*orders_, settings_, true, true), kOrdersTable);
  auto* trigger = orders_->AddChild<TVELTrigger>(false);
  trigger->Name = "TR1";
  trigger->Code = "CREATE TRIGGER %triggername% ON %tablename%%terminator%";
  EXPECT_EQ(GetCreateTableScript(*orders_, settings_, true, true), kOrdersTable);
  // The last argument decides about triggers: true leaves TR1 out, false appends its filled code
  // after a blank line.
  EXPECT_EQ(GetCreateTableScript(*orders_, settings_, true, false),
            std::string(kOrdersTable) + "\r\n\r\nCREATE TRIGGER \"TR1\" ON \"ORDERS\";");
}

// The full script adds to the table statement the foreign key and the comments of the table and
// its columns. The key follows after a blank line and each comment after a single line break. The
// braces in the column comment test that the text survives here too.
TEST_F(ModelScripts, FullScriptAddsForeignKeysAndComments) {
  TVELEntity* lines = AddEntity("LINES");
  TVELAttribute* orderID = Attr(lines, "ORDER_ID", "INTEGER");
  auto rel = std::make_unique<TVELRelationship>(model_.get());
  rel->ID = model_->NewID();
  rel->ParentObjectID = orders_->ID;
  rel->ChildObjectID = lines->ID;
  rel->DeleteRule = TVELReferentialAction::Cascade;
  TVELRelationship* relationship = model_->Add(std::move(rel));
  relationship->AddPair(id_->ID, orderID->ID);
  relationship->FKConstraint->UseNameTemplate = false;
  relationship->FKConstraint->Name = "FK_LINES";
  relationship->FKConstraint->Selected = true;
  lines->Comment = "Order lines";
  orderID->Comment = "{x}";

  const std::string full = GetFullCreateScript(*lines, settings_, true);
  EXPECT_EQ(full,
            "CREATE TABLE \"LINES\" (\r\n  \"ORDER_ID\" INTEGER);"
            "\r\n\r\nALTER TABLE \"LINES\" ADD CONSTRAINT \"FK_LINES\" FOREIGN KEY (\"ORDER_ID\") REFERENCES "
            "\"ORDERS\" (\"ID\") ON DELETE CASCADE;"
            "\r\nCOMMENT ON TABLE \"LINES\" IS 'Order lines';"
            "\r\nCOMMENT ON COLUMN \"LINES\".\"ORDER_ID\" IS '{x}';");
  // The foreign key stays emitted; the comments do not count as emitted.
  EXPECT_EQ(relationship->FKConstraint->GenerationState, 2);
  EXPECT_EQ(lines->CommentState, 0);
  EXPECT_EQ(orderID->CommentState, 0);
}

TEST_F(ModelScripts, ObjectStatements) {
  name_->SetDefaultValue("'{}'");
  // A value other than the default 0, so the check below can tell a restored mark from one that
  // was merely cleared.
  name_->CommentState = 1;
  EXPECT_EQ(GetColumnDefinitionSQL(*name_, settings_), "\r\n  \"NAME\" VARCHAR(40) DEFAULT '{}'");
  EXPECT_EQ(name_->DefaultConstraint->GenerationState, 0);
  EXPECT_EQ(name_->NotNullConstraint->GenerationState, 0);
  EXPECT_EQ(name_->CommentState, 1);

  TVELIndex* index = orders_->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "IX_ID";
  index->AddColumn(id_, "");
  settings_->SQLCreateIndex = "CREATE INDEX %indexname% ON %tablename% (%indexcolumns%) -- %indexcomment%";
  // The comment placeholder stands outside any group and the index has no comment, so the text
  // before it stays, including its trailing blank.
  EXPECT_EQ(GetCreateScript(*index, settings_), "CREATE INDEX \"IX_ID\" ON \"ORDERS\" (\"ID\") -- ");
  EXPECT_EQ(index->GenerationState, 0);
  EXPECT_EQ(index->CommentState, 0);

  TVELConstraint* check = AddCheck("CK_ID", "ID > 0");
  // The constraint picks its add template by its kind. A constraint whose kind has no template in
  // the settings, or one created without a kind as below, gives an empty text.
  EXPECT_EQ(check->GetAddConstraintTemplate(), settings_->SQLAddCheckConstraint);
  EXPECT_EQ(GetAddConstraintSQL(*check, settings_), "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"CK_ID\" CHECK (ID > 0);");
  EXPECT_EQ(GetAddConstraintSQL(*orders_->PKConstraint, settings_),
            "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ID\");");
  EXPECT_EQ(name_->DefaultConstraint->GetAddConstraintTemplate(), "");  // t1 has none
  TVELConstraint unknown(orders_);
  EXPECT_EQ(unknown.GetAddConstraintTemplate(), "");

  auto* domain = AddTop<TVELDomain>("Qty");
  domain->DataType->SetPropertyValue("DataType", "INTEGER");
  domain->SetCheckConstraint("VALUE > 0");
  EXPECT_EQ(GetCreateScript(*domain, settings_), "CREATE DOMAIN \"Qty\" AS INTEGER CHECK (VALUE > 0);");
  auto* sequence = AddTop<TVELSequence>("S1");
  settings_->SQLCreateSequence = "CREATE SEQUENCE %seqname%{ COMMENT %seqcomment%}%terminator%";
  sequence->Comment = "n";
  EXPECT_EQ(GetCreateSQL(*sequence, settings_), "CREATE SEQUENCE \"S1\" COMMENT 'n';");
  EXPECT_EQ(sequence->CommentState, 0);
}

}  // namespace

namespace {

// Compares two models. The old one starts as a full copy, so each test begins without differences
// and introduces just those it wants to see marked.
class DifferenceMarks : public Filler {
protected:
  void SetUp() override {
    Filler::SetUp();
    view_ = AddTop<TVELView>("V1");
    view_->Code = "CREATE VIEW V1 AS SELECT 1";
    domain_ = AddTop<TVELDomain>("D1");
    domain_->DataType->SetPropertyValue("DataType", "INTEGER");
    sequence_ = AddTop<TVELSequence>("S1");
    old_ = NewModel("t1");
    // The copy has to come last, when the view, the domain and the sequence exist; otherwise they
    // would count as added.
    Copy();
  }
  void Copy() {
    TFixtureTargetsScope scope;
    old_->Assign(*model_);
  }
  template <class T>
  T* Old(const TVELNamedObject* newer) {
    // Gives the counterpart in the old model so a test can alter one side only. The result is null
    // when there is no match or it is of another type, so use it for objects that were present at
    // the last copy.
    return dynamic_cast<T*>(old_->FindMatching(newer));
  }
  // Each object's marks as "C", "R", "A" letters, new model first.
  std::string Flags() {
    std::string out;
    for (TVELDataDictionary* model : {model_.get(), old_.get()}) {
      for (TVELNamedObject* object : *model) {
        const auto* o = dynamic_cast<TVELDatabaseObject*>(object);
        // An object without marks shows its name and a colon only; a changed V1 reads "V1:C ". The
        // bar after each model separates new from old, so one string comparison covers both sides
        // and their order.
        out += o->GetName() + ":" + (o->Changed ? "C" : "") + (o->Removed ? "R" : "") + (o->Added ? "A" : "") + " ";
      }
      out += "| ";
    }
    return out;
  }

  std::unique_ptr<TVELDataDictionary> old_;
  TVELView* view_ = nullptr;
  TVELDomain* domain_ = nullptr;
  TVELSequence* sequence_ = nullptr;
};

TEST_F(DifferenceMarks, EqualModelsGetNoMark) {
  // Marks of an earlier run are cleared; the generation marks are not touched.
  view_->Changed = true;
  view_->GenerationState = 1;
  id_->CommentState = 1;
  // Both models get a column template with a comment placeholder, so comparing the columns runs a
  // fill that would set comment marks. CommentState was set to 1 above and must still be 1
  // afterwards.
  for (TVELDataDictionary* model : {model_.get(), old_.get()})
    model->DatabaseSettings->SQLCreateColumn = "%columnname% -- %columncomment%";
  MarkDifferences(*model_, *old_, model_->DatabaseSettings.get());
  EXPECT_EQ(Flags(), "ORDERS: V1: D1: S1: | ORDERS: V1: D1: S1: | ");
  EXPECT_EQ(view_->GenerationState, 1);
  EXPECT_EQ(id_->CommentState, 1);
  EXPECT_EQ(orders_->PKConstraint->GenerationState, 0);
}

// Three objects are altered in the old model and one column is added in the new one, which counts
// as a change of ORDERS. P1 exists only in the new model and P0 only in the old one.
TEST_F(DifferenceMarks, ChangedRemovedAndAdded) {
  Old<TVELView>(view_)->Schema = "other";
  Attr(orders_, "EXTRA", "DATE");
  Old<TVELSequence>(sequence_)->Increment = 5;
  Old<TVELDomain>(domain_)->SetDefaultValue("1");
  auto* p1 = AddTop<TVELProcedure>("P1");
  p1->Code = "x";
  auto gone = std::make_unique<TVELProcedure>(old_.get());
  gone->Name = "P0";
  gone->ID = 900;
  gone->Code = "y";
  old_->Add(std::move(gone));
  MarkDifferences(*model_, *old_, model_->DatabaseSettings.get());
  // A change is marked on both sides, an addition only in the new model and a removal only in the
  // old one.
  EXPECT_EQ(Flags(), "ORDERS:C V1:C D1:C S1:C P1:A | ORDERS:C V1:C D1:C S1:C P0:R | ");

  // Rules are not compared.
  auto* rule = AddTop<TVELRule>("R1");
  rule->Code = "a";
  // Copying again gives the old model its own R1, so the rules match and differ only in their
  // code. Without it R1 would merely be new, and the missing change mark would prove nothing.
  Copy();
  Old<TVELRule>(rule)->Code = "b";
  MarkDifferences(*model_, *old_, model_->DatabaseSettings.get());
  EXPECT_FALSE(rule->Changed);
}

}  // namespace

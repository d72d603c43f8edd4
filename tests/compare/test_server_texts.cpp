#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>
#include <string>

#include "compare/zServerTexts.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zSequence.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zView.h"
#include "zModelTestSupport.h"

namespace {

// A server that knows a fixed set of texts and refuses every other one.
class TFakeServer : public TVELServerTexts {
public:
  std::map<std::string, std::string> Checks, Defaults, DomainChecks, Views, Predicates;
  std::vector<std::string> AskedPredicates;
  std::string TableCheck(const TVELEntity&, const std::string& text) override { return Checks[text]; }
  std::string ColumnDefault(const TVELAttribute&, const std::string& text) override { return Defaults[text]; }
  std::string DomainCheck(const TVELDomain&, const std::string& text) override { return DomainChecks[text]; }
  std::string ViewQuery(const TVELView&, const std::string& text) override { return Views[text]; }
  std::string IndexPredicate(const TVELIndex&, const std::string& text) override {
    AskedPredicates.push_back(text);
    return Predicates[text];
  }
  void CompleteSequence(TVELSequence& sequence) override {
    if (sequence.MinValue.empty()) sequence.MinValue = "1";
  }
  std::string ColumnCheckName(const TVELEntity& table, const TVELAttribute& column) override {
    return table.GetName() + "_" + column.GetName() + "_check";
  }
};

}  // namespace

TEST(ServerTexts, ViewHeadersSplitFromTheirQuery) {
  const struct {
    const char* code;
    const char* query;
  } cases[] = {
      {"CREATE VIEW v AS SELECT 1", "SELECT 1"},
      {"create or replace view %viewname%\r\nAS\r\n SELECT a\r\nFROM t;", "SELECT a\r\nFROM t;"},
      {"CREATE VIEW \"as view\" (x, y) AS SELECT a, b FROM t", "SELECT a, b FROM t"},
      {"CREATE VIEW `v` AS select `t`.`a` AS `a` from `t`", "select `t`.`a` AS `a` from `t`"},
      {"CREATE MATERIALIZED VIEW m AS SELECT 1", "SELECT 1"},
      {"SELECT 1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitViewCode(c.code).second, c.query) << c.code;
}

// Each kind of text takes the server's form; a text the server refuses stays
// as written; a table check named as the server names a column's check goes
// back onto its column; a column keeps leaving its check to its domain.
TEST(ServerTexts, EveryTextTakesTheServersFormOrStaysAsWritten) {
  auto model = NewModel("full");
  auto* domain = AddTopObject<TVELDomain>(*model, "email");
  domain->DataType->SetPropertyValue("DataType", "VARCHAR");
  domain->SetCheckConstraint("VALUE LIKE '%@%'");
  TVELEntity* table = AddNamedEntity(*model, "customer");
  TVELAttribute* email = AddTypedAttribute(*table, "email", "VARCHAR");
  email->SetDomainID(domain->ID);
  email->SetCheckConstraint("VALUE LIKE '%@%'");
  TVELAttribute* age = AddTypedAttribute(*table, "age", "INTEGER");
  TVELAttribute* size = AddTypedAttribute(*table, "size", "INTEGER");
  size->SetCheckConstraint("size > 0");
  size->SetDefaultValue("1");
  TVELConstraint* ageCheck = table->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  ageCheck->UseNameTemplate = false;
  ageCheck->Name = "customer_age_check";
  ageCheck->Value = "age >= 0";
  TVELConstraint* other = table->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  other->UseNameTemplate = false;
  other->Name = "sensible";
  other->Value = "age < size";
  auto* view = AddTopObject<TVELView>(*model, "adults");
  view->Code = "CREATE VIEW adults AS SELECT * FROM customer";
  auto* sequence = AddTopObject<TVELSequence>(*model, "numbers");

  TFakeServer server;
  server.DomainChecks["VALUE LIKE '%@%'"] = "((VALUE)::text ~~ '%@%'::text)";
  server.Checks["age >= 0"] = "(age >= 0)";
  server.Checks["age < size"] = "(age < size)";
  server.Defaults["1"] = "1";
  server.Views["SELECT * FROM customer"] = " SELECT customer.email FROM customer;";
  NormaliseServerTexts(*model, server);

  EXPECT_EQ(domain->GetCheckConstraint(), "((VALUE)::text ~~ '%@%'::text)");
  EXPECT_EQ(email->GetCheckConstraint(), domain->GetCheckConstraint());
  EXPECT_EQ(age->GetCheckConstraint(), "(age >= 0)");
  EXPECT_EQ(size->GetCheckConstraint(), "size > 0");  // refused: as written
  ASSERT_EQ(table->TableConstraints.Count(), 1);
  EXPECT_EQ(static_cast<TVELConstraint*>(table->TableConstraints.GetObject(0))->Value, "(age < size)");
  EXPECT_EQ(view->Code, "CREATE VIEW %viewname% AS\r\n SELECT customer.email FROM customer;");
  EXPECT_EQ(sequence->MinValue, "1");
}

namespace {

// A server that names keys and makes serial columns as PostgreSQL does.
class TSerialServer : public TFakeServer {
public:
  std::string UnnamedConstraintName(const TVELEntity& table, int kind, const std::vector<std::string>&) override {
    return static_cast<TVELConstraintKind>(kind) == TVELConstraintKind::PrimaryKey ? table.GetName() + "_pkey" : "";
  }
  std::string SerialType(const std::string& type) override { return type == "INTEGER" ? "SERIAL" : ""; }
  std::string SerialSequenceName(const TVELEntity& table, const TVELAttribute& column) override {
    return table.GetName() + "_" + column.GetName() + "_seq";
  }
  bool IsSerialSequence(const TVELSequence& sequence, const std::string&) override { return sequence.Increment == 1; }
};

}  // namespace

// A key without a name takes the server's; a column counted by the sequence
// the server would make for it becomes the serial column and the sequence
// goes, while a sequence of other settings or another name stays with its
// column's default.
TEST(ServerTexts, UnnamedKeysTakeTheServersNameAndSerialSequencesJoinTheirColumn) {
  auto model = NewModel("full");
  TVELEntity* table = AddNamedEntity(*model, "ticket");
  TVELAttribute* id = AddTypedAttribute(*table, "id", "INTEGER");
  TVELAttribute* step = AddTypedAttribute(*table, "step", "INTEGER");
  TVELAttribute* other = AddTypedAttribute(*table, "other", "INTEGER");
  table->PKConstraint->GetAttributeIDs().AddAttribute(*id);
  table->PKConstraint->SetNameTemplate("");
  id->SetDefaultValue("nextval('ticket_id_seq'::regclass)");
  step->SetDefaultValue("nextval('ticket_step_seq'::regclass)");
  other->SetDefaultValue("nextval('ticket_id_seq'::regclass)");
  AddTopObject<TVELSequence>(*model, "ticket_id_seq");
  AddTopObject<TVELSequence>(*model, "ticket_step_seq")->Increment = 2;

  TSerialServer server;
  NormaliseServerTexts(*model, server);
  EXPECT_EQ(table->PKConstraint->GetName(), "ticket_pkey");
  EXPECT_EQ(id->DataType->DataType, "SERIAL");
  EXPECT_EQ(id->GetDefaultValue(), "");
  EXPECT_EQ(model->FindSequence("ticket_id_seq"), nullptr);
  EXPECT_EQ(step->DataType->DataType, "INTEGER");
  EXPECT_EQ(step->GetDefaultValue(), "nextval('ticket_step_seq'::regclass)");
  EXPECT_NE(model->FindSequence("ticket_step_seq"), nullptr);
  // Not the serial name of this column: its default stays.
  EXPECT_EQ(other->GetDefaultValue(), "nextval('ticket_id_seq'::regclass)");
}

namespace {

// A server that keeps unique keys as unique indexes, as MariaDB does.
class TUniqueIndexServer : public TFakeServer {
public:
  bool KeepsUniqueKeysAsIndexes() const override { return true; }
};

std::string IndexSummary(const TVELIndex& index) {
  std::string out = index.GetName() + " " + index.IndexType + " (";
  for (int i = 0; i < index.Columns.Count(); ++i)
    out += (i > 0 ? "," : "") + index.Columns.GetItem(i)->GetAttribute()->GetName();
  return out + ")";
}

}  // namespace

// A named unique key becomes the index of its name; an unnamed one takes its
// first column's name, numbered on where an index has that name already.
TEST(ServerTexts, UniqueKeysBecomeTheIndexesTheServerKeeps) {
  auto model = NewModel("full");
  TVELEntity* table = AddNamedEntity(*model, "item");
  TVELAttribute* code = AddTypedAttribute(*table, "code", "INTEGER");
  TVELAttribute* shop = AddTypedAttribute(*table, "shop", "INTEGER");
  auto* plain = table->AddChild<TVELIndex>(true);
  plain->SetNameTemplate("code");
  plain->AddColumn(code, {});
  TVELConstraint* named = table->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  named->SetNameTemplate("uq_pair");
  named->GetAttributeIDs().AddAttribute(*shop);
  named->GetAttributeIDs().AddAttribute(*code);
  TVELConstraint* unnamed = table->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unnamed->GetAttributeIDs().AddAttribute(*code);

  TUniqueIndexServer server;
  NormaliseServerTexts(*model, server);
  std::vector<std::string> indexes;
  for (const TVELIndex* index : table->Indexes) indexes.push_back(IndexSummary(*index));
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{"code  (code)", "code_2 UNIQUE (code)", "uq_pair UNIQUE (shop,code)"}));
  for (const TVELConstraint* constraint : table->TableConstraints)
    EXPECT_NE(constraint->Kind, TVELConstraintKind::Unique);
}

// A default that is only the null value means what no default means, unless
// it stands in for the default of the column's domain; a literal 'NULL' is
// text. A partial index's condition takes the server's form, found after a
// WHERE that stands outside parentheses and quotes; what comes before it
// stays as written.
TEST(ServerTexts, NullDefaultsGoAndIndexConditionsTakeTheServersForm) {
  auto model = NewModel("full");
  auto* domain = AddTopObject<TVELDomain>(*model, "state");
  domain->DataType->SetPropertyValue("DataType", "VARCHAR");
  domain->SetDefaultValue("'new'");
  TVELEntity* table = AddNamedEntity(*model, "session");
  TVELAttribute* token = AddTypedAttribute(*table, "token", "VARCHAR");
  token->SetDefaultValue("NULL");
  TVELAttribute* state = AddTypedAttribute(*table, "state", "VARCHAR");
  state->SetDomainID(domain->ID);
  state->SetDefaultValue("NULL");
  TVELAttribute* word = AddTypedAttribute(*table, "word", "VARCHAR");
  word->SetDefaultValue("'NULL'");
  TVELAttribute* stopped = AddTypedAttribute(*table, "stopped", "TIMESTAMP");

  const struct {
    const char* options;
    const char* normalised;
  } cases[] = {
      {"WHERE stopped IS NULL", "WHERE (stopped IS NULL)"},
      {"INCLUDE (token)  where stopped IS NULL", "INCLUDE (token) WHERE (stopped IS NULL)"},
      {"WITH (fillfactor = 70)", "WITH (fillfactor = 70)"},
      {"WITH (note = 'WHERE x')", "WITH (note = 'WHERE x')"},
      {"WHERE refused()", "WHERE refused()"},
  };
  std::vector<TVELIndex*> indexes;
  for (const auto& c : cases) {
    auto* index = table->AddChild<TVELIndex>(true);
    index->SetNameTemplate("i" + std::to_string(indexes.size()));
    index->AddColumn(stopped, {});
    index->IndexOptions = c.options;
    indexes.push_back(index);
  }

  TFakeServer server;
  server.Defaults["NULL"] = "NULL";
  server.Defaults["'NULL'"] = "'NULL'";
  server.Predicates["stopped IS NULL"] = "(stopped IS NULL)";
  NormaliseServerTexts(*model, server);

  EXPECT_EQ(token->GetDefaultValue(), "");
  EXPECT_EQ(state->GetDefaultValue(), "NULL");
  EXPECT_EQ(word->GetDefaultValue(), "'NULL'");
  for (std::size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i]->IndexOptions, cases[i].normalised) << i;
  EXPECT_EQ(server.AskedPredicates, (std::vector<std::string>{"stopped IS NULL", "stopped IS NULL", "refused()"}));
}

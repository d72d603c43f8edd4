// The model check against what the target's server refuses: index name
// scopes, columns and options an index cannot take, keys over the longest
// key, statements and column options the target lacks, and types the
// target's list does not hold, each on the shipped definitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTargetLimits.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"

namespace {

// Builds small models for a chosen target and compares the messages the model raises, mostly word
// for word, with tables of expected texts. A test usually makes a model, adds tables, columns,
// indexes, keys or code through the helpers, then lets Findings run the check and return the
// messages of one kind. The two tests of a move instead set a message collector themselves, change
// the target and look at the names left behind. Raw pointers to tables and columns are used only
// while the model that a test or case holds is alive.
class TargetLimits : public ::testing::Test {
protected:
  std::unique_ptr<TVELDataDictionary> Model(const std::string& target) {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(target);
    return model;
  }
  // The length is text, as the data type keeps it, and "0" stands for a type written without one.
  // It is set after the type, on the DataType object AddTypedAttribute has left in the attribute.
  static TVELAttribute* Column(TVELEntity& entity, const std::string& name, const std::string& type,
                               const std::string& length = "0") {
    TVELAttribute* attribute = AddTypedAttribute(entity, name, type);
    attribute->DataType->SetLength(length);
    return attribute;
  }
  // The name template is switched off before the name is set, so the index carries exactly the
  // name a test gives, even one that clashes or is too long. The one option string goes to every
  // column of the index; it may hold a sort order, a NULLS clause or a key prefix length such as
  // "(100)".
  static TVELIndex* Index(TVELEntity& entity, const std::string& name, const std::vector<TVELAttribute*>& columns,
                          const std::string& option = "") {
    TVELIndex* index = entity.AddChild<TVELIndex>(false);
    index->UseNameTemplate = false;
    index->SetName(name);
    for (const TVELAttribute* attribute : columns) index->AddColumn(attribute, "")->SortOption = option;
    return index;
  }
  // The check's messages of the kind, each as "object: text".
  static std::vector<std::string> Findings(TVELDataDictionary& model, TVELMessageKind kind) {
    TMessageCollector collected;
    model.OnMessage = collected.Event();
    model.ValidateForTarget();
    std::vector<std::string> found;
    for (const TCollectedMessage& m : collected.messages)
      if (m.kind == kind) found.push_back((m.object ? m.object->GetDisplayName() + ": " : std::string()) + m.text);
    return found;
  }
  // Each line gets a closing newline and an empty list gives "". Tests can therefore compare the
  // result with one message plus "\n", and a second, unexpected finding fails the comparison as
  // surely as a missing one.
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  // Constructed before a test's body runs and destroyed after it, so the models made in the body
  // are built, checked and destroyed within this scope.
  TShippedTargetsScope scope_;
};

TEST_F(TargetLimits, IndexNamesAreUniqueWhereTheTargetScopesThem) {
  // A clash counts as 2, not 1: two indexes named idx_created are expected to give two lines with
  // the text. On mysql8 the same pair gives 0 when it is spread over two tables and 2 when both
  // sit in orders.
  struct Case {
    std::string target;
    bool sameTable;
    int errors;
  } cases[] = {
      // MySQL and SQL Server: each table has its own index names.
      {"mysql8", false, 0},
      {"mysql8", true, 2},
      {"mssqlserver2016", false, 0},
      {"postgresql9", false, 2},
      {"sqlite3", false, 2},
      {"firebird3", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + (c.sameTable ? " same table" : " two tables"));
    auto model = Model(c.target);
    // Both tables are made in either variant, so the cases differ only in which table receives the
    // second index.
    TVELEntity* orders = AddNamedEntity(*model, "orders");
    TVELEntity* lines = AddNamedEntity(*model, "lines");
    TVELAttribute* a = Column(*orders, "created", "DATE");
    TVELAttribute* b = Column(*lines, "created", "DATE");
    Index(*orders, "idx_created", {a});
    if (c.sameTable)
      Index(*orders, "idx_created", {a});
    else
      Index(*lines, "idx_created", {b});
    int errors = 0;
    // Counts only the lines about this name. Whatever else the check may say about tables without
    // a primary key leaves the number alone.
    for (const std::string& line : Findings(*model, TVELMessageKind::Error))
      if (line.find("Index name \"idx_created\" is not unique.") != std::string::npos) ++errors;
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(TargetLimits, MovingToATargetOfTableScopedIndexNamesRenamesOnlyTwinsOfOneTable) {
  auto model = Model("postgresql9");
  TVELEntity* orders = AddNamedEntity(*model, "orders");
  TVELEntity* lines = AddNamedEntity(*model, "lines");
  TVELAttribute* a = Column(*orders, "created", "DATE");
  TVELAttribute* b = Column(*lines, "created", "DATE");
  // The order of creation matters for the second half: the index made first is the one expected to
  // keep its name, and the later one gives way.
  TVELIndex* first = Index(*orders, "idx_created", {a});
  TVELIndex* other = Index(*lines, "idx_created", {b});
  TMessageCollector messages;
  model->OnMessage = messages.Event();
  // A move takes two steps in this order: SetTargetDBMS puts the new target in place, then
  // ChangeTargetDBMS receives the id of the target just left and adapts the model. The names are
  // read only after the second step.
  model->SetTargetDBMS("mysql8");
  model->ChangeTargetDBMS("postgresql9");
  EXPECT_EQ(first->GetName(), "idx_created");
  EXPECT_EQ(other->GetName(), "idx_created");

  // Back to a target of schema-wide names: the second is renamed, said so.
  model->SetTargetDBMS("postgresql9");
  // The same two indexes now share one scope. The later one takes the suffix _2, and the message
  // must give its table, its old and new names and the reason. The text is searched for among the
  // collected messages, since the move may report other things as well.
  model->ChangeTargetDBMS("mysql8");
  EXPECT_EQ(first->GetName(), "idx_created");
  EXPECT_EQ(other->GetName(), "idx_created_2");
  EXPECT_NE(Joined(messages.Texts()).find("Index \"idx_created\" of table \"lines\" was renamed to \"idx_created_2\": "
                                          "index names must be unique within a schema in PostgreSQL 9."),
            std::string::npos)
      << Joined(messages.Texts());
}

// Index, key and sequence names Firebird could not take are renamed by the
// move, each said in a Warning: a name over its 31 bytes is cut (a twin the
// cut makes told apart), and a unique key whose name an index or an earlier key of the
// schema holds takes a free one, since Firebird keeps a key by an index of
// its name. Names that fit, on a target that cuts long names itself or
// scopes key names per table, stay.
TEST_F(TargetLimits, MovingToFirebirdFitsIndexAndKeyNames) {
  // The cut traced for Firebird: the first 31 bytes of "index_active_storage_attachments_on_blob"
  // are "index_active_storage_attachment". The index ending in "_on_name" would shrink to the same
  // text, so it keeps 29 bytes and adds "_2", which is 31 again. The sequence is cut at 31 too,
  // trailing underscore included. On PostgreSQL the 40 bytes of the long index names fit, and only
  // the second key is renamed.
  struct TCase {
    std::string target;
    std::vector<std::string> names;  // the long index, its twin, the two keys, the short index, the sequence
  } cases[] = {
      {"firebird3",
       {"index_active_storage_attachment", "index_active_storage_attachme_2", "UNIQUE_KEY_UN", "UNIQUE_KEY_UN_2",
        "ix_short", "active_storage_variant_records_"}},
      {"postgresql9",
       {"index_active_storage_attachments_on_blob", "index_active_storage_attachments_on_name", "UNIQUE_KEY_UN",
        "UNIQUE_KEY_UN_2", "ix_short", "active_storage_variant_records_id_seq"}},

  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.target);
    // The model starts on a target where two tables may each hold a key named UNIQUE_KEY_UN, so
    // the clash arises only through the move.
    auto model = Model("mysql8");
    TVELEntity* first = AddNamedEntity(*model, "batch_job_seq");
    TVELEntity* second = AddNamedEntity(*model, "batch_step_seq");
    TVELAttribute* blob = Column(*first, "blob_id", "INT");
    TVELAttribute* name = Column(*first, "name", "VARCHAR", "40");
    // The objects are collected in the order of the case's names, because the two lists are
    // compared by position further down. An object added here needs its expected name at the same
    // place in both cases.
    std::vector<TVELNamedObject*> objects = {Index(*first, "index_active_storage_attachments_on_blob", {blob}),
                                             Index(*first, "index_active_storage_attachments_on_name", {name})};
    // Both tables receive a key of the same name. The one on batch_job_seq comes first and keeps
    // it; the one on batch_step_seq is expected to become UNIQUE_KEY_UN_2.
    for (TVELEntity* table : {first, second}) {
      TVELAttribute* key = Column(*table, "unique_key", "CHAR", "1");
      TVELConstraint* unique = table->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
      unique->UseNameTemplate = false;
      unique->SetName("UNIQUE_KEY_UN");
      unique->AttributeIDs.AddAttribute(*key);
      objects.push_back(unique);
    }
    objects.push_back(Index(*second, "ix_short", {second->GetAttribute(0)}));
    objects.push_back(AddTopObject<TVELSequence>(*model, "active_storage_variant_records_id_seq"));
    TMessageCollector messages;
    model->OnMessage = messages.Event();
    model->SetTargetDBMS(c.target);
    model->ChangeTargetDBMS("mysql8");
    // The pointers taken before the move are still used here: objects are renamed in place, not
    // replaced. The index in the list is printed on failure to show which object differs.
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->GetName(), c.names[i]) << i;
    const std::string said = Joined(messages.Texts());
    // The names are compared for both targets, the wording only for Firebird, whose two texts
    // cover the two reasons for a rename: a name over the length, and a key name that is already
    // held.
    if (c.target != "firebird3") continue;
    for (const char* text :
         {"Index \"index_active_storage_attachments_on_blob\" of table \"batch_job_seq\" was renamed to "
          "\"index_active_storage_attachment\": Firebird 3 holds names of at most 31 bytes.",
          "Unique constraint \"UNIQUE_KEY_UN\" of table \"batch_step_seq\" was renamed to \"UNIQUE_KEY_UN_2\": "
          "Firebird 3 makes an index of the key's name, and index names must be unique within a schema."})
      EXPECT_NE(said.find(text), std::string::npos) << said;
  }
}

// Firebird and PostgreSQL keep a unique key by an index (a relation) of the
// key's name: a key whose name another table's key or an index holds stops
// the script there, and the check says so; MySQL and SQLite keys name
// indexes of their own table, or none.
TEST_F(TargetLimits, KeyNamesAnIndexHoldsAreErrorsWhereKeysNameIndexes) {
  // Three objects share the name uq_code, the keys of orders and lines and the plain index of
  // notes, yet 2 errors are expected: the text counted speaks of a key's name, so the index itself
  // adds no line.
  const struct {
    std::string target;
    int errors;
  } cases[] = {{"firebird3", 2}, {"postgresql9", 2}, {"mysql8", 0}, {"sqlite3", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto model = Model(c.target);
    // One loop builds the three tables, and notes takes the branch with an index instead of a key.
    // The keys thus clash both with each other and with an index added after them.
    for (const char* name : {"orders", "lines", "notes"}) {
      TVELEntity* table = AddNamedEntity(*model, name);
      TVELAttribute* code = Column(*table, "code", "CHAR", "4");
      if (std::string(name) == "notes") {
        Index(*table, "uq_code", {code});
        continue;
      }
      TVELConstraint* unique = table->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
      unique->UseNameTemplate = false;
      unique->SetName("uq_code");
      unique->AttributeIDs.AddAttribute(*code);
    }
    int errors = 0;
    // The part of the text searched for leaves out the target's name, so one filter serves all
    // four targets.
    for (const std::string& line : Findings(*model, TVELMessageKind::Error))
      if (line.find("makes an index of the key's name, which an index or another key of the schema holds.") !=
          std::string::npos)
        ++errors;
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(TargetLimits, KeysTheTargetCannotIndexAreErrorsAndValidKeysPass) {
  // A case puts one column c into either the primary key or an index ix. The option reaches the
  // index only, so it has no effect where primaryKey is true. Only messages of the given kind are
  // read, which means a case with an empty message and kind Warning shows that no such warning
  // came, and nothing about errors.
  struct Case {
    std::string target;
    std::string type, length, option;
    bool primaryKey;
    TVELMessageKind kind;
    // The size cases work by arithmetic. In MySQL, VARCHAR(768) at 4 bytes a character is 3072
    // bytes, exactly the limit; VARCHAR(1000) is 4000, over it only at that width, so the text
    // says "up to"; VARCHAR(4000) is over at one byte a character, so the text is flat. With the
    // option (700) the key is 2800 bytes. In Firebird, 500 characters make 2000 bytes, within
    // 2036, and 512 make 2048.
    std::string message;  // "" when the check finds nothing of the kind
    // Has a default so that the cases may leave it out. One case sets it: a FULLTEXT index takes a
    // LONGTEXT column without the prefix length an ordinary MySQL index would need.
    std::string indexType = "";
  } cases[] = {
      {"mysql8", "TEXT", "0", "", false, TVELMessageKind::Error,
       "t.ix: Index: column \"c\" of type TEXT is indexed in MySQL 8 only through a key prefix length, written as "
       "the column's option: (100)."},
      {"mysql8", "TEXT", "0", "(100)", false, TVELMessageKind::Error, ""},
      {"mysql8", "LONGBLOB", "0", "(20) DESC", false, TVELMessageKind::Error, ""},
      {"mysql8", "TEXT", "0", "", true, TVELMessageKind::Error,
       "t: Primary key: column \"c\" of type TEXT cannot be part of a key in MySQL 8 without a key prefix length, "
       "which only an index can give."},
      {"mysql8", "LONGTEXT", "0", "", false, TVELMessageKind::Error, "", "FULLTEXT"},
      {"mysql8", "JSON", "0", "", false, TVELMessageKind::Error,
       "t.ix: Index: column \"c\" of type JSON cannot be part of a key in MySQL 8."},
      {"mysql8", "VARCHAR", "768", "", false, TVELMessageKind::Warning, ""},
      {"mysql8", "VARCHAR", "1000", "", false, TVELMessageKind::Error,
       "t.ix: Index: its key takes up to 4000 bytes at 4 bytes a character, over the 3072 bytes an index key holds "
       "in MySQL 8: the server refuses it in a database of that character set. Shorten its columns or leave it "
       "out."},
      {"mysql8", "VARCHAR", "4000", "", true, TVELMessageKind::Error,
       "t: Primary key: its key takes 4000 bytes, over the 3072 bytes an index key holds in MySQL 8."},
      {"mysql8", "VARCHAR", "4000", "(700)", false, TVELMessageKind::Warning, ""},
      {"mysql8", "INT", "0", "NULLS FIRST", false, TVELMessageKind::Error,
       "t.ix: Index: MySQL 8 refuses NULLS FIRST in the options \"NULLS FIRST\" of column \"c\"."},
      {"sqlite3", "INTEGER", "0", "DESC NULLS LAST", false, TVELMessageKind::Error,
       "t.ix: Index: SQLite 3 refuses NULLS LAST in the options \"DESC NULLS LAST\" of column \"c\"."},
      {"postgresql9", "INTEGER", "0", "DESC NULLS LAST", false, TVELMessageKind::Error, ""},
      {"postgresql9", "TEXT", "0", "", true, TVELMessageKind::Error, ""},
      {"sqlite3", "BLOB", "0", "", true, TVELMessageKind::Error, ""},
      {"firebird3", "BLOB SUB_TYPE TEXT", "0", "", false, TVELMessageKind::Error,
       "t.ix: Index: column \"c\" of type BLOB SUB_TYPE TEXT cannot be part of a key in Firebird 3."},
      {"firebird3", "BLOB", "0", "", true, TVELMessageKind::Error,
       "t.pk: Primary key: column \"c\" of type BLOB cannot be part of a key in Firebird 3."},
      {"firebird3", "VARCHAR", "500", "", true, TVELMessageKind::Warning, ""},
      // 512 UTF8 characters are over the 509 a key of an 8 KB page holds.
      {"firebird3", "VARCHAR", "512", "", false, TVELMessageKind::Error,
       "t.ix: Index: its key takes up to 2048 bytes at 4 bytes a character, over the 2036 bytes an index key holds "
       "in Firebird 3: the server refuses it in a database of that character set. Shorten its columns or leave it "
       "out."},
      {"firebird3", "VARCHAR", "3000", "", false, TVELMessageKind::Error,
       "t.ix: Index: its key takes 3000 bytes, over the 2036 bytes an index key holds in Firebird 3."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.type + "(" + c.length + ") " + c.option + (c.primaryKey ? " key" : " index"));
    auto model = Model(c.target);
    TVELEntity* table = AddNamedEntity(*model, "t");
    TVELAttribute* id = Column(*table, "id", "INTEGER");
    TVELAttribute* column = Column(*table, "c", c.type, c.length);
    // Stops the case if the column did not keep the type as written. The expected messages quote
    // that type, and a column of another type would exercise a different rule.
    ASSERT_EQ(column->DataType->DataType, c.type);
    // Both columns are made NOT NULL, so no case depends on how the check treats a nullable column
    // in a key.
    id->SetNotNull(true);
    column->SetNotNull(true);
    if (c.primaryKey) {
      // The fixed name is needed for the Firebird case, whose message starts with "t.pk"; the
      // MySQL messages about a primary key start with the table alone.
      table->PKConstraint->UseNameTemplate = false;
      table->PKConstraint->SetName("pk");
      table->PKConstraint->AttributeIDs.AddAttribute(*column);
    } else {
      // The table still gets a primary key, on id, so that the index is the only thing under test
      // in this branch.
      table->PKConstraint->AttributeIDs.AddAttribute(*id);
      Index(*table, "ix", {column}, c.option)->IndexType = c.indexType;
    }
    std::vector<std::string> found;
    // Two words are needed to catch the messages: those on key parts and sizes contain "key",
    // while those on NULLS options contain only "refuses". Other messages of the kind are left out
    // before the exact comparison.
    for (const std::string& line : Findings(*model, c.kind))
      if (line.find("key") != std::string::npos || line.find("refuses") != std::string::npos) found.push_back(line);
    EXPECT_EQ(Joined(found), c.message.empty() ? "" : c.message + "\n");
  }
}

TEST_F(TargetLimits, StatementsAndColumnOptionsTheTargetLacksAreSaidBeforeTheScript) {
  // A case fills either code or options. The expected text begins with the object's display name:
  // v for the view, r for the routine, t.c for the column.
  struct Case {
    std::string target;
    std::string code;     // a routine's code, or a view's where it says VIEW
    std::string options;  // the column's options
    TVELMessageKind kind;
    // Left empty where the target takes the statement or option. The cases also fix how matching
    // works: a leading comment is skipped, CREATE AGGREGATE FUNCTION passes on MySQL where CREATE
    // AGGREGATE alone does not, and ON UPDATE is found in lower case too. Firebird gives a
    // Warning, not an Error, because the clause is dropped and cannot stop the script.
    std::string message;
  } cases[] = {
      {"postgresql9", "CREATE MATERIALIZED VIEW %viewname% AS SELECT 1", "", TVELMessageKind::Error, ""},
      {"mysql8", "CREATE MATERIALIZED VIEW %viewname% AS SELECT 1", "", TVELMessageKind::Error,
       "v: MySQL 8 has no statement CREATE MATERIALIZED VIEW: the code of view \"v\" would stop the script. Adapt it "
       "for MySQL 8 or leave it out of the generation."},
      {"sqlite3", "/* kept */ CREATE MATERIALIZED VIEW v AS SELECT 1", "", TVELMessageKind::Error,
       "v: SQLite 3 has no statement CREATE MATERIALIZED VIEW: the code of view \"v\" would stop the script. Adapt "
       "it for SQLite 3 or leave it out of the generation."},
      {"firebird3", "CREATE OR ALTER VIEW v AS SELECT 1 FROM rdb$database", "", TVELMessageKind::Error, ""},
      {"postgresql9", "CREATE AGGREGATE %procname% (integer) (SFUNC = int4pl, STYPE = integer)", "",
       TVELMessageKind::Error, ""},
      {"firebird3", "CREATE AGGREGATE %procname% (integer) (SFUNC = int4pl, STYPE = integer)", "",
       TVELMessageKind::Error,
       "r: Firebird 3 has no statement CREATE AGGREGATE: the code of routine \"r\" would stop the script. Adapt it "
       "for Firebird 3 or leave it out of the generation."},
      {"mysql8", "CREATE AGGREGATE %procname% (integer) (SFUNC = int4pl, STYPE = integer)", "",
       TVELMessageKind::Error,
       "r: MySQL 8 has no statement CREATE AGGREGATE: the code of routine \"r\" would stop the script. Adapt it for "
       "MySQL 8 or leave it out of the generation."},
      // MariaDB's own aggregates.
      {"mysql8", "CREATE AGGREGATE FUNCTION r(x INT) RETURNS INT BEGIN RETURN 0; END", "", TVELMessageKind::Error,
       ""},
      {"mysql8", "COMMENT ON SCHEMA s IS 'sales'", "", TVELMessageKind::Error,
       "r: MySQL 8 has no statement COMMENT ON: the code of routine \"r\" would stop the script. Adapt it for MySQL "
       "8 or leave it out of the generation."},
      {"postgresql9", "COMMENT ON SCHEMA s IS 'sales'", "", TVELMessageKind::Error, ""},
      {"mysql8", "", "ON UPDATE CURRENT_TIMESTAMP", TVELMessageKind::Error, ""},
      {"postgresql9", "", "ON UPDATE CURRENT_TIMESTAMP(3)", TVELMessageKind::Error,
       "t.c: PostgreSQL 9 has no column option ON UPDATE: the column's options \"ON UPDATE CURRENT_TIMESTAMP(3)\" "
       "would stop the script. Remove the option or adapt it."},
      {"sqlite3", "", "on update current_timestamp", TVELMessageKind::Error,
       "t.c: SQLite 3 has no column option ON UPDATE: the column's options \"on update current_timestamp\" would "
       "stop the script. Remove the option or adapt it."},
      // Firebird writes no column options: the clause is lost, and said so.
      {"firebird3", "", "ON UPDATE CURRENT_TIMESTAMP", TVELMessageKind::Warning,
       "t.c: Firebird 3 has no column option ON UPDATE: the column's options \"ON UPDATE CURRENT_TIMESTAMP\" are not "
       "written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.code + c.options);
    auto model = Model(c.target);
    TVELEntity* table = AddNamedEntity(*model, "t");
    table->PKConstraint->AttributeIDs.AddAttribute(*Column(*table, "id", "INTEGER"));
    TVELAttribute* column = Column(*table, "c", "TIMESTAMP");
    column->SetAttributeOptions(c.options);
    // The object is chosen by looking for VIEW in capitals within the code, so a new case for a
    // view must spell it that way. Empty code adds no object, which leaves the option cases with
    // the table alone.
    if (c.code.find("VIEW") != std::string::npos)
      AddTopObject<TVELView>(*model, "v")->Code = c.code;
    else if (!c.code.empty())
      AddTopObject<TVELProcedure>(*model, "r")->Code = c.code;
    std::vector<std::string> found;
    // "has no" occurs in both families of messages, "has no statement" and "has no column option",
    // so one filter covers all the cases.
    for (const std::string& line : Findings(*model, c.kind))
      if (line.find("has no") != std::string::npos) found.push_back(line);
    EXPECT_EQ(Joined(found), c.message.empty() ? "" : c.message + "\n");
  }
}

TEST_F(TargetLimits, StatementOpeningsAreMatchedByWord) {
  // An entry is a run of opening words; a last word marked with ! is an exception that must not
  // follow them. RefusedStatement returns the entry without that part, so "CREATE AGGREGATE
  // !FUNCTION" is reported as "CREATE AGGREGATE", the form the messages quote.
  const TStringList refused{"CREATE AGGREGATE !FUNCTION", "COMMENT ON SCHEMA"};
  // The match covers whole words at the start of the statement, in any letter case, after comments
  // and without regard to OR REPLACE. CREATE AGGREGATES is therefore no match, nor are the same
  // words inside a string literal. An empty result means nothing was refused, as for empty code.
  struct Case {
    std::string code, expected;
  } cases[] = {
      {"create aggregate a (int) (sfunc = f)", "CREATE AGGREGATE"},
      {"-- sums\r\nCREATE OR REPLACE AGGREGATE a (int) (sfunc = f)", "CREATE AGGREGATE"},
      {"CREATE AGGREGATE", "CREATE AGGREGATE"},
      {"CREATE AGGREGATE FUNCTION a RETURNS INT", ""},
      {"CREATE AGGREGATES", ""},
      {"COMMENT ON SCHEMA s IS 'x'", "COMMENT ON SCHEMA"},
      {"COMMENT ON TABLE t IS 'COMMENT ON SCHEMA'", ""},
      {"SELECT 'CREATE AGGREGATE'", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RefusedStatement(refused, c.code), c.expected) << c.code;
}

}  // namespace

namespace {

// A type the target's list does not name stays as written with an Error
// (the family's nearest type is only named): TEXT made VARCHAR(50), or INT8
// made INTEGER, would narrow the column without a word. A synonym of a
// listed type is that type.
TEST_F(TargetLimits, TheCheckNeverRetypesAColumnWithoutAWord) {
  // The after fields hold what the column must be once the check has run. Synonyms change only the
  // name: CHARACTER VARYING with length 300 becomes VARCHAR with length 300. An unlisted type
  // keeps both name and length, and for GEOGRAPHY the message ends without a nearest type.
  struct Case {
    std::string target, type, length;
    std::string after, afterLength;
    std::string error;  // "" when the type is the list's
  } cases[] = {
      {"firebird3", "TEXT", "0", "TEXT", "0",
       "Data type \"TEXT\" is not known to Firebird 3; the type is kept as written. The nearest type of its list is "
       "\"VARCHAR\"."},
      {"firebird3", "INT8", "0", "INT8", "0",
       "Data type \"INT8\" is not known to Firebird 3; the type is kept as written. The nearest type of its list is "
       "\"INTEGER\"."},
      {"firebird3", "NVARCHAR", "300", "NVARCHAR", "300",
       "Data type \"NVARCHAR\" is not known to Firebird 3; the type is kept as written. The nearest type of its list "
       "is \"VARCHAR\"."},
      {"firebird3", "GEOGRAPHY", "0", "GEOGRAPHY", "0",
       "Data type \"GEOGRAPHY\" is not known to Firebird 3; the type is kept as written."},
      {"firebird3", "INT", "0", "INTEGER", "0", ""},
      {"firebird3", "CHARACTER VARYING", "300", "VARCHAR", "300", ""},
      {"mysql8", "TEXT", "0", "TEXT", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.type);
    auto model = Model(c.target);
    TVELEntity* table = AddNamedEntity(*model, "t");
    table->PKConstraint->AttributeIDs.AddAttribute(*Column(*table, "id", "INTEGER"));
    TVELAttribute* column = Column(*table, "notes", c.type, c.length);
    std::vector<std::string> errors;
    // Findings runs the check, so this loop must come before the type and length are read; read
    // earlier, they would not show a change made by the check.
    for (const std::string& line : Findings(*model, TVELMessageKind::Error))
      if (line.find("Data type") != std::string::npos) errors.push_back(line);
    EXPECT_EQ(column->DataType->DataType, c.after);
    EXPECT_EQ(column->DataType->Length, c.afterLength);
    // An assertion that ends the test, because errors[0] is read next. It also demands exactly one
    // message for an unlisted type, and none for a listed type or a synonym.
    ASSERT_EQ(errors.size(), c.error.empty() ? 0u : 1u) << Joined(errors);
    if (!c.error.empty()) { EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0]; }
  }
}

}  // namespace

namespace {

// Firebird 3 names hold 31 bytes: a longer name of any kind the script
// writes is an Error before the script is written.
TEST_F(TargetLimits, NamesOverTheTargetsLengthAreErrorsOfEveryKind) {
  auto model = Model("firebird3");
  // At 32 bytes the tail is over the limit by itself. The prefix put before it differs for each
  // object, so a message can be traced to the kind of name that caused it.
  const std::string tail(32, 'x');
  TVELEntity* parent = AddNamedEntity(*model, "p_" + tail);
  TVELAttribute* key = Column(*parent, "id", "INTEGER");
  parent->PKConstraint->AttributeIDs.AddAttribute(*key);
  parent->PKConstraint->UseNameTemplate = false;
  parent->PKConstraint->SetName("pk_" + tail);
  // The child table has a short name on purpose: the long names under it are those of its column,
  // index, check and foreign key.
  TVELEntity* child = AddNamedEntity(*model, "c");
  TVELAttribute* reference = Column(*child, "col_" + tail, "INTEGER");
  Index(*child, "ix_" + tail, {reference});
  // This constraint is assembled by hand, with kind, level, name and value each set separately.
  // Its value repeats the column's long name, so the condition refers to a column that exists.
  auto* check = child->AddChild<TVELConstraint>(false);
  check->Kind = TVELConstraintKind::Check;
  check->Level = TVELConstraintLevel::TableConstraint;
  check->UseNameTemplate = false;
  check->SetName("ck_" + tail);
  check->Value = "col_" + tail + " > 0";
  // The relationship brings its own foreign key constraint, which is then named directly. The pair
  // links the parent's key to the child's column by their IDs.
  TVELRelationship* link = AddRelationshipBetween(*model, parent, child);
  link->AddPair(key->ID, reference->ID);
  link->FKConstraint->UseNameTemplate = false;
  link->FKConstraint->SetName("fk_" + tail);
  AddTopObject<TVELView>(*model, "v_" + tail)->Code = "CREATE VIEW %viewname% AS SELECT 1 FROM rdb$database";
  AddTopObject<TVELProcedure>(*model, "r_" + tail)->Code = "CREATE PROCEDURE %procname% AS BEGIN END";

  std::string tooLong;
  // Drops the "object: " prefix that Findings adds, so that the collected text holds the bare
  // messages.
  for (const std::string& line : Findings(*model, TVELMessageKind::Error))
    if (line.find("is too long") != std::string::npos) tooLong += line.substr(line.find(": ") + 2) + "\n";
  // Primary key, check and foreign key are all reported as "Constraint name", and only the prefix
  // of the name tells them apart. Each text must be present; further messages about length would
  // not fail the test.
  for (const std::string& name :
       {"Entity name \"p_", "Attribute name \"col_", "Index name \"ix_", "Constraint name \"pk_",
        "Constraint name \"ck_", "Constraint name \"fk_", "View name \"v_", "Procedure name \"r_"})
    EXPECT_NE(tooLong.find(name + tail + "\" is too long. Max length is 31 bytes."), std::string::npos)
        << name << "\n" << tooLong;
}

}  // namespace

namespace {

// PostgreSQL cuts a longer name instead of refusing it: the script runs,
// and the key's new name is said in a Warning.
TEST_F(TargetLimits, AForeignKeyNameTheServerCutsIsAWarning) {
  // One name serves both targets: "fk_" and 70 letters make 73 bytes, over PostgreSQL's 63 and
  // Firebird's 31. Only the consequence differs, a cut in one and a refusal in the other.
  for (const std::string target : {"postgresql9", "firebird3"}) {
    SCOPED_TRACE(target);
    auto model = Model(target);
    TVELEntity* parent = AddNamedEntity(*model, "p");
    TVELAttribute* key = Column(*parent, "id", "INTEGER");
    key->SetNotNull(true);
    parent->PKConstraint->AttributeIDs.AddAttribute(*key);
    TVELEntity* child = AddNamedEntity(*model, "c");
    TVELAttribute* reference = Column(*child, "p_id", "INTEGER");
    TVELRelationship* link = AddRelationshipBetween(*model, parent, child, std::nullopt, "link");
    link->AddPair(key->ID, reference->ID);
    link->FKConstraint->UseNameTemplate = false;
    const std::string name = "fk_" + std::string(70, 'k');
    link->FKConstraint->SetName(name);
    const bool cut = target == "postgresql9";
    // The kind is part of what is tested: Findings returns only that kind, so the right text
    // raised as an Error on PostgreSQL, or as a Warning on Firebird, would not be found.
    const std::vector<std::string> found =
        Findings(*model, cut ? TVELMessageKind::Warning : TVELMessageKind::Error);
    const std::string expected = cut ? "Constraint name \"" + name + "\" is too long: PostgreSQL 9 cuts it to 63 bytes."
                                     : "Constraint name \"" + name + "\" is too long. Max length is 31 bytes.";
    EXPECT_NE(Joined(found).find(expected), std::string::npos) << Joined(found);
  }
}

}  // namespace

// What real PostgreSQL schemas use every day comes back from the catalogue
// as the server holds it, or the import log says what it left out: each
// schema below is loaded into a scratch database of the live server and
// imported whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "dbaccess/zCreateDBConnection.h"
#include "generation/zDBRestructure.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "zCatalogueDescription.h"
#include "zModelTestSupport.h"
#include "zPgImportTest.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Loads a schema script into the scratch database through Import, which leaves the imported model
// in Model and the import log in Messages, and gives the tests below their ways to look at both.
// Table and Column fetch parts of the model, LinesWith filters the log, and CreateAndImportAgain
// takes the model through a second database for a round trip. The parameterised suite at the end
// derives from this class, so a change to a helper here reaches its cases too.
class PostgreSQLFidelity : public TPgImportTest {
protected:
  // Matches a plain, case-sensitive substring. A message that holds the part twice still gives one
  // entry, so size() counts messages and not occurrences, and the tests can ask for exactly one
  // line or for none.
  std::vector<std::string> LinesWith(std::string_view part) const {
    std::vector<std::string> found;
    for (const std::string& line : Messages)
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }
  // The model's create script run into a fresh database of the server, and
  // that database imported again into `again`.
  void CreateAndImportAgain(TVELDataDictionary& again, TStringList& messages) {
    // Declared before the connection and the import so that it outlives both: the copy has to be
    // there while the script runs and again while the import reads it.
    TPgScratchDatabase copy(Server, CurrentTestName() + "_copy");
    // Kept outside the block because the connection that supplies the parameters is destroyed at
    // the block's end, while the import needs them after that.
    TVELSettingsList parameters;
    {
      TPostgreSQLConnection connection;
      CreateInto(connection, copy.Name());
      // A fatal assertion returns only from the function it stands in, so the failure has to be
      // asked for here. The early return leaves `again` without an import, which is why callers
      // test HasFatalFailure() once more before they compare anything.
      if (HasFatalFailure()) return;
      parameters.Assign(connection.Parameters);
    }
    // Set before the import, because incoming types are matched against the target's list: the log
    // words a type without a match as one PostgreSQL 9 does not list.
    again.SetTargetDBMS("postgresql9");
    ImportDatabase(again, parameters, nullptr, nullptr, nullptr, &messages);
  }
  // Looks in schema public alone. A missing table is recorded as a non-fatal failure and null is
  // still returned, so a caller must stop on null itself before it uses the result.
  TVELEntity* Table(const char* name) {
    TVELEntity* entity = Model.FindEntity(std::string("public.") + name);
    EXPECT_NE(entity, nullptr) << name;
    return entity;
  }
  // Gives null when the object found is not a column, and records nothing in the test result,
  // unlike Table. Callers that want a clear message assert on the pointer.
  static TVELAttribute* Column(TVELEntity* table, const char* name) {
    return dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(name));
  }
};

// The schema gives the server something of each kind to copy down to partitions: p has a primary
// key, child has an index and a foreign key. ref points at the partitioned p, so a foreign key
// towards a partitioned table is covered as well.
TEST_F(PostgreSQLFidelity, PartitionsMaterializedViewsAndUniqueConstraints) {
  Import(
      "CREATE TABLE p (id int, d date, PRIMARY KEY (d, id)) PARTITION BY RANGE (d);"
      "CREATE TABLE p_2024 PARTITION OF p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');"
      "CREATE TABLE p_rest PARTITION OF p DEFAULT;"
      "CREATE TABLE ref (id int PRIMARY KEY, d date, pid int, FOREIGN KEY (d, pid) REFERENCES p (d, id));"
      "CREATE TABLE child (id int, d date, FOREIGN KEY (id) REFERENCES ref (id)) PARTITION BY LIST (d);"
      "CREATE TABLE child_a PARTITION OF child FOR VALUES IN ('2024-05-05');"
      "CREATE INDEX ix_child ON child (d);"
      "CREATE MATERIALIZED VIEW mv AS SELECT 1 AS one;"
      "CREATE TABLE u (a int, b int, CONSTRAINT u_ba UNIQUE (b, a));");
  EXPECT_TRUE(LinesWith("Error").empty()) << AllMessages();

  TVELEntity* p = Table("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ExtraProps.GetValue("ep_partitionby"), "RANGE (d)");
  // p is split into partitions but is not one itself, so the two properties must not be mixed up:
  // one holds the key it is split by, the other would hold a parent.
  EXPECT_EQ(p->ExtraProps.GetValue("ep_partitionof"), "");
  EXPECT_EQ(p->PKConstraint->AttributeIDs.Count(), 2);

  struct TPartition {
    const char* Name;
    const char* Parent;
    const char* Bound;
  };
  // The three cases cover a range bound, a DEFAULT partition, whose bound is that one word without
  // FOR VALUES, and a list bound under another parent. The parent is expected with its schema, the
  // partition is looked up without it.
  for (const TPartition& c : {TPartition{"p_2024", "public.p", "FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')"},
                              TPartition{"p_rest", "public.p", "DEFAULT"},
                              TPartition{"child_a", "public.child", "FOR VALUES IN ('2024-05-05')"}}) {
    SCOPED_TRACE(c.Name);
    TVELEntity* partition = Table(c.Name);
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(partition->ExtraProps.GetValue("ep_partitionof"), c.Parent);
    EXPECT_EQ(partition->ExtraProps.GetValue("ep_partitionbound"), c.Bound);
    // The columns do stay with the partition, both of them, although the server takes them from
    // the parent; what is dropped is checked next.
    EXPECT_EQ(Names(partition->Attributes).size(), 2u);
    // The server's copies of the parent's key, indexes and foreign keys come
    // with the partition; written again they would collide.
    EXPECT_EQ(partition->PKConstraint->AttributeIDs.Count(), 0);
    // For child_a the server has built its own index to match ix_child, and for p_2024 and p_rest
    // one to back p's key. Any of these in the model would make this count 1 instead of 0.
    EXPECT_EQ(partition->Indexes.Count(), 0);
  }
  TVELEntity* child = Table("child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->ExtraProps.GetValue("ep_partitionby"), "LIST (d)");
  EXPECT_EQ(Names(child->Indexes), (std::vector<std::string>{"ix_child"}));
  // On the server child_a carries its own copy of child's foreign key to ref. Were that copy taken
  // for a relationship of its own, the count would go past 2.
  TVELObjectRefs relationships;
  Model.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 2) << "ref -> p and child -> ref, none for the partitions";

  TVELObjectRefs views;
  Model.GetViews(views);
  // Fatal, because the next line takes the first object without looking whether there is one.
  ASSERT_EQ(views.Count(), 1);
  auto* mv = static_cast<TVELView*>(views.GetObject(0));
  EXPECT_EQ(mv->GetName(), "mv");
  EXPECT_EQ(mv->ExtraProps.GetValue("ep_materialized"), "1");
  // The stored code has the placeholder %viewname% where the name stood, so the name is checked on
  // the object and the code only for its opening words, which must keep MATERIALIZED.
  EXPECT_TRUE(mv->Code.starts_with("CREATE MATERIALIZED VIEW %viewname%")) << mv->Code;

  TVELEntity* u = Table("u");
  ASSERT_NE(u, nullptr);
  // The server backs u_ba with an index of the same name. It must show up once, as a constraint;
  // as an index too, the create script would make the name twice.
  EXPECT_EQ(u->Indexes.Count(), 0);
  ASSERT_EQ(u->TableConstraints.Count(), 1);
  TVELConstraint* unique = u->GetTableConstraint(0);
  EXPECT_EQ(unique->Kind, TVELConstraintKind::Unique);
  EXPECT_EQ(unique->GetName(), "u_ba");
  // The constraint was declared as (b, a) while the table has a before b, so the expected list
  // starts with b's ID. Constraints refer to columns by ID, held as decimal text, hence the
  // to_string.
  EXPECT_EQ(unique->AttributeIDs.Items(),
            (TStringList{std::to_string(Column(u, "b")->ID), std::to_string(Column(u, "a")->ID)}));
}

TEST_F(PostgreSQLFidelity, TypesGeneratedColumnsAndIndexMethods) {
  Import(
      "CREATE TABLE t (len numeric, at_tz timestamptz, at timestamp(3), at_ttz time(2) with time zone, "
      "  tags text[], grid integer[][], half numeric GENERATED ALWAYS AS (len / 2.0) STORED, "
      "  big bigint GENERATED BY DEFAULT AS IDENTITY, small smallint GENERATED ALWAYS AS IDENTITY, n serial, "
      "  span int4range, box box);"
      "CREATE INDEX ix_span ON t USING gist (span);"
      "CREATE INDEX ix_tags ON t USING gin (tags);"
      "CREATE INDEX ix_len ON t USING hash (len);"
      "CREATE INDEX ix_plain ON t (at);"
      "CREATE SEQUENCE free_seq;");
  EXPECT_TRUE(LinesWith("Error").empty()) << AllMessages();
  TVELEntity* t = Table("t");
  ASSERT_NE(t, nullptr);

  // AutoNumber marks identity columns. A serial column is expected with false, since SERIAL is its
  // data type already and the flag would describe the same thing a second time.
  struct TCase {
    const char* Column;
    const char* Type;
    const char* Array;
    bool AutoNumber;
  };
  // The server's own type text shows one pair of brackets whatever the number of dimensions, so
  // grid with its [][] proves that the declared number of dimensions is read as well.
  for (const TCase& c : {TCase{"at_tz", "TIMESTAMPTZ", "", false}, TCase{"at", "TIMESTAMP", "", false},
                         TCase{"at_ttz", "TIMETZ", "", false},
                         TCase{"tags", "TEXT", "[]", false}, TCase{"grid", "INTEGER", "[][]", false},
                         TCase{"big", "BIGINT", "", true}, TCase{"small", "SMALLINT", "", true},
                         TCase{"n", "SERIAL", "", false}}) {
    SCOPED_TRACE(c.Column);
    TVELAttribute* column = Column(t, c.Column);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->DataType->DataType, c.Type);
    EXPECT_EQ(column->DataType->ArrayOptions, c.Array) << AllMessages();
    EXPECT_EQ(column->DataType->AutoNumber, c.AutoNumber);
  }
  // The list's time with time zone keeps its precision without a word.
  EXPECT_EQ(Column(t, "at_ttz")->DataType->Length, "2");
  EXPECT_TRUE(LinesWith("Column \"t.at_ttz\" is of type").empty()) << AllMessages();
  // A type the target's list lacks comes in as the nearest, with a Warning
  // naming the column.
  for (const char* line : {"Column \"t.span\" is of type \"int4range\"", "Column \"t.box\" is of type \"box\""})
    EXPECT_EQ(LinesWith(line).size(), 1u) << line << "\n" << AllMessages();
  // Identities keep their kind, so none of them has a word to say.
  for (const char* column : {"\"t.big\"", "\"t.small\"", "\"t.n\""})
    EXPECT_TRUE(LinesWith(std::string("Column ") + column).empty()) << column << "\n" << AllMessages();
  // Only the ALWAYS kind is written down. For big, declared BY DEFAULT, the property stays empty,
  // so an empty value on an identity column means BY DEFAULT and not that the kind is unknown.
  EXPECT_EQ(Column(t, "small")->ExtraProps.GetValue("ep_identitykind"), "ALWAYS");
  EXPECT_EQ(Column(t, "big")->ExtraProps.GetValue("ep_identitykind"), "");
  // The check above counts lines by column and type; this one fixes the rest of the wording,
  // including VARCHAR as the type that stands in for int4range.
  EXPECT_EQ(LinesWith("\"t.span\" is of type \"int4range\", which PostgreSQL 9 does not list; it comes in as "
                      "\"VARCHAR\".")
                .size(),
            1u)
      << AllMessages();

  TVELAttribute* half = Column(t, "half");
  ASSERT_NE(half, nullptr);
  // The server stores a generation expression in the same catalogue as defaults. It must not come
  // in as a default, or the script would make an ordinary column that can be written to.
  EXPECT_EQ(half->GetDefaultValue(), "");
  // Kept without the parentheses that the GENERATED clause puts around it: the declaration AS (len
  // / 2.0) gives len / 2.0.
  EXPECT_EQ(half->ExtraProps.GetValue("ep_generated"), "len / 2.0");
  EXPECT_EQ(half->ExtraProps.GetValue("ep_generatedkind"), "STORED");

  struct TIndexCase {
    const char* Name;
    const char* Method;
  };
  // ix_plain names no method, so the server makes a btree, its default. That is held as an empty
  // property, and a method is kept just for the indexes that differ from it.
  for (const TIndexCase& c : {TIndexCase{"ix_span", "gist"}, TIndexCase{"ix_tags", "gin"},
                              TIndexCase{"ix_len", "hash"}, TIndexCase{"ix_plain", ""}}) {
    auto* index = dynamic_cast<TVELIndex*>(t->Indexes.FindByName(c.Name));
    ASSERT_NE(index, nullptr) << c.Name;
    EXPECT_EQ(index->ExtraProps.GetValue("ep_indexmethod"), c.Method) << c.Name;
  }

  // The sequences of the identity and serial columns are the columns' own.
  TVELObjectRefs sequences;
  Model.GetSequences(sequences);
  // The server holds four sequences here: one each behind big, small and n, and free_seq. The
  // first three are made again with their columns, so the model must be left with 1.
  ASSERT_EQ(sequences.Count(), 1);
  EXPECT_EQ(sequences.GetObject(0)->GetName(), "free_seq");
}

// The schema mixes objects that must come in with close relatives that must not: own_dom beside
// ext_dom, which is made a member of an extension, and the function own beside the functions that
// the two extensions bring along.
TEST_F(PostgreSQLFidelity, WhatTheModelCannotHoldIsNamedInTheLog) {
  Import(
      "CREATE EXTENSION \"uuid-ossp\";"
      "CREATE EXTENSION tablefunc;"
      "CREATE DOMAIN ext_dom AS int; ALTER EXTENSION tablefunc ADD DOMAIN ext_dom;"
      "CREATE DOMAIN own_dom AS int;"
      "CREATE AGGREGATE total (int) (SFUNC = int4pl, STYPE = int, INITCOND = '0');"
      "CREATE TYPE pair AS (a int, b text);"
      "CREATE TYPE lonely AS (x int);"
      "CREATE FUNCTION make_pair(int) RETURNS pair AS $$ SELECT $1, 'x' $$ LANGUAGE sql;"
      "CREATE FUNCTION own() RETURNS int AS $$ SELECT 1 $$ LANGUAGE sql;"
      "CREATE TABLE base (id int PRIMARY KEY);"
      "CREATE VIEW bv AS SELECT id FROM base;"
      "CREATE FUNCTION bv_ins() RETURNS trigger AS $$ BEGIN INSERT INTO base VALUES (NEW.id); RETURN NEW; END $$ "
      "  LANGUAGE plpgsql;"
      "CREATE TRIGGER bv_instead INSTEAD OF INSERT ON bv FOR EACH ROW EXECUTE FUNCTION bv_ins();");
  EXPECT_TRUE(LinesWith("Error").empty()) << AllMessages();

  TVELObjectRefs procedures;
  Model.GetProcedures(procedures);
  std::vector<std::string> names;
  for (TVELNamedObject* object : procedures) names.push_back(object->GetName());
  // Sorted so that the comparison does not hang on the order in which the model lists its
  // routines. Comparing the whole list, instead of looking for four names, also shows that no
  // function of uuid-ossp or tablefunc slipped in.
  std::sort(names.begin(), names.end());
  // An aggregate comes in as a routine (see below).
  EXPECT_EQ(names, (std::vector<std::string>{"bv_ins", "make_pair", "own", "total"}));
  // A domain an extension holds is made again by CREATE EXTENSION.
  EXPECT_EQ(Model.FindDomainByName("ext_dom"), nullptr);
  // The counterpart of ext_dom: without it, an import that dropped all domains would pass the
  // check above.
  EXPECT_NE(Model.FindDomainByName("own_dom"), nullptr);

  // Count is the exact number of log lines that hold Part. A 0 says the line must be absent, as
  // for the aggregate, which comes in as a routine and so must not be reported as left out.
  struct TLine {
    const char* Part;
    std::size_t Count;
  };
  for (const TLine& c : {TLine{"extension \"uuid-ossp\"", 1}, TLine{"extension \"tablefunc\"", 1},
                         TLine{"Leaving out aggregate", 0}, TLine{"\"public.pair\"", 1},
                         TLine{"public.make_pair", 1}, TLine{"\"public.lonely\"", 1},
                         TLine{"INSTEAD OF trigger \"bv_instead\" on view \"public.bv\"", 1}})
    EXPECT_EQ(LinesWith(c.Part).size(), c.Count) << c.Part << "\n" << AllMessages();
}

// Exclusion constraints, policies, casts, publications and empty schemas
// have no place in the model: each is named, and an exclusion constraint's
// index is not taken for an index of the table. Row-level security stays
// with the table.
TEST_F(PostgreSQLFidelity, ObjectsWithoutAPlaceAreNamedOnce) {
  // btree_gist has to come first: gist has no operator class of its own for integers, so the
  // constraint's room WITH = could not be made without it. In the same way mood_text must exist
  // before the cast that names it.
  Import(
      "CREATE EXTENSION IF NOT EXISTS btree_gist;"
      "CREATE TABLE booking (room int, during tstzrange, owner text,"
      "  CONSTRAINT booking_no_overlap EXCLUDE USING gist (room WITH =, during WITH &&));"
      "ALTER TABLE booking ENABLE ROW LEVEL SECURITY;"
      "CREATE POLICY own_rows ON booking FOR SELECT USING (owner = current_user);"
      "CREATE TYPE mood AS ENUM ('sad', 'ok');"
      "CREATE FUNCTION mood_text(mood) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text $$;"
      "CREATE CAST (mood AS text) WITH FUNCTION mood_text(mood);"
      "CREATE PUBLICATION bookings FOR TABLE booking;"
      "CREATE SCHEMA empty_one;");
  EXPECT_TRUE(LinesWith("Error").empty()) << AllMessages();
  for (const char* part : {"EXCLUDE constraint \"booking_no_overlap\" of table \"public.booking\" is not imported",
                           "Policy \"own_rows\" of table \"public.booking\"",
                           "Cast from mood to text is not imported", "Publication \"bookings\" is not imported",
                           "Schema \"empty_one\" holds no object"})
    EXPECT_EQ(LinesWith(part).size(), 1u) << part << "\n" << AllMessages();
  // Row-level security is kept with the table, so a message about it would report a loss that did
  // not happen.
  EXPECT_TRUE(LinesWith("Row-level security").empty()) << AllMessages();
  TVELEntity* booking = Table("booking");
  ASSERT_NE(booking, nullptr);
  // The server enforces the exclusion constraint through a gist index of the same name. Taken for
  // a plain index, it would be written again without the rule it serves.
  EXPECT_EQ(booking->Indexes.Count(), 0);
  // The statement is held as a script that follows the table, with %tablename% in place of the
  // name, so it does not depend on what the table is called.
  EXPECT_EQ(booking->EndTableScript, "ALTER TABLE %tablename% ENABLE ROW LEVEL SECURITY;");
}

// Written by the PostgreSQL target into a fresh database and read again,
// each of these comes back the same.
TEST_F(PostgreSQLFidelity, TheTargetWritesWhatWasRead) {
  Import(
      "CREATE TABLE t (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, len numeric, "
      "  half numeric GENERATED ALWAYS AS (len / 2.0) STORED, tags text[], grid integer[][], at_tz timestamptz, "
      "  small smallint GENERATED ALWAYS AS IDENTITY (START WITH 5 INCREMENT BY 3), n serial);"
      "CREATE INDEX ix_len ON t USING hash (len);"
      "CREATE INDEX ix_tags ON t USING gin (tags);"
      "CREATE MATERIALIZED VIEW mv AS SELECT id, len FROM t;");
  ASSERT_TRUE(LinesWith("Error").empty()) << AllMessages();
  // Flattens the parts under test into text, one line for each column, index and view, so that two
  // models can be compared at once and a difference reads as a changed line. What is not put into
  // the text, such as the key or the columns of an index, is not compared.
  auto describe = [](TVELDataDictionary& model) {
    std::string text;
    TVELEntity* t = model.FindEntity("public.t");
    // Keeps a missing table from being dereferenced. Two models that both lack t would give equal
    // text, but the searches in `first` below fail in that case.
    if (t == nullptr) return std::string("no table t");
    for (TVELAttribute* column : t->Attributes)
      text += column->GetName() + " " + column->GetScriptDataType() + " default=" + column->GetDefaultValue() +
              " generated=" + column->ExtraProps.GetValue("ep_generated") +
              " identity=" + column->ExtraProps.GetValue("ep_identitykind") + "\n";
    for (TVELIndex* index : t->Indexes)
      text += index->GetName() + " " + index->ExtraProps.GetValue("ep_indexmethod") + "\n";
    TVELObjectRefs views;
    model.GetViews(views);
    for (TVELNamedObject* view : views)
      text += view->GetName() + " materialized=" + view->ExtraProps.GetValue("ep_materialized") + "\n";
    return text;
  };
  // The expected lines below look at odds with themselves for small: GetScriptDataType gives BY
  // DEFAULT even for an ALWAYS identity, and the kind stands apart in ep_identitykind. That is why
  // the text holds both, and why dropping the property from it would hide a lost kind.
  const std::string first = describe(Model);
  EXPECT_NE(first.find("id BIGINT GENERATED BY DEFAULT AS IDENTITY"), std::string::npos) << first;
  EXPECT_NE(first.find("grid INTEGER[][]"), std::string::npos) << first;
  // An identity keeps its kind and its numbering; the copy made from the
  // script must give them back (below).
  EXPECT_NE(first.find("small SMALLINT GENERATED BY DEFAULT AS IDENTITY (START WITH 5 INCREMENT BY 3) default= "
                       "generated= identity=ALWAYS\n"),
            std::string::npos)
      << first;
  // A serial column stays serial: written as an identity it would be another kind of column.
  EXPECT_NE(first.find("n SERIAL default= generated= identity=\n"),
            std::string::npos)
      << first;

  TVELDataDictionary again;
  TStringList messages;
  CreateAndImportAgain(again, messages);
  if (HasFatalFailure()) return;
  // Comparing with `first` alone would also pass if both imports lost the same thing, so the
  // searches above pin the first description before it serves as the measure.
  EXPECT_EQ(describe(again), first) << JoinLines(messages, false);
}

// Identities as scripts write them, in the column or added by ALTER TABLE
// as pg_dump does: the create script made from the script's model runs and
// the server holds each with its kind, start and increment.
TEST_F(PostgreSQLFidelity, ScriptIdentitiesAreCreatedAsWritten) {
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/identities.sql";
  WriteBytes(file,
             "CREATE TABLE a (id integer GENERATED ALWAYS AS IDENTITY (START WITH 5 INCREMENT BY 2), "
             "  b bigint GENERATED BY DEFAULT AS IDENTITY, c smallint GENERATED ALWAYS AS IDENTITY);\n"
             "CREATE TABLE d (id integer NOT NULL, e integer NOT NULL);\n"
             "ALTER TABLE d ALTER COLUMN id ADD GENERATED ALWAYS AS IDENTITY (\n"
             "    SEQUENCE NAME public.d_id_seq\n    START WITH 10\n    INCREMENT BY 1\n    NO MINVALUE\n"
             "    NO MAXVALUE\n    CACHE 1\n);\n"
             "ALTER TABLE ONLY d ALTER COLUMN e ADD GENERATED BY DEFAULT AS IDENTITY (INCREMENT BY -1 START WITH -3);\n");
  TVELDataDictionary script;
  script.SetTargetDBMS("postgresql9");
  TStringList messages;
  // Fills the model from the file and not from the server. The fixture's Import is not called in
  // this test, so what the query finds later was made by the generated script.
  ImportSQLFile(script, nullptr, file, nullptr, &messages);
  // Removed as soon as the file has been read and ahead of the assertions, which would leave the
  // test early and the directory behind.
  std::filesystem::remove_all(dir);
  {
    TPostgreSQLRestructure generator(&Connection);
    script.SelectAllObjects();
    ASSERT_TRUE(generator.GenerateCreateScript(&script, false)) << JoinLines(generator.Lines, false);
    ASSERT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  }
  // The connection was lent to the generator, so it is opened again only if it is found closed.
  if (!Connection.IsConnected()) Connection.Connect();
  // An identity's sequence hangs on its column by an internal dependency, deptype 'i', whereas a
  // serial's has 'a'. The join therefore finds identities only, and a column written as serial by
  // mistake would be missing from the text.
  const std::string held = FirstColumnOf(
      Connection,
      "SELECT string_agg(c.relname || '.' || a.attname || ' ' || a.attidentity::text || ' ' || s.seqstart || ' ' || "
      "s.seqincrement, ',' ORDER BY c.relname, a.attnum) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_depend dp ON dp.refobjid = c.oid AND dp.refobjsubid = a.attnum AND dp.deptype = 'i' JOIN pg_sequence "
      "s ON s.seqrelid = dp.objid");
  // Each entry reads table.column, kind (a for ALWAYS, d for BY DEFAULT), start, increment. So
  // a.id a 5 2 is START WITH 5 INCREMENT BY 2, and a.c, declared without options, shows the
  // server's 1 and 1. For d.e the script gives the increment before the start, and -3 -1 shows
  // that they were not swapped.
  EXPECT_EQ(held, "a.id a 5 2,a.b d 1 1,a.c a 1 1,d.id a 10 1,d.e d -3 -1") << JoinLines(messages, false);
}

// A view a MySQL script named bare keeps the name written bare while the
// target reads it back so; moved to PostgreSQL, which folds bare names to
// lower case, a name with capitals goes in quotes, or the server would make
// another view.
TEST_F(PostgreSQLFidelity, ViewsNamedBareKeepTheirCaseOnAFoldingServer) {
  const std::string dir = MakeTestTempDir();
  const std::string file = dir + "/views.sql";
  WriteBytes(file,
             "CREATE TABLE Orders (Id int);\n"
             "CREATE VIEW ActiveOrders AS SELECT 1 AS one;\n"
             "CREATE VIEW plain_view AS SELECT 2 AS two;\n");
  TVELDataDictionary script;
  script.SetTargetDBMS("mysql8");
  TStringList messages;
  ImportSQLFile(script, nullptr, file, nullptr, &messages);
  std::filesystem::remove_all(dir);
  // Switched after the import on purpose: the names are read under MySQL's rules, which leave them
  // bare, and are then written for a server that folds bare names.
  script.SetTargetDBMS("postgresql9");
  std::string lines;
  {
    TPostgreSQLRestructure generator(&Connection);
    script.SelectAllObjects();
    ASSERT_TRUE(generator.GenerateCreateScript(&script, false)) << JoinLines(generator.Lines, false);
    ASSERT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
    lines = JoinLines(generator.Lines, false);
  }
  if (!Connection.IsConnected()) Connection.Connect();
  // The "C" collation sorts by byte, capitals before small letters, so the expected order does not
  // depend on the database's locale. Unquoted, the first view would be held as activeorders and
  // the text would differ.
  const std::string held = FirstColumnOf(
      Connection,
      "SELECT string_agg(relname, ',' ORDER BY relname COLLATE \"C\") FROM pg_class c JOIN pg_namespace n ON "
      "n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v')");
  EXPECT_EQ(held, "ActiveOrders,Orders,plain_view") << lines << JoinLines(messages, false);
}

}  // namespace

namespace {

// Each routine of the database's own schemas by its signature as the server
// writes it (names quoted where they must be), one a line.
std::string RoutineSignatures(TPostgreSQLConnection& connection) {
  // Each line joins two views of a routine: regprocedure gives the quoted name with the input
  // types, and pg_get_function_arguments adds argument names, modes and defaults. Schemas other
  // than the server's own are all included, so "Acc" is covered beside public.
  return FirstColumnOf(connection,
                       "SELECT string_agg(p.oid::regprocedure::text || ' : ' || pg_get_function_arguments(p.oid) || "
                       "' -> ' || pg_get_function_result(p.oid), E'\\n' ORDER BY 1) FROM pg_proc p JOIN pg_namespace n "
                       "ON n.oid = p.pronamespace WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') "
                       "AND n.nspname NOT LIKE 'pg_toast%'");
}

}  // namespace

// Argument names that are keywords, type names or mixed case, unnamed
// arguments among named ones, every argument mode, and domain and type
// names that need quotes: the create script makes the same routines.
TEST_F(PostgreSQLFidelity, RoutineSignaturesKeepTheirQuotesAndModes) {
  // In pay the third argument has no name, so its neighbours must not lend it one. $4 is "int",
  // counting "Amount", "select" and the unnamed integer before it; a lost or shifted argument
  // would change what the body returns. kind_of has an OUT argument named text of type text, where
  // name and type are easily confused.
  Import(
      "CREATE DOMAIN \"Money\" AS numeric(10,2);"
      "CREATE SCHEMA \"Acc\";"
      "CREATE TYPE \"Acc\".\"Kind\" AS ENUM ('a', 'b');"
      "CREATE FUNCTION pay(\"Amount\" \"Money\", \"select\" text, integer, INOUT \"int\" integer, "
      "  VARIADIC \"rest words\" text[]) AS $$ SELECT $4 $$ LANGUAGE sql;"
      "CREATE FUNCTION \"Acc\".kind_of(k \"Acc\".\"Kind\", OUT text text, OUT \"Total\" \"Money\") "
      "  AS $$ SELECT k::text, 1.5::numeric $$ LANGUAGE sql;"
      "CREATE FUNCTION rows_of(n integer) RETURNS TABLE (\"Id\" integer, \"from\" text) "
      "  AS $$ SELECT n, 'x' $$ LANGUAGE sql;");
  ASSERT_TRUE(LinesWith("Error").empty()) << AllMessages();
  const std::string before = RoutineSignatures(Connection);
  // Makes sure that the query found the routines, so that the comparison at the end cannot pass on
  // two empty texts.
  ASSERT_NE(before.find("\"rest words\""), std::string::npos) << before;

  TPgScratchDatabase copy(Server, CurrentTestName() + "_copy");
  TPostgreSQLConnection connection;
  ASSERT_NO_FATAL_FAILURE(CreateInto(connection, copy.Name()));
  if (!connection.IsConnected()) connection.Connect();
  EXPECT_EQ(RoutineSignatures(connection), before);
}

// Aggregates and text search configurations come in as routines and the
// create script makes them after the functions they name and before the
// functions calling them, whatever their names' order: a SQL function's body
// is checked when it is made.
TEST_F(PostgreSQLFidelity, AggregatesAndSearchConfigurationsAreMadeBeforeTheRoutinesCallingThem) {
  // Name order fails in both directions here: a_uses sorts before the aggregate med that it calls,
  // and z_first sorts after med, which needs it as its final function. a_vector likewise sorts
  // before the configuration words. Only an order that follows the dependencies gets through.
  Import(
      "CREATE SCHEMA stats;"
      "CREATE FUNCTION stats.z_first(integer[]) RETURNS integer AS $$ SELECT $1[1] $$ LANGUAGE sql IMMUTABLE;"
      "CREATE AGGREGATE stats.med(integer) (SFUNC = array_append, STYPE = integer[], FINALFUNC = stats.z_first, "
      "  INITCOND = '{}');"
      "CREATE FUNCTION stats.a_uses(x integer) RETURNS integer AS $$ SELECT stats.med(v) FROM (VALUES (x)) t(v) $$ "
      "  LANGUAGE sql;"
      "CREATE AGGREGATE running (integer) (SFUNC = int4pl, STYPE = integer, INITCOND = '0', MSFUNC = int4pl, "
      "  MINVFUNC = int4mi, MSTYPE = integer, MINITCOND = '0', COMBINEFUNC = int4pl, PARALLEL = SAFE);"
      "CREATE TEXT SEARCH CONFIGURATION stats.words (COPY = pg_catalog.simple);"
      "ALTER TEXT SEARCH CONFIGURATION stats.words ALTER MAPPING FOR word, asciiword WITH english_stem, simple;"
      "CREATE FUNCTION stats.a_vector(t text) RETURNS tsvector AS $$ SELECT to_tsvector('stats.words', t) $$ "
      "  LANGUAGE sql IMMUTABLE;");
  ASSERT_TRUE(LinesWith("Error").empty()) << AllMessages();
  // Keyed by name, which leaves out the schema, so routine names in this script must differ across
  // schemas. The map sorts by key, so two models compare equal whatever order they list their
  // routines in.
  auto codes = [](TVELDataDictionary& model) {
    std::map<std::string, std::string> code;
    TVELObjectRefs procedures;
    model.GetProcedures(procedures);
    for (TVELNamedObject* object : procedures) code[object->GetName()] = static_cast<TVELProcedure*>(object)->Code;
    return code;
  };
  const std::map<std::string, std::string> before = codes(Model);
  // The six are z_first, med, a_uses, running, words and a_vector: the search configuration and
  // both aggregates count as routines.
  ASSERT_EQ(before.size(), 6u) << AllMessages();
  // The dictionaries come out with their schema and in the declared order, which matters because
  // the server tries them one after the other. The script maps word and asciiword together; the
  // code is expected to give asciiword a statement of its own.
  EXPECT_NE(before.at("words").find("ADD MAPPING FOR asciiword WITH pg_catalog.english_stem, pg_catalog.simple;\r\n"),
            std::string::npos)
      << before.at("words");
  // array_append was written bare and is expected with pg_catalog, so the code does not rest on
  // the search path. The aggregate's own name is replaced by %procname%, while the argument types
  // stay in the code.
  EXPECT_EQ(before.at("med"),
            "CREATE AGGREGATE %procname% (integer) (\r\n  SFUNC = pg_catalog.array_append,\r\n  STYPE = integer[],\r\n  "
            "FINALFUNC = stats.z_first,\r\n  INITCOND = '{}'\r\n)");
  // The options follow a fixed order and not the declared one: COMBINEFUNC, given near the end of
  // the declaration, comes right after STYPE, and INITCOND after it.
  EXPECT_EQ(before.at("running"),
            "CREATE AGGREGATE %procname% (integer) (\r\n  SFUNC = pg_catalog.int4pl,\r\n  STYPE = integer,\r\n  "
            "COMBINEFUNC = pg_catalog.int4pl,\r\n  INITCOND = '0',\r\n  MSFUNC = pg_catalog.int4pl,\r\n  "
            "MINVFUNC = pg_catalog.int4mi,\r\n  MSTYPE = integer,\r\n  MINITCOND = '0',\r\n  PARALLEL = SAFE\r\n)");

  TVELDataDictionary again;
  TStringList messages;
  // The order of creation is tested here: the server checks a SQL body when it makes the function,
  // so a routine written before one that it calls would fail in this step.
  CreateAndImportAgain(again, messages);
  if (HasFatalFailure()) return;
  EXPECT_EQ(codes(again), before) << JoinLines(messages, false);
}

// An identity kept as ALWAYS is written so by the PostgreSQL target; every
// other target writes the column as it writes any identity.
TEST(IdentityKind, AlwaysChangesThePostgreSQLScriptAlone) {
  auto Column = [](TVELEntity* table, const char* name) {
    return dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(name));
  };
  TShippedTargetsScope shipped;
  for (const char* target : {"postgresql9", "dbindependent", "sqlite3", "mysql8", "firebird3", "interbase2020",
                             "db2luw11", "mssqlserver2016", "oracle11", "msaccess2007"}) {
    SCOPED_TRACE(target);
    // Two models built alike, of which one is then marked ALWAYS. The script of the plain one
    // serves as the expected text, so no target's script has to be spelled out here.
    auto plain = AutoNumberKeyModel(target, {"id"});
    auto always = AutoNumberKeyModel(target, {"id"});
    TVELEntity* table = always->FindEntity("T");
    ASSERT_NE(table, nullptr);
    Column(table, "id")->ExtraProps.SetValue("ep_identitykind", "ALWAYS");
    const TScripts before = GenerateScripts(*plain, target);
    const TScripts after = GenerateScripts(*always, target);
    ASSERT_EQ(after.CreateErrors, 0) << Joined(after.Create);
    std::string expected = Joined(before.Create);
    // Wrapped in a string_view because target is a plain char pointer, and == on it would compare
    // addresses.
    if (std::string_view(target) == "postgresql9") {
      const std::size_t at = expected.find("\"id\" INTEGER GENERATED BY DEFAULT AS IDENTITY");
      ASSERT_NE(at, std::string::npos) << expected;
      // The search starts at the id column, and the 10 characters of BY DEFAULT are replaced once,
      // turning GENERATED BY DEFAULT AS IDENTITY into GENERATED ALWAYS AS IDENTITY. The rest of
      // the script must stay the same to the letter.
      expected.replace(expected.find("BY DEFAULT", at), 10, "ALWAYS");
    }
    EXPECT_EQ(Joined(after.Create), expected);
  }
}

namespace {

// Name becomes part of the test's name, so it must be unique in the list and hold only letters,
// digits and underscores. Script is the whole schema, run into an empty scratch database.
struct TCatalogueCase {
  const char* Name;
  const char* Script;
};

// Found by googletest through the argument's namespace, so it has to stay in the same one as the
// type. Without it the parameter would be printed as raw bytes, here pointers that change between
// builds.
void PrintTo(const TCatalogueCase& c, std::ostream* out) { *out << c.Name; }

class PostgreSQLCatalogueRoundTrip : public PostgreSQLFidelity,
                                     public ::testing::WithParamInterface<TCatalogueCase> {};

}  // namespace

// Each schema is imported from the live database, written as the create
// script into a fresh database, and the server describes both alike.
TEST_P(PostgreSQLCatalogueRoundTrip, TheServerHoldsTheSameSchemaAgain) {
  Import(GetParam().Script);
  ASSERT_TRUE(LinesWith("Error").empty()) << AllMessages();
  // Lives to the end of the test, since the comparison reads the copy after the connection that
  // filled it is gone.
  TPgScratchDatabase copy(Server, CurrentTestName() + "_copy");
  std::string script;
  {
    TPostgreSQLConnection connection;
    ASSERT_NO_FATAL_FAILURE(CreateInto(connection, copy.Name(), &script));
  }
  // Compares two descriptions taken from the server, not two models, so something the import
  // dropped without a word still shows up as a difference if the description covers it. The script
  // is printed on failure to show which statement was lost.
  EXPECT_EQ(CatalogueText(DescribePgDatabase(Server, copy.Name())),
            CatalogueText(DescribePgDatabase(Server, Scratch->Name())))
      << script << "\n" << AllMessages();
}

// Each case is a small schema around one thing that is easily lost. For example, column b in the
// domain case overrides the domain's default 0 with 1 while a must not gain a default of its own,
// and u is clustered on u_pkey, an index made by its key and not by a CREATE INDEX. The last
// argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Faults, PostgreSQLCatalogueRoundTrip,
    ::testing::Values(
        TCatalogueCase{"serial",
                       "CREATE TABLE t (id serial PRIMARY KEY, big bigserial, small smallserial, n integer);"},
        TCatalogueCase{"domain_default_and_column_default",
                       "CREATE DOMAIN flag AS integer DEFAULT 0 NOT NULL CHECK (VALUE IN (0, 1));"
                       "CREATE TABLE t (a flag, b flag DEFAULT 1, c integer DEFAULT 5);"},
        TCatalogueCase{"bodies_keep_their_line_breaks",
                       "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS $$SELECT 'a\nb'$$;"
                       "CREATE FUNCTION g() RETURNS integer LANGUAGE plpgsql AS $x$\nBEGIN\n  RETURN 1;  \n"
                       "  -- it's one\nEND;\n$x$;"
                       "CREATE VIEW v AS SELECT 'c\nd'::text AS t;"},
        TCatalogueCase{"view_and_column_comments",
                       "CREATE TABLE t (a int, b int);CREATE VIEW v AS SELECT a, b FROM t;"
                       "COMMENT ON VIEW v IS 'the view';COMMENT ON COLUMN v.a IS 'column a';"
                       "COMMENT ON COLUMN v.b IS 'it''s b';"
                       "CREATE MATERIALIZED VIEW mv AS SELECT a FROM t;COMMENT ON COLUMN mv.a IS 'kept';"},
        TCatalogueCase{"materialized_view_with_no_data",
                       "CREATE MATERIALIZED VIEW empty AS SELECT 1 AS one WITH NO DATA;"
                       "CREATE MATERIALIZED VIEW full_one AS SELECT 2 AS two;"},
        TCatalogueCase{"routine_argument_defaults",
                       "CREATE FUNCTION f(a integer, b integer DEFAULT 2, c text DEFAULT 'x'::text) RETURNS integer "
                       "LANGUAGE sql AS $$ SELECT a + b $$;"
                       "CREATE FUNCTION g(INOUT n integer DEFAULT 1, VARIADIC r integer[] DEFAULT '{}') "
                       "LANGUAGE sql AS $$ SELECT n $$;"},
        TCatalogueCase{"cluster_on",
                       "CREATE TABLE t (id int PRIMARY KEY, n int);CREATE INDEX t_n ON t (n);"
                       "ALTER TABLE t CLUSTER ON t_n;"
                       "CREATE TABLE u (id int PRIMARY KEY);ALTER TABLE u CLUSTER ON u_pkey;"},
        TCatalogueCase{"bit_types",
                       "CREATE TABLE t (a bit(4), b bit varying(8), c bit(1)[], d bit);"},
        TCatalogueCase{"storage_parameters_and_row_security",
                       "CREATE TABLE a (id int PRIMARY KEY, n text) WITH (fillfactor=95, autovacuum_enabled=false);"
                       "ALTER TABLE a SET (toast.autovacuum_enabled=false);"
                       "CREATE INDEX a_n ON a (n) WITH (fillfactor=50);"
                       "CREATE TABLE p (id int, d date) PARTITION BY RANGE (d);"
                       "CREATE TABLE p_2024 PARTITION OF p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01') "
                       "WITH (fillfactor=80);"
                       "CREATE TABLE c (id int) INHERITS (a) WITH (autovacuum_vacuum_scale_factor=0.05);"
                       "ALTER TABLE a ENABLE ROW LEVEL SECURITY;ALTER TABLE p ENABLE ROW LEVEL SECURITY;"
                       "ALTER TABLE c ENABLE ROW LEVEL SECURITY;ALTER TABLE c FORCE ROW LEVEL SECURITY;"},
        // A default that takes a sequence's next value without being its
        // column's own serial stays a default, whichever column owns the sequence.
        TCatalogueCase{"nextval_defaults_of_other_sequences",
                       "CREATE TABLE a_src (id serial PRIMARY KEY);"
                       "CREATE TABLE b_user (id integer DEFAULT nextval('a_src_id_seq'::regclass) NOT NULL);"
                       "CREATE SEQUENCE inv_seq;CREATE SEQUENCE \"Mixed_Seq\";"
                       "CREATE TABLE c_inv (no text DEFAULT ('INV-' || nextval('inv_seq')), "
                       "m bigint DEFAULT nextval('\"Mixed_Seq\"'), k bigint DEFAULT nextval('inv_seq'));"
                       "ALTER SEQUENCE inv_seq OWNED BY c_inv.no;"
                       "CREATE SEQUENCE loose;CREATE TABLE d_owner (n bigint);ALTER SEQUENCE loose OWNED BY d_owner.n;"},
        TCatalogueCase{"names_differing_by_case",
                       "CREATE TABLE \"Item\" (id int PRIMARY KEY, n int);CREATE TABLE item (code text PRIMARY KEY, "
                       "m int);CREATE INDEX item_n ON \"Item\" (n);CREATE INDEX item_m ON item (m);"}),
    [](const ::testing::TestParamInfo<TCatalogueCase>& info) { return std::string(info.param.Name); });

// The catalogue import of an unchanged PostgreSQL database gives the same
// objects every time, also when it shares one busy core with other work: the
// import must not depend on how its reading is scheduled.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"

namespace {

// A count from the environment, or the default.
int CountFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Every object of the model with its parts, in model order.
std::vector<std::string> ObjectList(const TVELDataDictionary& model) {
  std::vector<std::string> out;
  for (const TVELNamedObject* object : model) {
    std::string line = object->ClassName() + " " + object->GetName();
    if (const auto* entity = dynamic_cast<const TVELEntity*>(object))
      line += " " + std::to_string(entity->Attributes.Count()) + " " + std::to_string(entity->Indexes.Count());
    out.push_back(line);
  }
  return out;
}

// This thread and a busy loop on one core, the way a loaded machine runs
// the import; the old affinity comes back at the end.
class TOneBusyCore {
public:
  TOneBusyCore() {
    sched_getaffinity(0, sizeof old_, &old_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &old_)) {
        CPU_SET(cpu, &one);
        break;
      }
    pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    // Started after the pinning: the thread takes this thread's affinity.
    busy_ = std::thread([this] {
      volatile unsigned long spin = 0;
      while (!stop_.load(std::memory_order_relaxed)) ++spin;
    });
  }
  ~TOneBusyCore() {
    stop_ = true;
    busy_.join();
    sched_setaffinity(0, sizeof old_, &old_);
  }
  TOneBusyCore(const TOneBusyCore&) = delete;
  TOneBusyCore& operator=(const TOneBusyCore&) = delete;
  bool Pinned() const { return pinned_; }

private:
  cpu_set_t old_{};
  bool pinned_ = false;
  std::atomic<bool> stop_{false};
  std::thread busy_;
};

class PostgreSQLRepeatImport : public TPgScratchTest {
protected:
  void ScratchParameters(TVELSettingsList& parameters) {
    SetParameters(Connection, Scratch->Name());
    parameters.Assign(Connection.Parameters);
  }
  std::vector<std::string> ImportedObjects(TStringList* messages = nullptr) {
    TVELDataDictionary model;
    model.SetTargetDBMS("postgresql9");
    TStringList lines;
    TVELSettingsList parameters;
    ScratchParameters(parameters);
    ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &lines);
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("Error")) << line;
    if (messages != nullptr) *messages = lines;
    return ObjectList(model);
  }
};

// A statement the server answers with a fault: it holds every one of the
// parts of one of the faults.
using TCatalogueFaults = std::vector<std::vector<std::string>>;

class TFailingCatalogueDataSet : public TPostgreSQLDataSet {
public:
  TFailingCatalogueDataSet(std::shared_ptr<TPostgreSQLComponent> component, const TCatalogueFaults& faults)
      : TPostgreSQLDataSet(std::move(component)), faults_(faults) {}

protected:
  void DoOpen() override {
    const std::string text = SQLText();
    for (const auto& fault : faults_)
      if (std::all_of(fault.begin(), fault.end(), [&](const std::string& part) { return text.find(part) != text.npos; }))
        throw EVELError("server closed the connection unexpectedly");
    TPostgreSQLDataSet::DoOpen();
  }

private:
  const TCatalogueFaults& faults_;
};

class TFailingCatalogueConnection : public TPostgreSQLConnection {
public:
  TCatalogueFaults Faults;
  std::unique_ptr<TDBQuery> CreateQuery() override {
    std::unique_ptr<TDBQuery> query = TPostgreSQLConnection::CreateQuery();
    query->DataSet = std::make_unique<TFailingCatalogueDataSet>(SharedComponent(), Faults);
    return query;
  }
};

}  // namespace

// The full check (1,000 tables, 50 imports) takes minutes; the suite runs a
// smaller one unless VARLO_REPEAT_IMPORT_TABLES and _RUNS ask for more.
TEST_F(PostgreSQLRepeatImport, AnUnchangedDatabaseImportsAlikeEveryTimeOnOneBusyCore) {
  const int tables = CountFromEnvironment("VARLO_REPEAT_IMPORT_TABLES", 200);
  const int runs = CountFromEnvironment("VARLO_REPEAT_IMPORT_RUNS", 8);
  Connection.SetDBID("postgresql9");
  // Each table: a serial key (whose sequence is the column's numbering, not
  // an object of its own), a second column with an index, and every tenth
  // but the first a foreign key to the table before it: 1,000 tables give
  // 1,099 objects.
  std::string script;
  for (int i = 0; i < tables; ++i) {
    const std::string name = "t" + std::to_string(i);
    script += "CREATE TABLE " + name + " (id serial PRIMARY KEY, v integer" +
              (i % 10 == 9 && i > 9 ? ", p integer REFERENCES t" + std::to_string(i - 1) + " (id)" : std::string()) +
              ");" + "CREATE INDEX ix_" + name + " ON " + name + " (v);";
  }
  Connection.ExecSQL(script);

  TVELSettingsList parameters;
  SetParameters(Connection, Scratch->Name());
  parameters.Assign(Connection.Parameters);
  TOneBusyCore core;
  EXPECT_TRUE(core.Pinned());
  std::vector<std::string> first;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("import " + std::to_string(run + 1));
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("postgresql9");
    TStringList messages;
    ImportDatabase(*model, parameters, nullptr, nullptr, nullptr, &messages);
    for (const std::string& line : messages) EXPECT_FALSE(line.starts_with("Error")) << line;
    const std::vector<std::string> objects = ObjectList(*model);
    if (run == 0) {
      // Tables and relationships, nothing lost on the first run either.
      EXPECT_EQ(objects.size(), static_cast<std::size_t>(tables + tables / 10 - 1));
      first = objects;
      // What the autovacuum does at a moment of its own on a database this
      // fresh: new statistics of the catalogue, which change the server's
      // plans for the import's statements.
      Connection.ExecSQL("ANALYZE pg_catalog.pg_class; ANALYZE pg_catalog.pg_attribute; ANALYZE pg_catalog.pg_constraint; "
                         "ANALYZE pg_catalog.pg_index; ANALYZE pg_catalog.pg_depend; ANALYZE pg_catalog.pg_description");
    } else {
      ASSERT_EQ(objects, first);
    }
  }
}

// The server may answer the table list through a hash or a sort, as its
// statistics of the catalogue say; an autovacuum that analyses the
// catalogue of a freshly made database changes them between two imports.
// The model's order must not follow.
TEST_F(PostgreSQLRepeatImport, TheObjectOrderDoesNotFollowTheServersPlan) {
  Connection.SetDBID("postgresql9");
  std::string script;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "t" + std::to_string(i * 7919 % 1000);
    script += "CREATE TABLE " + name + " (id integer PRIMARY KEY);CREATE VIEW v" + name + " AS SELECT id FROM " +
              name + ";";
  }
  Connection.ExecSQL(script);
  const std::string database = "ALTER DATABASE \"" + Scratch->Name() + "\" SET ";
  Connection.ExecSQL(database + "enable_hashagg = off;" + database + "enable_sort = on");
  const std::vector<std::string> sorted = ImportedObjects();
  Connection.ExecSQL(database + "enable_hashagg = on;" + database + "enable_sort = off");
  const std::vector<std::string> hashed = ImportedObjects();
  ASSERT_EQ(sorted.size(), 120u);
  EXPECT_EQ(hashed, sorted);
}

// A catalogue statement that fails costs no object silently: a statement
// read for all tables at once is read table by table instead, and what is
// still lost is named in the log.
TEST_F(PostgreSQLRepeatImport, AFailingCatalogueStatementLosesNoObjectSilently) {
  Connection.SetDBID("postgresql9");
  Connection.ExecSQL(
      "CREATE TABLE parent (id integer PRIMARY KEY, code integer UNIQUE);"
      "CREATE TABLE child_a (id integer PRIMARY KEY, pid integer, CONSTRAINT fk_a FOREIGN KEY (pid) REFERENCES "
      "parent (id));"
      "CREATE TABLE child_b (id integer PRIMARY KEY, pcode integer, CONSTRAINT fk_b FOREIGN KEY (pcode) REFERENCES "
      "parent (code));"
      "CREATE INDEX ix_b ON child_b (pcode, id);");
  const std::vector<std::string> whole = ImportedObjects();
  ASSERT_EQ(whole.size(), 5u);

  const std::string numbers = "SELECT n.nspname, c.relname, a.attnum, ";  // every table's column numbers
  const std::string oneNumber = " AS attname, attnum, c.relname";          // one column's number
  const std::string columns = "c.relname AS pf_table, CASE WHEN ascii(a.attname)";  // every table's columns
  const std::string tableColumns = "as re_columnname";                   // a table's columns
  struct TCase {
    const char* Name;
    TCatalogueFaults Faults;
    std::vector<std::string> Objects;     // empty: the whole import's
    std::vector<std::string> Warnings;    // starts of the Warning lines, in order
    std::vector<std::string> Errors;      // starts of the Error lines, in order
  };
  const TCase cases[] = {
      {"column numbers read one by one", {{numbers}}, {}, {"The column numbers of all tables could not be read"}, {}},
      {"columns read table by table", {{columns}}, {}, {"The columns of all tables could not be read"}, {}},
      {"one foreign key unreadable",
       {{numbers}, {oneNumber, "attnum = '2' AND c.relname = 'child_a'"}},
       {"TVELEntity child_a 2 0", "TVELEntity child_b 2 1", "TVELEntity parent 2 0", "TVELRelationship fk_b"},
       {"The column numbers of all tables could not be read"},
       {"Error while retrieving relationship \"fk_a\" of table \"public.child_a\""}},
      {"a child without columns",
       {{columns}, {tableColumns, "c.relname = 'child_b'"}},
       {"TVELEntity child_a 2 0", "TVELEntity child_b 0 1", "TVELEntity parent 2 0", "TVELRelationship fk_a"},
       {"The columns of all tables could not be read", "Primary key \"child_b.child_b_pkey\" leaves out",
        "Index \"child_b.ix_b\" leaves out", "Index \"child_b.ix_b\" leaves out",
        "Foreign key \"fk_b\" of table \"public.child_b\" is not imported: column 2 of table \"public.child_b\" "
        "was not read."},
       {"Error while retrieving columns for table \"child_b\""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFailingCatalogueConnection connection;
    connection.Faults = c.Faults;
    std::vector<std::string> warnings, errors;
    connection.OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Warning) warnings.push_back(text);
      if (kind == TVELMessageKind::Error) errors.push_back(text);
    };
    connection.SetDBID("postgresql9");
    ScratchParameters(connection.Parameters);
    connection.Connect();
    connection.GetTableNames(connection.SelectedObjects, false);
    TVELDataDictionary model;
    model.SetTargetDBMS("postgresql9");
    connection.ReverseEngineer(&model);
    EXPECT_EQ(ObjectList(model), c.Objects.empty() ? whole : c.Objects);
    auto startsAlike = [](const std::vector<std::string>& lines, const std::vector<std::string>& starts) {
      if (lines.size() != starts.size()) return false;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].starts_with(starts[i])) return false;
      return true;
    };
    EXPECT_TRUE(startsAlike(warnings, c.Warnings)) << JoinLines(warnings, false);
    EXPECT_TRUE(startsAlike(errors, c.Errors)) << JoinLines(errors, false);
  }
}

// A foreign key to a table the user left out is said, as information; one
// whose table should have come in is a Warning.
TEST_F(PostgreSQLRepeatImport, AForeignKeyToATableLeftOutIsSaid) {
  Connection.SetDBID("postgresql9");
  Connection.ExecSQL(
      "CREATE TABLE parent (id integer PRIMARY KEY);"
      "CREATE TABLE child (id integer PRIMARY KEY, pid integer, CONSTRAINT fk_c FOREIGN KEY (pid) REFERENCES "
      "parent (id));");
  TVELDataDictionary model;
  model.SetTargetDBMS("postgresql9");
  TStringList messages;
  const TStringList childOnly{"public.child"};
  TVELSettingsList parameters;
  ScratchParameters(parameters);
  ImportDatabase(model, parameters, nullptr, nullptr, &childOnly, &messages);
  EXPECT_EQ(ObjectList(model), (std::vector<std::string>{"TVELEntity child 2 0"}));
  EXPECT_TRUE(std::find(messages.begin(), messages.end(),
                        "Foreign key \"fk_c\" of table \"public.child\" is not imported: table \"public.parent\" is "
                        "not in the model.") != messages.end())
      << JoinLines(messages, false);
}

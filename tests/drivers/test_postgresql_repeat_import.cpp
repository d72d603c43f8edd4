// The catalogue import of an unchanged PostgreSQL database gives the same
// objects every time, also when it shares one busy core with other work: the
// import must not depend on how its reading is scheduled.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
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

class PostgreSQLRepeatImport : public TPgScratchTest {};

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
    } else {
      ASSERT_EQ(objects, first);
    }
  }
}

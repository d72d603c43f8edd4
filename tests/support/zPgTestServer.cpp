#include "zPgTestServer.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

bool FindPgTestServer(TPgTestServer& server) {
  return ReadEnvironmentText("PG_HOST", server.Host) && ReadEnvironmentText("PG_PORT", server.Port) &&
         ReadEnvironmentText("PG_DB", server.Database) && ReadEnvironmentText("PG_USER", server.User) &&
         ReadEnvironmentText("DBTEST_PASSWORD", server.Password);
}

void TPgServerTest::SetUp() {
  if (FindPgTestServer(Server)) return;
  const char* reason =
      "no PostgreSQL test server: PG_HOST, PG_PORT, PG_DB, PG_USER and DBTEST_PASSWORD are not all set "
      "(./test.sh starts one through tests/with-db-servers.sh)";
  if (RunningInCI())
    FAIL() << reason;
  else
    GTEST_SKIP() << reason;
}

void TPgServerTest::SetParameters(TDBConnection& connection, const std::string& database) const {
  connection.Parameters.SetValue("Host", Server.Host);
  connection.Parameters.SetValue("Port", Server.Port);
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", Server.User);
  connection.Parameters.SetValue("Password", Server.Password);
}

TPgScratchDatabase::TPgScratchDatabase(const TPgTestServer& server, const std::string& testName)
    : server_(server) {
  std::string stem;
  for (char c : testName) stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  // A long name is cut, but keeps a hash of the whole: a test's "<name>_copy"
  // must never become its own "<name>", which the drop below would wipe.
  if (stem.size() > 40) {
    const std::string hash = std::to_string(std::hash<std::string>{}(stem) % 100000000u);
    stem.resize(40 - hash.size() - 1);
    stem += "_" + hash;
  }
  name_ = "vt_" + stem + "_" + std::to_string(getpid());
  RunOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  RunOnServer("CREATE DATABASE " + name_);
}

TPgScratchDatabase::~TPgScratchDatabase() {
  // Creating and dropping databases from many test processes at once can
  // collide on the server's catalogue: a failed drop is tried again.
  std::string error;
  for (int attempt = 0; attempt < 5; ++attempt) {
    try {
      RunOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
      return;
    } catch (const std::exception& e) {
      error = e.what();
    }
    usleep(200000u * static_cast<unsigned>(attempt + 1));
  }
  ADD_FAILURE() << "could not drop the scratch database " << name_ << ": " << error;
}

void TPgScratchDatabase::RunOnServer(const std::string& statement) const {
  TPostgreSQLConnection connection;
  connection.Parameters.SetValue("Host", server_.Host);
  connection.Parameters.SetValue("Port", server_.Port);
  connection.Parameters.SetValue("DatabaseName", server_.Database);
  connection.Parameters.SetValue("UserName", server_.User);
  connection.Parameters.SetValue("Password", server_.Password);
  connection.Connect();
  connection.ExecSQL(statement);
}

void TPgScratchTest::SetUp() {
  TPgServerTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Scratch = std::make_unique<TPgScratchDatabase>(Server, CurrentTestName());
  SetParameters(Connection, Scratch->Name());
  Connection.Connect();
}

void TPgScratchTest::TearDown() {
  Connection.Disconnect();
  Scratch.reset();
}

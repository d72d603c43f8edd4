#include "zFbTestServer.h"

#include <ibase.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "utils/zError.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {
std::string FbStatusText(const ISC_STATUS* status) {
  std::string message;
  const ISC_STATUS* vector = status;
  char buffer[512];
  while (fb_interpret(buffer, sizeof buffer, &vector) > 0) message += std::string(buffer) + " ";
  return message;
}
}  // namespace

bool FindFbTestServer(TFbTestServer& server) {
  return ReadEnvironmentText("FB_PORT", server.Port) && ReadEnvironmentText("FB_USER", server.User) &&
         ReadEnvironmentText("FB_DBDIR", server.Folder) && ReadEnvironmentText("DBTEST_PASSWORD", server.Password);
}

void TFbServerTest::SetUp() {
  if (FindFbTestServer(Server)) return;
  const char* reason =
      "no Firebird test server: FB_PORT, FB_USER, FB_DBDIR and DBTEST_PASSWORD are not all set "
      "(./test.sh starts one through tests/with-db-servers.sh)";
  if (RunningInCI())
    FAIL() << reason;
  else
    GTEST_SKIP() << reason;
}

TFbScratchDatabase::TFbScratchDatabase(const TFbTestServer& server, const std::string& testName) : server_(server) {
  std::string stem;
  for (char c : testName) stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  if (stem.size() > 40) stem.resize(40);
  name_ = "inet://127.0.0.1:" + server.Port + "/" + server.Folder + "/vt_" + stem + "_" + std::to_string(getpid()) +
          ".fdb";
  // The statement holding the password stays inside this process.
  const std::string create = "CREATE DATABASE '" + name_ + "' USER '" + server.User + "' PASSWORD '" +
                             server.Password + "' DEFAULT CHARACTER SET UTF8";
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  isc_dsql_execute_immediate(status, &db, &tr, 0, create.c_str(), SQL_DIALECT_V6, nullptr);
  if (status[0] == 1 && status[1] != 0) throw EVELError("could not create " + name_ + ": " + FbStatusText(status));
  isc_detach_database(status, &db);
}

TFbScratchDatabase::~TFbScratchDatabase() {
  TInterBaseConnection connection;
  connection.Parameters.SetValue("DatabaseName", name_);
  connection.Parameters.SetValue("UserName", server_.User);
  connection.Parameters.SetValue("Password", server_.Password);
  try {
    connection.Connect();
    auto* component = static_cast<TInterBaseComponent*>(connection.Component);
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &component->Handle);
    if (status[0] == 1 && status[1] != 0) ADD_FAILURE() << "could not drop " << name_ << ": " << FbStatusText(status);
    else component->Handle = 0;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "could not drop " << name_ << ": " << e.what();
  }
}

void TFbScratchTest::SetUp() {
  TFbServerTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Scratch = std::make_unique<TFbScratchDatabase>(Server, CurrentTestName());
  SetParameters(Connection);
  Connection.SetDBID("firebird3");
  Connection.Connect();
}

void TFbScratchTest::TearDown() {
  Connection.Disconnect();
  Scratch.reset();
}

void TFbScratchTest::SetParameters(TDBConnection& connection) const {
  connection.Parameters.SetValue("DatabaseName", Scratch->Name());
  connection.Parameters.SetValue("UserName", Server.User);
  connection.Parameters.SetValue("Password", Server.Password);
}

TFbScratchTest::TIsqlRun TFbScratchTest::RunIsql(const std::string& scriptFile) const {
  const std::string log = MakeTestTempDir() + "/isql.log";
  const ScopedEnv user("ISC_USER", Server.User), password("ISC_PASSWORD", Server.Password);
  const std::string command = "isql-fb -q -b -i " + ShellQuoted(scriptFile) + " " + ShellQuoted(Scratch->Name()) +
                              " >" + ShellQuoted(log) + " 2>&1";
  TIsqlRun run;
  const int raw = std::system(command.c_str());
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  run.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

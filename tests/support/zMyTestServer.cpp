#include "zMyTestServer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "zTestHelpers.h"
#include "zTestPaths.h"

bool FindMyTestServer(TMyTestServer& server) {
  return ReadEnvironmentText("MY_HOST", server.Host) && ReadEnvironmentText("MY_PORT", server.Port) &&
         ReadEnvironmentText("MY_DB", server.Database) && ReadEnvironmentText("MY_USER", server.User) &&
         ReadEnvironmentText("DBTEST_PASSWORD", server.Password);
}

void TMyServerTest::SetUp() {
  if (FindMyTestServer(Server)) return;
  const char* reason =
      "no MariaDB test server: MY_HOST, MY_PORT, MY_DB, MY_USER and DBTEST_PASSWORD are not all set "
      "(./test.sh starts one through tests/with-db-servers.sh)";
  if (RunningInCI())
    FAIL() << reason;
  else
    GTEST_SKIP() << reason;
}

void TMyServerTest::SetParameters(TDBConnection& connection, const std::string& database) const {
  connection.Parameters.SetValue("Host", Server.Host);
  connection.Parameters.SetValue("Port", Server.Port);
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", Server.User);
  connection.Parameters.SetValue("Password", Server.Password);
}

TMyScratchDatabase::TMyScratchDatabase(const TMyTestServer& server, const std::string& testName) : server_(server) {
  std::string stem;
  for (char c : testName) stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  if (stem.size() > 40) stem.resize(40);
  name_ = "vt_" + stem + "_" + std::to_string(getpid());
  RunOnServer("DROP DATABASE IF EXISTS `" + name_ + "`");
  RunOnServer("CREATE DATABASE `" + name_ + "` CHARACTER SET utf8mb4");
}

TMyScratchDatabase::~TMyScratchDatabase() {
  try {
    RunOnServer("DROP DATABASE IF EXISTS `" + name_ + "`");
  } catch (...) {
    ADD_FAILURE() << "could not drop the scratch database " << name_;
  }
}

void TMyScratchDatabase::RunOnServer(const std::string& statement) const {
  TMySQLConnection connection;
  connection.Parameters.SetValue("Host", server_.Host);
  connection.Parameters.SetValue("Port", server_.Port);
  connection.Parameters.SetValue("UserName", server_.User);
  connection.Parameters.SetValue("Password", server_.Password);
  connection.Connect();
  connection.ExecSQL(statement);
}

void TMyScratchTest::SetUp() {
  TMyServerTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Scratch = std::make_unique<TMyScratchDatabase>(Server, CurrentTestName());
  SetParameters(Connection, Scratch->Name());
  Connection.SetDBID("mysql8");
  Connection.Connect();
}

void TMyScratchTest::TearDown() {
  Connection.Disconnect();
  Scratch.reset();
}

TMyScratchTest::TClientRun TMyScratchTest::RunClient(const std::string& scriptFile) const {
  const std::string dir = MakeTestTempDir();
  const std::string options = dir + "/client.cnf", log = dir + "/client.log";
  {
    std::ofstream out(options);
    out << "[client]\npassword=" << Server.Password << "\n";
  }
  chmod(options.c_str(), 0600);
  const std::string command = "mariadb --defaults-extra-file=" + ShellQuoted(options) + " --protocol=TCP -h " +
                              ShellQuoted(Server.Host) + " -P " + ShellQuoted(Server.Port) + " -u " +
                              ShellQuoted(Server.User) + " " + ShellQuoted(Scratch->Name()) + " <" +
                              ShellQuoted(scriptFile) + " >" + ShellQuoted(log) + " 2>&1";
  TClientRun run;
  const int raw = std::system(command.c_str());
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  run.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(options.c_str());
  return run;
}

#pragma once
// The MariaDB server that tests/with-db-servers.sh starts for the live
// driver tests, found through the environment it exports.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/mysql/zMySQLDriver.h"

struct TMyTestServer {
  std::string Host, Port, Database, User, Password;
};

// From MY_HOST, MY_PORT, MY_DB, MY_USER and DBTEST_PASSWORD; false when any
// of them is unset.
bool FindMyTestServer(TMyTestServer& server);

// Tests on the live server: without one they skip with the reason, and fail
// under CI, where a missing server is a broken set-up.
class TMyServerTest : public ::testing::Test {
protected:
  void SetUp() override;
  // The connection parameters of the server's user on the given database.
  void SetParameters(TDBConnection& connection, const std::string& database) const;

  TMyTestServer Server;
};

// A database of its own for one test ("vt_" and the test's name and
// process, on which the test user has every right); dropped when it goes.
class TMyScratchDatabase {
public:
  TMyScratchDatabase(const TMyTestServer& server, const std::string& testName);
  ~TMyScratchDatabase();
  TMyScratchDatabase(const TMyScratchDatabase&) = delete;
  TMyScratchDatabase& operator=(const TMyScratchDatabase&) = delete;

  const std::string& Name() const { return name_; }

private:
  void RunOnServer(const std::string& statement) const;

  TMyTestServer server_;
  std::string name_;
};

// A test on a database of its own: Scratch is made for the test and
// Connection (target mysql8) is connected to it; both go when the test ends.
class TMyScratchTest : public TMyServerTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the script file through the mariadb client on the scratch
  // database; the password goes in a private option file.
  struct TClientRun {
    int Status = -1;
    std::string Output;
  };
  TClientRun RunClient(const std::string& scriptFile) const;

  std::unique_ptr<TMyScratchDatabase> Scratch;
  TMySQLConnection Connection;
};

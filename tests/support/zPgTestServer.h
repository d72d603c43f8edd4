#pragma once
// The PostgreSQL server that tests/with-db-servers.sh starts for the live
// driver tests, found through the environment it exports.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/postgresql/zPostgreSQLDriver.h"

class TDBConnection;

struct TPgTestServer {
  std::string Host, Port, Database, User, Password;
};

// From PG_HOST, PG_PORT, PG_DB, PG_USER and DBTEST_PASSWORD; false when any
// of them is unset.
bool FindPgTestServer(TPgTestServer& server);

// Tests on the live server: without one they skip with the reason, and fail
// under CI, where a missing server is a broken set-up.
class TPgServerTest : public ::testing::Test {
protected:
  void SetUp() override;
  // The connection parameters of the server's user on the given database.
  void SetParameters(TDBConnection& connection, const std::string& database) const;

  TPgTestServer Server;
};

// A database of its own for one test, named from the test and the process
// so that tests run side by side; dropped (with any session still on it)
// when it goes.
class TPgScratchDatabase {
public:
  TPgScratchDatabase(const TPgTestServer& server, const std::string& testName);
  ~TPgScratchDatabase();
  TPgScratchDatabase(const TPgScratchDatabase&) = delete;
  TPgScratchDatabase& operator=(const TPgScratchDatabase&) = delete;

  const std::string& Name() const { return name_; }

private:
  void RunOnServer(const std::string& statement) const;

  TPgTestServer server_;
  std::string name_;
};

// A test on a database of its own: Scratch is made for the test and
// Connection is connected to it; both go when the test ends.
class TPgScratchTest : public TPgServerTest {
protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TPgScratchDatabase> Scratch;
  TPostgreSQLConnection Connection;
};

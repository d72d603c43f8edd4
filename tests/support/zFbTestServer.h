#pragma once
// The Firebird server that tests/with-db-servers.sh starts for the live
// driver tests, found through the environment it exports. Databases are
// always reached through the server (inet://127.0.0.1:port/...): a plain
// path would open the file without it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/interbase/zInterBaseDriver.h"

struct TFbTestServer {
  std::string Port, User, Password, Folder;
};

// From FB_PORT, FB_USER, FB_DBDIR and DBTEST_PASSWORD; false when any of
// them is unset.
bool FindFbTestServer(TFbTestServer& server);

class TFbServerTest : public ::testing::Test {
protected:
  void SetUp() override;
  TFbTestServer Server;
};

// A UTF8 database of its own for one test, in the server's folder, made by
// the test user (so it owns it) and dropped when it goes.
class TFbScratchDatabase {
public:
  TFbScratchDatabase(const TFbTestServer& server, const std::string& testName);
  ~TFbScratchDatabase();
  TFbScratchDatabase(const TFbScratchDatabase&) = delete;
  TFbScratchDatabase& operator=(const TFbScratchDatabase&) = delete;

  // The connection string.
  const std::string& Name() const { return name_; }

private:
  TFbTestServer server_;
  std::string name_;
};

// A test on a database of its own: Connection (target firebird3) is
// connected to Scratch.
class TFbScratchTest : public TFbServerTest {
protected:
  void SetUp() override;
  void TearDown() override;
  void SetParameters(TDBConnection& connection) const;
  struct TIsqlRun {
    int Status = -1;
    std::string Output;
  };
  // Runs the script file through isql-fb on the scratch database; the
  // password goes through the environment, never the command line.
  TIsqlRun RunIsql(const std::string& scriptFile) const;

  std::unique_ptr<TFbScratchDatabase> Scratch;
  TInterBaseConnection Connection;
};

#pragma once
// What the SQL Server driver tests share: the fixture target under the id of
// every version family.
#include <filesystem>
#include <string>

#include "utils/zAppContext.h"
#include "zTestPaths.h"

// The test target under the id of each version family, for as long as the
// scope lives.
class TSQLServerTargetsScope {
public:
  TSQLServerTargetsScope() : dir_(MakeTestTempDir()), previous_(AppContext().DataRootOverride()) {
    std::filesystem::create_directories(dir_ + "/definitions");
    for (const char* id : {"mssqlserver2012", "mssqlserver2014", "mssqlserver2008", "mssqlserver2005",
                           "mssqlserver2000", "mssqlserver7", "mssqlazure1"})
      for (const char* ext : {".def", ".typ"})
        std::filesystem::copy_file(FixturesDir() + "/definitions/mssqlserver2012" + ext,
                                   dir_ + "/definitions/" + id + ext);
    AppContext().SetDataRootOverride(dir_ + "/");
  }
  ~TSQLServerTargetsScope() {
    AppContext().SetDataRootOverride(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

private:
  std::string dir_;
  std::filesystem::path previous_;
};


#pragma once
// The real-world schemas of the shared corpus as the script import tests
// read them: each source's files on the target of its dialect, with the
// counts its EXPECTED.md took from a live engine.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zSQLParser.h"
#include "model/zDataDictionary.h"
#include "zTestPaths.h"

std::filesystem::path RealCorpusDir();

#define REQUIRE_REAL_CORPUS()                                                                  \
  do {                                                                                         \
    std::error_code error_;                                                                    \
    if (!std::filesystem::is_directory(RealCorpusDir(), error_)) {                             \
      if (RunningInCI()) FAIL() << "the real-world corpus is missing: " << RealCorpusDir();    \
      GTEST_SKIP() << "no real-world corpus at " << RealCorpusDir() << "; this test needs it"; \
    }                                                                                          \
  } while (false)

// The kinds counted, in the order of TCounts.
inline constexpr const char* kKinds[] = {"tables",   "columns",  "primary keys", "foreign keys", "unique",
                                         "views",    "routines", "triggers",     "sequences",    "domains"};
constexpr int kKindCount = 10;
// -1: EXPECTED.md gives no figure, not compared.
using TCounts = std::array<int, kKindCount>;

struct TSource {
  std::string Name;           // folder/file, or folder/label for several files
  std::vector<std::string> Files;  // loaded in this order into one model
  std::string Target;
  TCounts Expected;
};

std::vector<TSource> Sources();

struct TRealImport {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
  std::map<std::string, TVELSQLParser::TStatementAccount> Statements;
};

// The source's files joined into one script, imported on its target.
TRealImport ImportSource(const TSource& source);
// One script file imported on the target.
TRealImport ImportScriptFile(const std::filesystem::path& file, const std::string& target);

#pragma once
// Where tests find their inputs and put their scratch files.
#include <string>

std::string SourceDir();     // the project's root folder
std::string FixturesDir();   // tests/fixtures
// The shared public SQL corpus beside the project (absent in a user's clone).
std::string CorpusSqlDir();
// Whether that folder is there.
bool CorpusSqlPresent();
// A folder of the shared corpus beside the project ("access", "paradox").
std::string SharedCorpusDir(const std::string& name);
// Skips the test when the corpus folder dir (of the kind what) is missing,
// and fails it under CI, where the corpus is always there.
#define REQUIRE_CORPUS_FOLDER(dir, what)                                                            \
  do {                                                                                              \
    std::error_code corpusError_;                                                                   \
    if (!std::filesystem::is_directory(dir, corpusError_)) {                                        \
      if (RunningInCI()) FAIL() << "the " << (what) << " corpus is missing: " << (dir);             \
      GTEST_SKIP() << "no " << (what) << " corpus at " << (dir) << "; this test needs it";          \
    }                                                                                               \
  } while (false)
// A fresh private folder (mode 0700) for one test, removed by the caller or at exit.
std::string MakeTestTempDir();
// True when tests run under CI, where a missing server or corpus is a failure, not a skip.
bool RunningInCI();

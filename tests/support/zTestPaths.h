#pragma once
// Where tests find their inputs and put their scratch files.
#include <string>

std::string SourceDir();     // the project's root folder
std::string FixturesDir();   // tests/fixtures
// The shared public SQL corpus beside the project (absent in a user's clone).
std::string CorpusSqlDir();
bool CorpusPresent();
// At the start of a test that reads the corpus: without it the test is
// skipped with a clear message, or fails under CI.
#define REQUIRE_CORPUS()                                                             \
  do {                                                                               \
    if (!CorpusPresent()) {                                                          \
      if (RunningInCI()) FAIL() << "the SQL corpus is missing: " << CorpusSqlDir();  \
      GTEST_SKIP() << "no SQL corpus at " << CorpusSqlDir() << "; this test needs it"; \
    }                                                                                \
  } while (false)
// A fresh private folder (mode 0700) for one test, removed by the caller or at exit.
std::string MakeTestTempDir();
// True when tests run under CI, where a missing server or corpus is a failure, not a skip.
bool RunningInCI();

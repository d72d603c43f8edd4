#pragma once
// Where tests find their inputs and put their scratch files.
#include <string>

std::string SourceDir();     // the project's root folder
std::string FixturesDir();   // tests/fixtures
// The shared public SQL corpus beside the project (absent in a user's clone).
std::string CorpusSqlDir();
// Whether that folder is there.
bool CorpusSqlPresent();
// A fresh private folder (mode 0700) for one test, removed by the caller or at exit.
std::string MakeTestTempDir();
// True when tests run under CI, where a missing server or corpus is a failure, not a skip.
bool RunningInCI();

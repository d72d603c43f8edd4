#include "zSkipReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class TSkipReport : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
      const ::testing::TestSuite* suite = unit.GetTestSuite(s);
      for (int t = 0; t < suite->total_test_count(); ++t) {
        const ::testing::TestInfo* test = suite->GetTestInfo(t);
        const ::testing::TestResult* result = test->result();
        if (!test->should_run() || !result->Skipped()) continue;
        std::string reason;
        for (int p = 0; p < result->total_part_count() && reason.empty(); ++p)
          if (result->GetTestPartResult(p).skipped()) reason = result->GetTestPartResult(p).message();
        const std::size_t line = reason.find('\n');
        if (line != std::string::npos) reason.resize(line);
        std::printf("[  SKIPPED ] %s.%s: %s\n", suite->name(), test->name(), reason.c_str());
      }
    }
    std::fflush(stdout);
  }
};

}  // namespace

void InstallSkipReport() { ::testing::UnitTest::GetInstance()->listeners().Append(new TSkipReport); }

// The main of the test programs below the drivers: GoogleTest's own, with
// the skipped cases named at the end.
#include <gtest/gtest.h>

#include "zSkipReport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InstallSkipReport();
  return RUN_ALL_TESTS();
}

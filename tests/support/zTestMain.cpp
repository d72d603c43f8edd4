// The main of the test programs that link the whole engine: the program's
// drivers are registered once, as the program's start does, before any test
// makes a connection.
#include <gtest/gtest.h>

#include "drivers/zRegisterDrivers.h"
#include "zSkipReport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  RegisterDBDrivers();
  InstallSkipReport();
  return RUN_ALL_TESTS();
}

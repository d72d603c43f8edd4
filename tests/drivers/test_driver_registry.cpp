// The connection factory as the program fills it: the built-in drivers by
// their exact names, and drivers the tests register beside them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "utils/zError.h"
#include "zRecordedDriver.h"
#include "zTestHelpers.h"

namespace {

}  // namespace

TEST(DBConnectionFactory, UnknownNamesAreRefusedExactly) {
  EXPECT_EQ(ErrorOf([] { CreateDBConnection("Oracle"); }),
            "Invalid database driver. Database driver \"Oracle\" not found.");
  EXPECT_EQ(ErrorOf([] { CreateDBConnection(""); }), "Invalid database driver. Database driver \"\" not found.");
  EXPECT_EQ(ErrorOf([] { CreateDBConnection("SQL"); }), "Invalid database driver. Database driver \"SQL\" not found.");
  EXPECT_NE(CreateDBConnection("sql"), nullptr);
}

TEST(DBConnectionFactory, TestsRegisterTheirOwnDrivers) {
  RegisterDBDriver("recorded", [] { return std::make_unique<TRecordedConnection>(); });
  auto connection = CreateDBConnection("recorded");
  EXPECT_NE(dynamic_cast<TRecordedConnection*>(connection.get()), nullptr);
  UnregisterDBDriver("recorded");
  EXPECT_EQ(ErrorOf([] { CreateDBConnection("recorded"); }),
            "Invalid database driver. Database driver \"recorded\" not found.");
  // The built-in drivers stay registered.
  EXPECT_NE(CreateDBConnection("sql"), nullptr);
}

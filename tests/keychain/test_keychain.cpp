// The keychain hooks over the real QtKeychain, run with the session bus at a
// socket that does not exist: the keychain has nobody to answer, so the hooks
// must give up within their timeout and keep the password for the run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>

#include "ui/controls/zSecretHooks.h"
#include "utils/zAppContext.h"
#include "zUiTestSupport.h"

namespace {

// Set before anything can reach the bus, whatever the caller's environment
// holds: no run of this program may find a real keyring.
const bool kNoSessionBus = setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/varlo-no-bus", 1) == 0;

TEST(KeychainSecrets, WithoutSessionBusThePasswordIsKeptForTheRunOnly) {
  ASSERT_TRUE(kNoSessionBus);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(bus && std::string(bus).find("nonexistent") != std::string::npos);
  EnsureWidgetApplication();
  ASSERT_TRUE(KeychainAvailable()) << "the build has no QtKeychain";

  TVELSecretHooks hooks(MakeKeychainSecretBackend(2000));
  hooks.Install();
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(AppContext().SecretStore("Key\\pg", "PASSWORD", "s3cret"));
  EXPECT_LT(timer.elapsed(), 10000);
  EXPECT_EQ(AppContext().SecretLookup("Key\\pg", "PASSWORD"), "s3cret");
  EXPECT_EQ(AppContext().SecretLookup("Key\\other", "PASSWORD"), "");
  AppContext().SecretForget("Key\\pg", "PASSWORD");
  EXPECT_EQ(AppContext().SecretLookup("Key\\pg", "PASSWORD"), "");
  TVELSecretHooks::Uninstall();
  EXPECT_FALSE(AppContext().SecretLookup);
}

}  // namespace

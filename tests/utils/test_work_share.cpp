// Items shared among threads: what an item raises reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "utils/zError.h"
#include "utils/zWorkShare.h"
#include "zTestHelpers.h"

// Running out of memory on a helper thread raises the same on the caller,
// after the helpers stopped, instead of ending the program.
TEST(WorkShare, WhatAHelperRaisesIsRaisedOnTheCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> helperFailed{false};
  TWorkShare share(64, 4, [&](std::size_t) {
    if (std::this_thread::get_id() != caller) {
      helperFailed = true;
      throw std::bad_alloc();
    }
    // The caller's own items wait until a helper has failed, so that one does.
    for (int waited = 0; !helperFailed && waited < 10000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_THROW(share.Finish(), std::bad_alloc);
  EXPECT_TRUE(helperFailed);
  // The share is spent, and stopping it again is harmless.
  share.Stop();
}

// Whatever the number of threads, the error raised is that of the first
// failing item in item order, as one thread would meet it, and every item
// before it ran; without failures every item runs once.
TEST(WorkShare, TheFirstFailureInItemOrderIsRaised) {
  for (const unsigned threads : {1u, 2u, 8u}) {
    std::vector<std::atomic<int>> runs(200);
    TWorkShare share(runs.size(), threads, [&](std::size_t i) {
      ++runs[i];
      // Later items fail sooner: the order of failing in time is not the order of items.
      if (i == 150) throw EVELError("item 150");
      if (i == 30) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw EVELConvertError("item 30");
      }
    });
    try {
      share.Finish();
      ADD_FAILURE() << "nothing raised with " << threads << " threads";
    } catch (const EVELConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "item 30") << threads;
    } catch (const EVELError& e) {
      ADD_FAILURE() << "raised " << e.what() << " with " << threads << " threads";
    }
    for (std::size_t i = 0; i <= 30; ++i) EXPECT_EQ(runs[i], 1) << "item " << i << ", " << threads << " threads";

    std::vector<std::atomic<int>> clean(200);
    TWorkShare all(clean.size(), threads, [&](std::size_t i) { ++clean[i]; });
    all.Finish();
    for (std::size_t i = 0; i < clean.size(); ++i) EXPECT_EQ(clean[i], 1) << "item " << i << ", " << threads << " threads";
  }
}

// A checking run lowers the size from which work is shared; it never rises.
TEST(WorkShare, TheEnvironmentLowersTheMinimum) {
  const struct {
    const char* value;
    std::size_t minimum;
  } cases[] = {{nullptr, 64}, {"", 64}, {"2", 2}, {"64", 64}, {"1000", 64}, {"0", 64}, {"2x", 64}, {"-3", 64}};
  for (const auto& c : cases) {
    const ScopedEnv env("VARLO_PARALLEL_FROM", c.value ? std::optional<std::string>(c.value) : std::nullopt);
    EXPECT_EQ(TWorkShare::MinimumFor(64), c.minimum) << (c.value ? c.value : "(unset)");
  }
}

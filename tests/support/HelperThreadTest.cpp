#include "support/HelperThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnelo {
namespace {

// The callers split their work on what Start returns: the work must have run exactly when
// it says so, by the time Join returns.
TEST(HelperThread, WorkRunsExactlyWhenStartSaysSo) {
  std::atomic<int> runs{0};
  HelperThread helper;
  const bool started = helper.Start([&] { runs.fetch_add(1); });
  // Two processors or more: the helper must start, or the work it takes is never shared.
  if (std::thread::hardware_concurrency() >= 2) {
    EXPECT_TRUE(started);
  }
  EXPECT_EQ(helper.IsRunning(), started);
  helper.Join();
  EXPECT_FALSE(helper.IsRunning());
  EXPECT_EQ(runs.load(), started ? 1 : 0);
}

TEST(HelperThread, OneThreadAtATimeAndJoinedWhenItGoes) {
  if (!HasSpareProcessor()) GTEST_SKIP() << "one processor: no helper starts";
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  {
    HelperThread helper;
    ASSERT_TRUE(helper.Start([&] {
      while (!release.load()) std::this_thread::yield();
      finished.store(true);
    }));
    bool secondRan = false;
    EXPECT_FALSE(helper.Start([&] { secondRan = true; }));  // the first still runs
    EXPECT_FALSE(secondRan);
    release.store(true);
  }
  EXPECT_TRUE(finished.load());
}

}  // namespace
}  // namespace varnelo

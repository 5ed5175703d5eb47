#include "platform/native/native_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/native_sdk_host.h"

namespace fv::platform {
namespace {

// Three SDK threads post into one native thread while the main thread drains it: every
// job runs once, each poster's jobs in its own order, and Shutdown leaves no thread.
TEST(NativeThreadConcurrent, ThreePostersKeepTheirOrder) {
  Console::SetEcho(false);
  constexpr int kPosters = 3;
  constexpr int kJobs = 2000;
  auto target = NativeSdkHost::CreateThread("target");
  // Written only on the target thread; read here after Drain/Shutdown.
  std::vector<std::vector<int>> seen(kPosters);
  std::atomic<int> refused{0};

  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kJobs; ++i) {
        if (!target->Post([&seen, p, i] { seen[p].push_back(i); })) ++refused;
      }
    });
  }
  for (int round = 0; round < 50; ++round) NativeSdkHost::DrainAll();
  for (std::thread& poster : posters) poster.join();
  NativeSdkHost::Shutdown();

  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(NativeSdkHost::ThreadCount(), 0);
  EXPECT_TRUE(target->joined());
  for (int p = 0; p < kPosters; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(kJobs));
    for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[p][i], i);
  }
}

// Posts racing a Shutdown either run or are refused, never both and never lost.
TEST(NativeThreadConcurrent, PostsRacingShutdownRunOrAreRefused) {
  Console::SetEcho(false);
  auto target = NativeSdkHost::CreateThread("racing");
  std::atomic<int> accepted{0};
  std::atomic<int> ran{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < 3; ++p) {
    posters.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        if (target->Post([&ran] { ++ran; })) ++accepted;
      }
    });
  }
  NativeSdkHost::Shutdown();
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(ran.load(), accepted.load());
  EXPECT_FALSE(target->Post([] {}));
}

}  // namespace
}  // namespace fv::platform

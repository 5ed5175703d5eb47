// What crosses threads in the SDK core's web layer, under ThreadSanitizer: tasks completed
// from pool threads, CheckTimeout's hand-over from its worker, and the key exchange, whose
// key pair is made on the pool and handed back to the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/thread_pool.h"
#include "sdk_core/web/comm_ext.h"
#include "sdk_core/web/http_security.h"
#include "sdk_core/loom/sdk_task.h"
#include "tests/sdk_core/web/key_exchange_helpers.h"
#include "tests/support/loopback_server.h"

namespace fv::QNSDK::Plugin {
namespace {

// Racing completions: one wins, each continuation runs exactly once and sees the result.
TEST(SdkTaskConcurrent, OneCompletionWins) {
  for (int round = 0; round < 50; ++round) {
    TaskCompletionSource<int> source;
    Task<int> task = source.task();
    std::atomic<int> runs{0};
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        task.ContinueWith([&](const Task<int>& done) {
          EXPECT_GE(done.Result(), 0);
          runs.fetch_add(1);
        });
        if (source.TrySetResult(t)) wins.fetch_add(1);
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wins.load(), 1);
    EXPECT_EQ(runs.load(), 4);
  }
}

// What the worker wrote before it finished is visible once the task says it finished first.
TEST(CheckTimeoutConcurrent, WorkerResultIsPublished) {
  platform::Runtime runtime;
  for (int round = 0; round < 20; ++round) {
    std::vector<int> produced;
    Task<bool> task = CommExt::CheckTimeout([&produced] { produced.assign(100, 7); }, 1000);
    for (int i = 0; i < 100000 && !task.IsCompleted(); ++i) {
      std::this_thread::yield();
      runtime.Step();
    }
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.Result());
    EXPECT_EQ(produced.size(), 100u);
  }
}

// The whole exchange, key generation on the pool included, ends ready.
TEST(HttpSecurityConcurrent, ExchangeWithKeyMadeOffTheMainThread) {
  platform::Console::SetEcho(false);
  platform::Runtime runtime;
  test::KeyExchangeServer server;
  HttpSecurity::ResetForTests();
  QNWebRequest::SetOptions({.caFile = test::LoopbackServer::TestCaFile().string()});
  ASSERT_TRUE(HttpSecurity::SetHosts(server.BaseUrl(), server.BaseUrl()));
  const std::string key = server.PublicPem();
  HttpSecurity::SetSettingsSource([key]() -> std::optional<HttpSecuritySettings> {
    return HttpSecuritySettings{.appId = "a", .uniSdkToken = "t", .httpPublicKey = key};
  });
  // Frames run freely while the pool makes the key: the timeout is far beyond what they reach.
  Task<bool> ready = HttpSecurity::CheckReady(100000000);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready.IsCompleted() && std::chrono::steady_clock::now() < giveUp) {
    platform::WebRequest::WaitForActivity(std::chrono::milliseconds(2));
    std::this_thread::yield();
    runtime.Step();
  }
  ASSERT_TRUE(ready.IsCompleted());
  EXPECT_TRUE(ready.Result());
  EXPECT_TRUE(HttpSecurity::IsReady());
  HttpSecurity::ResetForTests();
  QNWebRequest::SetOptions({});
  platform::Console::SetEcho(true);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/lua/lua_env.h"

namespace fv::platform {
namespace {

// Callbacks dropped on worker threads are queued and released by the main thread's tick;
// the script functions are then free to be collected.
TEST(LuaRelease, CallbacksDroppedOnWorkersAreReleasedByTheTick) {
  Console::SetEcho(false);
  LuaEnv env;
  ASSERT_TRUE(env.DoString("alive = setmetatable({}, {__mode = 'v'})\n"
                           "function make(i) local f = function() return i end alive[i] = f return f end"));
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::vector<std::vector<Func<int>>> batches(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      lua_State* L = env.State();
      lua_getglobal(L, "make");
      lua_pushinteger(L, t * kPerThread + i + 1);
      ASSERT_TRUE(env.PCall(1, 1));
      batches[t].push_back(Func<int>::FromScript(LuaRef(L, -1)));
      lua_pop(L, 1);
    }
  }
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([batch = std::move(batches[t]), &done]() mutable {
      // Copies made and dropped here only touch the shared slot and the release queue.
      for (int round = 0; round < 3; ++round) {
        std::vector<Func<int>> copies = batch;
      }
      batch.clear();
      done++;
    });
  }
  // The main thread keeps ticking while the workers drop their references.
  while (done.load() < kThreads) env.Tick();
  for (auto& w : workers) w.join();
  env.Tick();
  EXPECT_EQ(env.PendingReleases(), 0u);
  env.FullGc();
  ASSERT_TRUE(env.DoString("local n = 0 for _ in pairs(alive) do n = n + 1 end assert(n == 0, n)"));
}

// A script callback called off the main thread is refused, not run on the wrong thread.
TEST(LuaRelease, CallOffTheMainThreadIsRefused) {
  Console::SetEcho(false);
  ConsoleCapture capture;
  LuaEnv env;
  ASSERT_TRUE(env.DoString("function f() called = true end"));
  ACTION f = env.GetFunction<ACTION>("f");
  std::thread worker([f] { f(); });
  worker.join();
  EXPECT_FALSE(env.GetGlobal<bool>("called").has_value());
  EXPECT_TRUE(capture.Contains("a script callback was called off the main thread"));
}

}  // namespace
}  // namespace fv::platform

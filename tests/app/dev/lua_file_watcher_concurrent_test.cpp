// The reload queue under load: threads queue module names while the main thread drains the
// queue every frame; every name is handed over exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/dev/lua_file_watcher.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

class LuaFileWatcherQueueTest : public AppFixture {};

TEST_F(LuaFileWatcherQueueTest, NamesQueuedFromThreadsAreEachReloadedOnce) {
  platform::SceneObject* go = platform::SceneObject::Create("watcher");
  auto* watcher = go->AddComponent<LuaFileWatcher>();
  std::map<std::string, int> reloaded;
  watcher->ReloadFunction = [&](std::string name) { ++reloaded[name]; };
  constexpr int kThreads = 4;
  constexpr int kNames = 200;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kNames; ++i) watcher->Queue("m" + std::to_string(t) + "." + std::to_string(i));
      running.fetch_sub(1);
    });
  }
  while (running.load() > 0) Step();
  for (std::thread& th : threads) th.join();
  Step();
  EXPECT_EQ(reloaded.size(), static_cast<std::size_t>(kThreads * kNames));
  for (const auto& [name, n] : reloaded) EXPECT_EQ(n, 1) << name;
}

}  // namespace
}  // namespace fv::test

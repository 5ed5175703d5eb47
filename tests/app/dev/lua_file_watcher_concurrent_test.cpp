// The reload queue under load: threads queue module names while the main thread drains the
// queue every frame; every name is handed over exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/dev/lua_file_watcher.h"
#include "app/dev/script_folder_watcher.h"
#include "tests/support/temp_dir.h"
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

// The watcher's thread reports while the test thread writes files, makes a folder and stops
// the watcher: what it reported is read under the callback's own lock.
TEST(ScriptFolderWatcherThreadTest, ReportsWritesFromItsThreadAndStopsCleanly) {
  TempDir temp;
  std::mutex lock;
  std::set<std::string> names;
  {
    ScriptFolderWatcher watcher(temp.path().string(), [&](const std::string& name) {
      std::lock_guard<std::mutex> guard(lock);
      names.insert(name);
    });
    ASSERT_TRUE(watcher.ok());
    std::ofstream(temp.path() / "a.lua") << "return 1";
    std::filesystem::create_directories(temp.path() / "sub");
    ASSERT_TRUE(watcher.WaitForWatchedFolders(2, std::chrono::seconds(20)));
    std::ofstream(temp.path() / "sub" / "b.lua") << "return 2";
    std::ofstream(temp.path() / "notes.txt") << "not a module";
    ASSERT_TRUE(watcher.WaitForReported(2, std::chrono::seconds(20)));
  }
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(names, (std::set<std::string>{"a", "sub.b"}));
}

}  // namespace
}  // namespace fv::test

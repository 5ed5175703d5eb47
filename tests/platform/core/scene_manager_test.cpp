#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class SceneManagerTest : public CoreTest {
 protected:
  SceneManagerTest() {
    SceneManager::RegisterScene("Town", [this](Scene& scene) {
      log.push_back("build " + scene.name());
      SceneObject::Create("house")->AddComponent<Recorder>(&log, "house");
      SceneObject::Create("tree");
    });
    SceneManager::RegisterScene("Shop", [this](Scene&) { SceneObject::Create("counter")->AddComponent<Recorder>(&log, "counter"); });
    SceneManager::sceneLoaded().Add([this](Scene& s, LoadSceneMode mode) {
      log.push_back("loaded " + s.name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
    });
    SceneManager::sceneUnloaded().Add([this](Scene& s) { log.push_back("unloaded " + s.name()); });
  }
  ~SceneManagerTest() override {
    SceneManager::UnregisterScene("Town");
    SceneManager::UnregisterScene("Shop");
  }
};

// A single load reports progress, then unloads the old scenes (objects destroyed), builds the
// new one (objects awake), makes it active and raises the events in that order.
TEST_F(SceneManagerTest, SingleLoadReplacesTheLoadedScenes) {
  SceneObject::Create("old")->AddComponent<Recorder>(&log, "old");
  SceneObject::DontDestroyOnLoad(SceneObject::Create("kept"));
  TakeLog();
  auto op = SceneManager::LoadSceneAsync("Town");
  ASSERT_NE(op, nullptr);
  int completed = 0;
  op->AddCompleted([&](AsyncOperation&) { ++completed; });
  EXPECT_EQ(op->progress(), 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  TakeLog();
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(TakeLog(), (Log{"old.FixedUpdate", "old.Update", "old.OnDisable(enabled)", "old.OnDestroy",
                            "unloaded Untitled", "build Town", "house.Awake", "house.OnEnable", "loaded Town single"}));
  Scene* town = SceneManager::GetActiveScene();
  EXPECT_EQ(town->name(), "Town");
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(town->rootCount(), 2u);
  EXPECT_EQ(town->GetRootAt(0)->name(), "house");
  EXPECT_EQ(town->GetRootAt(1)->name(), "tree");
  EXPECT_NE(SceneObject::Find("kept"), nullptr);
  EXPECT_EQ(SceneObject::Find("old"), nullptr);
  // Adding a handler after completion runs it at once.
  op->AddCompleted([&](AsyncOperation&) { ++completed; });
  EXPECT_EQ(completed, 2);
}

// An additive load keeps the loaded scenes and the active one; unloading destroys the
// scene's objects and raises the event; the last scene cannot be unloaded.
TEST_F(SceneManagerTest, AdditiveLoadAndUnload) {
  Scene* first = SceneManager::GetActiveScene();
  auto op = SceneManager::LoadSceneAsync("Shop", LoadSceneMode::Additive);
  Frames(2);
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene(), first);
  Ref<Scene> shop(SceneManager::GetSceneByName("Shop"));
  ASSERT_TRUE(shop);
  EXPECT_EQ(SceneObject::Find("counter")->scene(), shop.Get());
  TakeLog();
  auto unload = SceneManager::UnloadSceneAsync("Shop");
  ASSERT_NE(unload, nullptr);
  Frame();
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(shop);
  const Log got = TakeLog();
  EXPECT_EQ(Log(got.end() - 3, got.end()), (Log{"counter.OnDisable(enabled)", "counter.OnDestroy", "unloaded Shop"}));
  EXPECT_EQ(SceneManager::UnloadSceneAsync(first), nullptr);
  EXPECT_TRUE(capture.Contains("Unloading the last loaded scene"));
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_TRUE(capture.Contains("Scene 'Nowhere' couldn't be loaded"));
}

// A load waits at 0.9 while activation is not allowed; loads run one at a time, in order.
TEST_F(SceneManagerTest, ActivationCanBeHeldBack) {
  auto town = SceneManager::LoadSceneAsync("Town", LoadSceneMode::Additive);
  auto shop = SceneManager::LoadSceneAsync("Shop", LoadSceneMode::Additive);
  town->set_allowSceneActivation(false);
  Frames(5);
  EXPECT_FLOAT_EQ(town->progress(), 0.9f);
  EXPECT_FALSE(town->isDone());
  EXPECT_FALSE(shop->isDone());
  EXPECT_EQ(shop->progress(), 0.0f);
  town->set_allowSceneActivation(true);
  Frame();
  EXPECT_TRUE(town->isDone());
  Frames(2);
  EXPECT_TRUE(shop->isDone());
  ASSERT_EQ(SceneManager::sceneCount(), 2);  // no "Untitled": nothing asked for a scene before
  EXPECT_EQ(SceneManager::GetSceneAt(0)->name(), "Town");
  EXPECT_EQ(SceneManager::GetSceneAt(1)->name(), "Shop");
}

Routine LoadAndCount(Log& log) {
  auto op = SceneManager::LoadSceneAsync("Town");
  co_await op;
  log.push_back("routine saw " + SceneManager::GetActiveScene()->name() + " at " +
                std::to_string(Time::frameCount()));
}

// A host routine outlives single loads and can wait for one; time since level load restarts.
TEST_F(SceneManagerTest, RoutinesWaitForLoadsAndLevelTimeRestarts) {
  Frames(3);
  EXPECT_GT(Time::timeSinceLevelLoad(), 0.05);
  Routines::Start(LoadAndCount(log));
  Frames(3);
  const Log got = TakeLog();
  EXPECT_NE(std::find(got.begin(), got.end(), "routine saw Town at 6"), got.end());
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.02, 1e-6);
}

}  // namespace
}  // namespace fv::platform::test

namespace fv::platform::test {
namespace {

// Loads not yet begun go by priority (higher first, then in the order asked); a begun one
// finishes first.
TEST_F(SceneManagerTest, PriorityOrdersWaitingLoads) {
  auto first = SceneManager::LoadSceneAsync("Town", LoadSceneMode::Additive);
  auto low = SceneManager::LoadSceneAsync("Town", LoadSceneMode::Additive);
  auto high = SceneManager::LoadSceneAsync("Shop", LoadSceneMode::Additive);
  Frame();  // the first load begins; a begun load keeps its turn
  high->set_priority(5);
  std::vector<std::string> order;
  for (auto* op : {first.get(), low.get(), high.get()}) {
    op->AddCompleted([&order, op, &first, &high](AsyncOperation&) {
      order.push_back(op == first.get() ? "first" : op == high.get() ? "high" : "low");
    });
  }
  Frames(7);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "high", "low"}));
  // A scene is unloaded, not destroyed.
  Object::DestroyImmediate(SceneManager::GetSceneAt(0));
  EXPECT_TRUE(capture.Contains("A scene cannot be destroyed"));
  EXPECT_EQ(SceneManager::sceneCount(), 3);
}

}  // namespace
}  // namespace fv::platform::test

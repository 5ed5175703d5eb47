// The scene loader: completion and progress callbacks, the pre-load list, and unloads.

#include "app/scenes/lua_scene_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_manager.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using platform::LoadSceneMode;
using platform::SceneManager;

// One callback together with the frame it arrived in, so that tests can check when a report came
// as well as what it said.
struct Event {
  int frame;
  std::string what;  // "done <name> <value>" or "progress <name> <value>"
  bool operator==(const Event& o) const { return frame == o.frame && what == o.what; }
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Event.
void PrintTo(const Event& e, std::ostream* os) { *os << "{" << e.frame << ", " << e.what << "}"; }

class LuaSceneManagerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    for (const char* name : {"12", "13"}) {
      SceneManager::RegisterScene(name, [](platform::Scene&) {});
    }
    // Counts loads done by the engine itself, apart from the loader's callbacks. That is how a
    // claimed pre-load is told from a real one.
    m_Loaded = SceneManager::sceneLoaded().Add([this](platform::Scene&, LoadSceneMode) { ++engineLoads; });
    loader = root->AddComponent<LuaSceneManager>();
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture goes away.
    SceneManager::sceneLoaded().Remove(m_Loaded);
    SceneManager::UnregisterScene("12");
    SceneManager::UnregisterScene("13");
    AppFixture::TearDown();
  }
  LuaSceneManager::ACTION_STRING_FLOAT Record(const char* kind) {
    return [this, kind](std::string name, float v) {
      events.push_back({platform::Time::frameCount(), std::string(kind) + " " + name + " " + Value(v)});
    };
  }
  // Reduces a value to "0", "1" or "part", so that expectations do not depend on how far a load
  // gets in each frame.
  static std::string Value(float v) { return v == 1.0f ? "1" : v == 0.0f ? "0" : "part"; }
  void Load(const std::string& name, bool preload, LoadSceneMode mode = LoadSceneMode::Additive) {
    loader->LoadSceneAsync(name, mode, Record("done"), Record("progress"), preload);
  }

  LuaSceneManager* loader = nullptr;
  std::vector<Event> events;
  int engineLoads = 0;

 private:
  int m_Loaded = 0;
};

// Frames are counted exactly: one step, the pre-load, then three more steps make frame 4, where
// the claiming call reports completion before it returns.
TEST_F(LuaSceneManagerTest, APreloadedSceneCompletesAtOnceOnceThenLoadsAgain) {
  Step();  // frame 1
  Load("12", true);
  Step(3);
  ASSERT_EQ(engineLoads, 1);
  // A load with the flag leaves its name in the list; the next request for that name uses the
  // entry up.
  EXPECT_EQ(loader->loadSceneList, std::vector<std::string>{"12"});
  events.clear();

  Load("12", false);  // claims the pre-loaded entry: same frame, no engine load
  EXPECT_EQ(events, (std::vector<Event>{{4, "done 12 1"}}));
  EXPECT_TRUE(loader->loadSceneList.empty());
  Step(3);
  EXPECT_EQ(engineLoads, 1);

  events.clear();
  Load("12", false);  // nothing left to claim: a real load
  Step(3);
  EXPECT_EQ(engineLoads, 2);
  EXPECT_TRUE(loader->loadSceneList.empty()) << "a load without the flag is not remembered";
}

TEST_F(LuaSceneManagerTest, ReportsProgressEachFrameUntilDoneThenCompletesOnce) {
  Step();
  Load("13", false);
  Step(4);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), (Event{1, "progress 13 0"})) << "the first step runs within the call";
  EXPECT_EQ(events.back().what, "done 13 1");
  int done = 0;
  // Searching backwards from position 0 can match only at the start, so this counts the events
  // that begin with "done".
  for (const Event& e : events) done += e.what.rfind("done", 0) == 0;
  EXPECT_EQ(done, 1);
  // Frames rise strictly, so no frame holds two reports; completion arrives in a later frame than
  // the last progress.
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_GT(events[i].frame, events[i - 1].frame);
}

// Both requests come in the same frame, and the second does not join the load already under way.
TEST_F(LuaSceneManagerTest, TheSameNameTwiceWithoutPreloadStartsTwoEngineLoads) {
  Step();
  Load("12", false);
  Load("12", false);
  Step(6);
  EXPECT_EQ(engineLoads, 2);
}

TEST_F(LuaSceneManagerTest, UnloadCompletesAfterTheSceneIsGoneOrANameThatIsNotLoaded) {
  Step();
  Load("12", false);
  Step(3);
  ASSERT_NE(SceneManager::GetSceneByName("12"), nullptr);
  events.clear();
  loader->UnloadSceneAsync("12", Record("done"));
  loader->UnloadSceneAsync("nowhere", Record("done"));
  const int asked = platform::Time::frameCount();
  Step(3);
  EXPECT_EQ(SceneManager::GetSceneByName("12"), nullptr);
  ASSERT_EQ(events.size(), 2u);
  // Asked for second but reported first: a name that is not loaded completes on the next frame
  // with the same value 1, while the real unload takes longer.
  EXPECT_EQ(events[0], (Event{asked + 1, "done nowhere 1"}));
  EXPECT_EQ(events[1].what, "done 12 1");
  EXPECT_GT(events[1].frame, asked);
}

TEST_F(LuaSceneManagerTest, AnUnknownSceneGetsTheEnginesErrorAndNoCallback) {
  Step();
  // Asked for with the pre-load flag, yet the failed load must not leave an entry that a later
  // request could claim.
  Load("99", true);
  Step(3);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(loader->loadSceneList.empty());
  EXPECT_FALSE(console.Messages(platform::LogType::Error).empty());
}

}  // namespace
}  // namespace fv::test

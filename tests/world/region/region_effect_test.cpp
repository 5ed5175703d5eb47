/*
 * Drives RegionEffect over region scenes built in code and checks which map objects are started or
 * repaired, when that happens, and how often the unlock callback comes. A test loads its scenes
 * through the fixture, which steps frames until the scene is there, then calls the driver and
 * steps the virtual clock, so times are exact to one frame of 1/64 s. Controllers made by the Root
 * helper count starts by object name. The helper also files the pieces and counters under the
 * root's name, where the checks look them up.
 */
#include "world/region/region_effect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/immediate_gui.h"
#include "platform/core/input.h"
#include "platform/core/screen.h"
#include "tests/world/region/region_fixture.h"

namespace fv::CorvinaGame::test {
namespace {

// Records the objects started through the virtual slot.
template <class T>
class Counting : public T {
 public:
  // Counts first, then passes the call on unchanged, so the real start still happens. The key is
  // the object's name, so pieces need distinct names for a count of 1 to mean one start.
  void TriggerObject(SceneObject* obj, RuntimeAnimatorController* controller, std::string trigger, float delay,
                     ACTION_SCENEOBJECT callback) override {
    if (obj) ++starts[obj->name()];
    T::TriggerObject(obj, controller, std::move(trigger), delay, std::move(callback));
  }
  std::map<std::string, int> starts;
};

// Members are public because the case tables reach them through a RegionEffectTest&. C++ refuses
// protected access by that route from the subclass that TEST_F generates.
class RegionEffectTest : public RegionFixture {
 public:
  void SetUp() override {
    RegionFixture::SetUp();
    // Needs the runtime made by the base SetUp. The driver is created before a region loads, so
    // unloading a region scene does not take it away.
    driver = SceneObject::Create("driver")->AddComponent<RegionEffect>();
  }
  // A root with a controller of type T over `n` pieces along x, swept by `nodes`.
  template <class T>
  T* Root(const std::string& name, int n, std::vector<UnlockNode> nodes, bool active = true) {
    SceneObject* root = SceneObject::Create(name);
    std::vector<SceneObject*> pieces;
    // Pieces stand at x = 1, 2, ... n. Sweep covers 0 to 10 and an X_Forward sweep leaves out its
    // end, so n may be at most 9 if every piece is to start.
    for (int i = 0; i < n; ++i) pieces.push_back(MakePiece(root, name + std::to_string(i), Vector3(1.0f + i, 0, 0)));
    auto* ctrl = root->AddComponent<Counting<T>>();
    ctrl->groups.push_back(Group(pieces, repair));
    ctrl->unlockActions = std::move(nodes);
    root->SetActive(active);
    all[name] = pieces;
    // Points into the component, so it is good only while the root lives. The table test clears
    // both maps before it builds the next scene.
    starts[name] = &ctrl->starts;
    return ctrl;
  }
  static UnlockNode Sweep(float duration) {
    return Node(UnlockType::X_Forward, R"({"start": 0, "end": 10, "duration": )" + std::to_string(duration) + "}");
  }
  // True only when each piece has lost its "ruined" child, shows "repaired" and has its tint back
  // to white. The name must be one given to Root: an unknown one yields an empty list and so true.
  bool AllRepaired(const std::string& root) {
    for (SceneObject* o : all[root]) {
      if (!Repaired(o) || !White(o)) return false;
    }
    return true;
  }
  // Every piece of the root was started exactly once.
  bool AllStarted(const std::string& root) {
    for (SceneObject* o : all[root]) {
      // Indexing adds a zero for a piece that was never started, so comparing with 1 catches both
      // missing and repeated starts.
      if (!o || (*starts[root])[o->name()] != 1) return false;
    }
    return true;
  }

  RegionEffect* driver = nullptr;
  std::map<std::string, std::vector<SceneObject*>> all;
  std::map<std::string, std::map<std::string, int>*> starts;
};

// Each case builds region 7 afresh, unlocks it and checks the callback: whether it comes inside
// the call, not before the longest node has run, exactly once, and with the effect pool already
// emptied.
TEST_F(RegionEffectTest, UnlockRegionCases) {
  struct Case {
    const char* name;
    std::function<void(RegionEffectTest&)> build;
    bool immediately;
    bool calledDuringCall;
    int errors;
    double earliest;  // scaled seconds before which the callback may not come
    std::function<void(RegionEffectTest&)> check;  // inside the callback
  };
  const Case cases[] = {
      {"immediate, three controllers",
       [](RegionEffectTest& t) {
         t.Root<RoadsCtrl>("roads", 2, {Sweep(1)});
         t.Root<WallsCtrl>("walls", 2, {Sweep(1)});
         t.Root<RailsCtrl>("rails", 2, {});
       },
       true, true, 0, 0,
       [](RegionEffectTest& t) {
         EXPECT_TRUE(t.AllRepaired("roads") && t.AllRepaired("walls") && t.AllRepaired("rails"));
       }},
      {"animated, two controllers: after the slower one's last node",
       [](RegionEffectTest& t) {
         t.Root<RoadsCtrl>("fast", 3, {Sweep(0.25f)});
         t.Root<WallsCtrl>("slower", 3, {Sweep(0.25f), Sweep(1.0f)});
       },
       false, false, 0, 1.0,
       [](RegionEffectTest& t) { EXPECT_TRUE(t.AllStarted("fast") && t.AllStarted("slower")); }},
      {"an inactive root is skipped with one error line",
       [](RegionEffectTest& t) {
         t.Root<RoadsCtrl>("ruins", 2, {Sweep(5)}, false);
         t.Root<WallsCtrl>("walls", 2, {Sweep(0.5f)});
       },
       false, false, 1, 0.5,
       [](RegionEffectTest& t) {
         // The 7 is the region id used by the loop below. The skipped root's node lasts 5 s, so a
         // driver that waited for it would call back long after the 0.5 s of "walls".
         EXPECT_TRUE(t.console.Contains("Root GameObject: ruins is invisible in scene[7]!"));
         EXPECT_TRUE(t.starts["ruins"]->empty());
       }},
      {"no controller: ends after the walk", [](RegionEffectTest&) { SceneObject::Create("plain"); }, false, true, 0,
       0, nullptr},
      {"a controller without nodes reports once", [](RegionEffectTest& t) { t.Root<RoadsCtrl>("bare", 2, {}); },
       false, true, 0, 0, [](RegionEffectTest& t) { EXPECT_TRUE(t.starts["bare"]->empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    all.clear();
    starts.clear();
    console.Clear();
    EffectPool::Instance().Reset();
    const int region = 7;
    // The builder runs while LoadRegion steps frames, so Root has filled the maps by the time this
    // returns.
    ASSERT_TRUE(LoadRegion(region, [&] { c.build(*this); }));
    // An idle effect instance waits in the pool: the end of the unlock destroys it.
    SceneObject* idle = SceneObject::Create("idle effect");
    const Ref<SceneObject> idleRef(idle);
    EffectPool::Instance().RecycleSceneObject(kDust, idle);
    int calls = 0;
    double at = -1;
    const double began = Now();
    driver->UnlockRegion(region, c.immediately, [&] {
      ++calls;
      at = Now() - began;
      EXPECT_EQ(EffectPool::Instance().IdleCount(kDust), 0u);
      if (c.check) c.check(*this);
    });
    // Checked before a frame is stepped, so 1 here means the callback came from within
    // UnlockRegion itself.
    EXPECT_EQ(calls, c.calledDuringCall ? 1 : 0);
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    // Extra frames after the first callback, so that a second one would show in the count.
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(at + 1e-6, c.earliest);
    EXPECT_EQ(driver->groupCount, 0);
    EXPECT_EQ(console.Messages(platform::LogType::Error).size(), static_cast<std::size_t>(c.errors));
    EXPECT_FALSE(idleRef);
    // The id must be free again before the next case. LoadRegion stops waiting as soon as it finds
    // a scene with that id, so a leftover one would be taken for the new one.
    platform::SceneManager::UnloadSceneAsync(std::to_string(region));
    Step(2);
  }
}

TEST_F(RegionEffectTest, StrayReportsAndChainedUnlocks) {
  // A report while nothing is pending changes nothing.
  driver->OnFinished();
  EXPECT_EQ(driver->groupCount, 0);
  EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);

  ASSERT_TRUE(LoadRegion(3, [&] { Root<RoadsCtrl>("a", 2, {Sweep(0.25f)}); }));
  ASSERT_TRUE(LoadRegion(4, [&] { Root<WallsCtrl>("b", 2, {Sweep(0.25f)}); }));
  // The first callback starts the next unlock; both run once, in order.
  std::vector<std::string> order;
  driver->UnlockRegion(3, false, [&] {
    order.push_back("3");
    // Runs inside the first callback, so the driver must have finished its own bookkeeping for
    // region 3 before calling out, or the new unlock's count and callback would be lost.
    driver->UnlockRegion(4, false, [&] { order.push_back("4"); });
  });
  ASSERT_TRUE(StepUntil([&] { return order.size() == 2; }));
  // 30 frames are about 0.47 s, longer than a 0.25 s sweep, so a repeated run would show up in the
  // order or in the start counts.
  Step(30);
  EXPECT_EQ(order, (std::vector<std::string>{"3", "4"}));
  EXPECT_TRUE(AllStarted("a") && AllStarted("b"));

  // A second unlock while one is pending replaces its callback; both groups are waited for.
  int first = 0, second = 0;
  driver->UnlockRegion(3, false, [&] { ++first; });
  driver->UnlockRegion(4, false, [&] { ++second; });
  // One controller in each region: the count adds up across calls instead of starting again.
  EXPECT_EQ(driver->groupCount, 2);
  ASSERT_TRUE(StepUntil([&] { return second == 1; }));
  EXPECT_EQ(first, 0);
  // Not loaded: nothing, not even the callback.
  driver->UnlockRegion(99, true, [&] { ++first; });
  EXPECT_EQ(first, 0);
}

// Two roots share the name "floors", each with 20 tiles named column x row, columns 0 to 4 and
// rows 4 to 7. The rectangle must be taken from both.
TEST_F(RegionEffectTest, UnlockRectHandsTilesOverColumnByColumn) {
  FloorsCtrl* floors = nullptr;
  FloorsCtrl* second = nullptr;
  ASSERT_TRUE(LoadRegion(5, [&] {
    for (FloorsCtrl** f : {&floors, &second}) {
      SceneObject* root = SceneObject::Create("floors");
      std::vector<SceneObject*> tiles;
      for (int c = 0; c < 5; ++c) {
        for (int r = 4; r < 8; ++r) {
          tiles.push_back(MakePiece(root, std::to_string(c) + "x" + std::to_string(r), Vector3(float(c), 0, float(r))));
        }
      }
      *f = root->AddComponent<FloorsCtrl>();
      (*f)->groups.push_back(Group(tiles, repair));
    }
  }));
  auto tile = [](FloorsCtrl* f, const char* name) { return f->sceneObject().FindChild(name); };
  // The rows of column 2 come before those of column 3, and the delay grows by 0.03 s a tile, the
  // first tile included.
  const std::vector<std::pair<const char*, double>> expected = {{"2x5", 0.03}, {"2x6", 0.06}, {"3x5", 0.09}, {"3x6", 0.12}};
  const double began = Now();
  driver->UnlockRect(5, 2, 5, 2, 2, false);
  EXPECT_EQ(floors->GetObjectCount(), 16);  // 20 tiles, 4 handed over
  EXPECT_EQ(second->GetObjectCount(), 16);  // the running delay starts again for the second root
  std::map<std::string, double> startedAt[2];
  // 20 frames are 0.3125 s, well past the last delay of 0.12 s.
  for (int frame = 0; frame < 20; ++frame) {
    for (int k = 0; k < 2; ++k) {
      for (const auto& [name, delay] : expected) {
        if (Started(tile(k ? second : floors, name)) && !startedAt[k].count(name)) startedAt[k][name] = Now() - began;
      }
    }
    Step();
  }
  for (int k = 0; k < 2; ++k) {
    for (const auto& [name, delay] : expected) {
      SCOPED_TRACE(std::string(name) + (k ? " (second root)" : ""));
      ASSERT_TRUE(startedAt[k].count(name));
      EXPECT_GE(startedAt[k][name] + 1e-6, delay);
      // A tile starts on the first frame at or after its delay: 0.03 s is 1.92 frames, so frame 2
      // at 0.03125 s; 0.12 s is 7.68 frames, so frame 8 at 0.125 s.
      EXPECT_LT(startedAt[k][name], delay + kFrame + 1e-6);
    }
  }
  // Direct neighbours of the rectangle on the left, above and on the right, which catch a bound
  // that is off by one.
  EXPECT_FALSE(Started(tile(floors, "1x5")) || Started(tile(floors, "2x7")) || Started(tile(floors, "4x5")));

  // Immediately: all four during the call.
  driver->UnlockRect(5, 0, 4, 1, 4, true);
  for (const char* name : {"0x4", "0x5", "0x6", "0x7"}) EXPECT_TRUE(Repaired(tile(floors, name)) && White(tile(floors, name)));
  EXPECT_EQ(floors->GetObjectCount(), 12);

  // Nothing for an empty or negative size, for a region not loaded.
  driver->UnlockRect(5, 1, 4, 0, 3, true);
  driver->UnlockRect(5, 1, 4, 3, -1, true);
  driver->UnlockRect(6, 1, 4, 3, 3, true);
  EXPECT_EQ(floors->GetObjectCount(), 12);

  // A "floors" root without the controller stops the whole rectangle.
  platform::Object::DestroyImmediate(floors);
  // Only the component is gone; its root still bears the name and is met first. Tile 1x4 lay in
  // neither earlier rectangle, so the second root would still have it to hand over.
  driver->UnlockRect(5, 1, 4, 1, 1, true);
  EXPECT_TRUE(console.Contains("未绑定 FloorsCtrl 组件!!"));
  EXPECT_EQ(second->GetObjectCount(), 12);  // the second root was not visited
  EXPECT_FALSE(Repaired(tile(second, "1x4")));
}

// The two roots begin in opposite states, so the first call finds one that already matches and one
// that must change.
TEST_F(RegionEffectTest, SetSceneVisibleTouchesOnlyRootsThatDiffer) {
  SceneObject *on = nullptr, *off = nullptr;
  ASSERT_TRUE(LoadRegion(8, [&] {
    on = SceneObject::Create("on");
    off = SceneObject::Create("off");
    off->SetActive(false);
  }));
  driver->SetSceneVisible(8, true);
  EXPECT_TRUE(on->activeSelf() && off->activeSelf());
  driver->SetSceneVisible(8, false);
  EXPECT_FALSE(on->activeSelf() || off->activeSelf());
  driver->SetSceneVisible(9, true);  // not loaded
  EXPECT_FALSE(on->activeSelf());
}

TEST_F(RegionEffectTest, DebugWindowTypesAndUnlocks) {
  platform::Gui::Reset();
  ASSERT_TRUE(LoadRegion(2, [&] { Root<RoadsCtrl>("roads", 2, {}); }));
  auto* gui = SceneObject::Create("gui")->AddComponent<RegionEffectGUI>();
  Step();
  // Looks a drawn text up among the current records. The test searches again after each Step
  // rather than keep a result from an earlier frame.
  auto find = [](const std::string& text) -> const platform::GuiRecord* {
    for (const auto& r : platform::Gui::records()) {
      if (r.text == text) return &r;
    }
    return nullptr;
  };
  ASSERT_TRUE(find("Region Effect"));
  EXPECT_EQ(find("Region Effect")->id, 101);
  ASSERT_TRUE(find("1"));
  // Text that does not parse: region 0, the button disabled.
  ASSERT_TRUE(platform::Gui::TypeInto("1", "x"));
  Step();
  EXPECT_EQ(gui->region, 0);
  ASSERT_TRUE(find("UnlockRegion"));
  EXPECT_FALSE(find("UnlockRegion")->enabled);
  // Two backspaces remove the "x" and the "1", then the 2 is typed, which leaves "2".
  ASSERT_TRUE(platform::Gui::TypeInto("1x", "\b\b2"));
  Step();
  EXPECT_EQ(gui->region, 2);
  EXPECT_TRUE(find("UnlockRegion")->enabled);
  ASSERT_TRUE(platform::Gui::ClickByText("UnlockRegion"));
  Step(3);
  EXPECT_EQ(gui->regionEffect.Get(), driver);
  EXPECT_FALSE(Repaired(all["roads"][0]));
  EXPECT_EQ(driver->groupCount, 0);  // a controller without nodes reported at once

  // Dragging the window moves its area.
  const platform::Rect before = gui->area;
  const float h = static_cast<float>(platform::Screen::height());
  // Mouse y counts from the bottom of the screen and the window's area from the top, hence h minus
  // y. The pointer later goes from 10 to 40 below the window's top edge, so area.y grows by 30.
  platform::Input::SetMousePosition(Vector3(before.x + 100, h - (before.y + 10), 0));
  platform::Input::QueueMouseButtonDown(0);
  // Press, move and release each get a frame of their own, so the window sees the button go down
  // before the pointer moves.
  Step();
  platform::Input::SetMousePosition(Vector3(before.x + 150, h - (before.y + 40), 0));
  Step();
  platform::Input::QueueMouseButtonUp(0);
  Step();
  EXPECT_FLOAT_EQ(gui->area.x, before.x + 50);
  EXPECT_FLOAT_EQ(gui->area.y, before.y + 30);
  platform::Input::Reset();
}

}  // namespace
}  // namespace fv::CorvinaGame::test

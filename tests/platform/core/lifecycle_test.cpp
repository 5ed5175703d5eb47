/*
 * Checks the order of component callbacks by letting Recorder components write a line per callback
 * into a log and comparing that log with an expected list. Most paths are rows of one table, where
 * a script builds objects, runs frames and adds marks such as "|" between the callback lines, and
 * each row gets its own Runtime. The later tests share the fixture's runtime and log instead, and
 * call TakeLog() first to drop the lines made by their set-up. Hooks on a Recorder let a test
 * destroy, enable or add things from inside a callback, where the order is hardest to keep.
 */
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

// One row of the table. The script gets a function that runs a frame, not the runtime itself, and
// its marks go into the same log as the callbacks, so `expected` also fixes what happened before
// and after each mark.
struct LifecycleCase {
  const char* name;
  std::function<void(Log& log, const std::function<void()>& frame)> script;
  Log expected;
};

class LifecycleTest : public CoreTest {};

// Every lifecycle path calls the callbacks in the engine's order, with the right `enabled`
// value seen inside OnDisable.
TEST(LifecycleOrder, FollowsTheEngineOrder) {
  // A plain TEST and not a TEST_F, so no fixture runtime exists beside the one that each row
  // creates in the loop below.
  Console::SetEcho(false);
  const std::vector<LifecycleCase> cases = {
      {"add to an active object, then two frames",
       [](Log& log, auto& frame) {
         // Awake and OnEnable run inside AddComponent, before the first mark. Start waits for the
         // first frame, which has no FixedUpdate; the second frame runs one ahead of Update.
         SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
         log.push_back("|");
         frame();
         log.push_back("|");
         frame();
       },
       {"a.Awake", "a.OnEnable", "|", "a.Start", "a.Update", "a.LateUpdate", "|", "a.FixedUpdate", "a.Update",
        "a.LateUpdate"}},
      {"add to an inactive object wakes it on activation",
       [](Log& log, auto&) {
         SceneObject* o = SceneObject::Create("o");
         o->SetActive(false);
         o->AddComponent<Recorder>(&log, "a");
         log.push_back("|");
         o->SetActive(true);
       },
       {"|", "a.Awake", "a.OnEnable"}},
      {"disable then enable",
       [](Log& log, auto&) {
         auto* a = SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
         a->set_enabled(false);
         // Setting the same value again is no change, so the log holds a single OnDisable.
         a->set_enabled(false);
         a->set_enabled(true);
       },
       {"a.Awake", "a.OnEnable", "a.OnDisable(disabled)", "a.OnEnable"}},
      {"deactivate then activate",
       [](Log& log, auto&) {
         SceneObject* o = SceneObject::Create("o");
         o->AddComponent<Recorder>(&log, "a");
         // The component's own flag is untouched by its object's state, hence "(enabled)" here;
         // set_enabled(false) in the row above clears the flag before OnDisable runs, hence
         // "(disabled)".
         o->SetActive(false);
         o->SetActive(true);
       },
       {"a.Awake", "a.OnEnable", "a.OnDisable(enabled)", "a.OnEnable"}},
      {"deactivating a parent reaches the children",
       [](Log& log, auto&) {
         SceneObject* parent = SceneObject::Create("p");
         SceneObject* child = SceneObject::Create("c");
         child->SetParent(parent);
         parent->AddComponent<Recorder>(&log, "p");
         child->AddComponent<Recorder>(&log, "c");
         parent->SetActive(false);
         // The mark is written only if the child keeps its own active flag while the hierarchy
         // counts it as off; otherwise "?" fails the comparison.
         log.push_back(child->activeSelf() && !child->activeInHierarchy() ? "child self-active only" : "?");
       },
       {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.OnDisable(enabled)", "c.OnDisable(enabled)",
        "child self-active only"}},
      {"Destroy waits for the end of the frame",
       [](Log& log, auto& frame) {
         SceneObject* o = SceneObject::Create("o");
         o->AddComponent<Recorder>(&log, "a");
         // The object still gets its whole first frame, Start included, and is torn down after
         // LateUpdate.
         Object::Destroy(o);
         log.push_back("|");
         frame();
       },
       {"a.Awake", "a.OnEnable", "|", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable(enabled)", "a.OnDestroy"}},
      {"DestroyImmediate",
       [](Log& log, auto&) {
         SceneObject* o = SceneObject::Create("o");
         o->AddComponent<Recorder>(&log, "a");
         Object::DestroyImmediate(o);
       },
       {"a.Awake", "a.OnEnable", "a.OnDisable(enabled)", "a.OnDestroy"}},
      {"a disabled component is destroyed without a second OnDisable",
       [](Log& log, auto&) {
         auto* a = SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
         a->set_enabled(false);
         // Destroys the component alone. Its OnDisable was already delivered when it was switched
         // off, so only OnDestroy is left.
         Object::DestroyImmediate(a);
       },
       {"a.Awake", "a.OnEnable", "a.OnDisable(disabled)", "a.OnDestroy"}},
      {"a component that never woke gets no OnDestroy",
       [](Log& log, auto&) {
         SceneObject* o = SceneObject::Create("o");
         o->SetActive(false);
         o->AddComponent<Recorder>(&log, "a");
         // OnDestroy pairs with Awake: the object was inactive when the component was added, so
         // neither is called and the log stays empty.
         Object::DestroyImmediate(o);
       },
       {}},
      {"Destroy inside its own Update: LateUpdate still runs",
       [](Log& log, auto& frame) {
         auto* a = SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
         a->hook = [](Recorder& r, std::string_view cb) {
           if (cb == "Update") Object::Destroy(&r.sceneObject());
         };
         frame();
       },
       {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable(enabled)", "a.OnDestroy"}},
      {"DestroyImmediate of its own object inside Update",
       [](Log& log, auto& frame) {
         SceneObject* o = SceneObject::Create("o");
         auto* a = o->AddComponent<Recorder>(&log, "a");
         o->AddComponent<Recorder>(&log, "b");
         a->hook = [](Recorder& r, std::string_view cb) {
           // Both components go while a's Update is still running, so b never gets its Update and
           // neither gets LateUpdate. All OnDisable calls come before the first OnDestroy.
           if (cb == "Update") Object::DestroyImmediate(&r.sceneObject());
         };
         frame();
       },
       {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start", "a.Update", "a.OnDisable(enabled)",
        "b.OnDisable(enabled)", "a.OnDestroy", "b.OnDestroy"}},
      {"destroying another object inside OnDestroy",
       [](Log& log, auto& frame) {
         auto* a = SceneObject::Create("x")->AddComponent<Recorder>(&log, "a");
         auto* b = SceneObject::Create("y")->AddComponent<Recorder>(&log, "b");
         // A handle is used because it reads as empty once its object is destroyed, so it can
         // still be tested after the frame, when the raw pointer `b` no longer can.
         Ref<SceneObject> y(&b->sceneObject());
         a->hook = [y](Recorder& r, std::string_view cb) {
           if (cb != "OnDestroy") return;
           // Queued while the end-of-frame destruction is already under way, y is still destroyed
           // before this frame returns.
           Object::Destroy(y);
           Object::Destroy(&r.sceneObject());  // again, on itself: ignored
         };
         Object::Destroy(&a->sceneObject());
         log.push_back("|");
         frame();
         log.push_back(y ? "y alive" : "y gone");
       },
       {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "|", "a.Start", "b.Start", "a.Update", "b.Update",
        "a.LateUpdate", "b.LateUpdate", "a.OnDisable(enabled)", "a.OnDestroy", "b.OnDisable(enabled)",
        "b.OnDestroy", "y gone"}},
      {"Start runs once, and only when enabled",
       [](Log& log, auto& frame) {
         auto* a = SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
         a->set_enabled(false);
         // A frame spent disabled neither runs Start nor uses it up; it comes in the next frame,
         // after the toggling below.
         frame();
         log.push_back("|");
         a->set_enabled(true);
         a->set_enabled(false);
         a->set_enabled(true);
         frame();
       },
       {"a.Awake", "a.OnEnable", "a.OnDisable(disabled)", "|", "a.OnEnable", "a.OnDisable(disabled)", "a.OnEnable",
        "a.Start", "a.Update", "a.LateUpdate"}},
      {"a component added during Update first runs next frame",
       [](Log& log, auto& frame) {
         auto* a = SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
         a->hook = [&log](Recorder& r, std::string_view cb) {
           // The FindChild test keeps the second frame's Update from adding another child. The new
           // component wakes at once, in the middle of a.Update, but takes no part in the rest of
           // that frame, LateUpdate included.
           if (cb == "Update" && !r.sceneObject().FindChild("child")) {
             SceneObject* child = SceneObject::Create("child");
             child->SetParent(&r.sceneObject());
             child->AddComponent<Recorder>(&log, "b");
           }
         };
         frame();
         log.push_back("|");
         frame();
       },
       {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate", "|",
        "a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
      {"deactivating itself inside Awake skips OnEnable",
       [](Log& log, auto&) {
         SceneObject* o = SceneObject::Create("o");
         // Built by hand because Awake runs inside AddComponent, and the hook has to be in place
         // before that. Ownership passes to the object with the unique_ptr below.
         auto* a = new Recorder(&log, "a");
         a->hook = [](Recorder& r, std::string_view cb) {
           if (cb == "Awake") r.sceneObject().SetActive(false);
         };
         o->AddComponent(std::unique_ptr<Component>(a));
         log.push_back("|");
         // Awake is not repeated, so the hook does not switch the object off again and only
         // OnEnable follows.
         o->SetActive(true);
       },
       {"a.Awake", "|", "a.OnEnable"}},
  };
  for (const LifecycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log got;
    // Declared after `got`, so it is destroyed first and the recorders' pointer to the log stays
    // valid for as long as the world exists.
    Runtime fresh;  // a new world for each row
    c.script(got, [&fresh] { fresh.Step(0.02); });
    EXPECT_EQ(got, c.expected);
  }
}

// Application events reach live components only; quit reaches them once.
TEST_F(LifecycleTest, ApplicationEventsReachLiveComponents) {
  SceneObject::Create("on")->AddComponent<Recorder>(&log, "on");
  SceneObject* off = SceneObject::Create("off");
  off->AddComponent<Recorder>(&log, "off");
  off->SetActive(false);
  TakeLog();
  runtime.SetPaused(true);
  // The repeated pause and the second Quit below change nothing and so add no line. "off" is
  // missing from the log because its object is inactive.
  runtime.SetPaused(true);
  runtime.SetPaused(false);
  runtime.SetFocused(false);
  runtime.Quit();
  runtime.Quit();
  EXPECT_EQ(TakeLog(), (Log{"on.Pause(true)", "on.Pause(false)", "on.Focus(false)", "on.Quit"}));
  EXPECT_EQ(runtime.Run(10), 0);
}

// A throwing callback is written as an exception line; the other components still run.
TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  auto* a = SceneObject::Create("o")->AddComponent<Recorder>(&log, "a");
  SceneObject::Create("p")->AddComponent<Recorder>(&log, "b");
  a->hook = [](Recorder&, std::string_view cb) {
    if (cb == "Update") throw std::runtime_error("update failed");
  };
  TakeLog();
  Frame();
  // "a.Update" is present although its hook threw, since the recorder writes its line before
  // calling the hook. "a.LateUpdate" shows that a throw does not switch the component off.
  EXPECT_EQ(TakeLog(), (Log{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  const auto exceptions = capture.Messages(LogType::Exception);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], "update failed");
  const auto lines = capture.Lines();
  EXPECT_NE(lines.back().stack.find("Recorder.Update"), std::string::npos) << lines.back().stack;
}

// Components run in creation order across objects, not in hierarchy order.
TEST_F(LifecycleTest, UpdatesRunInCreationOrder) {
  // Objects and components are created in opposing orders: going by object creation would give 2,
  // 1, 3 and going object by object from "early" would give 1, 3, 2.
  SceneObject* late = SceneObject::Create("late");
  SceneObject* early = SceneObject::Create("early");
  early->AddComponent<Recorder>(&log, "1");
  late->AddComponent<Recorder>(&log, "2");
  early->AddComponent<Recorder>(&log, "3");
  TakeLog();
  Frame();
  const Log got = TakeLog();
  // The three Start lines take places 0 to 2, so places 3 to 5 hold the Update lines.
  EXPECT_EQ(Log(got.begin() + 3, got.begin() + 6), (Log{"1.Update", "2.Update", "3.Update"}));
}

// The Update pass sees what happens during it: a component turned on by one before it runs
// in that pass, one destroyed before its turn does not, one added waits for the next
// frame; components without Update in between change nothing.
TEST_F(LifecycleTest, UpdatePassSeesComponentsTurnedOnDestroyedOrAddedDuringIt) {
  class Plain : public Component {};
  auto* a = SceneObject::Create("a")->AddComponent<Recorder>(&log, "a");
  SceneObject::Create("plain")->AddComponent<Plain>();
  auto* b = SceneObject::Create("b")->AddComponent<Recorder>(&log, "b");
  auto* c = SceneObject::Create("c")->AddComponent<Recorder>(&log, "c");
  // Gets the Start calls done, so the frame under test differs only by what the hook does.
  Frame();
  b->set_enabled(false);
  bool acted = false;
  a->hook = [&](Recorder&, std::string_view callback) {
    // `acted` limits the hook to one run; without it the next frame would use `c` after its
    // destruction and add a second "d".
    if (callback != "Update" || acted) return;
    acted = true;
    b->set_enabled(true);
    Object::DestroyImmediate(c);
    SceneObject::Create("d")->AddComponent<Recorder>(&log, "d");
  };
  const auto updates = [&] {
    Log got;
    for (const std::string& line : TakeLog()) {
      // The dot is part of the match, so "a.LateUpdate" and "a.FixedUpdate" are left out: their
      // last seven characters are "eUpdate" and "dUpdate".
      if (line.size() > 7 && line.compare(line.size() - 7, 7, ".Update") == 0) got.push_back(line);
    }
    return got;
  };
  TakeLog();
  Frame();
  // b was switched on before its turn and runs, c was destroyed before its turn and does not, and
  // d, created during the pass, first appears in the next frame.
  EXPECT_EQ(updates(), (Log{"a.Update", "b.Update"}));
  Frame();
  EXPECT_EQ(updates(), (Log{"a.Update", "b.Update", "d.Update"}));
}

}  // namespace
}  // namespace fv::platform::test

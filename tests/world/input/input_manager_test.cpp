// The pointer state machine as scripted scenarios on the virtual clock at 60 fps: injected
// touches, the listener sequence and the end state of every transition, the hold-time
// boundaries, the movement tolerance, roaming, pinch, shake, the interface, the pass-through
// button, and the manager driven from a script as the game does.

#include "world/input/input_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "world/input/world_input.h"

namespace fv::CorvinaGame {
namespace {

using platform::Input;
using platform::SceneObject;
using platform::Screen;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;
using State = InputManager::InputState;
using Log = std::vector<std::string>;

// The two layers are told apart by name as well as number. The constructor names them and the
// destructor blanks the names again, because the name table is static and would carry over into
// the next test.
constexpr int kGround = 8;
constexpr int kBuild = 9;

// A 100 x 100 screen over a 20 x 20 unit view (0.2 units a pixel, so the 0.5 tolerance is
// 2.5 px and the edge band 10 px); open ground everywhere, a house under pixels 40..60.
class InputManagerTest : public ::testing::Test {
 public:
  // The shared platform state is reset before anything is built, and the camera, boxes and event
  // system exist before Awake. The runtime member is already alive here, since members are
  // constructed before the constructor body runs.
  InputManagerTest() {
    platform::Console::SetEcho(false);
    Input::Reset();
    platform::Physics::ResetToDefaults();
    Screen::ResetToDefaults();
    Screen::SetResolution(100, 100);
    platform::LayerMask::SetLayerName(kGround, "ground");
    platform::LayerMask::SetLayerName(kBuild, "build");
    SceneObject* cam = SceneObject::Create("TopCamera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 50, 0});
    // Turned 90 degrees about x, the camera looks straight down, so screen x runs along world x
    // and screen y along world z. Pixel (50, 50) is the world origin.
    cam->transform().set_eulerAngles({90, 0, 0});
    platform::Camera* c = cam->AddComponent<platform::Camera>();
    c->set_orthographic(true);
    c->set_orthographicSize(10);
    // The top face lies at y = 0, and 40 units a side reach well past the 20-unit view, so a
    // pointer that misses the house still hits ground.
    Box("ground", {0, -0.5f, 0}, {40, 1, 40}, kGround);
    // Four units centred on the origin span -2..2, which is pixels 40..60. The box stands above
    // the ground, so a ray from the camera meets it first.
    Box("house", {0, 1, 0}, {4, 1, 4}, kBuild);
    SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    mgr = InputManager::Instance();
    mgr->Awake();
    Listen();
  }
  ~InputManagerTest() override {
    // Destroy makes the next Instance() call return a new manager, so no listener that captured
    // this fixture is reached from a later test. It runs while the runtime member is still alive.
    mgr->Destroy();
    Input::Reset();
    Screen::ResetToDefaults();
    platform::LayerMask::SetLayerName(kGround, "");
    platform::LayerMask::SetLayerName(kBuild, "");
  }
  static void Box(const char* name, const Vector3& at, const Vector3& size, int layer) {
    SceneObject* o = SceneObject::Create(name);
    o->set_layer(layer);
    o->transform().set_position(at);
    o->AddComponent<platform::BoxCollider>()->set_size(size);
  }
  // Every callback appends a short name to the log, so one comparison checks which listeners ran,
  // how often and in what order.
  void Listen() {
    auto rec = [this](std::string what) { return [this, what](CustomInput*) { log.push_back(what); }; };
    mgr->AddClickAnythingListener(rec("press-start"));
    mgr->AddUpDownListener(rec("down"), rec("up"));
    mgr->AddClickListener(rec("click"));
    mgr->AddClickUpAnythingListener(rec("release"));
    mgr->AddDragListener(rec("dragging"), rec("drag-begin"), rec("drag-end"));
    mgr->AddRoamListener(rec("roam"));
    mgr->AddScaleListener([this](CustomInput* in) { log.push_back("pinch"); scales.push_back(in->scale); });
    mgr->AddLongPressListener(
        [this](CustomInput* in) {
          // Each raw value is kept here, while the log below folds repeated frames into one entry.
          // Tests of the exact progress read this vector.
          progresses.push_back(in->progress);
          // The exact comparison splits the full report from the partial ones, so a completed long
          // press shows up as its own entry after "long".
          const std::string e = in->progress == 1.0f ? "long:1" : "long";
          if (log.empty() || log.back() != e) log.push_back(e);  // one entry per run of frames
        },
        [this] { log.push_back("cancel"); });
    mgr->AddShakeListener([this] { log.push_back("shake"); });
  }
  // The manager's Update is called by hand, after the step, so it sees the clock and the queued
  // touches of the frame just begun. The other way round, it would read input one frame late.
  void Frame(double seconds = 1.0 / 60.0) {
    runtime.Step(seconds);
    mgr->Update();
  }
  void Touch(TouchPhase phase, float x, float y, int finger = 0) {
    Input::QueueTouch(finger, phase, {x, y});
  }
  // Began, Moved and Ended each queue one event for finger 0 and run one frame. Tests that need
  // several events in the same frame call Touch repeatedly and then Frame once.
  void Began(float x, float y) { Touch(TouchPhase::Began, x, y); Frame(); }
  void Moved(float x, float y) { Touch(TouchPhase::Moved, x, y); Frame(); }
  void Ended(float x, float y) { Touch(TouchPhase::Ended, x, y); Frame(); }
  void Hold(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  // Declared first, so it is built before the other members and destroyed after them; the scene
  // objects made in the constructor need it.
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0}};
  std::shared_ptr<InputManager> mgr;
  Log log;
  std::vector<float> progresses;
  std::vector<float> scales;
  platform::ConsoleCapture console;
};

TEST_F(InputManagerTest, TransitionTable) {
  using Script = std::function<void(InputManagerTest&)>;
  // Holds count frames after the press at 1/60 s: Hold(5) and the release frame make 0.1 s, a
  // click; Hold(24) is 0.4 s, past 0.3; Hold(50) is 0.83 s, past 0.7. Moves are in pixels: 2 px is
  // 0.4 units and stays within the tolerance, 3 px is 0.6 and leaves it.
  const struct {
    const char* what;
    Script script;
    // The whole sequence counts, including what is absent. A building dragged early gets no
    // "cancel" before "drag-begin", while a ground press or a hold that had begun to report
    // progress does.
    Log expected;
    State end;
  } rows[] = {
      {"tap on a building", [](InputManagerTest& t) { t.Began(50, 50); t.Hold(5); t.Ended(50, 50); },
       {"press-start", "down", "click", "release", "up"}, State::none},
      {"building held past 0.3 s, released", [](InputManagerTest& t) { t.Began(50, 50); t.Hold(24); t.Ended(50, 50); },
       {"press-start", "down", "long", "cancel", "release", "up"}, State::none},
      {"building held past 0.7 s", [](InputManagerTest& t) { t.Began(50, 50); t.Hold(50); },
       {"press-start", "down", "long", "long:1"}, State::longpress},
      {"long press released", [](InputManagerTest& t) { t.Began(50, 50); t.Hold(50); t.Ended(50, 50); },
       {"press-start", "down", "long", "long:1", "cancel", "release", "up"}, State::none},
      {"long press then any movement", [](InputManagerTest& t) { t.Began(50, 50); t.Hold(50); t.Moved(50.5f, 50); },
       {"press-start", "down", "long", "long:1", "drag-begin"}, State::drag},
      {"ground press, first movement drags", [](InputManagerTest& t) { t.Began(30, 30); t.Hold(3); t.Moved(30.5f, 30); },
       {"press-start", "down", "cancel", "drag-begin"}, State::drag},
      {"building moved beyond the tolerance early", [](InputManagerTest& t) { t.Began(50, 50); t.Moved(53, 50); },
       {"press-start", "down", "drag-begin"}, State::drag},
      {"building moved within the tolerance still clicks",
       [](InputManagerTest& t) { t.Began(50, 50); t.Moved(52, 50); t.Ended(52, 50); },
       {"press-start", "down", "click", "release", "up"}, State::none},
      {"building moved beyond the tolerance after 0.3 s",
       [](InputManagerTest& t) { t.Began(50, 50); t.Hold(22); t.Moved(50, 53.5f); },
       {"press-start", "down", "long", "cancel", "drag-begin"}, State::drag},
      {"drag frames and release",
       [](InputManagerTest& t) { t.Began(30, 30); t.Moved(32, 30); t.Moved(34, 30); t.Ended(34, 30); },
       {"press-start", "down", "cancel", "drag-begin", "dragging", "drag-end", "cancel", "release", "up"}, State::none},
      {"roaming in the edge band before dragging",
       [](InputManagerTest& t) { t.Began(30, 30); t.Moved(32, 30); t.Moved(5, 30); },
       {"press-start", "down", "cancel", "drag-begin", "roam", "dragging"}, State::drag},
      {"release in roam",
       [](InputManagerTest& t) {
         // The state is forced to roam before the finger enters the edge band. The move then
         // reports "roam" without the "dragging" that follows it in the row above, and the release
         // ends the drag without "release" or "up".
         t.Began(30, 30); t.Moved(32, 30); t.mgr->state = State::roam; t.Moved(5, 30); t.Ended(5, 30);
       },
       {"press-start", "down", "cancel", "drag-begin", "roam", "drag-end", "cancel"}, State::none},
      {"CancelInput during a drag",
       [](InputManagerTest& t) { t.Began(30, 30); t.Moved(32, 30); t.mgr->CancelInput(); t.Moved(34, 30); t.Ended(34, 30); },
       {"press-start", "down", "cancel", "drag-begin"}, State::none},
      {"pressup is left only by scripts",
       [](InputManagerTest& t) { t.mgr->state = State::pressup; t.Began(50, 50); t.Ended(50, 50); }, {}, State::pressup},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.clear();
    // Rows share one manager, and some end in drag or longpress. The state is put back before the
    // settling frames so that they don't continue the last row's gesture.
    mgr->state = State::none;
    Input::Reset();
    Hold(2);  // every finger of the last row is gone
    // Cleared a second time, because the settling frames may themselves have reported something.
    log.clear();
    row.script(*this);
    EXPECT_EQ(log, row.expected);
    EXPECT_EQ(mgr->state, row.end);
  }
}

// The press frame starts the hold at zero, and the frame lengths that follow add up to the hold
// time. The manager is therefore tested on the boundary itself and not merely near it.
TEST_F(InputManagerTest, HoldTimeBoundaries) {
  // Frames whose float sum lands exactly on the constants.
  ASSERT_EQ(0.15f + 0.15f, 0.3f);
  const struct {
    const char* what;
    std::vector<double> frames;  // after the press frame
    Log expected;
  } rows[] = {
      {"release at exactly 0.3 s is no click", {0.15, 0.15}, {"press-start", "down", "cancel", "release", "up"}},
      {"release just before 0.3 s clicks", {0.15, 0.125}, {"press-start", "down", "click", "release", "up"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Input::Reset();
    Hold(2);
    mgr->state = State::none;
    log.clear();
    Began(50, 50);
    // All frames but the last pass with the finger down. The last one carries the release, so its
    // length still counts: 0.15 + 0.15 is released at exactly 0.3, 0.15 + 0.125 at 0.275.
    for (std::size_t i = 0; i + 1 < row.frames.size(); ++i) Frame(row.frames[i]);
    Touch(TouchPhase::Ended, 50, 50);
    Frame(row.frames.back());
    EXPECT_EQ(log, row.expected);
  }
  // Progress: none at 0.3, (hold - 0.3) / 0.4 after it, 1 once past 0.7.
  Input::Reset();
  Hold(2);
  mgr->state = State::none;
  progresses.clear();
  Began(50, 50);
  Frame(0.15);
  Frame(0.15);
  // The hold is exactly 0.3 s here, and the boundary itself doesn't yet report progress.
  EXPECT_TRUE(progresses.empty());
  // The hold is now 0.4 s: (0.4 - 0.3) / 0.4 = 0.25.
  Frame(0.1);
  ASSERT_EQ(progresses.size(), 1u);
  EXPECT_NEAR(progresses[0], 0.25f, 1e-5f);
  // At 0.65 s the progress is 0.35 / 0.4 = 0.875, and the state must still be pressdown.
  Frame(0.25);
  EXPECT_EQ(mgr->state, State::pressdown);
  EXPECT_NEAR(progresses.back(), 0.875f, 1e-5f);
  // At 0.75 s the formula would give 1.125; the manager reports exactly 1 and changes state.
  Frame(0.1);
  EXPECT_EQ(mgr->state, State::longpress);
  EXPECT_EQ(progresses.back(), 1.0f);
}

TEST_F(InputManagerTest, SecondFingerPinchesAndAllFingersReleasedAtOnce) {
  Began(50, 50);
  // The second finger lands while the first rests on the house. Neither has moved, yet the press
  // is cancelled and the drag begins and reports its first step in the same frame.
  Touch(TouchPhase::Began, 70, 50, 1);
  Frame();
  EXPECT_EQ(log, (Log{"press-start", "down", "cancel", "drag-begin", "dragging"}));
  EXPECT_EQ(mgr->state, State::drag);
  log.clear();
  Input::QueueTouch(1, TouchPhase::Moved, {90, 50});
  Frame();
  EXPECT_EQ(log, (Log{"dragging", "pinch"}));
  ASSERT_EQ(scales.size(), 1u);
  EXPECT_NEAR(scales[0], 2.0f, 1e-5f);  // 40 px apart from 20
  log.clear();
  // Starts at a value the listener can't deliver here, so the (0, 0) checked below proves that it
  // ran.
  Vector2 seen{-1, -1};
  // This registration takes the place of the recorder's pair, which is why "up" is missing from
  // the log expected below although the up listener does run.
  mgr->AddUpDownListener(nullptr, [&seen](CustomInput* in) { seen = in->mousePosition; });
  Touch(TouchPhase::Ended, 50, 50, 0);
  Touch(TouchPhase::Ended, 90, 50, 1);
  Frame();
  EXPECT_EQ(log, (Log{"drag-end", "cancel", "release"}));
  EXPECT_EQ(seen, Vector2(0, 0));  // the centroid of no finger
  EXPECT_EQ(mgr->state, State::none);
}

TEST_F(InputManagerTest, PinchFromOnePointIsNoPinch) {
  // Both fingers begin in one frame at one point, so the gesture starts as a drag with no distance
  // between them.
  Touch(TouchPhase::Began, 50, 50, 0);
  Touch(TouchPhase::Began, 50, 50, 1);
  Frame();
  log.clear();
  // The fingers end 20 px apart, but a ratio to the earlier distance would divide by zero, so no
  // scale may be reported. Their midpoint stays at (50, 50), and "dragging" is reported all the
  // same.
  Input::QueueTouch(1, TouchPhase::Moved, {60, 50});
  Input::QueueTouch(0, TouchPhase::Moved, {40, 50});
  // Both fingers moved away from the one point they shared: the previous distance is zero.
  Frame();
  EXPECT_TRUE(scales.empty());
  EXPECT_EQ(log, (Log{"dragging"}));
}

// The log isn't cleared between the steps, so a single "shake" in each check means that no further
// one was added.
TEST_F(InputManagerTest, ShakeOnTheFirstFrameAndOnlyOnAChange) {
  Input::SetAcceleration({0, 0, -3});
  Frame();
  EXPECT_EQ(log, (Log{"shake"}));
  Frame();
  EXPECT_EQ(log, (Log{"shake"}));  // same reading, no change
  mgr->SetShakeThreshold(10);
  // This reading does differ from the last, but its length is about 5.8 and the change is 5, both
  // below the threshold of 10. A change alone is not enough.
  Input::SetAcceleration({0, 5, -3});
  Frame();
  EXPECT_EQ(log, (Log{"shake"}));
}

TEST_F(InputManagerTest, PressOverAButtonStaysInNone) {
  SceneObject* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<platform::Canvas>();
  canvas->AddComponent<platform::GraphicRaycaster>();
  SceneObject* button = SceneObject::Create("Button");
  button->SetParent(canvas);
  platform::RectTransform& rt = platform::RectTransform::Of(*button);
  rt.set_localScale(Vector3::one());
  rt.set_sizeDelta({20, 20});
  rt.set_anchoredPosition({30, 30});  // pixels 70..90
  button->AddComponent<platform::Image>();
  // The new canvas goes through one frame before the first touch arrives.
  Frame();
  Began(80, 80);
  EXPECT_TRUE(mgr->IsUIHandled());
  Hold(3);
  Ended(80, 80);
  // Open ground lies under this pixel too, so without the button the press would add "down". The
  // press-start listener hears it even over the interface; the release is not reported.
  EXPECT_EQ(log, (Log{"press-start"}));
  EXPECT_EQ(mgr->state, State::none);
}

TEST_F(InputManagerTest, PassThroughButtonClicksTheMap) {
  SceneObject* o = SceneObject::Create("PassButton");
  auto* pass = o->AddComponent<EventTriggerPassThrough>();
  Log order;
  // The button's own handler and the map's click listener write to one shared list, so their order
  // can be checked.
  pass->onPointerClick = [&order](std::shared_ptr<platform::PointerEventData>) { order.push_back("own"); };
  CustomInput* clicked = nullptr;
  mgr->AddClickListener([&order, &clicked](CustomInput* in) {
    order.push_back("map");
    clicked = in;
  });
  // The event below is given no position, so the (12, 34) in the click record has to come from the
  // mouse position set here.
  Input::SetMousePosition({12, 34, 0});
  Frame();
  platform::PointerEventData e(platform::EventSystem::current());
  pass->OnPointerClick(e);
  EXPECT_EQ(order, (Log{"own", "map"}));
  ASSERT_NE(clicked, nullptr);
  // The listener receives the button's own record, not the manager's. Its hit has no collider, so
  // a click listener must be ready for a null collider, as IsHitGround is.
  EXPECT_EQ(clicked, pass->input.get());
  EXPECT_EQ(clicked->mousePosition, Vector2(12, 34));
  EXPECT_EQ(clicked->orgScreenPos, Vector2(12, 34));
  EXPECT_EQ(clicked->hit.collider(), nullptr);
  EXPECT_FALSE(clicked->IsHitGround());
}

TEST_F(InputManagerTest, MissingEventSystemIsRefusedBeforeAnythingChanges) {
  platform::Object::DestroyImmediate(&platform::EventSystem::current()->sceneObject());
  Touch(TouchPhase::Began, 50, 50);
  // Stepped directly and not through Frame, so that only Update stands inside the check for the
  // exception.
  runtime.Step();
  EXPECT_THROW(mgr->Update(), MissingObjectError);
  EXPECT_EQ(mgr->state, State::none);
  // Even "press-start" is absent, although a touch had begun: the check for the event system comes
  // before any listener is called.
  EXPECT_TRUE(log.empty());
}

TEST_F(InputManagerTest, DestroyKeepsPressStartReleaseAndShake) {
  mgr->Destroy();
  std::shared_ptr<InputManager> fresh = InputManager::Instance();
  EXPECT_NE(fresh, mgr);
  EXPECT_EQ(fresh->state, State::none);
  // The old one still holds what Destroy kept.
  mgr->state = State::none;
  // The fixture's mgr still points to the destroyed manager, so Frame drives that one and not the
  // fresh instance.
  Began(50, 50);
  Hold(2);
  Ended(50, 50);
  EXPECT_EQ(log, (Log{"press-start", "release"}));
  // The fixture's destructor calls Destroy through this pointer. It has to reach the current
  // instance, or that one would outlive the test.
  mgr = fresh;
}

TEST_F(InputManagerTest, ScriptDrivesTheManagerFromItsFrameFunction) {
  // The script needs a manager without the native recorders, so the old one is dropped. Awake is
  // left to the script, which calls it after adding its listeners.
  mgr->Destroy();
  mgr = InputManager::Instance();
  platform::LuaEnv env;
  BindWorldInput(env);
  // Each note writes the hit object's name, the world movement and the progress into calls. The
  // drag-end listener raises an error on purpose, and the long-press listener ignores reports made
  // before the state is longpress.
  const platform::LuaStatus s = env.DoString(R"(
    calls = {}
    local function note(what) return function(rec)
      local hitName = rec.hit.collider and rec.hit.collider.sceneObject.name or "none"
      calls[#calls + 1] = string.format("%s hit=%s dx=%.2f p=%.2f", what, hitName, rec.worldDelta.x, rec.progress)
    end end
    local im = CorvinaGame.InputManager.Instance
    im:AddClickListener(note("click"))
    im:AddDragListener(note("dragging"), note("begin"), function(rec) error("drag end fails") end)
    local longpress = CorvinaGame.InputManager.InputState.longpress
    im:AddLongPressListener(function(rec) if im.state == longpress then note("long")(rec) end end,
                            function() calls[#calls + 1] = "cancel" end)
    im:AddUpDownListener(nil, note("up"))
    im:Awake()
    function gameUpdate() im:Update() end
    function stateName() return im.state end
  )", "=map");
  ASSERT_TRUE(s.ok) << s.ToString();
  // An ASSERT inside a lambda leaves only the lambda, so a failed frame is recorded and the test
  // runs on. The call must succeed even in the frame where the drag-end listener raises its error.
  auto frame = [&] {
    runtime.Step();
    ASSERT_TRUE(env.Call("gameUpdate").ok);
  };
  Input::QueueTouch(0, TouchPhase::Began, {50, 50});
  frame();
  Input::QueueTouch(0, TouchPhase::Ended, {50, 50});
  frame();
  Input::QueueTouch(0, TouchPhase::Began, {30, 30});
  frame();
  Input::QueueTouch(0, TouchPhase::Moved, {35, 30});
  frame();
  // Five pixels at 0.2 units each give the dx=1.00 of the "dragging" entry. The move before it
  // only begins the drag and reports dx=0.00.
  Input::QueueTouch(0, TouchPhase::Moved, {40, 30});
  frame();
  Input::QueueTouch(0, TouchPhase::Ended, {40, 30});
  frame();
  Input::QueueTouch(0, TouchPhase::Began, {50, 50});
  frame();
  // 45 frames are 0.75 s, just past the 0.7 s of a long press. The script hears one full report,
  // although a few frames still follow it.
  for (int i = 0; i < 45; ++i) frame();
  Input::QueueTouch(0, TouchPhase::Ended, {50, 50});
  frame();
  const std::vector<std::string> calls = env.GetGlobal<std::vector<std::string>>("calls").value_or(std::vector<std::string>{});
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "click hit=house dx=0.00 p=0.00",
                       "up hit=house dx=0.00 p=0.00",
                       "cancel",
                       "begin hit=ground dx=0.00 p=0.00",
                       "dragging hit=ground dx=1.00 p=0.00",
                       "cancel",  // after the failing drag end
                       "up hit=ground dx=0.00 p=0.00",
                       "long hit=house dx=0.00 p=1.00",
                       "cancel",
                       "up hit=house dx=0.00 p=0.00",
                   }));
  bool failed = false;
  // The error must not vanish: it has to reach the console as an exception while the manager
  // carries on with "cancel" and "up".
  for (const std::string& line : console.Messages(platform::LogType::Exception)) {
    if (line.find("drag end fails") != std::string::npos) failed = true;
  }
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace fv::CorvinaGame

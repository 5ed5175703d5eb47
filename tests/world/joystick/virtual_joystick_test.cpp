// The joystick as a scenario: a screen-space canvas, fingers injected through the input
// queue, frames stepped, the events read natively and by a script.

#include "world/joystick/virtual_joystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/canvas.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"
#include "world/merge/merge.h"

namespace fv::VirtualJoystick::test {
namespace {

using platform::Input;
using platform::RectTransform;
using platform::SceneObject;
using platform::TouchPhase;
using platform::Vector2;

std::string Text(const Vector2& v) {
  std::ostringstream s;
  s.precision(3);
  s << std::fixed << "(" << std::round(v.x * 1000) / 1000 + 0.0f << "," << std::round(v.y * 1000) / 1000 + 0.0f << ")";
  return s.str();
}

class JoystickTest : public platform::testing::UiFixture {
 protected:
  JoystickTest() {
    SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    SceneObject* canvas = MakeCanvas();
    // The area covers the screen's lower-left 600 x 400 pixels.
    area = MakeImage(canvas, "joystick", {-660, -340}, {600, 400});
    SceneObject* go = &area->sceneObject();
    go->SetActive(false);
    group = go->AddComponent<platform::CanvasGroup>();
    SceneObject* bg = MakeRect(go, "bg", {0, 0}, {200, 200});
    SceneObject* handle = MakeRect(bg, "handle", {0, 0}, {80, 80});
    joystick = go->AddComponent<VirtualJoystick>();
    appearance = go->AddComponent<VirtualJoystickAppearance>();
    joystick->_bgRectTrans = &RectTransform::Of(*bg);
    joystick->_virtualJoystickAppearance = appearance;
    appearance->_virtualJoystick = joystick;
    appearance->_bgRectTrans = &RectTransform::Of(*bg);
    appearance->_handleRectTrans = &RectTransform::Of(*handle);
    appearance->_canvasGroup = group;
    go->SetActive(true);
    joystick->PointerDownEvent.Add([this](Vector2 bgPos, Vector2 p) { log.push_back("down " + Text(bgPos) + " " + Text(p)); });
    joystick->DragEvent.Add([this](Vector2 p) { log.push_back("drag " + Text(p)); });
    joystick->PointerUpEvent.Add([this] { log.push_back("up"); });
    joystick->SetDirEvent.Add([this](Vector2 d) { log.push_back("dir " + Text(d)); });
    joystick->StopSetDirEvent.Add([this] { log.push_back("stop"); });
    Frames(1);
  }
  void Touch(TouchPhase phase, Vector2 at) {
    Input::QueueTouch(0, phase, at);
    Frames(1);
  }
  // The events since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  std::vector<std::string> Events(TouchPhase phase, Vector2 at) {
    Touch(phase, at);
    return Take();
  }

  platform::Image* area = nullptr;
  platform::CanvasGroup* group = nullptr;
  VirtualJoystick* joystick = nullptr;
  VirtualJoystickAppearance* appearance = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(JoystickTest, TouchDragReleaseAndASecondTouch) {
  // Idle: faded, background at the area's centre, handle on it.
  EXPECT_FLOAT_EQ(group->alpha(), 0.2f);
  EXPECT_EQ(Text(appearance->BgPos()), "(300.000,200.000)");
  EXPECT_EQ(Text(appearance->HandlePos()), "(300.000,200.000)");

  // A touch in the corner: the background's centre stops at (r, r); the handle sits on the ring.
  EXPECT_EQ(Events(TouchPhase::Began, {5, 5}),
            (Log{"down (100.000,100.000) (5.000,5.000)", "dir (-0.707,-0.707)"}));
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_NEAR(Vector2::Distance(appearance->HandlePos(), {100, 100}), 120.0f, 1e-3f);

  struct Move {
    const char* name;
    Vector2 to;
    Log events;
    Vector2 handle;
  };
  const Move moves[] = {
      {"5 units: dead zone", {105, 100}, {"drag (105.000,100.000)", "stop"}, {105, 100}},
      {"15 units: a direction", {115, 100}, {"drag (115.000,100.000)", "dir (1.000,0.000)"}, {115, 100}},
      {"300 units: handle on the ring, direction follows", {280, 340}, {"drag (280.000,340.000)", "dir (0.600,0.800)"},
       {172, 196}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    const Log got = Events(TouchPhase::Moved, m.to);
    // The first move may also carry the drag's beginning; the last two are this move's.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(Log(got.end() - 2, got.end()), m.events);
    EXPECT_NEAR(appearance->HandlePos().x, m.handle.x, 1e-3f);
    EXPECT_NEAR(appearance->HandlePos().y, m.handle.y, 1e-3f);
    EXPECT_NEAR(joystick->HandlePos().x, m.handle.x, 1e-3f);
  }

  // Release: up, then stop; back to idle.
  EXPECT_EQ(Events(TouchPhase::Ended, {280, 340}), (Log{"up", "stop"}));
  EXPECT_FLOAT_EQ(group->alpha(), 0.2f);
  EXPECT_EQ(Text(appearance->BgPos()), "(300.000,200.000)");

  // A second touch keeps the range of the first, even after the area was resized.
  RectTransform::Of(area->sceneObject()).set_sizeDelta({1200, 800});
  RectTransform::Of(area->sceneObject()).set_anchoredPosition({-360, -140});
  EXPECT_EQ(Events(TouchPhase::Began, {590, 390}), (Log{"down (500.000,300.000) (590.000,390.000)", "dir (0.707,0.707)"}));
  EXPECT_EQ(Events(TouchPhase::Ended, {590, 390}), (Log{"up", "stop"}));
}

TEST_F(JoystickTest, ScriptListenersHearTheSameSequence) {
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  BindVirtualJoystick(env);
  env.SetGlobal("js", joystick);
  ASSERT_TRUE(env.DoString(R"(
    heard = {}
    local function v(d) return string.format('(%.3f,%.3f)', d.x, d.y) end
    onDir = function(d) heard[#heard + 1] = 'dir ' .. v(d) end
    js.SetDirEvent:Add(onDir)
    js.StopSetDirEvent:Add(function() heard[#heard + 1] = 'stop' end)
  )", "=test").ok);
  Touch(TouchPhase::Began, {5, 5});
  Touch(TouchPhase::Moved, {105, 100});
  Touch(TouchPhase::Moved, {115, 100});
  Touch(TouchPhase::Ended, {115, 100});
  Log native;
  for (const std::string& e : Take()) {
    if (e.rfind("dir", 0) == 0 || e == "stop") native.push_back(e);
  }
  ASSERT_TRUE(env.DoString(R"(
    got = table.concat(heard, ';')
    js.SetDirEvent:Remove(onDir)
  )", "=test").ok);
  std::string joined;
  for (const std::string& e : native) joined += (joined.empty() ? "" : ";") + e;
  ASSERT_TRUE(env.DoString("assert(got == '" + joined + "', got)", "=test").ok) << joined;
  EXPECT_EQ(joystick->SetDirEvent.Count(), 2u);  // the fixture's and the appearance's
  ASSERT_TRUE(env.DoString("local p = js.HandlePos; assert(math.abs(p.x - 300) < 1e-3)", "=test").ok);
}

TEST_F(JoystickTest, NarrowAreaAndNoAppearance) {
  // Narrower than the background on x: the centre takes the middle on that axis.
  auto* bare = SceneObject::Create("bare")->AddComponent<VirtualJoystick>();
  SceneObject* bg = MakeRect(&bare->sceneObject(), "bg", {0, 0}, {300, 300});
  RectTransform::Of(bare->sceneObject()).set_sizeDelta({200, 1000});
  bare->_bgRectTrans = &RectTransform::Of(*bg);
  Log heard;
  bare->SetDirEvent.Add([&](Vector2 d) { heard.push_back("dir " + Text(d)); });
  bare->StopSetDirEvent.Add([&] { heard.push_back("stop"); });
  platform::PointerEventData e(nullptr);
  for (Vector2 p : {Vector2(10, 500), Vector2(190, 20)}) {
    e.position = p;
    bare->OnPointerDown(e);
  }
  EXPECT_EQ(bare->_bgPos.x, 100.0f);
  EXPECT_EQ(bare->_bgPos.y, 150.0f);
  // Without an appearance it steers from the pointer, with one warning.
  EXPECT_EQ(heard, (Log{"dir (-1.000,0.000)", "dir (0.569,-0.822)"}));
  EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);
}

// The merge game's player takes a real joystick's events: a drag to the right steers it
// right, and a release keeps its heading.
TEST_F(JoystickTest, SteersTheMergePlayer) {
  auto* mgr = SceneObject::Create("GameMgr")->AddComponent<MiniMerge::GameMgr>();
  SceneObject* o = SceneObject::Create("Player");
  o->SetActive(false);
  auto* player = o->AddComponent<MiniMerge::Player>();
  player->joyStick = joystick;
  player->area = platform::Rect(-50, -50, 100, 100);
  o->SetActive(true);
  mgr->set_State(MiniMerge::GameState::Playing);
  Frames(1);
  Touch(TouchPhase::Began, {200, 200});
  Touch(TouchPhase::Moved, {260, 200});
  Frames(10);
  const float x = player->transform().position().x;
  EXPECT_GT(x, 0.0f);
  EXPECT_EQ(player->direction, platform::Vector3(1, 0, 0));
  Touch(TouchPhase::Ended, {260, 200});
  Frames(10);
  EXPECT_GT(player->transform().position().x, x);  // released: keeps going
  EXPECT_EQ(player->transform().position().z, 0.0f);
}

}  // namespace
}  // namespace fv::VirtualJoystick::test

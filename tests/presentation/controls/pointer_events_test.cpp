// Pointer event components in scenarios on the virtual clock: touches injected, frames
// stepped, callbacks read (from Lua where scripts set them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/time.h"

#include "platform/core/layer_mask.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"
#include "presentation/controls/pointer_events.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"
#include "tests/presentation/screen_lua_fixture.h"

namespace fv {
namespace {

using platform::Input;
using platform::LogType;
using platform::PointerEventData;
using platform::SceneObject;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;
using Names = std::vector<std::string>;

// Sends touches to the pointer components and records which callbacks answer, in what order and
// when. Objects are placed by their offset from the canvas centre, and adding that offset to this
// screen point gives the pixel to touch. The base fixture supplies the event system and the touch
// helpers; the long press and scroll fixtures add one wired component each and append every
// callback to a log. Each touch phase needs a frame of its own before its events can be read, so
// the helpers queue a phase and step at once.
constexpr float kCx = 960, kCy = 540;

class PointerEventsTest : public platform::testing::UiFixture {
 protected:
  PointerEventsTest() {
    SceneObject* es = SceneObject::Create("EventSystem");
    es->AddComponent<platform::EventSystem>();
    canvas = MakeCanvas();
  }
  // Returns with the touch still held; a matching Up has to follow, or the finger stays down for
  // the next step of the test.
  void Down(const Vector2& at) {
    Input::QueueTouch(0, TouchPhase::Began, at);
    Frames(1);
  }
  void Up(const Vector2& at) {
    Input::QueueTouch(0, TouchPhase::Ended, at);
    Frames(1);
  }
  void Tap(const Vector2& at) {
    Down(at);
    Up(at);
  }
  // The button is 100 by 60 around its offset, so buttons placed 200 apart leave gaps where the
  // parent can be touched.
  platform::Button* MakeButton(SceneObject* parent, const std::string& name, const Vector2& at) {
    platform::Image* image = MakeImage(parent, name, at, {100, 60});
    return image->sceneObject().AddComponent<platform::Button>();
  }

  SceneObject* canvas = nullptr;
};

TEST_F(PointerEventsTest, ScriptsTakeOverThePanelsButtonsAndResolveTheirArguments) {
  testing::ScreenLua lua;
  SceneObject* panel = &MakeImage(canvas, "Panel", {0, 0}, {800, 400})->sceneObject();
  std::vector<std::string> earlier;
  const float xs[] = {-200, 0, 200};
  for (int i = 0; i < 3; ++i) {
    platform::Button* b = MakeButton(panel, "B" + std::to_string(i), {xs[i], 0});
    // The index is captured by value because the loop variable is gone when the click arrives.
    b->onClick()->AddListener([&earlier, i] { earlier.push_back("old" + std::to_string(i)); });
  }
  MakeButton(panel, "Hidden", {0, 150})->sceneObject().SetActive(false);
  Frames(1);
  // Passing true makes the panel's listener take over the buttons below it. Asking again through a
  // component of the same object gives the same listener, while a number or nil gives nil.
  lua.Run(R"(
    local panel = SceneObject.Find("Panel")
    local l = CorvinaGame.UIEventListener.Get(panel, true)
    l.onClick = function(o) table.insert(log, o.name) end
    same = CorvinaGame.UIEventListener.Get(panel:GetComponent("Image")) == l
    bad = CorvinaGame.UIEventListener.Get(42)
    none = CorvinaGame.UIEventListener.Get(nil)
  )");
  for (float x : xs) Tap({kCx + x, kCy});
  // Each tap lands on a different button, yet the listener reports its own object, the panel.
  EXPECT_EQ(lua.Log(), "Panel,Panel,Panel");
  EXPECT_TRUE(earlier.empty());
  EXPECT_EQ(lua.Text("same"), "true");
  EXPECT_EQ(lua.Text("bad"), "nil");
  EXPECT_EQ(lua.Text("none"), "nil");
  // One error for the number and one for nil.
  EXPECT_EQ(console.Messages(LogType::Error).size(), 2u);
  EXPECT_TRUE(console.Contains("Invalid argument!!!!!\n"));
  // The inactive button was taken over too.
  auto* hidden = panel->FindChild("Hidden")->GetComponent<platform::Button>();
  // This button had no listener of its own, so the single one comes from the takeover.
  EXPECT_EQ(hidden->onClick()->listenerCount(), 1);

  // GetButton: a button's click, or the listener's click without one.
  lua.Run(R"(
    log = {}
    CorvinaGame.UIEventListener.GetButton(SceneObject.Find("B0"), function() table.insert(log, "b0") end)
    CorvinaGame.UIEventListener.GetButton(SceneObject.Find("Panel"), function() table.insert(log, "panel") end)
  )");
  Tap({kCx - 200, kCy});
  // This point is 300 left and 150 up from the centre: inside the 800 by 400 panel but outside its
  // buttons.
  Tap({kCx - 300, kCy + 150});
  // The lower-case entry shows that GetButton replaced the panel's earlier click handler, which
  // would have logged the object's name.
  EXPECT_EQ(lua.Log(), "b0,panel");
}

TEST_F(PointerEventsTest, ADisabledListenerReportsNoClickAndAHandledDragSwallowsIt) {
  auto* listener = MakeImage(canvas, "Item", {0, 0}, {300, 300})->sceneObject().AddComponent<CorvinaGame::UIEventListener>();
  Names log;
  listener->onClick = [&](SceneObject* o) { log.push_back("click:" + o->name()); };
  listener->onDown = [&](SceneObject*) { log.push_back("down"); };
  listener->onUp = [&](SceneObject*) { log.push_back("up"); };
  listener->isEnabled = false;
  Tap({kCx, kCy});
  // Disabling the listener stops the click alone; down and up are still reported.
  EXPECT_EQ(log, (Names{"down", "up"}));
  listener->isEnabled = true;
  log.clear();
  Tap({kCx, kCy});
  EXPECT_EQ(log, (Names{"down", "up", "click:Item"}));
  // A drag the listener handles ends without a click, though it ends on the item.
  listener->onDrag = [&](const PointerEventData&) { log.push_back("drag"); };
  log.clear();
  // The swipe ends 60 pixels from the centre, well inside the item's half width of 150, so leaving
  // the item cannot be what suppresses the click.
  Swipe({kCx, kCy}, {kCx + 60, kCy}, 3);
  EXPECT_EQ(log.front(), "down");
  EXPECT_NE(std::find(log.begin(), log.end(), "drag"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "click:Item"), log.end());
  EXPECT_FALSE(listener->isDraging());
}

class LongPressTest : public PointerEventsTest {
 protected:
  LongPressTest() {
    press = MakeImage(canvas, "Press", {0, 0}, {200, 200})->sceneObject().AddComponent<UILongPress>();
    press->onPointerDown = [this](const PointerEventData&) { Note("down"); };
    press->onPointerUp = [this](const PointerEventData&) { Note("up"); };
    press->onPointerClick = [this](const PointerEventData&) { Note("click"); };
    press->onLongPress = [this](const PointerEventData& e) { Note("long@" + std::to_string(e.pressPosition.x)); };
    press->onLongPressEnd = [this] { Note("end"); };
    // Lets the component start before a test presses it.
    Frames(1);
  }
  // Stamps the entry with the seconds since t0. One decimal hides an offset of a single frame,
  // 0.017 s, so the expected strings stay exact.
  void Note(const std::string& what) {
    char t[16];
    std::snprintf(t, sizeof t, "%.1f", platform::Time::time() - t0);
    log.push_back(what + "(" + t + ")");
  }
  // Down now, held for `seconds` (frames of 1/60 s), then up.
  void Hold(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so 0.8 s gives 48 frames even if the product falls
    // just below.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    t0 = platform::Time::time();
    Input::QueueTouch(0, TouchPhase::Began, {kCx, kCy});
    Frames(1);
    // The frame that delivered the press already counts towards the hold, hence one fewer here.
    Frames(frames - 1);
    Input::QueueTouch(0, TouchPhase::Ended, {kCx, kCy});
    Frames(1);
  }
  UILongPress* press = nullptr;
  Names log;
  double t0 = 0;
};

TEST_F(LongPressTest, AShortPressClicksAndALongOneRepeatsAndSwallowsTheClick) {
  Hold(0.8);
  // At 0.8 s the press is shorter than the one second a long press needs, so it ends as a click.
  EXPECT_EQ(log, (Names{"down(0.0)", "up(0.8)", "click(0.8)"}));
  log.clear();
  Hold(1.2);
  // The long press fires at 1.0 s, and the release then reports its end in place of a click.
  EXPECT_EQ(log, (Names{"down(0.0)", "long@960.000000(1.0)", "up(1.2)", "end(1.2)"}));
  // Forty frames are 0.67 s, longer than the half second between repeats.
  Frames(40);
  EXPECT_FALSE(press->isLongPress());
  log.clear();
  Hold(2.1);  // 1.0, 1.5, 2.0
  // The rfind call with position 0 tests whether the entry starts with "long". The next repeat
  // would come at 2.5 s, after the release.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("long", 0) == 0; }), 3);
}

TEST_F(LongPressTest, ANewPressRestartsTheCount) {
  t0 = platform::Time::time();
  Input::QueueTouch(0, TouchPhase::Began, {kCx, kCy});
  Frames(30);
  Input::QueueTouch(0, TouchPhase::Ended, {kCx, kCy});
  Frames(12);
  Input::QueueTouch(0, TouchPhase::Began, {kCx, kCy});
  Frames(72);  // the first press's routine would have fired at 1.0
  Input::QueueTouch(0, TouchPhase::Ended, {kCx, kCy});
  Frames(1);
  const Names longs = [&] {
    Names out;
    for (const std::string& s : log) {
      if (s.rfind("long", 0) == 0) out.push_back(s);
    }
    return out;
  }();
  // The second press begins after 30 + 12 frames, 0.7 s from t0, and fires one second later at
  // 1.7. Its first repeat would come at 2.2 s, after the release at 1.9 s.
  EXPECT_EQ(longs, (Names{"long@960.000000(1.7)"}));
}

class ScrollItemTest : public PointerEventsTest {
 protected:
  ScrollItemTest() {
    SceneObject* view = MakeRect(canvas, "View", {0, 0}, {400, 400});
    view->AddComponent<platform::Image>();
    scroll = view->AddComponent<platform::ScrollRect>();
    // The content is five times as tall as the view, which leaves room to scroll vertically.
    content = MakeRect(view, "Content", {0, 0}, {400, 2000});
    scroll->set_content(&platform::RectTransform::Of(*content));
    scroll->set_horizontal(false);
    // Without inertia the content does not glide on after the release, so its position can be
    // compared.
    scroll->set_inertia(false);
    item = MakeImage(content, "Item", {0, 0}, {400, 100})->sceneObject().AddComponent<DragableInScrollRect>();
    item->scrollRect = scroll;
    item->onBeginDrag = [this](const PointerEventData&) { log.push_back("item"); };
    item->onDrag = [this](const PointerEventData&) { log.push_back("drag"); };
    item->onEndDrag = [this](const PointerEventData&) { log.push_back("end"); };
    item->onScrollBeginDrag = [this](const PointerEventData&) { log.push_back("scroll"); };
    Frames(1);
  }
  platform::ScrollRect* scroll = nullptr;
  SceneObject* content = nullptr;
  DragableInScrollRect* item = nullptr;
  Names log;
};

TEST_F(ScrollItemTest, SmallSidewaysMovesScrollAndLargerOnesDragTheItem) {
  const float y0 = platform::RectTransform::Of(*content).anchoredPosition().y;
  // Five pixels sideways and 40 down per move, 25 sideways in total, stay a scroll: the item
  // reports no drag of its own and no end.
  Swipe({kCx, kCy}, {kCx + 25, kCy - 200}, 5);
  EXPECT_EQ(log, (Names{"scroll"}));
  EXPECT_NE(platform::RectTransform::Of(*content).anchoredPosition().y, y0);
  log.clear();
  // Back under the pointer.
  scroll->StopMovement();
  // The first swipe moved the item away from the centre, so the content goes back before the next
  // swipe starts there.
  platform::RectTransform::Of(*content).set_anchoredPosition({0, y0});
  Frames(1);
  const float y1 = platform::RectTransform::Of(*content).anchoredPosition().y;
  Swipe({kCx, kCy}, {kCx + 62, kCy}, 2);  // 31 pixels on the first move
  // Stops the test before the log is indexed with too few entries.
  ASSERT_GE(log.size(), 2u);
  // The scroll is reported first even for a wide sideways move; the item then takes the drag over.
  EXPECT_EQ(log[0], "scroll");
  EXPECT_EQ(log[1], "item");
  EXPECT_EQ(log.back(), "end");
  EXPECT_FALSE(item->startDrag());
  EXPECT_FLOAT_EQ(platform::RectTransform::Of(*content).anchoredPosition().y, y1);
}

TEST_F(PointerEventsTest, DragAndRaycastHitsOnlyItsLayer) {
  SceneObject* camObject = SceneObject::Create("Cam");
  camObject->set_tag("MainCamera");
  camObject->transform().set_position({0, 0, -10});
  camObject->AddComponent<platform::Camera>();
  auto box = [](const char* name, float z, int layer) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position({0, 0, z});
    o->set_layer(layer);
    o->AddComponent<platform::BoxCollider>();
    return o;
  };
  // Both boxes lie on the line through the screen centre with this one in front, so a ray that
  // ignored the layer would report it.
  box("Near", 0, 0);
  box("Far", 5, 8);
  auto* drag = MakeImage(canvas, "Pad", {0, 0}, {400, 400})->sceneObject().AddComponent<DragAndRaycast>();
  Names hits;
  drag->onDrag = [&](const PointerEventData&, platform::Transform* t) {
    hits.push_back(t ? t->sceneObject().name() : "null");
  };
  // The value is used as a layer number: it finds the box on layer 8.
  drag->layerMask = 8;
  Frames(1);
  // Ends exactly at the centre, so the last ray runs through both boxes. Only the last hit is
  // checked.
  Swipe({kCx - 20, kCy}, {kCx, kCy}, 2);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back(), "Far");
  hits.clear();
  drag->layerMask = 40;
  Swipe({kCx - 20, kCy}, {kCx, kCy}, 2);
  Swipe({kCx - 20, kCy}, {kCx, kCy}, 2);
  ASSERT_FALSE(hits.empty());
  // Drags that hit nothing are still reported, each with a null transform.
  EXPECT_EQ(hits, Names(hits.size(), "null"));
  // Two swipes with this layer give one warning in total, not one per drag event.
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 1u);
}

TEST_F(PointerEventsTest, AClickPassesToTheFirstButtonBelow) {
  int clicks = 0;
  MakeButton(canvas, "Below", {0, 0})->onClick()->AddListener([&] { ++clicks; });
  // Covers the button and takes the touch first, so the count can only rise if the click is passed
  // on.
  MakeImage(canvas, "Cover", {0, 0}, {500, 500})->sceneObject().AddComponent<UIPointerClickPassThrough>();
  Frames(1);
  Tap({kCx, kCy});
  EXPECT_EQ(clicks, 1);
  // The cover reaches 250 pixels from the centre and the button only 50.
  Tap({kCx + 200, kCy});  // the cover alone: nothing below
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, VisibilityListenersHearTheirRendererFromLua) {
  testing::ScreenLua lua;
  SceneObject* camObject = SceneObject::Create("Cam");
  camObject->transform().set_position({0, 0, -10});
  camObject->AddComponent<platform::Camera>();
  auto* cube = platform::Asset::Adopt(std::make_unique<platform::Mesh>("cube"));
  // Two opposite corners are enough to give the mesh the extent of a unit cube.
  cube->set_vertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
  SceneObject* boxObject = SceneObject::Create("Box");
  boxObject->AddComponent<platform::MeshFilter>()->set_sharedMesh(cube);
  boxObject->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(
      std::make_shared<platform::Material>(platform::Shader::Find("Sprites/Default")));
  boxObject->AddComponent<VisibilityListener>();
  lua.Run(R"(
    local v = SceneObject.Find("Box"):GetComponent("VisibilityListener")
    v:AddVisibleListener(function() table.insert(log, "seen") end)
    v:AddInvisibleListener(function() table.insert(log, "gone") end)
  )");
  Frames(2);
  // The camera keeps its direction but moves 100 units sideways, which puts the box, 10 units
  // deep, out of view.
  camObject->transform().set_position({100, 0, -10});
  Frames(1);
  EXPECT_EQ(lua.Log(), "seen,gone");
}

}  // namespace
}  // namespace fv

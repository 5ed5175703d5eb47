// Scene objects, components, scenes and the interface graphics as scripts see them: lookups
// by name and path, activity, components by type name, routines started from scripts, and
// objects destroyed while a script holds them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/screen.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_scene_objects.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform {
namespace {

// A label class of some other library, registered with scripts as a kind of Text.
class FancyText : public Text {};
// A component scripts were never told about.
class Hidden : public Component {};

// Both parameters are taken by value and live in the coroutine's own frame, so fn is still valid
// after the wait, when the caller has long returned.
Routine CallAfter(float seconds, ACTION fn) {
  co_await WaitForSeconds(seconds);
  fn();
}

// Builds Canvas / Panel with the children Label (a Text) and Bar (an Image), and runs scripts
// against that tree. A frame lasts 0.25 s, so waits can be counted in frames: 0.5 s is two of
// them.
class UiLuaTest : public ::testing::Test {
 protected:
  UiLuaTest() : runtime(RuntimeOptions{.frameSeconds = 0.25}), env(LuaEnvOptions{.checkStack = true}) {
    Console::SetEcho(false);
    // Naming Text as the base is what lets a script's search for 'Text' find a FancyText too.
    // Hidden is not registered, so that the tests can check how an unknown class is treated.
    LuaClass<FancyText>(env, "FancyText").Base<Text>();
    // Hands the script a routine that has not started yet; it runs only once a component's
    // StartCoroutine takes it.
    LuaNamespace(env, "Test").Function("CallAfter", [](float s, ACTION fn) { return LuaRoutine::Make(CallAfter(s, fn)); });
    canvas = SceneObject::Create("Canvas");
    panel = SceneObject::Create("Panel");
    panel->SetParent(canvas);
    label = SceneObject::Create("Label");
    label->SetParent(panel);
    text = label->AddComponent<Text>();
    text->set_text("before");
    bar = SceneObject::Create("Bar");
    bar->SetParent(panel);
    image = bar->AddComponent<Image>();
    Run("log = {}");
  }

  // A failing chunk marks the test as failed, but the ASSERT returns only from this helper, so the
  // calling test goes on with its next line.
  void Run(std::string_view code) {
    LuaStatus s = env.DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  std::string Fail(std::string_view code) {
    // The leading '=' makes Lua use the rest of the chunk name as it stands, which is why the
    // expected messages begin with "test:1:".
    LuaStatus s = env.DoString(code, "=test");
    EXPECT_FALSE(s.ok) << "the chunk succeeded: " << code;
    return s.message;
  }
  bool True(std::string_view expression) {
    // The comparison with true is strict: nil, or a value such as a string that Lua would count as
    // true, gives false here.
    Run("result = (" + std::string(expression) + ") == true");
    return env.GetGlobal<bool>("result").value_or(false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  std::string Log() {
    Run("joined = table.concat(log, ',')");
    // A "?" means the global held no string. An empty log gives "" instead, so the two cases can
    // be told apart.
    return env.GetGlobal<std::string>("joined").value_or("?");
  }

  ConsoleCapture console;
  // Members are destroyed in reverse order, so the script environment goes away before the runtime
  // whose objects its values refer to.
  Runtime runtime;
  LuaEnv env;
  SceneObject* canvas = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* label = nullptr;
  SceneObject* bar = nullptr;
  Text* text = nullptr;
  Image* image = nullptr;
};

// The rawequal checks require that one object reached by different lookups is the very same Lua
// value, not just an equal one. Children are counted from 0, so GetChild(2) on a parent of two
// gives nil.
TEST_F(UiLuaTest, ScriptsFindObjectsByNameAndPathAndSetALabel) {
  Run(R"(
    local canvas = SceneObject.Find('Canvas')
    assert(canvas.name == 'Canvas' and canvas.parent == nil)
    local label = canvas.transform:Find('Panel/Label')
    assert(label.sceneObject.name == 'Label')
    assert(rawequal(label.sceneObject, SceneObject.Find('Canvas/Panel/Label')))
    assert(rawequal(canvas:FindChild('Panel/Label'), label.sceneObject))
    assert(label.parent.sceneObject.name == 'Panel' and label.root.sceneObject.name == 'Canvas')
    assert(rawequal(label.sceneObject.parent.parent, canvas))
    local panel = canvas:GetChild(0)
    assert(panel.childCount == 2 and panel:GetChild(1).name == 'Bar' and panel:GetChild(2) == nil)
    assert(canvas.transform:GetChild(0).childCount == 2)
    assert(label.sceneObject:GetPath() == '/Canvas/Panel/Label')
    assert(SceneObject.Find('Nowhere') == nil and canvas:FindChild('Panel/Nowhere') == nil)
    label.sceneObject:GetComponent('Text').text = 'Welcome'
  )");
  EXPECT_EQ(text->text(), "Welcome");
}

// Switching the panel off leaves the label's own flag set and changes only its state in the
// hierarchy. Searches for components below an object skip inactive ones unless the second argument
// is true.
TEST_F(UiLuaTest, ActivityIsReadAndSetFromScripts) {
  Run(R"(
    local panel = SceneObject.Find('Canvas/Panel')
    panel:SetActive(false)
    local label = panel:FindChild('Label')   -- found below an inactive object
    assert(not panel.activeSelf and label.activeSelf and not label.activeInHierarchy)
    assert(SceneObject.Find('Label') == nil)  -- Find sees active objects only
    local canvas = SceneObject.Find('Canvas')
    assert(canvas:GetComponentInChildren('Text') == nil)
    assert(canvas:GetComponentInChildren('Text', true).text == 'before')
  )");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(label->activeInHierarchy());
  // The script starts from the active Canvas and uses FindChild, because Find would not see the
  // panel while it is switched off.
  Run("SceneObject.Find('Canvas'):FindChild('Panel'):SetActive(true)");
  EXPECT_TRUE(label->activeInHierarchy());
}

// A component is found by its class's script name or a base's; a class scripts do not
// know is never found by name.
TEST_F(UiLuaTest, ComponentsAreFoundByTheirScriptTypeName) {
  label->AddComponent<Hidden>();
  // The label now has two components that count as Text. GetComponent returns the one added first,
  // hence 'before' in the first row, while GetComponents lists both.
  label->AddComponent<FancyText>()->set_text("fancy");
  Run("label = SceneObject.Find('Label')");
  // The row with three 'Component' matches proves that Hidden is left out of base-class searches
  // as well. In the last row the second entry of a 'Text' search still reports its own class,
  // FancyText.
  const struct {
    const char* expression;
    bool holds;
  } rows[] = {
      {"label:GetComponent('Text').text == 'before'", true},
      {"label:GetComponent('FancyText').text == 'fancy'", true},
      {"#label:GetComponents('Text') == 2", true},
      {"label:GetComponent('Transform') == label.transform", true},
      {"#label:GetComponents('Component') == 3", true},  // transform, text, fancy text
      {"label:GetComponent('Hidden') == nil", true},
      {"label:GetComponent('Image') == nil", true},
      {"label:GetComponent('') == nil", true},
      {"label.transform:GetComponent('Text').text == 'before'", true},
      {"SceneObject.Find('Bar'):GetComponent('Image').fillAmount == 1", true},
      {"getmetatable(label:GetComponents('Text')[2]) == 'FancyText'", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expression);
    EXPECT_EQ(True(row.expression), row.holds);
  }
  EXPECT_EQ(Fail("label:GetComponent()"), "test:1: bad argument #1 to 'SceneObject.GetComponent' (string expected, got nil)");
}

TEST_F(UiLuaTest, ImageAndTextProperties) {
  // The sprite comes with a size of 320 x 24, which SetNativeSize needs. When the script then
  // assigns a sprite by name alone, that size is gone, and the next SetNativeSize leaves the image
  // as it was.
  image->set_sprite(SpriteRef{"bar_full", {320, 24}});
  Run(R"(
    local img = SceneObject.Find('Bar'):GetComponent('Image')
    assert(img.sprite == 'bar_full')
    img.fillAmount = 2          -- clamped, as the engine does
    assert(img.fillAmount == 1)
    img.fillAmount = 0.25
    img:SetNativeSize()
    assert(img.size.x == 320 and img.size.y == 24)
    img.sprite = 'bar_empty'    -- known by name only: the native size is unknown
    img:SetNativeSize()
    assert(img.size.x == 320)
    img.size = Vector2(10, 20)
  )");
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
  EXPECT_EQ(image->sprite(), "bar_empty");
  EXPECT_EQ(image->size(), Vector2(10, 20));
  EXPECT_EQ(Fail("SceneObject.Find('Bar'):GetComponent('Image').fillAmount = 'x'"),
            "test:1: bad argument #1 to 'Image.fillAmount' (number expected, got string)");
}

TEST_F(UiLuaTest, DestroyedObjectsReadAsNullAndRaiseOnUse) {
  // The three handles are globals, not locals, because the later chunks must still be able to
  // reach them after the destruction.
  Run(R"(
    label = SceneObject.Find('Label')
    text = label:GetComponent('Text')
    tr = label.transform
    SceneObject.Destroy(label)
    assert(not IsNull(label))   -- a destroy takes effect at the end of the frame
  )");
  Frames(1);
  // Destroying the object also ends its component and its transform, so all three handles turn
  // null together.
  EXPECT_TRUE(True("IsNull(label) and IsNull(text) and IsNull(tr)"));
  EXPECT_TRUE(True("SceneObject.Find('Label') == nil and SceneObject.Find('Panel'):FindChild('Label') == nil"));
  EXPECT_TRUE(True("SceneObject.Find('Panel').childCount == 1"));
  // Each message gives the type of the dead object and the member that was used. For label.name
  // the member appears as 'Object.name', under the class it is registered with.
  const struct {
    const char* code;
    const char* message;
  } rows[] = {
      {"text.text = 'x'", "attempt to use a destroyed Text ('Text.text'); test it with IsNull"},
      {"return text.text", "attempt to use a destroyed Text ('Text.text'); test it with IsNull"},
      {"label:SetActive(true)", "attempt to use a destroyed SceneObject ('SceneObject.SetActive'); test it with IsNull"},
      {"return label.activeSelf", "attempt to use a destroyed SceneObject ('SceneObject.activeSelf'); test it with IsNull"},
      {"label:GetComponent('Text')", "attempt to use a destroyed SceneObject ('SceneObject.GetComponent'); test it with IsNull"},
      {"return tr.parent", "attempt to use a destroyed Transform ('Transform.parent'); test it with IsNull"},
      {"return label.name", "attempt to use a destroyed SceneObject ('Object.name'); test it with IsNull"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(Fail(row.code), std::string("test:1: ") + row.message);
  }
  // Destroying what is already gone, or nothing, does nothing.
  Run("SceneObject.Destroy(label); SceneObject.Destroy(nil); Object.Destroy(text)");
  // Native code destroying an object at once is seen the same way.
  Run("bar = SceneObject.Find('Bar'); img = bar:GetComponent('Image')");
  // No frame is needed this time: the handles read as null on the very next line. The fixture's
  // own bar and image pointers must not be used from here on.
  Object::DestroyImmediate(bar);
  EXPECT_TRUE(True("IsNull(bar) and IsNull(img) and tostring(img) == 'null'"));
  EXPECT_NE(Fail("img.fillAmount = 0").find("attempt to use a destroyed Image"), std::string::npos);
}

TEST_F(UiLuaTest, DestroyWithADelayAndDestroyingAComponentOnly) {
  // The newline at the end of the first piece closes the Lua comment; without it, the second
  // statement would become part of that comment and never run.
  Run("SceneObject.Destroy(SceneObject.Find('Bar'), 1)  -- one second of game time\n"
      "Object.Destroy(SceneObject.Find('Label'):GetComponent('Text'))");
  Frames(1);
  EXPECT_EQ(label->GetComponent<Text>(), nullptr);
  // Destroying a component leaves its object in place, so the label can still be found without its
  // Text.
  EXPECT_NE(panel->FindChild("Label"), nullptr);
  // Three frames have passed in total, 0.75 s of the delay of 1 s, so the bar must still be there.
  // The fourth frame reaches the full second and removes it.
  Frames(2);  // 0.75 s
  EXPECT_NE(panel->FindChild("Bar"), nullptr);
  Frames(1);  // 1 s
  EXPECT_EQ(panel->FindChild("Bar"), nullptr);
}

TEST_F(UiLuaTest, ScenesByNameAndLoadState) {
  SceneManager::RegisterScene("Shop", [](Scene&) { SceneObject::Create("Counter"); });
  // Additive loading keeps the scene that holds Canvas, so the script can compare two scenes that
  // are loaded together.
  auto load = SceneManager::LoadSceneAsync("Shop", LoadSceneMode::Additive);
  // The load is asynchronous, so frames have to run before its root object can be found.
  Frames(2);
  Run(R"(
    shop = SceneObject.Find('Counter').scene
    assert(shop.name == 'Shop' and shop.isLoaded and shop.rootCount == 1)
    assert(shop:GetRootObjects()[1].name == 'Counter')
    assert(rawequal(Scene.GetSceneByName('Shop'), shop) and Scene.GetSceneByName('Nope') == nil)
    assert(SceneObject.Find('Canvas').scene ~= shop and Scene.GetActiveScene().isLoaded)
  )");
  SceneManager::UnloadSceneAsync("Shop");
  Frames(2);
  // The script's handle to the scene follows the same rule as handles to objects: it reads as null
  // once the scene is gone, and using it raises an error.
  EXPECT_TRUE(True("IsNull(shop)"));
  EXPECT_NE(Fail("return shop.isLoaded").find("attempt to use a destroyed Scene"), std::string::npos);
  // The registration is made through a static call and is not tied to this fixture, so the test
  // takes it back itself.
  SceneManager::UnregisterScene("Shop");
}

TEST_F(UiLuaTest, RoutinesFromNativeCodeStartOnAComponentFromScripts) {
  Run(R"(
    host = SceneObject.Find('Label'):GetComponent('Text')
    r = Test.CallAfter(0.5, function() log[#log + 1] = 'done' end)
    assert(not r.started)
    co = host:StartCoroutine(r)
    assert(r.started and co.isRunning)
  )");
  // A routine object can be used once only, even while its first run is still going. The C++
  // exception reaches the script as an ordinary Lua error that names the call.
  EXPECT_EQ(Fail("host:StartCoroutine(r)"),
            "test:1: C++ exception in 'Component.StartCoroutine': this routine was started before; a routine starts once");
  EXPECT_EQ(Fail("host:StartCoroutine(nil)"),
            "test:1: C++ exception in 'Component.StartCoroutine': StartCoroutine needs a routine");
  // Two frames of 0.25 s make up the 0.5 s wait, so the callback has run by the time the log is
  // read.
  Frames(2);
  EXPECT_EQ(Log(), "done");
  EXPECT_TRUE(True("not co.isRunning"));

  // Stopped ones never call back; on an inactive object nothing starts.
  Run(R"(
    log = {}
    co = host:StartCoroutine(Test.CallAfter(0.25, function() log[#log + 1] = 'stopped' end))
    host:StopCoroutine(co)
    host:StartCoroutine(Test.CallAfter(0.25, function() log[#log + 1] = 'all' end))
    host:StopAllCoroutines()
    SceneObject.Find('Panel'):SetActive(false)
    assert(host:StartCoroutine(Test.CallAfter(0, function() log[#log + 1] = 'inactive' end)) == nil)
  )");
  // Two frames are 0.5 s, longer than any of the waits, so a routine that had escaped being
  // stopped would have written to the log by now.
  Frames(2);
  EXPECT_EQ(Log(), "");
}

// A routine that outlives its host: the host's destruction stops it, and a script still
// holding the host gets a Lua error rather than a crash.
TEST_F(UiLuaTest, RoutinesEndWithTheirHost) {
  // The coroutine is started before its host is destroyed, so it is already waiting when the host
  // goes. The other routine, pending, is made but not started, for the check at the end.
  Run(R"(
    host = SceneObject.Find('Label'):GetComponent('Text')
    co = host:StartCoroutine(Test.CallAfter(1, function() log[#log + 1] = 'late' end))
    SceneObject.Destroy(host.sceneObject)
    pending = Test.CallAfter(0, function() end)
  )");
  // Six frames are 1.5 s, past the 1 s wait, so the empty log shows that the coroutine was stopped
  // and is not merely late.
  Frames(6);
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(True("not co.isRunning"));
  EXPECT_NE(Fail("host:StartCoroutine(pending)").find("attempt to use a destroyed Text"), std::string::npos);
  // The dead host is noticed before the routine is touched, so the failed call does not use it up.
  EXPECT_TRUE(True("not pending.started"));
}

}  // namespace
}  // namespace fv::platform

namespace fv::platform {
namespace {

// A script builds a canvas with a button; a tap injected through Input runs its onClick.
class UiToolkitLuaTest : public ::testing::Test {
 protected:
  // The resolution is fixed because the tests give touches in screen pixels. Input is static
  // state, so it is reset here and again in the destructor to keep queued touches from passing
  // between tests.
  UiToolkitLuaTest() : env(LuaEnvOptions{.checkStack = true}) {
    Console::SetEcho(false);
    Screen::SetResolution(1920, 1080);
    Input::Reset();
    RegisterUiComponentTypes();
  }
  ~UiToolkitLuaTest() override { Input::Reset(); }
  void Run(std::string_view code) {
    LuaStatus s = env.DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  ConsoleCapture console;
  Runtime runtime;
  LuaEnv env;
};

TEST_F(UiToolkitLuaTest, ScriptBuildsACanvasWithAButtonAndATapClicksIt) {
  Run(R"(
    clicks = 0
    local es = SceneObject.Create('EventSystem')
    es:AddComponent('EventSystem')
    local root = SceneObject.Create('Canvas')
    local canvas = root:AddComponent('Canvas')
    canvas.renderMode = RenderMode.ScreenSpaceOverlay
    local scaler = root:AddComponent('CanvasScaler')
    scaler.uiScaleMode = ScaleMode.ScaleWithScreenSize
    scaler.referenceResolution = Vector2(1280, 720)
    root:AddComponent('GraphicRaycaster')
    local go = SceneObject.Create('Play')
    go:SetParent(root)
    local rect = go:AddComponent('RectTransform')
    rect.anchorMin = Vector2(1, 0)
    rect.anchorMax = Vector2(1, 0)
    rect.pivot = Vector2(1, 0)
    rect.anchoredPosition = Vector2(-20, 20)
    rect.sizeDelta = Vector2(200, 80)
    local image = go:AddComponent('Image')
    image.color = Color(0.2, 0.6, 1, 1)
    local button = go:AddComponent('Button')
    assert(button.transition == Transition.ColorTint)
    button.onClick:AddListener(function() clicks = clicks + 1 end)
    local label = SceneObject.Create('Label')
    label:SetParent(go)
    label:AddComponent('RectTransform').sizeDelta = Vector2(180, 60)
    local text = label:AddComponent('Text')
    text.text = 'Play'
    text.alignment = TextAnchor.MiddleCenter
    text.raycastTarget = false
  )");
  // The canvas must go through one frame to be scaled and laid out before a touch can hit the
  // button where it is expected.
  runtime.Step();
  // The factor is 1920 / 1280 = 1.5, while the button's rect stays at 200 because it is measured
  // in interface units. The label 'Play' yields one quad for each of its four letters.
  Run(R"(
    local canvas = SceneObject.Find('Canvas'):GetComponent('Canvas')
    assert(math.abs(canvas.scaleFactor - 1.5) < 1e-4, canvas.scaleFactor)
    local rect = SceneObject.Find('Canvas/Play').transform
    assert(rect.rect.width == 200)
    assert(SceneObject.Find('Canvas/Play/Label'):GetComponent('Text').quadCount == 4)
  )");
  // Bottom-right corner: 20 × 1.5 from the edges, 200 × 80 × 1.5 in size.
  const Vector2 tap(1920 - 30 - 150, 30 + 60);
  Input::QueueTouch(0, TouchPhase::Began, tap);
  runtime.Step();
  // The press and the release are queued for separate frames at the same point, and together they
  // count as one click.
  Input::QueueTouch(0, TouchPhase::Ended, tap);
  runtime.Step();
  EXPECT_EQ(env.GetGlobal<int>("clicks").value_or(-1), 1);
  // The label lies over the tapped point too, but its raycastTarget is off, so the button's object
  // is the only hit. Assigning a new event drops the first listener: Invoke adds 10 to reach 11,
  // where both listeners together would give 12. Once f is removed, Invoke changes nothing.
  Run(R"(
    local es = EventSystem.current()
    assert(es.currentSelectedGameObject.name == 'Play')
    local hits = es:RaycastAll(Vector2(1920 - 180, 90))
    assert(#hits == 1 and hits[1].name == 'Play')
    -- A replaced event, and a removed listener.
    local button = SceneObject.Find('Canvas/Play'):GetComponent('Button')
    local f = function() clicks = clicks + 10 end
    local e = EventList()
    e:AddListener(f)
    button.onClick = e
    button.onClick:Invoke()
    assert(clicks == 11)
    assert(button.onClick:RemoveListener(f))
    button.onClick:Invoke()
    assert(clicks == 11)
  )");
}

// Script functions listen on event-trigger entries: each gets a record of the event's own
// kind that it may keep, and what it changes reaches the dispatcher's record.
TEST_F(UiToolkitLuaTest, ScriptListenersOnEventTriggerEntriesGetTheEventRecord) {
  // The pad is centred on the screen, so the touch at (960, 540) lands in its middle. The listener
  // keeps the record in a global and also changes it, which allows checks on both its lifetime and
  // the way changes travel back.
  Run(R"(
    downs = 0
    local es = SceneObject.Create('EventSystem')
    es:AddComponent('EventSystem')
    local root = SceneObject.Create('Canvas')
    root:AddComponent('Canvas').renderMode = RenderMode.ScreenSpaceOverlay
    root:AddComponent('GraphicRaycaster')
    local go = SceneObject.Create('Pad')
    go:SetParent(root)
    go:AddComponent('RectTransform').sizeDelta = Vector2(400, 400)
    go:AddComponent('Image')
    local trigger = go:AddComponent('EventTrigger')
    trigger:Get(EventTriggerType.PointerDown):AddListener(function(e)
      downs = downs + 1
      kept = e
      e:Use()
      e.clickCount = 5
    end)
    trigger:Get(EventTriggerType.Select):AddListener(function(e) e:Use() selected = e.used end)
  )");
  runtime.Step();
  Input::QueueTouch(0, TouchPhase::Began, Vector2(960, 540));
  runtime.Step();
  Input::QueueTouch(0, TouchPhase::Ended, Vector2(960, 540));
  runtime.Step();
  // Only the press counts: the release in the second frame must not run the PointerDown listener
  // again.
  EXPECT_EQ(env.GetGlobal<int>("downs").value_or(-1), 1);
  // The kept record outlives the dispatch and still reads as a pointer event.
  Run("assert(kept.position.x == 960 and kept.position.y == 540, tostring(kept.position))\n"
      "assert(kept.used and kept.clickCount == 5)");

  auto* trigger = SceneObject::Find("Canvas/Pad")->GetComponent<EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  // Calling the trigger directly with a record owned by the test shows the way back: Use and the
  // clickCount of 5, set in Lua, must appear in this C++ object once the call returns.
  PointerEventData down;
  down.position = Vector2(1, 2);
  trigger->OnPointerDown(down);
  EXPECT_TRUE(down.used());
  EXPECT_EQ(down.clickCount, 5);
  // Selection uses the plain base record, without pointer fields. The listener reads e.used right
  // after Use, so selected also proves that the script sees its own change at once.
  BaseEventData select;
  trigger->OnSelect(select);
  EXPECT_TRUE(select.used());
  EXPECT_TRUE(env.GetGlobal<bool>("selected").value_or(false));
  // The direct C++ calls return no script status, so the captured console is checked for
  // exceptions from the listeners.
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());
}

}  // namespace
}  // namespace fv::platform

// The script event trigger under the scripted pointer: configured entries first, then the
// script callback; a press calls it once, a click calls none; without callbacks it is the
// plain trigger; a failing script callback does not stop the event.

#include "app/ui/event_trigger_for_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/hub/app_bindings.h"
#include "platform/assets/component_factory.h"
#include "platform/lua/lua_env.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::EventTriggerForLua;
using platform::SceneObject;

// Every gesture starts here, and the target made by the fixture covers this point.
constexpr float kCx = 960, kCy = 540;  // screen centre

// Configured entries and script callbacks both append to one Lua list, so a single joined string
// shows which ran, how often and in what order. The constructor sets up the event system, the
// bindings and the target before any script runs.
class EventTriggerForLuaTest : public platform::testing::UiFixture {
 protected:
  EventTriggerForLuaTest() {
    SceneObject* es = SceneObject::Create("EventSystem");
    es->AddComponent<platform::EventSystem>();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindApp(*env);
    SceneObject* canvas = MakeCanvas();
    target = &MakeImage(canvas, "Target", {0, 0}, {100, 100})->sceneObject();
    trigger = target->AddComponent<EventTriggerForLua>();
    env->SetGlobal("trigger", trigger);
    // `note` looks up the global `log` each time it is called, so it goes on working after Log()
    // has put a new table there.
    Run("log = {} function note(s) log[#log + 1] = s end");
    // Entries configured on the trigger, as content would, note into the same list.
    const std::pair<platform::EventTriggerType, const char*> entries[] = {
        {platform::EventTriggerType::PointerDown, "down"}, {platform::EventTriggerType::PointerClick, "click"},
        {platform::EventTriggerType::BeginDrag, "begin"},  {platform::EventTriggerType::Drag, "drag"},
        {platform::EventTriggerType::EndDrag, "end"}};
    for (const auto& [type, name] : entries) {
      // Gives for example "note('entry.down')". The listener keeps its own copy, because this
      // string ends with the loop pass. It runs through `env`, so no event may reach it once the
      // destructor has reset that.
      const std::string code = std::string("note('entry.") + name + "')";
      trigger->Get(type).AddListener([this, code](platform::BaseEventData*) { Run(code); });
    }
    Frames(1);
  }
  // The base destructor runs after this body, so the Lua state, which holds `trigger` as a global,
  // is gone before UiFixture is torn down.
  ~EventTriggerForLuaTest() override { env.reset(); }
  // A failing chunk is a fatal failure, but ASSERT returns only from Run itself; the calling test
  // carries on with its next line.
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // Joins the notes and empties the list, so each call returns only what came since the one
  // before. No notes give "", and "?" means the joined text could not be read back.
  std::string Log() {
    Run("joined = table.concat(log, ',') log = {}");
    return env->GetGlobal<std::string>("joined").value_or("?");
  }

  std::unique_ptr<platform::LuaEnv> env;
  SceneObject* target = nullptr;
  EventTriggerForLua* trigger = nullptr;
};

TEST_F(EventTriggerForLuaTest, WithoutCallbacksItIsThePlainTrigger) {
  // Start and end are the same point and there are no steps between, so this is a press and a
  // release without any drag entries.
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  EXPECT_EQ(Log(), "entry.down,entry.click");
}

TEST_F(EventTriggerForLuaTest, APressCallsTheScriptOnceAfterTheEntriesAndAClickNever) {
  Run("trigger.onPointerDown = function(e) note('script.down:' .. tostring(e.pointerId)) end");
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  EXPECT_EQ(Log(), "entry.down,script.down:0,entry.click");
}

TEST_F(EventTriggerForLuaTest, DragCallbacksFollowTheirEntries) {
  Run("trigger.onBeginDrag = function(e) note('script.begin') end "
      "trigger.onDrag = function(e) note('script.drag') end "
      "trigger.onEndDrag = function(e) note('script.end') end");
  Swipe({kCx, kCy}, {kCx + 40, kCy}, 2);
  // Two steps give two drag events, and in each the entry comes before its callback. Press and
  // click show entries only, as no script callback was set for them.
  EXPECT_EQ(Log(), "entry.down,entry.begin,script.begin,entry.drag,script.drag,entry.drag,script.drag,entry.click,entry.end,"
            "script.end");
}

TEST_F(EventTriggerForLuaTest, AFailingCallbackIsWrittenAndTheEventGoesOn) {
  Run("trigger.onPointerDown = function(e) error('boom') end");
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  EXPECT_EQ(Log(), "entry.down,entry.click");
  EXPECT_TRUE(console.Contains("boom"));
}

TEST_F(EventTriggerForLuaTest, ARecordKeptByTheScriptStaysReadableAndScriptsCallTheHandlers) {
  Run("kept = nil trigger.onPointerDown = function(e) kept = e e:Use() end");
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  Run("assert(kept.used and kept.pointerId == 0)");
  // Called only to discard the entries noted by the swipe.
  Log();
  // OnDrop has a callback but no entry, OnPointerClick an entry but no callback, so each handler
  // adds exactly one note.
  Run("trigger.onDrop = function(e) note('script.drop') end trigger:OnDrop(kept) trigger:OnPointerClick(kept)");
  EXPECT_EQ(Log(), "script.drop,entry.click");
}

TEST_F(EventTriggerForLuaTest, PassEventHandsTheEventToTheObjectBelow) {
  // "Below" is an earlier sibling, drawn (and hit) under the target.
  SceneObject* below = &MakeImage(target->parent(), "Below", {0, 0}, {100, 100})->sceneObject();
  // At index 0 it comes before the target among the siblings, so the target stays the topmost hit
  // at the centre.
  below->SetSiblingIndex(0);
  auto* under = below->AddComponent<platform::EventTrigger>();
  int clicks = 0;
  under->Get(platform::EventTriggerType::PointerClick).AddListener([&](platform::BaseEventData*) { ++clicks; });
  Frames(1);
  platform::PointerEventData data(platform::EventSystem::current());
  data.position = {kCx, kCy};
  data.pointerCurrentRaycast.sceneObject = target;
  EventTriggerForLua::PassEvent<platform::IPointerClickHandler>(
      data, [](platform::IPointerClickHandler& h, platform::PointerEventData& e) { h.OnPointerClick(e); });
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Log(), "") << "the target itself is skipped";
  data.position = {10, 10};  // nothing there
  EventTriggerForLua::PassEvent<platform::IPointerClickHandler>(
      data, [](platform::IPointerClickHandler& h, platform::PointerEventData& e) { h.OnPointerClick(e); });
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventTriggerForLuaTest, ContentPlacesIt) {
  // Registration happens only if the name is not known yet, since another test in the same program
  // may have done it; the comma expression then asks again.
  EXPECT_TRUE(platform::ComponentFactory::IsRegistered("EventTriggerForLua") ||
              (RegisterAppComponentTypes(), platform::ComponentFactory::IsRegistered("EventTriggerForLua")));
  std::string error;
  auto made = platform::ComponentFactory::Create("EventTriggerForLua", nlohmann::json::parse(R"({"triggers": []})"), error);
  // The cast of a null pointer is null as well, so a failed creation ends here too and prints its
  // error text.
  EXPECT_NE(dynamic_cast<EventTriggerForLua*>(made.get()), nullptr) << error;
}

}  // namespace
}  // namespace fv::test

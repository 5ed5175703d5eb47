// The development launcher (script hooks, start-up chunk, shortcuts) and the bare
// bootstrap component.

#include <gtest/gtest.h>

#include <string>

#include "app/boot/dev_launcher.h"
#include "app/boot/engine_behaviour.h"
#include "engine/core/engine_system.h"
#include "platform/core/input.h"
#include "tests/app/boot/boot_fixture.h"

namespace fv::test {
namespace {

using platform::Input;
using platform::KeyCode;

class DevComponentsTest : public BootFixture {};

TEST_F(DevComponentsTest, DevLauncherRunsTheConfiguredChunkAndForwardsShortcutsAndGizmos) {
  // The chunk defines the two hooks again under the same names, so the text in calls shows which
  // version ran. The raw string keeps each \n as a JSON escape, which becomes a line break when
  // the file is parsed.
  temp.Write("resources/config.json",
             R"json({"switchers":{},"parameters":{"Script":"calls = 'chunk'\nfunction I_ShotcutDown(k) calls = calls .. ',key:' .. k end\nfunction DrawGizmos() calls = calls .. ',gizmos' end\nfunction EditorStartGame(s) end"}})json");
  temp.Write("resources/Version/AppVersion.bytes", "18.2.0");
  // These must exist before the component is added, as it looks the functions up before running
  // its chunk. They append to calls, which stays nil until the chunk sets it.
  LuaScriptMgr::Instance()->DoString(
      "function I_ShotcutDown(k) calls = calls .. ',early:' .. k end\n"
      "function DrawGizmos() calls = calls .. ',early gizmos' end",
      "test");
  auto* dev = platform::SceneObject::Create("Dev")->AddComponent<DevLauncher>();
  Step();
  EXPECT_EQ(GameConst::s_versionApp, "18.2.0");
  EXPECT_EQ(LuaGlobal("calls"), "chunk");
  EXPECT_FALSE(dev->_LuaFuncStartEditor) << "looked up before the chunk defined it";

  Input::QueueKeyDown(KeyCode::C);  // no Shift: nothing
  Step();
  // C is released first so that its second press counts as a new key down, this time with Shift
  // already held from the frame before.
  Input::QueueKeyUp(KeyCode::C);
  Input::QueueKeyDown(KeyCode::LeftShift);
  Step();
  Input::QueueKeyDown(KeyCode::C);
  Step();
  dev->OnDrawGizmos();
  // The functions were looked up before the chunk replaced them.
  EXPECT_EQ(LuaGlobal("calls"), "chunk,early:99.0,early gizmos");
}

TEST_F(DevComponentsTest, AFailingConfiguredChunkIsOneErrorLine) {
  temp.Write("resources/config.json", R"json({"switchers":{},"parameters":{"Script":"error('bad chunk')"}})json");
  platform::SceneObject::Create("Dev")->AddComponent<DevLauncher>();
  Step();
  const auto errors = console.Messages(platform::LogType::Error);
  // Stops the test here if the list is empty, since errors[0] is read next.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad chunk"), std::string::npos);
}

TEST_F(DevComponentsTest, EngineBehaviourMakesAPlayerContextOnItselfOnce) {
  platform::SceneObject* object = platform::SceneObject::Create("Engine");
  auto* bootstrap = object->AddComponent<EngineBehaviour>();
  // No Step is needed: the engine system exists as soon as AddComponent returns.
  EngineSystem* engine = bootstrap->engineSystem();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(EngineSystem::Instance(), engine);
  EXPECT_EQ(engine->Delay(), bootstrap);
  EXPECT_FALSE(engine->DevelopMode());
  EXPECT_EQ(engine->RelativePath(), "");
  EXPECT_EQ(engine->PersisDataPath(), (temp / "persistent").string());
  // The object has moved to the scene that is kept across loads, so a scene change doesn't destroy
  // the engine with it.
  EXPECT_EQ(object->scene(), platform::SceneManager::GetDontDestroyOnLoadScene());
}

}  // namespace
}  // namespace fv::test

#pragma once
// A clean process for the boot: the shell's fixture plus temporary streaming, persistent,
// project and built-in resource folders, the recording delegates, and a teardown that puts
// every process-wide piece the launcher touches back as a fresh process has it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/boot/bridge_core.h"
#include "app/config/config_manager.h"
#include "app/logging/crash_manager.h"
#include "app/config/game_const.h"
#include "app/boot/launcher.h"
#include "app/localization/localization.h"
#include "app/logging/log_manager.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "app/hub/platform_delegates.h"
#include "app/hub/recording_delegates.h"
#include "engine/core/engine_config.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {

class BootFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    EngineConfig::AssetBundlesNameWithGUID.ResetForTests(false);
    platform::Application::set_streamingAssetsPath("file://" + (temp / "streaming").string());
    platform::Application::set_persistentDataPath((temp / "persistent").string());
    platform::Application::set_dataPath((temp / "data").string());
    platform::Resources::SetRoot(temp / "resources");
    temp.Write("resources/config.json", R"({"switchers":{"Ad":true},"parameters":{}})");
    temp.Write("resources/Version/AppVersion.bytes", "18.1.0");
    InstallLaunchServices();
    // The start-up update is the test's: it records the request and waits for the test.
    Launcher::SetUpdateStarterForTests([this](const std::string& url, EngineSystem* engine,
                                              platform::ACTION_BOOL onFinished,
                                              DynamicUpdateProcessorAsync::InfoCallbackDelegate onProgress) {
      update.url = url;
      update.engine = engine;
      update.finish = std::move(onFinished);
      update.progress = std::move(onProgress);
      ++update.starts;
    });
  }

  void TearDown() override {
    Launcher::SetUpdateStarterForTests(nullptr);
    if (MainApplication::Instance()) MainApplication::Instance()->Destroy();
    platform::SceneManager::UnregisterScene("Launch");
    runtime.reset();  // the launcher's destruction closes the error-log hook
    LogManager::Instance()->Destroy();
    LuaScriptMgr::Instance()->Destroy();
    ConfigManager::Instance()->Destroy();
    LogicContext::Instance()->Destroy();
    Localization::SetTextTableLookup(nullptr);
    Localization::SetTextCacheRegistrar(nullptr);
    PlatformDelegates::Reset();
    CrashManager::SetPlatform(nullptr);
    DcManager::SetInstance(nullptr);
    MainApplication::RegisterServiceFactories({});
    MainApplication::firstLaunch = false;
    GameConst::ResetForTests();
    Bridge::Core::StartupArgs.clear();
    EngineConfig::AssetBundlesNameWithGUID.ResetForTests(false);
    platform::Screen::ResetToDefaults();
    platform::Resources::SetRoot({});
    AppFixture::TearDown();
  }

  struct PendingUpdate {
    int starts = 0;
    std::string url;
    EngineSystem* engine = nullptr;
    platform::ACTION_BOOL finish;
    DynamicUpdateProcessorAsync::InfoCallbackDelegate progress;
  };
  PendingUpdate update;

  // Loads the launch scene; its launcher wakes during the load.
  void LoadLaunchScene() {
    platform::SceneManager::RegisterScene("Launch", &BuildLaunchScene);
    platform::SceneManager::LoadSceneAsync("Launch");
    StepUntil([] { return Launcher::Current() != nullptr; });
  }

  // Steps frames until `done` holds (pool threads finish meanwhile); fails after many.
  void StepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200000 && !done(); ++i) {
      Step();
      std::this_thread::yield();
    }
    ASSERT_TRUE(done()) << "gave up waiting";
  }

  static RecordingQnDelegate* Qn() {
    return dynamic_cast<RecordingQnDelegate*>(MainApplication::qnDelegate.Get());
  }
  static std::vector<std::string> LoadingSteps() {
    RecordingQnDelegate* qn = Qn();
    return qn ? qn->calls : std::vector<std::string>{};
  }
  // The global `name` of the Lua VM as text ("" when absent).
  static std::string LuaGlobal(const std::string& name) {
    return LuaScriptMgr::Instance()->Env().GetGlobal<std::string>(name).value_or("");
  }
};

}  // namespace fv::test

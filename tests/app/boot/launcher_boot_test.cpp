// Whole boots from the launch scene: a player boot on content packed by `fernvale pack
// content` into a temporary streaming folder, with the start-up update's outcome and
// progress played by the test, and a development boot from project folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/boot/launcher.h"
#include "app/boot/loading_view.h"
#include "app/config/local_storage.h"
#include "app/localization/localization.h"
#include "engine/core/engine_system.h"
#include "engine/files/version.h"
#include "tests/app/boot/boot_fixture.h"
#include "tools/pack_content.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;
using platform::LogType;

// The entry module: every global the driver looks up, each recording its call.
constexpr const char* kLauncherModule = R"(
  log = {}
  local function rec(s) log[#log + 1] = s; joined = table.concat(log, ',') end
  function gameInit(n) rec('init:' .. n) end
  function Start() rec('Start:' .. RuntimeContext.BUNDLE_VERSION) end
  function gamePause() rec('pause') end
  function gameFocus() rec('focus') end
  function gameRelease() rec('release') end
  function gameKeyEvent(k) rec('key:' .. k) end
  function gameUpdate(dt) updates = (updates or 0) + 1 end
  function gameLateUpdate(dt) end
  function I_ShotcutDown(x) end
)";

const std::vector<std::string> kSteps = {"loading:2/0", "loading:3/0", "loading:4/0"};

class LauncherBootTest : public BootFixture {
 protected:
  // The shipped content of version `version`: "bin.x" with the entry module, "local.x"
  // with an English text table.
  void PackShipped(const std::string& version) {
    temp.Write("content/content.json",
               R"({"bundles":[{"name":"bin.x","folder":"bin"},{"name":"local.x","folder":"local"}]})");
    temp.Write("content/bin/assets/fernvale/bin/Launcher.bytes", kLauncherModule);
    temp.Write("content/local/assets/fernVale/localization/en/Common.bytes", "greeting=Hello {name}\n");
    temp.Write("content/local/assets/fernVale/localization/zh/Common.bytes", "greeting=你好 {name}\n");
    tools::PackContentParams params;
    params.contentFolder = temp / "content";
    params.outFolder = temp / "streaming" / "Android";
    params.version = version;
    tools::PackedContent packed;
    std::string error;
    ASSERT_TRUE(tools::PackContent(params, packed, error)) << error;
  }
  void WaitForGameStart() {
    StepUntil([] { return !LuaGlobal("joined").empty(); });
  }
  bool Wrote(LogType type, const std::string& text) const {
    for (const auto& line : console.Lines()) {
      if (line.type == type && line.message == text) return true;
    }
    return false;
  }
};

TEST_F(LauncherBootTest, PlayerBootRunsTheShippedScriptsAfterAGoodUpdate) {
  PackShipped("1.0.3");
  LoadLaunchScene();
  StepUntil([&] { return update.starts == 1; });
  EXPECT_EQ(update.url, "https://update.fernvale.invalid/BI/open/getVersion.do");
  EXPECT_EQ(update.engine, Launcher::Current()->engineSystem());
  EXPECT_EQ(GameConst::s_versionApp, "18.1.0");
  EXPECT_EQ(LoadingSteps(), std::vector<std::string>{kSteps[0]});
  update.finish(true);
  WaitForGameStart();

  Launcher* launcher = Launcher::Current();
  EXPECT_EQ(LuaGlobal("joined"), "init:50.0,Start:1.0.3");
  EXPECT_EQ(LoadingSteps(), kSteps);
  EXPECT_EQ(launcher->versionReads(), 2);
  EXPECT_TRUE(launcher->gameStarted());
  EngineSystem* engine = launcher->engineSystem();
  EXPECT_EQ(engine->AppBundleVersion()->ToString(), "1.0.3");
  EXPECT_EQ(engine->RequiredVersion()->ToString(), "1.0.3");
  EXPECT_FALSE(Wrote(LogType::Warning, Launcher::kUpdateFailedLine));

  // The pinned bundles stay loaded; the texts come through the text cache of the language.
  BundleCachePtr bundles = engine->ResourceManager()->GetBundleCache();
  EXPECT_TRUE(bundles->IsLoaded("bin.x"));
  EXPECT_TRUE(bundles->IsLoaded("local.x"));
  Localization::Instance()->LoadFile("Common");
  TextArgs args{{"name", "Mira"}};
  EXPECT_EQ(Localization::Instance()->GetText("greeting", &args), "Hello Mira");
  // A language change registers that language's text cache through the launcher.
  LogicContext::Instance()->set_Language("zh");
  Localization::Instance()->ReloadWithLang();
  Localization::Instance()->LoadFile("Common");
  EXPECT_EQ(Localization::Instance()->GetText("greeting", &args), "你好 Mira");

  Step(5);
  LuaScriptMgr::Instance()->DoString("updates_text = tostring(updates)", "test");
  EXPECT_GE(std::stoi(LuaGlobal("updates_text")), 5);
}

// A failed update: the bar's progress while it ran, restored at its end, the warning, and
// the game on the versions read before.
TEST_F(LauncherBootTest, FailedUpdateWarnsAndStartsOnTheVersionsReadBefore) {
  PackShipped("1.0.3");
  temp.Write("persistent/Android/Version/Version.bytes", "1.0.7\n");
  LocalStorage::SetString(LocalStorage::StorageKey::kAppBundle, Launcher::kBuildVersion);  // no wipe
  LoadLaunchScene();
  StepUntil([&] { return update.starts == 1; });
  LoadingView* bar = Launcher::Current()->loadingView();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->loadingText(), "Loading...");
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);

  update.progress(0.5f, "");
  EXPECT_EQ(bar->loadingText(), "Loading...") << "a report without info leaves the bar";
  update.progress(0.5f, "3/8");
  EXPECT_EQ(bar->loadingText(), "Updating 51%");
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.51f);
  EXPECT_EQ(bar->tips(), "A few configurations are being updated(3/8)");

  update.finish(false);
  EXPECT_EQ(bar->loadingText(), "Loading...");
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_EQ(bar->tips(), "A few configurations are being updated");
  EXPECT_TRUE(Wrote(LogType::Warning, Launcher::kUpdateFailedLine));
  WaitForGameStart();

  EXPECT_EQ(LoadingSteps(), kSteps);
  EXPECT_EQ(Launcher::Current()->versionReads(), 1);
  EngineSystem* engine = Launcher::Current()->engineSystem();
  EXPECT_EQ(engine->DynamicUpdatedVersion()->ToString(), "1.0.7");
  EXPECT_EQ(engine->RequiredVersion()->ToString(), "1.0.7");
  EXPECT_EQ(LuaGlobal("joined"), "init:50.0,Start:1.0.7");
}

// A new build wipes what an older one downloaded before anything reads it.
TEST_F(LauncherBootTest, NewBuildBootsFromTheShippedContentAfterTheWipe) {
  PackShipped("1.0.3");
  temp.Write("persistent/Android/Version/Version.bytes", "1.0.9\n");
  LocalStorage::SetString(LocalStorage::StorageKey::kAppBundle, "18.0.9");
  LoadLaunchScene();
  EXPECT_FALSE(fs::exists(temp / "persistent" / "Android"));
  StepUntil([&] { return update.starts == 1; });
  update.finish(true);
  WaitForGameStart();
  EXPECT_EQ(LuaGlobal("joined"), "init:50.0,Start:1.0.3");
  EXPECT_FALSE(MainApplication::firstLaunch);
}

// Development mode: no update check, step 3 with 0, the versions read twice, scripts and
// texts from the project folders.
TEST_F(LauncherBootTest, DevelopmentBootSkipsTheUpdateAndReadsTheProjectFolders) {
  platform::Application::set_platform(platform::RuntimePlatform::WindowsEditor);
  temp.Write("data/Assets/FernVale/LuaScript/Launcher.lua", kLauncherModule);
  temp.Write("data/Assets/FernVale/Localization/en/Common.bytes", "greeting=Hi\n");
  GameConst::DynamicSize = 0;
  LoadLaunchScene();
  WaitForGameStart();

  EXPECT_EQ(update.starts, 0);
  EXPECT_EQ(LoadingSteps(), kSteps);
  EXPECT_EQ(Launcher::Current()->versionReads(), 2);
  EXPECT_EQ(LuaGlobal("joined"), "init:50.0,Start:18.1.0");
  EXPECT_FALSE(EngineConfig::AssetBundlesNameWithGUID.Value());
  Localization::Instance()->LoadFile("Common");
  EXPECT_EQ(Localization::Instance()->GetText("greeting"), "Hi");
}

// The platform delegates of a run are the recording fakes, and their analytics show.
TEST_F(LauncherBootTest, RecordingDelegatesShowTheLoadingStepsAsInfoLines) {
  PackShipped("1.0.3");
  LoadLaunchScene();
  StepUntil([&] { return update.starts == 1; });
  update.finish(true);
  WaitForGameStart();
  EXPECT_TRUE(Wrote(LogType::Log, "[analytics] QnDelegate loading:3/0"));
  EXPECT_TRUE(Wrote(LogType::Log, "[analytics] ThinkingDataDelegate loading:4/0"));
  EXPECT_NE(MainApplication::facebook.Get(), nullptr);
  EXPECT_NE(MainApplication::nimboDelegate, nullptr);
  EXPECT_NE(MainApplication::notificationDelegate.Get(), nullptr);
  EXPECT_NE(CrashManager::Platform(), nullptr);
}

}  // namespace
}  // namespace fv::test

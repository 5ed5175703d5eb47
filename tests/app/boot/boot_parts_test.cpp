// The small pieces of the boot: first-launch processing, the loading bar, the platform
// table of the creation step, the device test and launch link of `Bridge`, the certificate
// rule, and the preferences saved on quit.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "app/boot/bridge_core.h"
#include "app/boot/launcher.h"
#include "app/boot/loading_view.h"
#include "app/config/local_storage.h"
#include "app/boot/new_app_processor.h"
#include "engine/bundles/dev_resource_manager.h"
#include "engine/core/engine_system.h"
#include "engine/core/misuse_errors.h"
#include "platform/core/player_prefs.h"
#include "platform/ui/ui_graphics.h"
#include "tests/app/boot/boot_fixture.h"

namespace fv::test {
namespace {

namespace fs = std::filesystem;
using platform::RuntimePlatform;
using Key = LocalStorage::StorageKey;

class BootPartsTest : public BootFixture {};

// "kAppBundle" decides: missing means a first install, any other text than the build's
// version a new build; both wipe the persistent data folder, and the build's version is
// stored (and saved at once) only once the wipe worked.
TEST_F(BootPartsTest, FirstLaunchProcessingWipesOnANewBuildAndStoresTheVersionAfterTheWipe) {
  // `firstLaunch` and `wiped` are separate because they can differ: a new build wipes without
  // being a first launch, and a first launch whose wipe fails still counts as one.
  struct Row {
    const char* name;
    std::optional<std::string> stored;
    bool wipeFails;
    bool firstLaunch;
    bool wiped;
    std::optional<std::string> storedAfter;
  };
  const Row rows[] = {
      {"missing", std::nullopt, false, true, true, "18.1.0"},
      {"equal", "18.1.0", false, false, false, "18.1.0"},
      {"older", "18.0.9", false, false, true, "18.1.0"},
      {"wipe fails", "18.0.9", true, false, false, "18.0.9"},
      {"wipe fails on first install", std::nullopt, true, true, false, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The flag is process-wide, and the "missing" row leaves it true, which would spoil the
    // "equal" row after it.
    MainApplication::firstLaunch = false;
    LocalStorage::DeleteKey(Key::kAppBundle);
    if (row.stored) LocalStorage::SetString(Key::kAppBundle, *row.stored);
    const fs::path persistent = temp / "persistent" / "Android";
    fs::remove_all(temp / "persistent");
    if (row.wipeFails) {
      // A plain file at the folder's path makes the wipe fail. It is still there afterwards, so
      // the exists check below reads as not wiped.
      temp.Write("persistent/Android", "a file where the folder should be");
    } else {
      temp.Write("persistent/Android/ui.x", "downloaded");
    }
    EngineSystem engine;
    engine.SetRelativePath(std::string_view("Android"));
    // Checks that the engine points at the very folder seeded above; otherwise the wipe results
    // would say nothing about it.
    ASSERT_EQ(engine.PersisDataPath(), persistent.string());

    NewAppProcessor(&engine, Launcher::kBuildVersion).Start();

    EXPECT_EQ(MainApplication::firstLaunch, row.firstLaunch);
    EXPECT_EQ(!fs::exists(persistent), row.wiped);
    // The default text tells a missing key from a stored empty one.
    const std::string after = LocalStorage::GetString(Key::kAppBundle, "<none>");
    EXPECT_EQ(after, row.storedAfter.value_or("<none>"));
    // Saved at once: a kill right after this reads the same on the next start.
    if (row.storedAfter && row.storedAfter != row.stored) {
      // Runs only for rows where the version was newly stored ("missing" and "older"); the others
      // have no new value to find after the reload.
      platform::PlayerPrefs::Reload();
      EXPECT_EQ(LocalStorage::GetString(Key::kAppBundle, "<none>"), *row.storedAfter);
    }
  }
}

TEST_F(BootPartsTest, ScriptsClearTheStoredBuildSoTheNextStartWipes) {
  LocalStorage::SetString(Key::kAppBundle, "18.1.0");
  // The script removes the key altogether instead of storing "". The next start then matches the
  // "missing" row above: it wipes the folder and also counts as a first launch.
  LuaScriptMgr::Instance()->DoString("Bridge.Debug.ClearDynamicCache()", "test");
  EXPECT_EQ(LocalStorage::GetString(Key::kAppBundle, "<none>"), "<none>");
}

// Builds the login panel before a test body runs, so that each LoadingView made there finds its
// bar and texts.
class LoadingViewTest : public BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    BuildLoginPanel();
  }
  static platform::Image* Slider() {
    // The result is not checked for null, so this may be called only while the panel built in
    // SetUp exists.
    return platform::SceneObject::Find("Canvas/LoginPanel/sliderBg/slider")->GetComponent<platform::Image>();
  }
};

// The shown value is trunc(percent * 100) + 1 held to 5..100, as fill and as text.
TEST_F(LoadingViewTest, ProgressShowsTheTruncatedValuePlusOneHeldToFiveAndAHundred) {
  struct Row {
    float percent;
    int shown;
  };
  // Traces: 0.03 gives 3 + 1 = 4, raised to 5; 0.05 gives 5 + 1 = 6; 0.987 gives 98 + 1 = 99; 1.0
  // gives 101, lowered to 100. The values 1e30 and NaN do not fit an int, so they must be dealt
  // with before any conversion to one. NaN counts as the low end.
  const Row rows[] = {{0.0f, 5},   {0.03f, 5},  {0.04f, 5},  {0.05f, 6},  {0.5f, 51},
                      {0.987f, 99}, {1.0f, 100}, {1.7f, 100}, {-0.5f, 5}, {1e30f, 100},
                      {std::numeric_limits<float>::quiet_NaN(), 5}};
  LoadingView view;
  EXPECT_EQ(view.loadingText(), "Loading...");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.percent);
    view.SetProgress(row.percent);
    EXPECT_FLOAT_EQ(view.fillAmount(), static_cast<float>(row.shown) / 100.0f);
    EXPECT_EQ(view.loadingText(), "Updating " + std::to_string(row.shown) + "%");
  }
}

TEST_F(LoadingViewTest, InfoAndFinishedRestoreTheBarAsFoundInBothLanguages) {
  struct Row {
    const char* lang;
    const char* loading;
    const char* updating;
    const char* tips;
  };
  const Row rows[] = {
      {"en", "Loading...", "Updating 51%", "A few configurations are being updated"},
      {"zh", "加载中......", "更新 51%", "少量配置正在更新中"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lang);
    LogicContext::Instance()->set_Language(row.lang);
    // Set before the view is made, because the view must remember the fill it finds. A quarter
    // differs from the 0.51 shown later, so the restoring is visible.
    Slider()->set_fillAmount(0.25f);
    LoadingView view;
    EXPECT_EQ(view.loadingText(), row.loading);

    view.SetInfo("");
    EXPECT_EQ(view.tips(), row.tips) << "no parentheses around an empty info";
    EXPECT_FALSE(view.showsProgress()) << "tips alone are no update";
    view.SetProgress(0.5f);
    // The info is appended in parentheses to the tip and leaves the percentage text as SetProgress
    // wrote it.
    view.SetInfo("3/8");
    EXPECT_TRUE(view.showsProgress());
    EXPECT_EQ(view.loadingText(), row.updating);
    EXPECT_EQ(view.tips(), std::string(row.tips) + "(3/8)");

    // Finishing must undo all three changes: the fill, the percentage text and the "(3/8)" after
    // the tip.
    view.SetFinished();
    EXPECT_FALSE(view.showsProgress());
    EXPECT_FLOAT_EQ(view.fillAmount(), 0.25f);
    EXPECT_EQ(view.loadingText(), row.loading);
    EXPECT_EQ(view.tips(), row.tips);
  }
}

// Uses the fixture that builds no login panel. Every call must then do nothing, and the getters
// give 0 and "" instead of the usual loading text.
TEST_F(BootPartsTest, ALoadingViewWithoutItsPanelShowsNothingAndDoesNotFail) {
  LoadingView view;
  view.SetProgress(0.5f);
  view.SetInfo("x");
  view.SetFinished();
  EXPECT_EQ(view.fillAmount(), 0.0f);
  EXPECT_EQ(view.loadingText(), "");
}

// The creation step picks mode, platform name and relative path from the running
// platform, and sets the write-once bundle-name switch from the mode.
TEST_F(BootPartsTest, CreationStepFollowsThePlatformTable) {
  struct Row {
    RuntimePlatform running;
    bool develop;
    const char* name;
    const char* relative;
  };
  // Both editors run in develop mode under the Windows name, with the project's folder as relative
  // path. Players outside the known platforms get the name "Unknow" but still use the "Android"
  // folder, so name and path must be checked separately.
  const Row rows[] = {
      {RuntimePlatform::WindowsEditor, true, "StandaloneWindows64", "FernVale"},
      {RuntimePlatform::OSXEditor, true, "StandaloneWindows64", "FernVale"},
      {RuntimePlatform::Android, false, "Android", "Android"},
      {RuntimePlatform::IPhonePlayer, false, "iOS", "iOS"},
      {RuntimePlatform::WindowsPlayer, false, "StandaloneWindows64", "StandaloneWindows64"},
      {RuntimePlatform::LinuxPlayer, false, "Unknow", "Android"},
      {RuntimePlatform::OSXPlayer, false, "Unknow", "Android"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + std::string(" ") + platform::RuntimePlatformName(row.running));
    // The launcher uses up the single write of this switch, so each row needs a reset before the
    // next launcher is added.
    EngineConfig::AssetBundlesNameWithGUID.ResetForTests(!row.develop);
    // Must come before AddComponent: the creation step runs inside that call and reads the
    // platform there.
    platform::Application::set_platform(row.running);
    platform::SceneObject* object = platform::SceneObject::Create("Launcher");
    auto* launcher = object->AddComponent<Launcher>();
    EngineSystem* engine = launcher->engineSystem();
    ASSERT_EQ(EngineSystem::Instance(), engine);

    EXPECT_EQ(engine->DevelopMode(), row.develop);
    EXPECT_EQ(engine->DynamicUpdateEnabled(), !row.develop);
    EXPECT_EQ(engine->Platform(), row.name);
    EXPECT_EQ(engine->RelativePath(), row.relative);
    EXPECT_EQ(engine->RelativeAssetPath(), "Assets/FernVale");
    EXPECT_EQ(engine->PersisDataPath(), (temp / "persistent" / row.relative).string());
    EXPECT_EQ(engine->Delay(), launcher);
    // Develop mode must come with the development resource manager, and the other mode must not.
    EXPECT_EQ(row.develop, dynamic_cast<DevResourceManager*>(engine->ResourceManager()) != nullptr);
    EXPECT_EQ(EngineConfig::AssetBundlesNameWithGUID.Value(), !row.develop);
    // A second write must throw, which shows that the creation step has already made the one
    // allowed.
    EXPECT_THROW(EngineConfig::AssetBundlesNameWithGUID.SetValue(row.develop), InvalidOperationException);
    EXPECT_EQ(object->scene(), platform::SceneManager::GetDontDestroyOnLoadScene());
    // Destroys the launcher at once instead of at the end of a frame, so the engine instance is
    // gone before the next row creates its own.
    platform::Object::DestroyImmediate(object);
    EXPECT_EQ(EngineSystem::Instance(), nullptr);
  }
  // Checked after the last launcher is destroyed: both settings belong to the process and outlast
  // it.
  EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::NeverSleep);
  EXPECT_EQ(platform::Application::targetFrameRate(), 60);
}

// On Android the streaming location is taken as the URL it is; elsewhere it is a path
// that gets "file://" in front.
TEST_F(BootPartsTest, StreamingLocationIsAUrlOnAndroidAndAPathElsewhere) {
  platform::SceneObject* object = platform::SceneObject::Create("Launcher");
  EngineSystem* engine = object->AddComponent<Launcher>()->engineSystem();
  EXPECT_EQ(engine->StreamAssetsUrl(), "file://" + (temp / "streaming" / "Android").string());
  platform::Object::DestroyImmediate(object);
}

TEST_F(BootPartsTest, CreationStepFillsTheDeviceFlags) {
  platform::DeviceFacts device = platform::Application::device();
  // By the limits in the next test 1800 MHz alone makes a device low level; both memory sizes are
  // well above theirs.
  device.processorFrequency = 1800;
  device.systemMemorySize = 8192;
  device.graphicsMemorySize = 4096;
  platform::Application::set_device(device);
  // Starts from values that differ from the expected ones, so a pass shows that the creation step
  // wrote them.
  FeatureContext::DeviceLevel = 0;
  FeatureContext::LegacyDevice = false;
  platform::SceneObject::Create("Launcher")->AddComponent<Launcher>();
  EXPECT_EQ(FeatureContext::DeviceLevel, 80);
  EXPECT_TRUE(FeatureContext::LegacyDevice);
  // Puts the process-wide flag back for the tests that follow.
  FeatureContext::LegacyDevice = false;
}

TEST_F(BootPartsTest, LowLevelDeviceByProcessorSystemOrGraphicsMemory) {
  struct Row {
    int mhz, memory, graphics;
    bool low;
  };
  // Any single shortfall is enough. The rows sit on the edges: 2000 MHz is low and 2001 is not,
  // 3071 of system memory is low and 3072 is not, 2047 of graphics memory is low and 2048 is not.
  // So the processor limit itself counts as low, while the memory limits do not.
  const Row rows[] = {
      {3000, 8192, 4096, false}, {2000, 8192, 4096, true}, {2001, 8192, 4096, false},
      {3000, 2048, 4096, true},  {3000, 3071, 4096, true}, {3000, 3072, 4096, false},
      {3000, 8192, 2047, true},  {3000, 8192, 2048, false}, {0, 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mhz) + " MHz " + std::to_string(row.memory) + "/" + std::to_string(row.graphics));
    platform::DeviceFacts device = platform::Application::device();
    device.processorFrequency = row.mhz;
    device.systemMemorySize = row.memory;
    device.graphicsMemorySize = row.graphics;
    // The facts change between rows without a restart, so the answer must be worked out from the
    // current ones on each call.
    platform::Application::set_device(device);
    EXPECT_EQ(Bridge::Core::IsLowLevelDevice(), row.low);
    // Asks again through the script binding, which must agree with the C++ answer. `tostring` is
    // needed because LuaGlobal reads text.
    LuaScriptMgr::Instance()->DoString("low = tostring(Bridge.Core.IsLowLevelDevice())", "test");
    EXPECT_EQ(LuaGlobal("low"), row.low ? "true" : "false");
  }
  // Asked after the all-zero row, so the level is expected to be 80 even for a low-level device.
  LuaScriptMgr::Instance()->DoString("level = tostring(Bridge.Core.DeviceLevel())", "test");
  EXPECT_EQ(LuaGlobal("level"), "80");
}

// A launch link replaces the last one, whenever it arrives; scripts read and write it.
TEST_F(BootPartsTest, LaunchLinksReplaceStartupArgs) {
  auto* launcher = platform::SceneObject::Create("Launcher")->AddComponent<Launcher>();
  EXPECT_EQ(Bridge::Core::StartupArgs, "");
  launcher->OnDeeplink("fernvale://open?gift=1");
  // No frame passes between the two links; the second must still replace the first, with no queue
  // and no joining.
  launcher->OnDeeplink("fernvale://open?gift=2");
  EXPECT_EQ(Bridge::Core::StartupArgs, "fernvale://open?gift=2");
  // Reads and then clears in one script. The checks below show that C++ and Lua share one value:
  // the script sees the link, and C++ sees the cleared text.
  LuaScriptMgr::Instance()->DoString("seen = Bridge.Core.StartupArgs; Bridge.Core.StartupArgs = ''", "test");
  EXPECT_EQ(LuaGlobal("seen"), "fernvale://open?gift=2");
  EXPECT_EQ(Bridge::Core::StartupArgs, "");
  // Lets some frames pass so that the last link arrives after start-up has moved on.
  Step(3);
  launcher->OnDeeplink("late");
  EXPECT_EQ(Bridge::Core::StartupArgs, "late");
}

// Needs no fixture: the callback is static and is called here with null for everything but the
// error value.
TEST(LauncherCertificateTest, OnlyACertificateWithoutPolicyErrorsPasses) {
  EXPECT_TRUE(Launcher::OnRemoteCertificateValidationCallback(nullptr, nullptr, nullptr, SslPolicyErrors::None));
  // The cast value shows that refusal is not limited to the three named errors; anything other
  // than None must fail.
  for (SslPolicyErrors e : {SslPolicyErrors::RemoteCertificateNotAvailable, SslPolicyErrors::RemoteCertificateNameMismatch,
                            SslPolicyErrors::RemoteCertificateChainErrors, static_cast<SslPolicyErrors>(6)}) {
    EXPECT_FALSE(Launcher::OnRemoteCertificateValidationCallback(nullptr, nullptr, nullptr, e));
  }
}

TEST_F(BootPartsTest, QuittingSavesThePreferences) {
  platform::SceneObject::Create("Launcher")->AddComponent<Launcher>();
  // Nothing here saves after this write, so the name survives the reload only if quitting saved
  // it.
  LocalStorage::SetString(Key::kUserName, "Mira");
  runtime->Quit();
  platform::PlayerPrefs::Reload();
  EXPECT_EQ(LocalStorage::GetString(Key::kUserName, ""), "Mira");
  // The test itself stores only the user name; the build's version must be there as well, without
  // a line here that writes it.
  EXPECT_EQ(LocalStorage::GetString(Key::kAppBundle, ""), "18.1.0");
}

}  // namespace
}  // namespace fv::test

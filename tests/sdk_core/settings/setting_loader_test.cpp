#include "sdk_core/settings/setting_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "sdk_core/loom/plugin_runtime_ext.h"
#include "sdk_core/util/qn_comm_util.h"
#include "tests/support/temp_dir.h"

namespace fv::QNSDK::Plugin {
namespace {

using CommSettings::AppPlatform;
using CommSettings::AppPlatformData;
using platform::RuntimePlatform;

// An extension a test controls (what an editor run stands for, the debug flag, the class).
class TestExt : public IPluginRuntimeExt {
 public:
  const TypeInfo* settingType = &CommSettings::CommonSetting::StaticType();
  AppPlatform platform = AppPlatform::iOS;
  bool debug = true;
  mutable int platformCalls = 0;
  const TypeInfo* GetCommonSettingType() const override { return settingType; }
  AppPlatform GetCurPlatform() const override {
    ++platformCalls;
    return platform;
  }
  bool IsBuildWithDebug() const override { return debug; }
};

class SettingLoaderTest : public ::testing::Test {
 protected:
  SettingLoaderTest() {
    platform::Console::SetEcho(false);
    platform::Application::ResetToDefaults();
    platform::Resources::SetRoot(m_Dir / "Resources");
    SettingLoader::ResetForTests();
    PluginRuntimeExtMgr::SetRuntimeExt(nullptr);
  }
  ~SettingLoaderTest() override {
    SettingLoader::ResetForTests();
    PluginRuntimeExtMgr::SetRuntimeExt(nullptr);
    platform::Resources::UnloadUnusedAssets();
    platform::Application::ResetToDefaults();
    QNPluginComm::Log().SetLogEnable(false);
  }
  void WriteCommon(const std::string& fields, const std::string& className = "CommonSetting") {
    m_Dir.Write("Resources/QNSDKCommonSettings.asset",
                R"({"class":")" + className + R"(","fields":)" + fields + "}");
  }

  test::TempDir m_Dir;
  platform::ConsoleCapture m_Capture;
};

// The shipped asset is read through the shipped extension's class, and cached while it lives.
TEST_F(SettingLoaderTest, LoadsTheCommonSettingsAsTheExtensionsClass) {
  WriteCommon(R"({"UniSdkToken":"tok","HttpPublicKey":"-----BEGIN PUBLIC KEY-----\nAAA\n-----END PUBLIC KEY-----",
                  "PlatformData":[{"Platform":1,"AppID":"and-1","UpdateTime":"2024-01-02T03:04:05"},
                                  {"Platform":1,"AppID":"and-2"},{"Platform":2,"AppID":"ios-1"}]})");
  auto setting = SettingLoader::CommSetting();
  ASSERT_TRUE(setting);
  EXPECT_EQ(&setting->GetType(), &CommSettings::CommonSetting::StaticType());
  EXPECT_EQ(setting->UniSdkToken, "tok");
  EXPECT_THAT(setting->HttpPublicKey, ::testing::HasSubstr("AAA"));
  EXPECT_EQ(setting->GameID, "");
  // First match wins; the later Android row is never seen.
  EXPECT_EQ(setting->GetAppID(AppPlatform::Android), "and-1");
  EXPECT_EQ(setting->GetAppID(AppPlatform::WebGL), std::nullopt);
  EXPECT_EQ(setting->GetUpdateTime(AppPlatform::Android), "2024-01-02T03:04:05");
  EXPECT_EQ(setting->GetUpdateTime(AppPlatform::MacOSX), std::nullopt);
  EXPECT_EQ(SettingLoader::CommSetting(), setting);  // cached

  // A destroyed asset makes the next use load afresh.
  platform::Resources::UnloadAsset(setting->asset().Get());
  auto again = SettingLoader::CommSetting();
  ASSERT_TRUE(again);
  EXPECT_NE(again, setting);
  EXPECT_EQ(again->UniSdkToken, "tok");
}

// Missing and empty assets: null silently (tried again next time); an empty object reads defaults.
TEST_F(SettingLoaderTest, MissingAssetIsNullSilentlyAndEmptyFieldsReadDefaults) {
  EXPECT_EQ(SettingLoader::CommSetting(), nullptr);
  EXPECT_TRUE(m_Capture.Lines().empty());

  WriteCommon("{}");
  auto setting = SettingLoader::CommSetting();
  ASSERT_TRUE(setting);
  EXPECT_TRUE(setting->PlatformData.empty());
  EXPECT_EQ(setting->CurPlatformAppId(), "");
  EXPECT_EQ(setting->GetAppID(AppPlatform::Android), std::nullopt);
  EXPECT_TRUE(m_Capture.Lines().empty());
}

// A field of the wrong kind is kept at its default and named in a warning; the rest is read.
TEST_F(SettingLoaderTest, BadFieldsAreWarnedAndTheRestRead) {
  WriteCommon(R"({"UniSdkToken":12,"GameID":"g","PlatformData":[{"Platform":"Android","AppID":"x"}]})");
  auto setting = SettingLoader::CommSetting();
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->UniSdkToken, "");
  EXPECT_EQ(setting->GameID, "g");
  const auto lines = m_Capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, platform::LogType::Warning);
  EXPECT_THAT(lines[0].message, ::testing::HasSubstr("UniSdkToken: expected a string"));
  EXPECT_THAT(lines[0].message, ::testing::HasSubstr("PlatformData[0].Platform"));
}

// The extension naming a class that is no CommSetting is a type error; an asset of an
// unrelated class is not the asset asked for.
TEST_F(SettingLoaderTest, WrongClassesAreRefused) {
  WriteCommon("{}");
  auto ext = std::make_shared<TestExt>();
  ext->settingType = &PluginRuntimeExt::StaticType();
  PluginRuntimeExtMgr::SetRuntimeExt(ext);
  EXPECT_THROW(SettingLoader::CommSetting(), std::bad_cast);

  ext->settingType = &CommSettings::CommonSetting::StaticType();
  WriteCommon("{}", "AdSettings");
  platform::Resources::UnloadUnusedAssets();
  EXPECT_EQ(SettingLoader::CommSetting(), nullptr);
  WriteCommon("{}", "CommSetting");  // a base of the reading class fits
  platform::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(SettingLoader::CommSetting());
}

// Load<T> reads afresh by T's asset name; a missing one is an error line only when the
// shared logger is on.
TEST_F(SettingLoaderTest, LoadByAssetNameLogsMissingAssetsThroughTheSharedLogger) {
  EXPECT_EQ(SettingLoader::Load<CommSettings::CommSetting>(), nullptr);
  EXPECT_TRUE(m_Capture.Lines().empty());
  QNPluginComm::Log().SetLogEnable(true);
  EXPECT_EQ(SettingLoader::Load<CommSettings::CommSetting>(), nullptr);
  const auto lines = m_Capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, platform::LogType::Error);
  EXPECT_EQ(lines[0].message, "[QuilSDK QNPluginComm] Resources.Load失败，找不到QNSDKCommonSettings");

  WriteCommon(R"({"GameID":"g1"})");
  auto first = SettingLoader::Load<CommSettings::CommSetting>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GameID, "g1");
  EXPECT_NE(SettingLoader::Load<CommSettings::CommSetting>(), first);  // nothing cached
}

// The player platforms map without the extension; the editor asks it; others are unknown.
TEST_F(SettingLoaderTest, CurAppPlatformFollowsTheRunningPlatform) {
  auto ext = std::make_shared<TestExt>();
  PluginRuntimeExtMgr::SetRuntimeExt(ext);
  CommSettings::CommonSetting setting;
  setting.PlatformData = {{AppPlatform::iOS, "ios", ""}, {AppPlatform::Android, "and", ""}};
  const std::pair<RuntimePlatform, AppPlatform> cases[] = {
      {RuntimePlatform::Android, AppPlatform::Android},   {RuntimePlatform::IPhonePlayer, AppPlatform::iOS},
      {RuntimePlatform::WebGLPlayer, AppPlatform::WebGL}, {RuntimePlatform::OSXPlayer, AppPlatform::MacOSX},
      {RuntimePlatform::LinuxPlayer, AppPlatform::unknownPlatform},
  };
  for (const auto& [running, expected] : cases) {
    SCOPED_TRACE(platform::RuntimePlatformName(running));
    platform::Application::set_platform(running);
    EXPECT_EQ(setting.CurAppPlatform(), expected);
  }
  EXPECT_EQ(ext->platformCalls, 0);
  platform::Application::set_platform(RuntimePlatform::Android);
  EXPECT_EQ(setting.CurPlatformAppId(), "and");
  EXPECT_EQ(setting.CurPlatfromAppID(), "and");
  platform::Application::set_platform(RuntimePlatform::WebGLPlayer);
  EXPECT_EQ(setting.CurPlatformAppId(), "");

  platform::Application::set_platform(RuntimePlatform::WindowsEditor);
  EXPECT_EQ(setting.CurAppPlatform(), AppPlatform::iOS);
  EXPECT_EQ(setting.CurPlatformAppId(), "ios");
  EXPECT_GT(ext->platformCalls, 0);
}

// SetUpdateTime stamps the first row of that engine platform; an unknown row never matches.
TEST_F(SettingLoaderTest, SetUpdateTimeStampsTheFirstMatchingRow) {
  CommSettings::CommonSetting setting;
  setting.PlatformData = {{AppPlatform::unknownPlatform, "u", ""},
                          {AppPlatform::Android, "a1", ""},
                          {AppPlatform::Android, "a2", ""}};
  for (RuntimePlatform p : {RuntimePlatform::IPhonePlayer, RuntimePlatform::WebGLPlayer, RuntimePlatform::OSXPlayer,
                            RuntimePlatform::LinuxPlayer}) {
    setting.SetUpdateTime(p);
  }
  for (const AppPlatformData& row : setting.PlatformData) EXPECT_EQ(row.UpdateTime, "");
  setting.SetUpdateTime(RuntimePlatform::Android);
  EXPECT_THAT(setting.PlatformData[1].UpdateTime,
              ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"));
  EXPECT_EQ(setting.PlatformData[2].UpdateTime, "");
}

// The shipped extension is found by name in the handler module and made once.
TEST_F(SettingLoaderTest, RuntimeExtensionIsFoundByNameAndKept) {
  auto ext = PluginRuntimeExtMgr::RuntimeExt();
  ASSERT_TRUE(ext);
  EXPECT_EQ(&ext->GetType(), &PluginRuntimeExt::StaticType());
  EXPECT_EQ(ext->GetCurPlatform(), AppPlatform::Android);
  EXPECT_EQ(ext->GetCommonSettingType(), &CommSettings::CommonSetting::StaticType());
  EXPECT_EQ(PluginRuntimeExtMgr::RuntimeExt(), ext);
  EXPECT_FALSE(QNCommUtil::IsBuildWithDebugTool());
  PluginRuntimeExtMgr::SetRuntimeExt(std::make_shared<TestExt>());
  EXPECT_TRUE(QNCommUtil::IsBuildWithDebugTool());
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

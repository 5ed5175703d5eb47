/*
 * Writes settings as JSON files that the code under test loads like real assets, and turns the
 * simulated SDKs' records into plain strings for comparison. Every write or removal also unloads
 * cached assets, so the next load sees the change. The common settings are cached a second time in
 * SettingLoader, which is reset along with them.
 */
#pragma once
// The ad tests' fixture: the services fixture with the settings assets "CvnADSSettings" and
// "QNSDKCommonSettings" in a temporary resources folder, the ad and tracking SDKs scripted,
// and readers of what reached them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_thread.h"
#include "platform/native/simulated_sdks.h"
#include "sdk_core/settings/setting_loader.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::services::test {

// "main", the SDK thread's name, or "other".
inline std::string ThreadLabel() {
  // The main thread is tested first; a thread without a registered name gives a null pointer and
  // becomes "other".
  if (platform::MainThread::IsCurrent()) return "main";
  const std::string* name = platform::NativeThread::CurrentName();
  return name ? *name : "other";
}

class AdsFixture : public ServicesFixture {
 protected:
  static constexpr const char* kPublicKey = "-----BEGIN PUBLIC KEY-----\nAAAB\n-----END PUBLIC KEY-----";

  // The SDKs start last, once the resource root and both settings files are in place.
  AdsFixture() {
    platform::Resources::SetRoot(m_Dir / "Resources");
    WriteAdSettings(R"({"gameID":"g-1","appIdAndroid":"app-1","android":{"sdkSecret":"tok-secret-77",
        "AdmobConfig":{"mediation_enable":true,"AdInfos":[{"posId":"1","mediationPosId":"m1","adType":"4"}]},
        "MaxConfig":{"mediation_enable":false,"AdInfos":[]}}})");
    WriteCommonSettings("track-app");
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
  }
  // Runs after TearDown, and m_Dir is removed only after this body, so no cached settings carry
  // over to the next test.
  ~AdsFixture() override {
    platform::Resources::UnloadUnusedAssets();
    QNSDK::Plugin::SettingLoader::ResetForTests();
  }

  // The text is spliced in unparsed, so it must be a complete JSON value: {"gameID":"x"} becomes
  // {"class":"CvnADsSettings","fields":{"gameID":"x"}}. The class name has a lowercase "s" where
  // the file name has a capital.
  void WriteAdSettings(const std::string& fields) {
    m_Dir.Write("Resources/CvnADSSettings.asset", R"({"class":"CvnADsSettings","fields":)" + fields + "}");
    platform::Resources::UnloadUnusedAssets();
  }
  void RemoveAdSettings() {
    // Removing a file that is already gone is not an error, so a repeated call does no harm.
    std::filesystem::remove(m_Dir / "Resources/CvnADSSettings.asset");
    platform::Resources::UnloadUnusedAssets();
  }
  void WriteCommonSettings(const std::string& androidAppId) {
    // The extra pair of braces makes PlatformData an array with one object in it, not an object.
    nlohmann::json fields = {{"HttpPublicKey", kPublicKey},
                             {"PlatformData", {{{"Platform", 1}, {"AppID", androidAppId}, {"UpdateTime", ""}}}}};
    m_Dir.Write("Resources/QNSDKCommonSettings.asset",
                nlohmann::json({{"class", "CommonSetting"}, {"fields", fields}}).dump());
    platform::Resources::UnloadUnusedAssets();
    QNSDK::Plugin::SettingLoader::ResetForTests();
  }
  void RemoveCommonSettings() {
    std::filesystem::remove(m_Dir / "Resources/QNSDKCommonSettings.asset");
    platform::Resources::UnloadUnusedAssets();
    QNSDK::Plugin::SettingLoader::ResetForTests();
  }

 public:
  // Recorded calls to the ad SDK's entry class: "member(arg, arg)".
  static std::vector<std::string> AdCalls() {
    std::vector<std::string> out;
    for (const platform::JavaCallRecord& record : platform::JavaCallRecorder::Records()) {
      // The recorder also holds calls to other Java classes; these are skipped.
      if (record.target != platform::SimulatedAdsSdk::kEntryClass) continue;
      std::string line = record.member + "(";
      // Arguments "a" and "b" give "member(a, b)"; no arguments give "member()".
      for (std::size_t i = 0; i < record.arguments.size(); ++i) line += (i ? ", " : "") + record.arguments[i];
      out.push_back(line + ")");
    }
    return out;
  }
  // The events of every tracker, "name|D|json".
  static std::vector<std::string> TrackedEvents() {
    // Events are grouped by tracker, so with several trackers the list is not in order of time.
    std::vector<std::string> out;
    for (const auto& tracker : platform::SimulatedTrackingSdk::Snapshot().trackers) {
      out.insert(out.end(), tracker.events.begin(), tracker.events.end());
    }
    return out;
  }
  // Lines written through the ad SDK's logger, without its tag.
  static std::vector<std::string> AdLines(const platform::ConsoleCapture& capture) {
    std::vector<std::string> out;
    const std::string tag = "[NimAdMediation SDK]";
    for (const std::string& line : capture.Messages()) {
      // Searching backwards from position 0 matches the tag only at the start of a line, so a tag
      // further in does not count.
      if (line.rfind(tag, 0) == 0) out.push_back(line.substr(tag.size()));
    }
    return out;
  }

 private:
  fv::test::TempDir m_Dir;
};

}  // namespace fv::services::test

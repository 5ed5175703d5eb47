#pragma once
// The account tests' fixture: the services fixture with the settings asset
// "VAZUzirSettingAsset" in a temporary resources folder, the account SDK scripted, and
// readers of what reached the SDK and the SDK logger.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/native_thread.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/vazuzir/vazuzir_records.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::services::test {

class AccountFixture : public ServicesFixture {
 protected:
  static constexpr const char* kAppId = "acct-app-1";
  static constexpr const char* kSecret = "acct-secret-K7q9";

  AccountFixture() {
    platform::Resources::SetRoot(m_Dir / "Resources");
    WriteSettings(kAppId, kSecret);
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
  }
  ~AccountFixture() override { platform::Resources::UnloadUnusedAssets(); }

  void WriteSettings(const std::string& appId, const std::string& secret) {
    const nlohmann::json fields = {{"appIdAndroid", appId},
                                   {"appSecretAndroid", secret},
                                   {"FacebookAppId", "fb-sample"},
                                   {"android", {{"FaceBookEnable", true}, {"GuestButtonEnable", true}}}};
    m_Dir.Write("Resources/VAZUzirSettingAsset.asset",
                nlohmann::json({{"class", "LoginSetting"}, {"fields", fields}}).dump());
    platform::Resources::UnloadUnusedAssets();
  }
  void RemoveSettings() {
    std::filesystem::remove(m_Dir / "Resources/VAZUzirSettingAsset.asset");
    platform::Resources::UnloadUnusedAssets();
  }

  // Delivers on the SDK's thread, then runs the frame whose action-queue step hands it on.
  void DeliverResult(const char* method, platform::JavaArgs args) {
    ASSERT_TRUE(platform::SimulatedAccountSdk::DeliverResult(method, std::move(args)));
    platform::NativeSdkHost::DrainAll();
    Step();
  }
  void DeliverShare(std::size_t share, const char* method, platform::JavaArgs args) {
    ASSERT_TRUE(platform::SimulatedAccountSdk::DeliverShare(share, method, std::move(args)));
    platform::NativeSdkHost::DrainAll();
    Step();
  }

 public:
  // Lines written through the account SDK's logger, without its tag.
  static std::vector<std::string> SdkLines(const platform::ConsoleCapture& capture) {
    std::vector<std::string> out;
    const std::string tag = VAZUzir::SDK::LogUtil::Logger().TAG();
    for (const std::string& line : capture.Messages()) {
      if (line.rfind(tag, 0) == 0) out.push_back(line.substr(tag.size()));
    }
    return out;
  }
  // Recorded calls on the SDK's entry object: "member(arg, arg)".
  static std::vector<std::string> SdkCalls() {
    std::vector<std::string> out;
    for (const platform::JavaCallRecord& record : platform::JavaCallRecorder::Records()) {
      if (record.kind != platform::JavaCallRecord::Kind::Call) continue;
      std::string line = record.member + "(";
      for (std::size_t i = 0; i < record.arguments.size(); ++i) line += (i ? ", " : "") + record.arguments[i];
      out.push_back(line + ")");
    }
    return out;
  }
  // "none" or "type/code/message".
  static std::string Describe(const VAZUzir::SDK::MaybeError& error) {
    if (!error) return "none";
    return std::to_string(static_cast<int>(error->ErrorType)) + "/" + std::to_string(error->ErrorCode) + "/" +
           error->ErrorMsg;
  }
  // "-" or the user id in brackets (an empty id shows as "[]").
  static std::string Describe(const VAZUzir::SDK::MaybeUser& user) { return user ? "[" + user->appUserId + "]" : "-"; }

 private:
  fv::test::TempDir m_Dir;
};

// "main", the SDK thread's name, or "other".
inline std::string AccountThread() {
  if (platform::MainThread::IsCurrent()) return "main";
  const std::string* name = platform::NativeThread::CurrentName();
  return name ? *name : "other";
}

}  // namespace fv::services::test

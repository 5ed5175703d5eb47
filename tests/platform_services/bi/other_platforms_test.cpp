// The analytics SDK's iOS message receiver (named messages on "QNDSdk"), the iOS bridge and
// the editor's default bridge.
#include "platform_services/bi/other_platforms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/send_message.h"
#include "platform/native/simulated_sdks.h"
#include "tests/platform_services/support/services_fixture.h"

namespace Quillon::SDK::BI {
namespace {

using ::testing::ElementsAre;

class OtherPlatformsTest : public fv::services::test::ServicesFixture {
 protected:
  OtherPlatformsTest() { fv::platform::SimulatedSdks::Start(fv::platform::SimulationMode::Scripted); }
  ~OtherPlatformsTest() override {
    QNDIosMessage::onDeviceInfoCallback = nullptr;
    QNDIosMessage::onAttributeChangedCallback = nullptr;
  }
};

// The first init attempt puts both receivers on "QNDSdk"; the iOS one answers the five
// messages by name, in the next frame, through the SDK logger.
TEST_F(OtherPlatformsTest, IosMessagesArriveByNameOnTheSdkObject) {
  BISdk::Init("app", "key", "avst", true, "", false);
  fv::platform::SceneObject* object = fv::platform::SceneObject::Find("QNDSdk");
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetComponent<QNDIosMessage>(), nullptr);
  ASSERT_NE(object->GetComponent<QNDWebGLMessage>(), nullptr);
  std::vector<std::string> got;
  QNDIosMessage::onDeviceInfoCallback = [&](const std::optional<std::string>& t) { got.push_back("device:" + t.value_or("")); };
  QNDIos ios;
  ios.SetOnAttributeListener([&](const std::optional<std::string>& t) { got.push_back("attr:" + t.value_or("")); });
  fv::platform::ConsoleCapture capture;
  fv::platform::SendMessage("QNDSdk", "deviceInfoCallback", R"({"sdkver":"6.1.0"})");
  fv::platform::SendMessage("QNDSdk", "onAttributeCallback", R"({"af_status":"Organic"})");
  fv::platform::SendMessage("QNDSdk", "onLogIOS", "info text");
  fv::platform::SendMessage("QNDSdk", "onWarningLogIOS", "warning text");
  fv::platform::SendMessage("QNDSdk", "onErrorLogIOS", "error text");
  EXPECT_TRUE(got.empty());
  Step();
  EXPECT_THAT(got, ElementsAre(R"(device:{"sdkver":"6.1.0"})", R"(attr:{"af_status":"Organic"})"));
  EXPECT_TRUE(capture.Contains(R"([BI SDK] 回调设备信息：{"sdkver":"6.1.0"})"));
  EXPECT_TRUE(capture.Contains(R"([BI SDK] 回调归因数据：{"af_status":"Organic"})"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Log), ::testing::Contains("[BI SDK] info text"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Warning), ::testing::Contains("[BI SDK] warning text"));
  EXPECT_THAT(capture.Messages(fv::platform::LogType::Error), ::testing::Contains("[BI SDK] error text"));

  // The iOS bridge answers nothing of its own.
  bool called = false;
  ios.GetDeviceInfo([&](const std::optional<std::string>&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(ios.GetAttributeData(), "");
  EXPECT_FALSE(ios.IsUserAgreePrivatePolicy());
}

// An SDK object made without the receivers (by the legacy facade, say) gets both at the next
// init attempt, once.
TEST_F(OtherPlatformsTest, InitAddsMissingReceiversOnce) {
  fv::platform::SceneObject* object = fv::platform::SceneObject::Create("QNDSdk");
  BISdk::Init(std::nullopt, std::nullopt, std::nullopt, false, "", false);  // fails, still prepares the object
  BISdk::ResetForTests();
  BISdk::Init("app", "key", "avst", false, "", false);
  EXPECT_EQ(object->GetComponents<QNDIosMessage>().size(), 1u);
  EXPECT_EQ(object->GetComponents<QNDWebGLMessage>().size(), 1u);
}

// The default bridge: a listener gets the sample attribution at once, later the text sent;
// repeated tags are kept once and device info carries them as a JSON array.
TEST_F(OtherPlatformsTest, DefaultBridgeAnswersWithSamples) {
  DefaultPlatformAPI api;
  std::vector<std::string> got;
  auto listener = [&](const std::optional<std::string>& t) { got.push_back(t.value_or("")); };
  api.SetOnAttributeListener(listener);
  ASSERT_EQ(got.size(), 1u);
  const auto sample = nlohmann::json::parse(got[0]);
  EXPECT_EQ(sample["channel"], "appsflyer");
  EXPECT_EQ(sample["attribution"]["af_status"], "Organic");
  EXPECT_EQ(sample["attribution"]["is_first_launch"], "true");
  api.SendAttributeData(R"({"x":1})");
  api.SetOnAttributeListener(listener);
  EXPECT_EQ(got.back(), R"({"x":1})");

  const std::vector<std::string> tags{"vip", "new", "vip"};
  api.SetUserTag(&tags);
  api.SetUserTag(nullptr);
  std::string info;
  api.GetDeviceInfo([&](const std::optional<std::string>& t) { info = t.value_or(""); });
  const auto json = nlohmann::ordered_json::parse(info);
  EXPECT_EQ(json.size(), 18u);
  EXPECT_EQ(json["tags"], R"(["vip","new"])");
  EXPECT_EQ(json["sdkver"], "6.1.0");
  EXPECT_EQ(json["devicecountry"], "CN");
  api.SetUserIsAgreePrivatePolicy(true);
  EXPECT_TRUE(api.IsUserAgreePrivatePolicy());
}

}  // namespace
}  // namespace Quillon::SDK::BI

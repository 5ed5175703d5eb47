// The ad listener against the scripted ad SDK: diagnostic lines, what each result delivers
// and tracks, and bad input from the SDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/nimbo/nimbo.h"
#include "tests/platform_services/support/ads_fixture.h"

namespace com::nimbo::sdk {
namespace {

using fv::platform::ConsoleCapture;
using fv::platform::NativeSdkHost;
using fv::platform::SimulatedAdsSdk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class NimboListenerTest : public fv::services::test::AdsFixture {
 protected:
  NimboListenerTest() { NIMBO::init(true); }
  void Deliver(const char* method, std::optional<std::string> json) {
    ASSERT_TRUE(SimulatedAdsSdk::Deliver(method, std::move(json)));
    NativeSdkHost::DrainAll();
  }
};

// The diagnostic lines, exactly: the direct four carry the switch.
TEST_F(NimboListenerTest, DiagnosticLines) {
  ConsoleCapture capture;
  Deliver("onInitializationCompletion", std::nullopt);
  Deliver("onAdLoaded", "{}");
  Deliver("onAdClosed", std::nullopt);
  NIMBO::set_isCallBackOnMainThread(true);
  Deliver("onAdClicked", "x");
  Deliver("onUserEarnedReward", "{\"a\":1}");
  EXPECT_THAT(AdLines(capture), ElementsAre("【Test Filter】 onInitializationCompletion",
                                            "【Test Filter】 onAdLoaded  被调用: {} 回调走UI线程：False",
                                            "【Test Filter】 onAdClosed  被调用: ",
                                            "【Test Filter】 onAdClicked  被调用: x 回调走UI线程：True",
                                            "【Test Filter】 onUserEarnedReward  被调用: {\"a\":1}"));
}

// onAdLoaded("") with a callback: a record with every field null, at once on the SDK's
// thread, tracked at once with "is_main_thread" "0" and "result" "1".
TEST_F(NimboListenerTest, EmptyLoadedResultIsDeliveredAndTracked) {
  std::shared_ptr<NimAd> got;
  std::string thread;
  NIMBO::Callbacks().onAdLoadedAction.Set([&](std::shared_ptr<NimAd> ad) {
    got = ad;
    thread = fv::services::test::ThreadLabel();
  });
  Deliver("onAdLoaded", "");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(thread, "ads");
  EXPECT_EQ(got->positionId, std::nullopt);
  EXPECT_EQ(got->adType, std::nullopt);
  EXPECT_THAT(TrackedEvents(),
              ElementsAre(R"(AdLoadResultCallback|D|{"position_id":null,"unit_id":null,"platform_name":null,"ad_type":null,"bid":null,"result":"1","is_main_thread":"0","track_platform":"FernVale"})"));
}

// A closed ad whose callback throws: an info line with the exception, no event. The direct
// path tracks even after its callback threw.
TEST_F(NimboListenerTest, ThrowingCallbacks) {
  NIMBO::Callbacks().onAdClosedAction.Set([](std::shared_ptr<NimAd>) { throw std::runtime_error("closed broke"); });
  NIMBO::Callbacks().onAdClickedAction.Set([](std::shared_ptr<NimAd>) { throw std::runtime_error("click broke"); });
  ConsoleCapture capture;
  Deliver("onAdClosed", "{}");
  Step();
  Deliver("onAdClicked", "{}");
  const auto lines = AdLines(capture);
  EXPECT_THAT(lines, ::testing::Contains("closed broke"));
  EXPECT_THAT(lines, ::testing::Contains("click broke"));
  const auto events = TrackedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_THAT(events[0], ::testing::StartsWith("AdClickedCallback|"));
}

// "adType" "2" gives a button ad; malformed JSON is read as "{}" with a warning and still
// delivered.
TEST_F(NimboListenerTest, ButtonAdsAndMalformedJson) {
  std::vector<std::shared_ptr<NimAd>> got;
  NIMBO::Callbacks().onAdLoadedAction.Set([&](std::shared_ptr<NimAd> ad) { got.push_back(ad); });
  ConsoleCapture capture;
  Deliver("onAdLoaded", R"({"adType":"2","buttonImageUrl":"u"})");
  Deliver("onAdLoaded", "{not json");
  ASSERT_EQ(got.size(), 2u);
  auto* button = dynamic_cast<NimButtonAd*>(got[0].get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->buttonImageUrl, "u");
  EXPECT_EQ(typeid(*got[1]), typeid(NimAd));
  EXPECT_EQ(capture.Messages(fv::platform::LogType::Warning).size(), 1u);
  EXPECT_EQ(TrackedEvents().size(), 2u);
}

// No callback: only the diagnostic line, nothing parsed, delivered or tracked. A posted step
// whose slot was emptied before it ran calls and tracks nothing.
TEST_F(NimboListenerTest, UnsetCallbacksDropTheResult) {
  ConsoleCapture capture;
  Deliver("onUserEarnedReward", "{}");
  Step();
  EXPECT_THAT(AdLines(capture), ElementsAre("【Test Filter】 onUserEarnedReward  被调用: {}"));
  int calls = 0;
  NIMBO::Callbacks().onUserEarnedReward.Set([&](std::shared_ptr<NimRewardItem>) { ++calls; });
  Deliver("onUserEarnedReward", "{}");
  NIMBO::Callbacks().onUserEarnedReward.Clear();
  Step();
  EXPECT_EQ(calls, 0);
  EXPECT_THAT(TrackedEvents(), IsEmpty());
}

// Two completions post the one shared step twice; the callback runs twice, on the main thread.
TEST_F(NimboListenerTest, TwoCompletionsRunTheCallbackTwice) {
  std::vector<std::string> threads;
  NIMBO::Callbacks().onInitializationCompletion.Set([&] { threads.push_back(fv::services::test::ThreadLabel()); });
  Deliver("onInitializationCompletion", std::nullopt);
  Deliver("onInitializationCompletion", std::nullopt);
  EXPECT_THAT(threads, IsEmpty());
  Step();
  EXPECT_THAT(threads, ElementsAre("main", "main"));
}

// Arguments of the wrong kinds match no listener method: the bridge records a
// NoSuchMethodError and nothing is delivered.
TEST_F(NimboListenerTest, WrongKindsAnswerARecordedJavaException) {
  int calls = 0;
  NIMBO::Callbacks().onAdLoadedAction.Set([&](std::shared_ptr<NimAd>) { ++calls; });
  expectedProxyEscapes = 1;
  ASSERT_TRUE(SimulatedAdsSdk::DeliverArgs("onAdLoaded", {fv::platform::JavaValue(7)}));
  NativeSdkHost::DrainAll();
  EXPECT_EQ(calls, 0);
  const auto records = fv::platform::JavaCallRecorder::Records();
  ASSERT_FALSE(records.empty());
  EXPECT_THAT(records.back().exception, HasSubstr("java.lang.NoSuchMethodError"));
}

}  // namespace
}  // namespace com::nimbo::sdk

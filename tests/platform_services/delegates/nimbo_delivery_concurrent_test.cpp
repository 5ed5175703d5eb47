// The ad results under load: two SDK threads deliver results of every kind while the main
// thread replaces every registration each frame. Each result reaches exactly one script
// function, on the main thread, and each tracked event reaches the tracker exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/nimbo_delegate.h"
#include "platform_services/nimbo/nimbo.h"
#include "tests/platform_services/support/ads_fixture.h"

namespace fv::services {
namespace {

using com::nimbo::sdk::NIMBO;
using com::nimbo::sdk::NimAd;
using com::nimbo::sdk::NimRewardItem;
using platform::NativeSdkHost;
using platform::SimulatedAdsSdk;

class NimboDeliveryTest : public test::AdsFixture {};

struct Received {
  std::mutex lock;  // guards the fields: a wrongly delivered result would come off the main thread
  std::map<std::string, int> byId;
  int completions = 0;
  int offMain = 0;
};

void Note(Received& received, const std::string& id) {
  const bool onMain = test::ThreadLabel() == "main";
  std::lock_guard<std::mutex> guard(received.lock);
  ++received.byId[id];
  received.offMain += !onMain;
}

void RegisterAll(NimboDelegate& d, const std::shared_ptr<Received>& received) {
  const auto ad = [received](std::shared_ptr<NimAd> record) { Note(*received, record->positionId.value_or("?")); };
  d.Regiset_onAdLoaded(ad);
  d.Regiset_onAdFailedToLoad(ad);
  d.Regiset_onAdDisplayed(ad);
  d.Regiset_onAdClicked(ad);
  d.Regiset_onAdFailedToDisplay(ad);
  d.Regiset_onAdClosed(ad);
  d.Regiset_onUserEarnedReward(
      [received](std::shared_ptr<NimRewardItem> item) { Note(*received, item->nimPosId.value_or("?")); });
  d.Regiset_onInitializationCompletion([received] {
    const bool onMain = test::ThreadLabel() == "main";
    std::lock_guard<std::mutex> guard(received->lock);
    ++received->completions;
    received->offMain += !onMain;
  });
}

TEST_F(NimboDeliveryTest, EveryResultReachesOneScriptFunctionOnMainOnce) {
  constexpr int kPerKind = 500;
  constexpr int kBatch = 50;
  const char* kinds[] = {"onAdLoaded",          "onAdFailedToLoad", "onAdDisplayed",     "onAdClicked",
                         "onAdFailedToDisplay", "onAdClosed",       "onUserEarnedReward"};
  NIMBO::init(false);
  auto delegate = std::make_shared<NimboDelegate>();
  auto received = std::make_shared<Received>();
  RegisterAll(*delegate, received);  // a result that finds no callback would be dropped
  for (int start = 0; start < kPerKind; start += kBatch) {
    for (int n = start; n < start + kBatch; ++n) {
      const char* thread = n % 2 ? "ads-b" : "ads-a";
      for (const char* kind : kinds) {
        const std::string id = std::string(kind) + "-" + std::to_string(n);
        const nlohmann::json json = {{"positionId", id}, {"nimPosId", id}};
        ASSERT_TRUE(SimulatedAdsSdk::Deliver(kind, json.dump(), thread));
      }
      ASSERT_TRUE(SimulatedAdsSdk::Deliver("onInitializationCompletion", std::nullopt, thread));
    }
    // The threads deliver while every registration is replaced, frame after frame.
    for (int frame = 0; frame < 4; ++frame) {
      RegisterAll(*delegate, received);
      Step();
    }
  }
  NativeSdkHost::DrainAll();
  Step();
  Step();

  std::lock_guard<std::mutex> guard(received->lock);
  EXPECT_EQ(received->offMain, 0);
  EXPECT_EQ(received->completions, kPerKind);
  std::map<std::string, int> tracked;
  for (const std::string& event : TrackedEvents()) {
    const auto json = nlohmann::json::parse(event.substr(event.find("|D|") + 3));
    ++tracked[json["position_id"].get<std::string>()];
  }
  int wrong = 0;
  for (const char* kind : kinds) {
    for (int n = 0; n < kPerKind; ++n) {
      const std::string id = std::string(kind) + "-" + std::to_string(n);
      const auto got = received->byId.find(id);
      const auto sent = tracked.find(id);
      wrong += got == received->byId.end() || got->second != 1 || sent == tracked.end() || sent->second != 1;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(received->byId.size(), std::size(kinds) * static_cast<std::size_t>(kPerKind));
  EXPECT_EQ(tracked.size(), std::size(kinds) * static_cast<std::size_t>(kPerKind));
}

}  // namespace
}  // namespace fv::services

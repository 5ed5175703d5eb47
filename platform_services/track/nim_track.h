#pragma once
// Ad results as tracking events: the record's parameter map, then "is_main_thread" when
// given, sent through the tracker the ad facade made at its initialisation.
//
//   NIMTrack::TrackCallbackResponse("AdLoadResultCallback", *ad, /*isMainThread=*/false);
//
// Ad map: "position_id", "unit_id", "platform_name", "ad_type", "bid", "result" ("1", or "0"
// with an error record, then "error_code" and "error_des"). Reward map: "position_id",
// "unit_id", "platform_name", "bid", "reward_type", "reward_amount". Missing fields stay
// null. Before any initialisation there is no tracker and nothing is sent.
//
// Threads: any. `adHubInstance` is a shared hold that each initialisation swaps, so a send
// on the SDK's thread keeps alive the tracker it started with.

#include <memory>
#include <string>

#include "platform_services/common/value_dictionary.h"
#include "platform_services/nimbo/nim_records.h"
#include "platform_services/track/track_sdk.h"

namespace com::nimbo::sdk::Track {

using CorvinaGames::SDK::Track::QNATrackSDK;
using fv::services::ValueDictionary;

class NIMTrack {
 public:
  static std::shared_ptr<QNATrackSDK> adHubInstance();
  static void set_adHubInstance(std::shared_ptr<QNATrackSDK> tracker);

  static void TrackEvent(const std::string& eventName, ValueDictionary* parameters);
  static void TrackCallbackResponse(const std::string& eventName, const NimAd& ad);
  static void TrackCallbackResponse(const std::string& eventName, const NimAd& ad, bool isMainThread);
  static void TrackCallbackResponse(const std::string& eventName, const NimRewardItem& item);
  static void TrackCallbackResponse(const std::string& eventName, const NimRewardItem& item, bool isMainThread);

  static ValueDictionary FormatDictionaryForAd(const NimAd& ad);
  static ValueDictionary FormatDictionaryRewardItem(const NimRewardItem& item);
};

}  // namespace com::nimbo::sdk::Track

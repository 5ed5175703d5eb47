/*
 * Turns ad and reward records into parameter maps and sends them through one process-wide tracker.
 * The callback overloads build a map, add the thread mark if they were given one, and pass it to
 * `Send`, which takes its own hold on the tracker and drops the event when there is none. The lock
 * covers only the reading or swapping of the pointer, never the sending.
 */
#include "platform_services/track/nim_track.h"

#include <mutex>

#include "platform_services/common/facade_resets.h"

namespace com::nimbo::sdk::Track {
namespace {

using fv::services::BoxedValue;

struct Hold {
  std::mutex lock;  // guards tracker (the pointer; the tracker is safe to use from any thread)
  std::shared_ptr<QNATrackSDK> tracker;
};
// Both statics are made once, on the first call. The reset handler itself comes back through
// `TrackerHold`, so it must not run until this first initialisation has finished.
Hold& TrackerHold() {
  static Hold hold;
  static const bool s_Reset =
      fv::services::FacadeResets::Register("NIMTrack", [] { NIMTrack::set_adHubInstance(nullptr); });
  (void)s_Reset;
  return hold;
}

// An unset text becomes a default `BoxedValue`, so its key still goes into the map.
BoxedValue Value(const Text& text) { return text ? BoxedValue(*text) : BoxedValue(); }

// The map is taken by value, so the "track_platform" entry the tracker adds lands in this copy and
// no caller sees it.
void Send(const std::string& eventName, ValueDictionary map) {
  if (const auto tracker = NIMTrack::adHubInstance()) tracker->TrackEvent(eventName, &map);
}

}  // namespace

std::shared_ptr<QNATrackSDK> NIMTrack::adHubInstance() {
  Hold& hold = TrackerHold();
  std::lock_guard<std::mutex> guard(hold.lock);
  return hold.tracker;
}

void NIMTrack::set_adHubInstance(std::shared_ptr<QNATrackSDK> tracker) {
  Hold& hold = TrackerHold();
  std::lock_guard<std::mutex> guard(hold.lock);
  // The swap leaves the old tracker in the parameter, which outlives the guard. If this was the
  // last hold, the tracker is destroyed after the lock is released.
  hold.tracker.swap(tracker);
}

void NIMTrack::TrackEvent(const std::string& eventName, ValueDictionary* parameters) {
  // Passes the caller's own map on, so additions made by the tracker do show up in it; null is
  // allowed, as the tracker puts an empty map in its place.
  if (const auto tracker = adHubInstance()) tracker->TrackEvent(eventName, parameters);
}

void NIMTrack::TrackCallbackResponse(const std::string& eventName, const NimAd& ad) { Send(eventName, FormatDictionaryForAd(ad)); }

void NIMTrack::TrackCallbackResponse(const std::string& eventName, const NimAd& ad, bool isMainThread) {
  ValueDictionary map = FormatDictionaryForAd(ad);
  map.Set("is_main_thread", isMainThread ? "1" : "0");
  Send(eventName, std::move(map));
}

void NIMTrack::TrackCallbackResponse(const std::string& eventName, const NimRewardItem& item) {
  Send(eventName, FormatDictionaryRewardItem(item));
}

void NIMTrack::TrackCallbackResponse(const std::string& eventName, const NimRewardItem& item, bool isMainThread) {
  ValueDictionary map = FormatDictionaryRewardItem(item);
  map.Set("is_main_thread", isMainThread ? "1" : "0");
  Send(eventName, std::move(map));
}

// An ad without an error gives six entries, one with an error gives eight. "unit_id" is read from
// `platformId` here but from `platformPosId` for a reward.
ValueDictionary NIMTrack::FormatDictionaryForAd(const NimAd& ad) {
  ValueDictionary map;
  map.Set("position_id", Value(ad.positionId));
  map.Set("unit_id", Value(ad.platformId));
  map.Set("platform_name", Value(ad.platformDesc));
  map.Set("ad_type", Value(ad.adType));
  map.Set("bid", Value(ad.bid));
  // Sent as text, like "is_main_thread", and not as a number or a boolean.
  map.Set("result", ad.error ? "0" : "1");
  if (ad.error) {
    map.Set("error_code", Value(ad.error->code));
    map.Set("error_des", Value(ad.error->message));
  }
  return map;
}

ValueDictionary NIMTrack::FormatDictionaryRewardItem(const NimRewardItem& item) {
  ValueDictionary map;
  map.Set("position_id", Value(item.nimPosId));
  map.Set("unit_id", Value(item.platformPosId));
  map.Set("platform_name", Value(item.platform));
  map.Set("bid", Value(item.bid));
  map.Set("reward_type", Value(item.rewardType));
  map.Set("reward_amount", Value(item.rewardAmount));
  return map;
}

}  // namespace com::nimbo::sdk::Track

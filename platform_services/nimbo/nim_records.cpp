/*
 * Turns the ad SDK's JSON result texts into records and writes records back as JSON text. Reading
 * parses the text once through ObjectOf, then copies one key at a time through Field, so a bad key
 * costs that field and not the record. Writing fills an ordered object through Value and ends in
 * Dump, so the keys come out in the order they are assigned. The functions share no state.
 */
#include "platform_services/nimbo/nim_records.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/serialization/json_object_mapper.h"
#include "platform_services/track/nim_sdk_logger.h"

namespace com::nimbo::sdk {
namespace {

using Json = nlohmann::ordered_json;

// The result text as a JSON object; anything else is "{}" (null and empty text silently).
Json ObjectOf(const Text& json) {
  if (!json || json->empty()) return Json::object();
  Json tree;
  std::string error;
  if (!fv::platform::JsonObjectMapper::ParseText(*json, tree, error) || !tree.is_object()) {
    SDKLogger::LogWarning("result is not a JSON object, read as {}: " + *json);
    return Json::object();
  }
  return tree;
}

Text Field(const Json& object, const char* key) {
  // Numbers are not converted: "bid": 0.5 reads as null, "bid": "0.5" as the text.
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Null text is written as JSON null, not dropped, so the key set is the same for every record of a
// type.
Json Value(const Text& text) { return text ? Json(*text) : Json(nullptr); }

void ReadAd(const Json& object, NimAd& ad) {
  ad.positionId = Field(object, "positionId");
  ad.adType = Field(object, "adType");
  ad.platformId = Field(object, "platformId");
  ad.platformDesc = Field(object, "platformDesc");
  ad.bid = Field(object, "bid");
  auto error = object.find("error");
  // An error object without "code" still makes an error record, with a null code.
  if (error != object.end() && error->is_object()) ad.error = NimError{Field(*error, "code"), Field(*error, "message")};
}

Json WriteAd(const NimAd& ad) {
  Json out = Json::object();
  out["positionId"] = Value(ad.positionId);
  out["adType"] = Value(ad.adType);
  out["platformId"] = Value(ad.platformId);
  out["platformDesc"] = Value(ad.platformDesc);
  out["bid"] = Value(ad.bid);
  out["error"] = ad.error ? Json{{"code", Value(ad.error->code)}, {"message", Value(ad.error->message)}} : Json(nullptr);
  return out;
}

// Indent -1 writes a single line. The replace handler puts U+FFFD where a text holds invalid
// UTF-8; the default handler would throw out of ToString.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string NimAdType::convertAdTypeIOS(const Text& adType) {
  // Names match by exact case: "REWARD_VIDEO" gives "4", "reward_video" gives "-1".
  if (!adType) return std::string(UNKOWN);
  if (*adType == "INTERSTITIAL") return std::string(INTERSTITIALAD);
  if (*adType == "BANNER") return std::string(BANNERAD);
  if (*adType == "NATIVE") return std::string(NATIVEAD);
  if (*adType == "REWARD_VIDEO") return std::string(REWARDEDAD);
  if (*adType == "BUTTON") return std::string(BUTTONAD);
  return std::string(UNKOWN);
}

std::shared_ptr<NimAd> NimAd::Parse(const Text& json) {
  const Json object = ObjectOf(json);
  const Text type = Field(object, "adType");
  // A null type is unequal to any code, so it falls through to the plain NimAd. Codes are
  // compared, not the iOS names: "BUTTON" also gives a plain NimAd.
  if (type == NimAdType::BUTTONAD) {
    auto ad = std::make_shared<NimButtonAd>();
    ReadAd(object, *ad);
    ad->buttonImageUrl = Field(object, "buttonImageUrl");
    return ad;
  }
  if (type == NimAdType::NATIVEAD) {
    auto ad = std::make_shared<NimNativeAd>();
    ReadAd(object, *ad);
    ad->nativeAd = Field(object, "nativeAd");
    return ad;
  }
  auto ad = std::make_shared<NimAd>();
  ReadAd(object, *ad);
  return ad;
}

std::shared_ptr<NimAd> NimAd::ParsePlain(const Text& json) {
  auto ad = std::make_shared<NimAd>();
  // With "adType" "2" the result is still a NimAd, so its ToString writes no "buttonImageUrl".
  ReadAd(ObjectOf(json), *ad);
  return ad;
}

std::string NimAd::ToString() const { return Dump(WriteAd(*this)); }

std::string NimButtonAd::ToString() const {
  Json out = WriteAd(*this);
  // Added after WriteAd, so this key follows "error".
  out["buttonImageUrl"] = Value(buttonImageUrl);
  return Dump(out);
}

std::string NimNativeAd::ToString() const {
  Json out = WriteAd(*this);
  out["nativeAd"] = Value(nativeAd);
  return Dump(out);
}

std::shared_ptr<NimRewardItem> NimRewardItem::Parse(const Text& json) {
  const Json object = ObjectOf(json);
  auto item = std::make_shared<NimRewardItem>();
  item->platform = Field(object, "platform");
  item->nimPosId = Field(object, "nimPosId");
  item->platformPosId = Field(object, "platformPosId");
  item->rewardType = Field(object, "rewardType");
  item->rewardAmount = Field(object, "rewardAmount");
  item->bid = Field(object, "bid");
  return item;
}

std::string NimRewardItem::ToString() const {
  Json out = Json::object();
  out["platform"] = Value(platform);
  out["nimPosId"] = Value(nimPosId);
  out["platformPosId"] = Value(platformPosId);
  out["rewardType"] = Value(rewardType);
  out["rewardAmount"] = Value(rewardAmount);
  out["bid"] = Value(bid);
  return Dump(out);
}

}  // namespace com::nimbo::sdk

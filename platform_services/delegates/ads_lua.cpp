/*
 * Exposes the ad delegate and its records to Lua by registering each type under its script names.
 * A script call enters through an AdsDelegate method, is cast down by Ads to NimboDelegate and
 * forwarded. Results go the other way: a script function is wrapped in a native callback and
 * handed to the delegate, and ads are turned into their concrete record type before the function
 * sees them.
 */
#include "platform_services/delegates/ads_lua.h"

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/delegates/nimbo_delegate.h"

namespace fv::services {
namespace {

using com::nimbo::sdk::NimAd;
using com::nimbo::sdk::NimButtonAd;
using com::nimbo::sdk::NimError;
using com::nimbo::sdk::NimNativeAd;
using com::nimbo::sdk::NimRewardItem;
using com::nimbo::sdk::Text;

// The hub holds the delegate as its interface; every member here belongs to the ad delegate.
NimboDelegate& Ads(AdsDelegate& d) {
  // The cast is checked on each call, so a script that holds some other AdsDelegate gets an
  // exception before any member is touched.
  auto* ads = dynamic_cast<NimboDelegate*>(&d);
  if (!ads) throw std::invalid_argument("this AdsDelegate is not the ad delegate");
  return *ads;
}

// std::any remembers the static type it was built from, not the object's dynamic type, so each
// branch returns a pointer already cast to the record's own class. Returning `ad` directly would
// present a plain NimAd and hide ButtonImageUrl or NativeAd. A null ad fails both casts and goes
// on as a null NimAd pointer.
std::any AsMostDerived(const std::shared_ptr<NimAd>& ad) {
  if (auto button = std::dynamic_pointer_cast<NimButtonAd>(ad)) return button;
  if (auto native = std::dynamic_pointer_cast<NimNativeAd>(ad)) return native;
  return ad;
}

// A nil function gives an empty callback: the wrapper's call fails and the dispatcher logs it.
NimboDelegate::AdScriptCallback AdCallback(platform::ACTION_SYSOBJECT fn) {
  if (!fn) return nullptr;
  return [fn](std::shared_ptr<NimAd> ad) { fn(AsMostDerived(ad)); };
}

// The registering member is a template argument, so each instantiation is an ordinary function
// with no captured state. The reward and initialisation events carry other arguments and wrap
// their callbacks in BindAds.
template <void (NimboDelegate::*Register)(NimboDelegate::AdScriptCallback)>
void RegisterFromScript(AdsDelegate& d, platform::ACTION_SYSOBJECT fn) {
  (Ads(d).*Register)(AdCallback(std::move(fn)));
}

}  // namespace

void BindAds(platform::LuaEnv& env) {
  platform::LuaClass<NimError>(env, "NimError").Field("Code", &NimError::code).Field("Message", &NimError::message);
  // Error is held as an optional value, and the getter hands out a fresh copy or a null pointer.
  // After `local e = ad.Error; e.Code = 5` the ad still has its old code until `ad.Error = e`
  // writes the copy back.
  platform::LuaClass<NimAd>(env, "NimAd")
      .Field("PositionId", &NimAd::positionId)
      .Field("AdType", &NimAd::adType)
      .Field("PlatformId", &NimAd::platformId)
      .Field("PlatformDesc", &NimAd::platformDesc)
      .Field("Bid", &NimAd::bid)
      .Property(
          "Error",
          [](const NimAd& ad) { return ad.error ? std::make_shared<NimError>(*ad.error) : std::shared_ptr<NimError>(); },
          [](NimAd& ad, std::shared_ptr<NimError> error) {
            // A null pointer empties the optional; otherwise the record is copied, so later edits
            // to the script's error object leave the ad alone.
            ad.error = error ? std::optional<NimError>(*error) : std::nullopt;
          })
      .Method("ToString", [](const NimAd& ad) { return ad.ToString(); });
  platform::LuaClass<NimButtonAd>(env, "NimButtonAd").Base<NimAd>().Field("ButtonImageUrl", &NimButtonAd::buttonImageUrl);
  platform::LuaClass<NimNativeAd>(env, "NimNativeAd").Base<NimAd>().Field("NativeAd", &NimNativeAd::nativeAd);
  platform::LuaClass<NimRewardItem>(env, "NimRewardItem")
      .Field("Platform", &NimRewardItem::platform)
      .Field("NimPosId", &NimRewardItem::nimPosId)
      .Field("PlatformPosId", &NimRewardItem::platformPosId)
      .Field("RewardType", &NimRewardItem::rewardType)
      .Field("RewardAmount", &NimRewardItem::rewardAmount)
      .Field("Bid", &NimRewardItem::bid)
      .Method("ToString", [](const NimRewardItem& item) { return item.ToString(); });

  // The quoted names are what scripts look up, so their spelling, Regiset_ included, has to stay
  // even if a native member is renamed. ScreenId and BannerId have a getter alone, while isInit
  // and onShowReward can also be assigned.
  platform::LuaClass<AdsDelegate>(env, "AdsDelegate")
      .Method("InitSDK", [](AdsDelegate& d) { Ads(d).InitSDK(); })
      .Method("Regiset_onAdLoaded", &RegisterFromScript<&NimboDelegate::Regiset_onAdLoaded>)
      .Method("Regiset_onAdFailedToLoad", &RegisterFromScript<&NimboDelegate::Regiset_onAdFailedToLoad>)
      .Method("Regiset_onAdClicked", &RegisterFromScript<&NimboDelegate::Regiset_onAdClicked>)
      .Method("Regiset_onAdClosed", &RegisterFromScript<&NimboDelegate::Regiset_onAdClosed>)
      .Method("Regiset_onAdDisplayed", &RegisterFromScript<&NimboDelegate::Regiset_onAdDisplayed>)
      .Method("Regiset_onAdFailedToDisplay", &RegisterFromScript<&NimboDelegate::Regiset_onAdFailedToDisplay>)
      .Method("Regiset_onUserEarnedReward",
              [](AdsDelegate& d, platform::Action<std::shared_ptr<NimRewardItem>> fn) {
                // The callback stays empty for a nil function; wrapping it regardless would give
                // the delegate a callback that looks set but has nothing to call.
                NimboDelegate::RewardScriptCallback callback;
                if (fn) callback = [fn](std::shared_ptr<NimRewardItem> item) { fn(std::move(item)); };
                Ads(d).Regiset_onUserEarnedReward(std::move(callback));
              })
      .Method("Regiset_onInitializationCompletion",
              [](AdsDelegate& d, platform::ACTION fn) {
                NimboDelegate::ScriptAction callback;
                if (fn) callback = [fn] { fn(); };
                Ads(d).Regiset_onInitializationCompletion(std::move(callback));
              })
      .Method("PreLoadAd", [](AdsDelegate& d) { Ads(d).PreLoadAd(); })
      .Method("IsCached", [](AdsDelegate& d, const Text& id) { return Ads(d).IsCached(id); })
      .Method("DisplayAd", [](AdsDelegate& d, const Text& id) { Ads(d).DisplayAd(id); })
      .Method("GetEcpm", [](AdsDelegate& d, const Text& id) { return Ads(d).GetEcpm(id); })
      .Method("DisplayBanner",
              [](AdsDelegate& d, const std::string& id, const std::string& position, const std::string& size) {
                Ads(d).DisplayBanner(id, position, size);
              })
      .Method("CloseBanner", [](AdsDelegate& d, const Text& id) { Ads(d).CloseBanner(id); })
      .Method("showTestAdView", [](AdsDelegate& d) { Ads(d).showTestAdView(); })
      .Method("ShowReward", [](AdsDelegate& d) { Ads(d).ShowReward(); })
      .Method("SetShare", [](AdsDelegate& d, bool value, bool defaultValue) { Ads(d).SetShare(value, defaultValue); })
      .Method("isNeedShowUIForUMP", [](AdsDelegate& d) { return Ads(d).isNeedShowUIForUMP(); })
      .Method("displaySettingsUMP", [](AdsDelegate& d) { Ads(d).displaySettingsUMP(); })
      .Method("setLogPrintEnable", [](AdsDelegate& d, bool value) { Ads(d).setLogPrintEnable(value); })
      .Property("ScreenId", [](AdsDelegate& d) { return Ads(d).ScreenId(); })
      .Property("BannerId", [](AdsDelegate& d) { return Ads(d).BannerId(); })
      .Property("isInit", [](AdsDelegate& d) { return Ads(d).isInit(); },
                [](AdsDelegate& d, bool value) { Ads(d).set_isInit(value); })
      .Property("onShowReward", [](AdsDelegate& d) { return Ads(d).onShowReward; },
                [](AdsDelegate& d, platform::ACTION fn) { Ads(d).onShowReward = std::move(fn); });
}

}  // namespace fv::services

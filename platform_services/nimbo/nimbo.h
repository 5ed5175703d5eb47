#pragma once
// The ad mediation facade: initialisation state, the settings asset "CvnADSSettings", the
// switches, the result callbacks, and the component on the kept object "NIMBO" that gives
// the facade a frame step and a quit hook. Every native call goes through `NIMBOAndroid`.
//
//   NIMBO::init(false);                  // from "CvnADSSettings" and "QNSDKCommonSettings"
//   NIMBO::Callbacks().onAdLoadedAction.Set([](std::shared_ptr<NimAd> ad) { ... });
//   NIMBO::loadAd("1312");
//
// Guarded operations refuse before a successful init with "NIMBO: SDK not init ."; a null
// or empty placement id writes "严重错误： 传入的广告位不合法" and sends nothing. All lines go
// through the ad SDK logger, which init sets from its debug flag (the game passes false).
// `isInit` is set as soon as the native "init" returns, not when the SDK reports completion.
// A second init repeats every step: a new tracker, a new listener, a new native "init".
// The SDK token reaches only the native "init", marked secret, so no record or line holds it.
//
// The result callbacks live in process-wide slots, not in the component: the listener reads
// them on the SDK's thread without touching the engine object (which is made on the main
// thread and destroyed at quit while results may still arrive). A registration racing a
// result gives that one result to the old or the new callback, never a torn one.
//
// Threads: the operations and `getInstance` on the main thread; `Callbacks()`,
// `isCallBackOnMainThread` and `isInit()` from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/native/java_bridge.h"
#include "platform/serialization/json_members.h"
#include "platform_services/common/callback_slot.h"
#include "platform_services/nimbo/nim_records.h"
#include "sdk_core/settings/comm_setting.h"

namespace com::nimbo::sdk {

// --- the settings asset "CvnADSSettings" ---

struct InitParam {
  std::string key;
};

struct AdInfoData {
  std::string posId;
  std::string mediationPosId;
  std::string adType;
  bool operator==(const AdInfoData&) const = default;
};

struct MediationConfig {
  InitParam initParam;
  std::vector<AdInfoData> AdInfos;
  bool mediation_enable = false;
  bool facebook_enable = false;
  bool admob_enable = false;
  std::string admob_appId;
  bool engineAD_enable = false;
  bool applovin_enable = false;
  std::string applovin_sdkKey;
  bool ironSrc_enable = false;
  bool arlington_enable = false;
  bool mopub_enable = false;
  bool tapjoy_enable = false;
  bool chartboost_enable = false;
  bool pangle_enable = false;
  bool vungle_enable = false;
  bool adcolony_enable = false;
  bool mintegral_enable = false;
  bool fyber_enable = false;
  bool reklamup_enable = false;
  bool helium_enable = false;
};

struct NimData {
  bool facebook_enable = false;
  bool admob_enable = false;
  std::string admob_appId;
  bool engineAD_enable = false;
  std::string engineAD_gameId;
  bool applovin_enable = false;
  std::string applovin_sdkKey;
  bool ironSrc_enable = false;
  std::string ironSrc_appKey;
  bool arlington_enable = false;
  std::string arlington_appId;
  bool mopub_enable = false;
  std::string mopub_appId;
  bool tapjoy_enable = false;
  std::string tapjoy_appId;
  bool chartboost_enable = false;
  std::string chartboost_appId;
  std::string chartboost_appSignature;
  bool pangle_enable = false;
  std::string pangle_appId;
  bool vungle_enable = false;
  std::string vungle_appId;
  bool adcolony_enable = false;
  std::string adcolony_appId;
  bool mintegral_enable = false;
  std::string mintegral_appId;
  std::string mintegral_apiKey;
  bool fyber_enable = false;
  std::string fyber_appId;
  bool reklamup_enable = false;
  bool helium_enable = false;
  std::string helium_appId;
  std::string helium_appSignature;
};

struct CvnNimAdData {
  std::string LastTime;
  std::string sdkSecret;  // the SDK token: never logged
  MediationConfig AdmobConfig;
  MediationConfig MaxConfig;
  NimData NimAdConfig;
  bool IsValid() const { return !LastTime.empty(); }
};

class CvnADsSettings : public fv::QNSDK::Plugin::CommSettings::BaseSetting {
 public:
  static constexpr std::string_view AssetName = "CvnADSSettings";
  static const fv::QNSDK::Plugin::TypeInfo& StaticType();
  const fv::QNSDK::Plugin::TypeInfo& GetType() const override { return StaticType(); }
  fv::platform::JsonReadResult ReadFields(const nlohmann::json& fields) override;

  std::string gameID;
  std::string appIdAndroid;
  std::string appIdIos;
  CvnNimAdData ios;
  CvnNimAdData android;
};

namespace AdSetting {
// The mediation record sent at initialisation.
struct MediationInfo {
  bool AdmobMediationEnable = false;
  std::vector<AdInfoData> admobAdList;
  bool MaxMediationEnable = false;
  std::vector<AdInfoData> maxAdList;
  // The mapper's JSON: exactly these four keys.
  std::string toJson() const;
};
}  // namespace AdSetting

// --- the facade ---

using AdCallback = std::function<void(std::shared_ptr<NimAd>)>;
using RewardCallback = std::function<void(std::shared_ptr<NimRewardItem>)>;

struct NimboCallbacks {
  fv::services::CallbackSlot<void()> onInitializationCompletion;
  fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)> onAdClosedAction;
  fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)> onAdFailedToLoadAction;
  fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)> onAdFailedToDisplayAction;
  fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)> onAdDisplayedAction;
  fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)> onAdLoadedAction;
  fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)> onAdClickedAction;
  fv::services::CallbackSlot<void(std::shared_ptr<NimRewardItem>)> onUserEarnedReward;
};

class NIMBO : public fv::platform::Component {
 public:
  static constexpr std::string_view sdkVer = "2.1.0";
  static constexpr std::string_view kObjectName = "NIMBO";
  using Entry = std::function<void(const std::string& gameTime)>;

  // The component on "NIMBO" (made, with the iOS message component, and kept across scene
  // changes when there is none), after making sure the SDK action queue exists.
  static NIMBO* getInstance();
  static void init(bool isDebug);
  static void init(const Text& gameId, const Text& appId, const Text& sdkToken, const Text& publicKey,
                   const std::string& mediationConfigJson, bool isDebug);
  static bool checkInitParams(const Text& appId);
  static bool checkAvailable();

  static void loadAd(const Text& adSpaceId);
  static bool isLoaded(const Text& adSpaceId);
  static void displayAd(const Text& adSpaceId);
  static std::string fetchAdEcpm(const Text& adSpaceId);
  static void loadBanner(const Text& adSpaceId);
  static void displayBanner(const Text& adSpaceId);
  static void hideBanner(const Text& adSpaceId);
  static void showTestAdView();
  static bool isNeedShowUIForUMP();
  static void displaySettingsUMP();
  static void setUserTags(const std::optional<std::vector<std::string>>& tags);
  static int getConsentStateAboutCCPA();
  static int getConsentStateAboutGDPR();
  static void setUserConsentSharePrivacyAboutCCPA(bool isShare);
  static void setUserConsentSharePrivacyAboutGDPR(bool isShare);
  static std::string getWebViewInfo();
  static void setLogPrintEnable(bool enable);
  static void CallEarnedRewardAndClose() {}

  static bool isInit() { return s_IsInit.load(); }
  static std::shared_ptr<CvnADsSettings> setting();
  static bool isCallBackOnMainThread() { return s_IsCallBackOnMainThread.load(); }
  static void set_isCallBackOnMainThread(bool value) { s_IsCallBackOnMainThread.store(value); }
  static NimboCallbacks& Callbacks();

  // The frame step's list: nothing in the system adds to it; tests do.
  static void AddAction(Entry entry);

  void Update() override;
  void OnApplicationQuit() override;

  // The facade as a fresh process has it (registered with FacadeResets).
  static void ResetForTests();

 private:
  static inline std::atomic<bool> s_IsInit{false};
  static inline std::atomic<bool> s_IsCallBackOnMainThread{false};
};

// The Android bridge: one static per native call, each returning the native result as it is.
class NIMBOAndroid {
 public:
  static void Init(const Text& gameId, const Text& appId, const Text& sdkToken, const Text& publicKey,
                   const std::string& mediationConfigJson, bool isDebug);
  static void setAdListener(std::shared_ptr<fv::platform::JavaProxy> listener);
  static void loadAd(const Text& adSpaceId);
  static bool isLoaded(const Text& adSpaceId);
  static void displayAd(const Text& adSpaceId);
  static std::string fetchAdEcpm(const Text& adSpaceId);
  static void displayBanner(const Text& adSpaceId);
  static void hideBanner(const Text& adSpaceId);
  static void displayTestView();
  static bool isNeedShowUIForUMP();
  static void displaySettingsUMP();
  static void setUserTags(const std::string& tags);
  static int GetConsentStateAboutCcpa();
  static int GetConsentStateAboutGdpr();
  static void SetIsAgreePrivacyAboutCcpa(bool isShare);
  static void SetIsAgreePrivacyAboutGdpr(bool isShare);
  static std::string getWebViewInfo();
  static void setTestModel(const std::string& env);
  static void onDestroy();

  static void ResetForTests();
};

}  // namespace com::nimbo::sdk

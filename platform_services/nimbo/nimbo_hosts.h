#pragma once
// The ad SDK on the other hosts: the iOS bridge (every operation a stub), the component on
// "NIMBO" that receives the iOS SDK's named messages, and the editor's simulator of the
// native SDK (fixed sample records, consent choices in the preferences).
//
// iOS messages (main thread, as named messages arrive): each ad message acts only with a
// text and its facade callback set; it reads the record (no button or native re-read, no
// "{}" for malformed text beyond what every record read does), calls the callback at once
// and then sends the event without "is_main_thread". Their exceptions are not caught here
// (the named-message delivery writes them).
//
// Simulator: loadAd/displayAd deliver through the loaded/displayed callbacks as the listener
// delivers a direct result (posted with the main-thread switch on, else at once), untracked;
// onUserEarnedReward and onAdClosed post through the SDK action queue. The sample records
// name a network of our own ("SampleNetwork").
//
// Threads: main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform_services/nimbo/nim_records.h"

namespace com::nimbo::sdk {

class NimbOIOS {
 public:
  static void Init(const Text&, const Text&, const Text&, const Text&, const std::string&, bool) {}
  static void DisplayTestView() {}
  static void SetUserTags(const std::string&) {}
  static void displaySettingsUMP() {}
  static bool isNeedShowUIForUMP() { return false; }
  static void LoadAD(const Text&) {}
  static void DisplayAD(const Text&) {}
  static bool IsLoaded(const Text&) { return false; }
  static std::string fetchAdEcpm(const Text&) { return "0"; }
  static void LoadBanner(const Text&) {}
  static void DisplayBanner(const Text&) {}
  static void HideBanner(const Text&) {}
  static void GetBannerHeight(const Text&, std::function<void(float)>) {}
  static int GetConsentStateAboutCCPA() { return 0; }
  static int GetConsentStateAboutGDPR() { return 0; }
  static void SetIsAgreePrivacyAboutCCPA(bool) {}
  static void SetIsAgreePrivacyAboutGDPR(bool) {}
};

class NimbOIOSMessage : public fv::platform::Component {
 public:
  bool OnMessage(std::string_view method, std::string_view text) override;
  // The handlers by name; `text` null as the iOS SDK may send it.
  void onAdLoaded(const Text& text);
  void onAdFailed(const Text& text);
  void onAdClosed(const Text& text);
  void onAdClicked(const Text& text);
  void onAdDisplayed(const Text& text);
  void onAdDisplayedFailed(const Text& text);
  void onAdUserEarnedReward(const Text& text);
  void onInitializationCompletion(const Text& text);
  void Xcode2EngineLog(const std::string& text);
  void EnginePrint(const std::string& text);
  void Xcode2EngineWarningLog(const std::string& text);
  void Xcode2EngineErrorLog(const std::string& text);
};

class NimboDefault {
 public:
  static constexpr std::string_view kSampleUnitId = "sample-unit-0001";
  static constexpr std::string_view kSampleNetwork = "SampleNetwork";
  static std::string SampleAdJson();
  static std::string SampleRewardJson();

  static void init(const Text& gameId, const Text& appKey, const Text& sdkToken, const Text& privateKey, bool isDebug);
  static void showTestAdView();
  static void loadBanner(const Text& id);
  static void hideBanner(const Text& id);
  static void displayBanner(const Text& id);
  static void setUserTags(const std::string& tags);
  static void getBannerHeight(const Text& id, std::function<void(float)> callback);
  static void loadAds(const std::vector<std::string>& ids);
  static void loadAd(const Text& id);
  static void displayAd(const Text& id);
  static bool isLoaded(const Text& id);
  static std::string fetchAdEcpm(const Text& id);
  static int getConsentStateAboutCCPA();
  static int getConsentStateAboutGDPR();
  static void setUserConsentSharePrivacyAboutCCPA(bool isShare);
  static void setUserConsentSharePrivacyAboutGDPR(bool isShare);
  static void onUserEarnedReward();
  static void onAdClosed();

  static bool isload();
  static Text platformPosId();
  static void ResetForTests();
};

}  // namespace com::nimbo::sdk

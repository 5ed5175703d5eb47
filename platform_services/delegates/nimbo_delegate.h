#pragma once
// The game's ad delegate: the hub's `nimboDelegate` (made only when the switch "Ad" is on),
// the scripts' one way to the ad facade. Each registration replaces the facade's callback
// for its result with a wrapper that posts the script callback, with the record, to the
// main-thread dispatcher: on the main thread it runs inside the facade's call, from an SDK
// thread in the dispatcher's next frame step. So a script function never runs on an SDK
// thread.
//
//   delegate->InitSDK();                          // isInit once the SDK reports completion
//   delegate->Regiset_onUserEarnedReward([](auto item) { ... });
//   delegate->PreLoadAd();                        // "1312"
//   delegate->DisplayAd("1312");                  // only when it is loaded
//
// `isInit` becomes true only through the completion action `InitSDK` installs; a later
// `Regiset_onInitializationCompletion` replaces it. An empty callback installs a wrapper
// whose call fails when a result arrives; the dispatcher logs it.
//
// Threads: the operations on the main thread; the wrappers on any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/hub/platform_delegates.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/nimbo/nim_records.h"

namespace fv::services {

class NimboDelegate : public AdsDelegate {
 public:
  using AdScriptCallback = std::function<void(std::shared_ptr<com::nimbo::sdk::NimAd>)>;
  using RewardScriptCallback = std::function<void(std::shared_ptr<com::nimbo::sdk::NimRewardItem>)>;
  using ScriptAction = std::function<void()>;

  static constexpr const char* kScreenId = "1312";
  static constexpr const char* kBannerId = "110";

  // The operations in the interface's slot order.
  void InitSDK();
  void Regiset_onAdLoaded(AdScriptCallback callback);
  void Regiset_onAdFailedToLoad(AdScriptCallback callback);
  void Regiset_onAdClicked(AdScriptCallback callback);
  void Regiset_onAdClosed(AdScriptCallback callback);
  void Regiset_onAdDisplayed(AdScriptCallback callback);
  void Regiset_onAdFailedToDisplay(AdScriptCallback callback);
  void Regiset_onUserEarnedReward(RewardScriptCallback callback);
  void Regiset_onInitializationCompletion(ScriptAction callback);
  void PreLoadAd();
  bool IsCached(const com::nimbo::sdk::Text& id);
  void DisplayAd(const com::nimbo::sdk::Text& id);
  std::string GetEcpm(const com::nimbo::sdk::Text& id);
  void DisplayBanner(const std::string&, const std::string&, const std::string&) {}
  void CloseBanner(const com::nimbo::sdk::Text& id);
  void showTestAdView();
  void ShowReward();
  void SetShare(bool value, bool defaultValue);
  bool isNeedShowUIForUMP();
  void displaySettingsUMP();

  void setLogPrintEnable(bool value);
  std::string ScreenId() const { return kScreenId; }
  std::string BannerId() const { return kBannerId; }
  bool isInit() const { return m_IsInit->load(); }
  void set_isInit(bool value) { m_IsInit->store(value); }

  const bool isDebug = false;
  platform::ACTION onShowReward;  // scripts read and write it; nothing native calls it
  std::vector<std::string> AdList;

 private:
  // Shared with the completion action, which may outlive a delegate made in a test.
  std::shared_ptr<std::atomic<bool>> m_IsInit = std::make_shared<std::atomic<bool>>(false);
};

// The factory slot of the hub: a new delegate.
std::shared_ptr<AdsDelegate> MakeNimboDelegate();
// Registers the ad delegate's factory in `factories` and its members for scripts.
void InstallAds(PlatformDelegateFactories& factories);

}  // namespace fv::services

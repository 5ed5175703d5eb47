#pragma once
// The account and sharing facade over the maker's native account SDK.
//
//   VAZUzirSDK::Init(false, [](bool ok, MaybeError error) { ... });  // from "VAZUzirSettingAsset"
//   VAZUzirSDK::Share(LoginPlatform::Facebook, "text", "https://...",
//                     [](LoginPlatform, ShareState state, MaybeError) { ... });
//
// `Init` without an app id or secret calls its callback at once with 5/8001 and changes
// nothing else. A valid `Init` makes the Android bridge once (kept for the run), sets the
// SDK logger from the debug flag, replaces `Instance().onInitResult` and asks the native
// "init"; the app secret goes to that call alone, marked secret, so no record or line holds
// it. Sharing before a bridge exists writes "VAZUzirSDK not init, please call VAZUzirSDK.Init
// at first" and does nothing (`CanShareMessage` false).
//
// Results: the listener proxies (`VAZUzirSDKJsonListener`, `VAZUzirSDKShareListener`) run on
// the SDK's threads; they only capture their arguments and post one step to the SDK action
// queue (`LoomUtil::QueueOnMainThread`). The step, on the main thread in posting order,
// writes its info line, reads the texts and calls the target callback when it is set. A
// share listener's callback is read only in that step. So the facade's callback fields are
// main-thread state and hold no lock.
//
// Threads: the operations, `Instance` and the callback fields on the main thread; the
// proxies are invoked from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/native/java_bridge.h"
#include "platform_services/vazuzir/vazuzir_records.h"

namespace VAZUzir::SDK {

using ShareResultCallback = std::function<void(LoginPlatform, ShareState, MaybeError)>;
using FlagCallback = std::function<void(bool, MaybeError)>;
using UserCallback = std::function<void(MaybeUser, MaybeError)>;

// The native side of the facade, one implementation per platform.
class IPlatformAPI {
 public:
  virtual ~IPlatformAPI() = default;
  virtual void Init(const std::string& appId, const std::string& appSecret, bool isDebug) = 0;
  virtual void Share(LoginPlatform platform, const Text& content, const Text& url, ShareResultCallback resultCallback) = 0;
  virtual bool CanShareMessage(LoginPlatform platform) = 0;
  virtual void ShareMessage(LoginPlatform platform, const Text& url, ShareResultCallback resultCallback) = 0;
};

class VAZUzirSDK {
 public:
  static constexpr const char* kNotInit = "VAZUzirSDK not init, please call VAZUzirSDK.Init at first";

  // The one instance; making it makes sure the SDK action queue exists (main thread).
  static VAZUzirSDK& Instance();

  static void Init(bool isDebug, FlagCallback resultCallback);
  static void Init(const Text& appId, const Text& appSecret, bool isDebug, FlagCallback resultCallback);
  static void Share(LoginPlatform platform, const Text& content, const Text& url, ShareResultCallback resultCallback);
  static bool CanShareMessage(LoginPlatform platform);
  static void ShareMessage(LoginPlatform platform, const Text& url, ShareResultCallback resultCallback);

  // The bridge, null until the first valid `Init`.
  static IPlatformAPI* PlatformAPI();

  // The facade as a fresh process has it (registered with FacadeResets).
  static void ResetForTests();

  FlagCallback onInitResult;
  UserCallback onAuthResult;
  UserCallback onBindResult;
  UserCallback onUnBindResult;
  FlagCallback onLogoutResult;
  FlagCallback onFinishRewardServerResult;
  std::function<void(bool, std::optional<std::vector<LoginPlatform>>, MaybeUser, MaybeError)> onRevokeResult;
  std::function<void(bool, MaybeUser, MaybeError)> onRevokePlatformResult;
};

// The Android bridge: each operation a call on the SDK's entry object, the activity first.
class VAZUzirAndroid : public IPlatformAPI {
 public:
  void Init(const std::string& appId, const std::string& appSecret, bool isDebug) override;
  void Share(LoginPlatform platform, const Text& content, const Text& url, ShareResultCallback resultCallback) override;
  bool CanShareMessage(LoginPlatform platform) override;
  void ShareMessage(LoginPlatform platform, const Text& url, ShareResultCallback resultCallback) override;

  // Forgets the class-wide listener, entry class, entry object and activity.
  static void ResetForTests();
};

// The SDK's JSON result listener; no state.
class VAZUzirSDKJsonListener : public fv::platform::JavaProxy {
 public:
  VAZUzirSDKJsonListener();
};

// One share's result listener, holding that share's callback.
class VAZUzirSDKShareListener : public fv::platform::JavaProxy {
 public:
  explicit VAZUzirSDKShareListener(ShareResultCallback callback);
  // Main thread (the posted steps).
  const ShareResultCallback& callback() const { return m_Callback; }

 private:
  const ShareResultCallback m_Callback;
};

}  // namespace VAZUzir::SDK

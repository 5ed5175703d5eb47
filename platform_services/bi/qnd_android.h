#pragma once
// The Android bridge of the analytics facade: each operation one call of the native
// analytics SDK through the Java bridge, and the SDK's answers through two listener proxies
// the SDK calls on its own threads. Device info is moved to the main thread through the SDK
// core's action queue before its callback runs (an empty answer arrives as null);
// attribution changes reach the listener at once, on the SDK's thread.
//
// Java-side errors (a malformed attribution JSON refused by the JSON object constructor, a
// missing method) are not caught here: they reach the facade's caller as JavaException.
//
// Threads: the operations on the main thread; the proxies on the SDK's threads.

#include <optional>
#include <string>
#include <vector>

#include "platform/native/java_bridge.h"
#include "platform_services/bi/bi_sdk.h"

namespace Quillon::SDK::BI {

class QNDAndroid : public IPlatformAPI {
 public:
  void Init(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug,
            const std::string& publicKey, bool enableEncrypt) override;
  void GetDeviceInfo(TextCallback deviceInfoCallback) override;
  void SetOnAttributeListener(TextCallback listener) override;
  void SendAttributeData(const std::string& jsonAttr) override;
  std::string GetAttributeData() override;
  void SetUserIsAgreePrivatePolicy(bool isAgree) override;
  bool IsUserAgreePrivatePolicy() override;
  void SetOnlineTimeParams(ValueDictionary* onlineTimeParams) override;
  void RemoveOnlineTimeKeys(const std::vector<std::string>& keys) override;
  void SensorsProfileSet(ValueDictionary* properties) override;
  void SensorsProfileSetOnce(ValueDictionary* properties) override;
  void SensorsProfileIncrementNumber(const ValueDictionary& properties) override;
  void TrackEvent(const std::string& action, const std::string& json, const ChannelSwitch* channelSwitch) override;

  // A Java String[] of `texts` (null counts as empty), made through the reflective array class.
  static fv::platform::JavaValue ToJavaStringArray(const std::vector<std::optional<std::string>>* texts);

  // Forgets the cached class handle, activity and SDK instance (the Java side was reset).
  static void ResetForTests();
};

class QNDGetDeviceInfoCallback : public fv::platform::JavaProxy {
 public:
  explicit QNDGetDeviceInfoCallback(TextCallback onDeviceInfo);
  const TextCallback onDeviceInfoAction;
};

class QNDAttributeCallback : public fv::platform::JavaProxy {
 public:
  explicit QNDAttributeCallback(TextCallback listener);
  const TextCallback changedListener;
};

}  // namespace Quillon::SDK::BI

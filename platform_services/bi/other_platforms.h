#pragma once
// The analytics SDK's bridges and receivers for other hosts. BISdk always makes the Android
// bridge here, so `QNDIos` and `DefaultPlatformAPI` are never selected by it; the two message
// receivers are still put on the SDK object "QNDSdk" by the first initialisation attempt,
// and the iOS one answers the native iOS side's five named messages.
//
// Main thread.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform_services/bi/bi_sdk.h"

namespace Quillon::SDK::BI {

// The iOS bridge: no native iOS calls on this target.
class QNDIos : public IPlatformAPI {
 public:
  void Init(const std::string&, const std::string&, const std::string&, bool, const std::string&, bool) override {}
  void GetDeviceInfo(TextCallback) override {}
  void SetOnAttributeListener(TextCallback listener) override;
  void SendAttributeData(const std::string&) override {}
  std::string GetAttributeData() override { return std::string(); }
  void SetUserIsAgreePrivatePolicy(bool) override {}
  bool IsUserAgreePrivatePolicy() override { return false; }
  void SetOnlineTimeParams(ValueDictionary*) override {}
  void RemoveOnlineTimeKeys(const std::vector<std::string>&) override {}
  void SensorsProfileSet(ValueDictionary*) override {}
  void SensorsProfileSetOnce(ValueDictionary*) override {}
  void SensorsProfileIncrementNumber(const ValueDictionary&) override {}
  void TrackEvent(const std::string& action, const std::string& json, const ChannelSwitch* channelSwitch) override;
};

// Receives the native iOS side's messages on the object "QNDSdk".
class QNDIosMessage : public fv::platform::Component {
 public:
  static inline TextCallback onDeviceInfoCallback;
  static inline TextCallback onAttributeChangedCallback;

  // "deviceInfoCallback", "onAttributeCallback", "onLogIOS", "onWarningLogIOS", "onErrorLogIOS".
  bool OnMessage(std::string_view method, std::string_view text) override;
};

class QNDWebGLMessage : public fv::platform::Component {};

// The editor's bridge: fixed sample answers.
class DefaultPlatformAPI : public IPlatformAPI {
 public:
  DefaultPlatformAPI();
  void Init(const std::string&, const std::string&, const std::string&, bool, const std::string&, bool) override {}
  void GetDeviceInfo(TextCallback deviceInfoCallback) override;
  void SetUserTag(const std::vector<std::string>* tags);
  void SetOnAttributeListener(TextCallback listener) override;
  void SendAttributeData(const std::string& jsonAttr) override { _attributeData = jsonAttr; }
  std::string GetAttributeData() override { return _attributeData; }
  void SetUserIsAgreePrivatePolicy(bool isAgree) override { _isUserAgreePrivatePolicy = isAgree; }
  bool IsUserAgreePrivatePolicy() override { return _isUserAgreePrivatePolicy; }
  void AFCustomEvent(const std::string&, const TextMap*) {}
  void SetOnlineTimeParams(ValueDictionary*) override {}
  void RemoveOnlineTimeKeys(const std::vector<std::string>&) override {}
  void SensorsProfileSet(ValueDictionary*) override {}
  void SensorsProfileSetOnce(ValueDictionary*) override {}
  void SensorsProfileIncrementNumber(const ValueDictionary&) override {}
  void TrackEvent(const std::string&, const std::string&, const ChannelSwitch*) override {}

  std::string devInfo;
  std::string _attributeData;
  bool _isUserAgreePrivatePolicy = false;
  std::vector<std::string> tags;
};

// A sample component: registers a listener, sets sample online-time parameters, initialises.
class Sample : public fv::platform::Component {
 public:
  void OnEnable() override;
};

// Puts the two message receivers on `sdkObject` unless it has the iOS one already.
void AddMessageReceivers(fv::platform::SceneObject& sdkObject);

}  // namespace Quillon::SDK::BI

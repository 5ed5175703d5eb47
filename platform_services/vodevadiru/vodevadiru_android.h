#pragma once
// The customer-service SDK's Android bridge over the Java bridge. The SDK's engine-facing
// singleton comes once from the static "getInstance" of its engine-facing class and is kept;
// the host activity is read at each "init" from the engine player's static
// "currentActivity".
//
//   init(isDebug)          "init"(activity, boolean isDebug)
//   openWebView(param)     "openWebView"(a new input-parameter object with the record's
//                          texts and "workLevel" as its integer); a null record writes
//                          "openWebView param null" and calls nothing
//   getNewMessage(id)      "getNewMessage"(id)
//
// A Java exception (a missing method, a throwing SDK) reaches the caller.
//
// Threads: main thread.

#include <memory>
#include <optional>

#include "platform/native/java_bridge.h"
#include "platform_services/vodevadiru/vodevadiru_records.h"

namespace VODevadiruSDK {

class VODevadiruAndroid {
 public:
  static VODevadiruAndroid& Instance();

  void init(bool isDebug);
  void openWebView(const std::shared_ptr<QNOpenWebViewParam>& param);
  void getNewMessage(const Text& playerId);

  static void ResetForTests();

 private:
  fv::platform::JavaObject& Sdk();
  std::optional<fv::platform::JavaObject> m_Sdk;
};

}  // namespace VODevadiruSDK

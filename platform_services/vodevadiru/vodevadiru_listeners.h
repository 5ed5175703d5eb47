#pragma once
// The facade's proxies for the native SDK's two listener interfaces. Nothing in the program
// makes or registers them: the SDK answers by named messages instead. They are kept so the
// listener road works should a build register them.
//
//   VODevadiruMessageListener   "onReceiveNewMessage"(int count): the manager's
//                               `onReceiveNewMessageAction` with count > 0
//   VODevadiruWebViewListener   "onActionBeforeOpen", "onActionClose", "onActionError"(int
//                               code, String desc): the matching action, the error one with
//                               a new `VODevadiruError`
//
// Each handler captures its arguments and posts one step to the SDK action queue; the step
// reads the manager's action on the main thread and calls nothing when it is unset.
//
// Threads: invoked on the SDK's threads; touch nothing there but the action queue.

#include <string_view>

#include "platform/native/java_bridge.h"

namespace VODevadiruSDK {

class VODevadiruMessageListener : public fv::platform::JavaProxy {
 public:
  static constexpr std::string_view kInterface = "org.fernvale.sim.service.NewMessageListener";
  VODevadiruMessageListener();
};

class VODevadiruWebViewListener : public fv::platform::JavaProxy {
 public:
  static constexpr std::string_view kInterface = "org.fernvale.sim.service.WebViewListener";
  VODevadiruWebViewListener();
};

}  // namespace VODevadiruSDK

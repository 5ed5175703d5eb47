/*
 * Carries native listener callbacks over to the main thread. Each handler is bound by its Java
 * method name and argument types, turns its arguments into plain C++ values on the calling thread,
 * queues a closure and returns without waiting for the action.
 */
#include "platform_services/vodevadiru/vodevadiru_listeners.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform_services/vodevadiru/vodevadiru_manager.h"
#include "sdk_core/loom/loom_util.h"

namespace VODevadiruSDK {
namespace {

using fv::platform::JavaArgs;
using fv::platform::JavaType;
using fv::platform::JavaValue;
using fv::QNSDK::Util::LoomUtil;

// Runs `call` on the manager in the queue's step, on the main thread.
template <class F>
JavaValue Post(F call) {
  // `Instance()` runs inside the queued step because it may create scene objects, which is
  // main-thread work.
  LoomUtil::QueueOnMainThread([call = std::move(call)] { call(*VODevadiruManager::Instance()); });
  return JavaValue();
}

}  // namespace

VODevadiruMessageListener::VODevadiruMessageListener() : JavaProxy(std::string(kInterface)) {
  Bind("onReceiveNewMessage", {JavaType::Int()}, [](const JavaArgs& args) {
    const bool hasNew = args[0].AsInt() > 0;
    return Post([hasNew](VODevadiruManager& m) {
      // The action is copied before the call, so one that replaces or clears the member does not
      // destroy the function being run.
      if (const auto action = m.onReceiveNewMessageAction) action(hasNew);
    });
  });
}

VODevadiruWebViewListener::VODevadiruWebViewListener() : JavaProxy(std::string(kInterface)) {
  Bind("onActionBeforeOpen", {}, [](const JavaArgs&) {
    return Post([](VODevadiruManager& m) {
      if (const auto action = m.onWebViewBeforeOpenAction) action();
    });
  });
  Bind("onActionClose", {}, [](const JavaArgs&) {
    return Post([](VODevadiruManager& m) {
      if (const auto action = m.onWebViewClosedAction) action();
    });
  });
  Bind("onActionError", {JavaType::Int(), JavaType::String()}, [](const JavaArgs& args) {
    // A missing description becomes an empty text, so the error is still delivered.
    auto error = std::make_shared<VODevadiruError>(args[0].AsInt(), args[1].AsText().value_or(""));
    return Post([error = std::move(error)](VODevadiruManager& m) {
      if (const auto action = m.onWebViewErrorAction) action(error);
    });
  });
}

}  // namespace VODevadiruSDK

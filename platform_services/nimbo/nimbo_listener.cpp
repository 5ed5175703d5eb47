/*
 * Passes the native SDK's results on to the facade's callback slots and the tracker. The
 * constructor binds a handler for each method name; the ad results share OnAd, steered by a row of
 * kResults, while completion and reward have handlers of their own. A handler logs the call, stops
 * if its slot is empty, and then queues a step or calls the callback at once. CallSlot and Send
 * catch what the callback or the tracker throws and turn it into a log line.
 */
#include "platform_services/nimbo/nimbo_listener.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/console.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/nimbo/nimbo.h"
#include "platform_services/track/nim_sdk_logger.h"
#include "platform_services/track/nim_track.h"
#include "sdk_core/loom/loom_util.h"

namespace com::nimbo::sdk {
namespace {

using fv::platform::JavaArgs;
using fv::platform::JavaType;
using fv::platform::JavaValue;
using fv::QNSDK::Util::LoomUtil;
using Track::NIMTrack;
using AdSlot = fv::services::CallbackSlot<void(std::shared_ptr<NimAd>)>;

// Rethrows to reach the message, since an exception_ptr cannot be read directly. The pointer must
// not be null; callers pass current_exception() from inside a catch block, which meets that.
std::string What(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// A callback's failure: an info line, as the SDK's own code writes it.
void CallbackFailed(const std::exception_ptr& error) { SDKLogger::Log(What(error)); }

// A send that failed must not reach the SDK either; it is ours, so it is a warning.
template <class Record>
void Send(const char* eventName, const Record& record, bool isMainThread) {
  try {
    NIMTrack::TrackCallbackResponse(eventName, record, isMainThread);
  } catch (...) {
    fv::platform::Console::Warning(std::string(SDKLogger::TAG) + eventName + " not tracked: " + What(std::current_exception()));
  }
}

// Calls the callback the slot holds now; false when it threw or none was set.
template <class Slot, class Record>
bool CallSlot(const Slot& slot, const std::shared_ptr<Record>& record) {
  const auto callback = slot.Get();
  if (!callback) return false;
  try {
    (*callback)(record);
    return true;
  } catch (...) {
    CallbackFailed(std::current_exception());
    return false;
  }
}

const char* Flag(bool value) { return value ? "True" : "False"; }

struct AdResult {
  const char* method;
  // A pointer to member, so a row can name its slot without holding the callbacks object.
  AdSlot NimboCallbacks::*slot;
  const char* event;
  // True queues the callback whatever the switch says and ties the event to its normal return.
  bool alwaysPosted;
};

void OnAd(const AdResult& result, const JavaArgs& args) {
  const std::optional<std::string> json = args[0].AsText();
  // Read once, so the log line, the delivery and the tracked flag agree even if the switch changes
  // meanwhile.
  const bool onMain = NIMBO::isCallBackOnMainThread();
  std::string line = std::string("【Test Filter】 ") + result.method + "  被调用: " + json.value_or("");
  if (!result.alwaysPosted) line += std::string(" 回调走UI线程：") + Flag(onMain);
  SDKLogger::Log(line);
  AdSlot& slot = NIMBO::Callbacks().*result.slot;
  if (!slot.IsSet()) return;
  const std::shared_ptr<NimAd> ad = NimAd::Parse(json);
  const char* event = result.event;
  if (result.alwaysPosted) {
    LoomUtil::QueueOnMainThread([&slot, ad, event] {
      // CallSlot gives false both for an empty slot and for a throw, so either one holds back the
      // event.
      if (CallSlot(slot, ad)) Send(event, *ad, true);
    });
    return;
  }
  if (onMain) {
    LoomUtil::QueueOnMainThread([&slot, ad] { CallSlot(slot, ad); });
  } else {
    CallSlot(slot, ad);
  }
  // Sent from this thread without waiting for the callback: the event goes out even if the
  // callback threw or, when queued, has not run yet.
  Send(event, *ad, onMain);
}

// The handlers bound in the constructor keep references to these rows, so the table needs static
// lifetime.
const AdResult kResults[] = {
    {"onAdLoaded", &NimboCallbacks::onAdLoadedAction, "AdLoadResultCallback", false},
    {"onAdFailedToLoad", &NimboCallbacks::onAdFailedToLoadAction, "AdLoadResultCallback", false},
    {"onAdDisplayed", &NimboCallbacks::onAdDisplayedAction, "AdDisplayResultCallback", false},
    {"onAdClicked", &NimboCallbacks::onAdClickedAction, "AdClickedCallback", false},
    {"onAdFailedToDisplay", &NimboCallbacks::onAdFailedToDisplayAction, "AdDisplayResultCallback", true},
    {"onAdClosed", &NimboCallbacks::onAdClosedAction, "AdClosedCallback", true},
};

// The one completion step, made once and posted for every completion.
const fv::QNSDK::Util::Action& CompletionStep() {
  // Captures nothing and looks up the callback when run, which is why a single step can serve each
  // completion.
  static const fv::QNSDK::Util::Action step = [] {
    const auto callback = NIMBO::Callbacks().onInitializationCompletion.Get();
    if (!callback) return;
    try {
      (*callback)();
    } catch (...) {
      CallbackFailed(std::current_exception());
    }
  };
  return step;
}

}  // namespace

NimboListener::NimboListener() : JavaProxy(std::string(fv::platform::SimulatedAdsSdk::kListener)) {
  Bind("onInitializationCompletion", {}, [](const JavaArgs&) {
    SDKLogger::Log("【Test Filter】 onInitializationCompletion");
    if (NIMBO::Callbacks().onInitializationCompletion.IsSet()) LoomUtil::QueueOnMainThread(CompletionStep());
    return JavaValue();
  });
  for (const AdResult& result : kResults) {
    // The capture refers to the table row, not to a variable of the loop, so it stays valid after
    // the constructor returns.
    Bind(result.method, {JavaType::String()}, [&result](const JavaArgs& args) {
      OnAd(result, args);
      return JavaValue();
    });
  }
  Bind("onUserEarnedReward", {JavaType::String()}, [](const JavaArgs& args) {
    const std::optional<std::string> json = args[0].AsText();
    SDKLogger::Log("【Test Filter】 onUserEarnedReward  被调用: " + json.value_or(""));
    auto& slot = NIMBO::Callbacks().onUserEarnedReward;
    if (!slot.IsSet()) return JavaValue();
    const std::shared_ptr<NimRewardItem> item = NimRewardItem::Parse(json);
    // Works like the always-posted rows, but for NimRewardItem, a record type that the slot
    // pointer in AdResult cannot name.
    LoomUtil::QueueOnMainThread([&slot, item] {
      if (CallSlot(slot, item)) Send("AdRewardCallback", *item, true);
    });
    return JavaValue();
  });
}

}  // namespace com::nimbo::sdk

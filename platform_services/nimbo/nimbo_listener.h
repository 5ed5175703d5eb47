#pragma once
// The one listener the ad facade registers with the native SDK. For each result it writes a
// diagnostic line, reads the JSON into a record, hands it to the facade's callback and
// reports it as a tracking event:
//
//   result                 delivery             event                      sent from
//   onInitializationCompletion  posted (one shared step)  none
//   onAdLoaded, onAdFailedToLoad, onAdDisplayed, onAdClicked
//                          at once, or posted   AdLoadResult/AdDisplayResult/AdClicked
//                          with the switch on                              the SDK thread, "is_main_thread" "1" on / "0" off
//   onAdFailedToDisplay, onAdClosed, onUserEarnedReward
//                          posted               AdDisplayResult/AdClosed/AdReward
//                                                                          the posted step, "1", after a normal return
//
// "Posted" is the SDK action queue (`LoomUtil::QueueOnMainThread`); a posted step reads the
// facade's callback when it runs, and calls and tracks nothing when the slot is empty by
// then. A result that arrives while its callback is unset is dropped untracked. Null, empty
// or malformed JSON reads as "{}".
//
// Nothing reaches the native SDK: a throwing callback is written as an info line, a failing
// send as a warning. Arguments of the wrong kinds match no method and the bridge answers
// NoSuchMethodError.
//
// Threads: called on the SDK's threads; touches only the facade's callback slots, its
// switch and the tracker.

#include "platform/native/java_bridge.h"

namespace com::nimbo::sdk {

class NimboListener : public fv::platform::JavaProxy {
 public:
  NimboListener();
};

}  // namespace com::nimbo::sdk

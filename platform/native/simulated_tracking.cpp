// The simulated event-tracking SDK (simulated_sdks.h).
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdk_support.h"
#include "platform/native/simulated_sdks.h"

namespace fv::platform {
namespace {

using Tracker = SimulatedTrackingSdk::Tracker;

// Trackers are kept in creation order, so a tracker's place in the list plus one is the number in
// its anonymous id. Callbacks are answered in arrival order: pushed at the back, taken from the
// front.
struct TrackingState {
  std::mutex lock;  // guards every field and every Tracker
  std::vector<std::shared_ptr<Tracker>> trackers;
  std::deque<std::shared_ptr<JavaProxy>> waiting;  // "getUserIdIni" callbacks not yet answered
  int userIdRequests = 0;
};

TrackingState& Tracking() {
  static TrackingState* tracking = new TrackingState;  // never freed: SDK threads may answer at exit
  return *tracking;
}

// Runs the change under the lock and hands back its result by value, so no reference into the
// guarded state gets out. The mutex is not recursive: a change that calls With again, directly or
// through another function here, would deadlock.
template <class F>
auto With(F change) {
  TrackingState& tracking = Tracking();
  std::lock_guard<std::mutex> guard(tracking.lock);
  return change(tracking);
}

// The tracker behind an instance object.
std::shared_ptr<Tracker> TrackerOf(const JavaInvocation& call) { return call.self->Native<Tracker>(); }

// Takes the oldest waiting callback off the queue under the lock, then posts the call to the given
// thread once the lock is released, so Java code can come back into this SDK without deadlocking.
// False when nothing is waiting; otherwise the result is that of the post.
bool AnswerWaiting(std::string_view method, std::string text, std::string_view thread) {
  auto callback = With([](TrackingState& t) {
    std::shared_ptr<JavaProxy> first;
    if (!t.waiting.empty()) {
      first = t.waiting.front();
      t.waiting.pop_front();
    }
    return first;
  });
  if (!callback) return false;
  // The task may run after this function has returned, so it owns its strings and shares ownership
  // of the callback. A captured string_view could dangle by then.
  return sim::PostTo(thread, [callback, method = std::string(method), text = std::move(text)] {
    callback->Invoke(method, {text});
  });
}

}  // namespace

namespace sim {

void DefineTracking(SimulationMode mode) {
  using T = SimulatedTrackingSdk;
  const bool automatic = mode == SimulationMode::Automatic;
  const JavaType text = JavaType::String();

  JavaClassDef options{std::string(T::kConfigOptions)};
  options.Constructor({});
  options.Field("debug", JavaType::Boolean(), JavaValue(false));
  // Returns the same object, so calls can be chained as on a builder.
  options.Method("isDebug", {JavaType::Boolean()}, [](const JavaInvocation& call) {
    call.self->SetField("debug", call.args[0]);
    return JavaValue(call.self);
  });
  Define(std::move(options));

  JavaClassDef instance{std::string(T::kInstanceClass)};
  instance.Method("startSDKWithAppId", {text}, [](const JavaInvocation& call) {
    auto tracker = TrackerOf(call);
    With([&](TrackingState&) { tracker->appId = Text(call.args[0]); });
    return JavaValue();
  });
  instance.Method("registerSuperPropertiesForEngine", {text}, [](const JavaInvocation& call) {
    auto tracker = TrackerOf(call);
    With([&](TrackingState&) { tracker->superProperties.push_back(Text(call.args[0], "null")); });
    return JavaValue();
  });
  instance.Method("trackEventForEngine", {text, text, text}, [](const JavaInvocation& call) {
    auto tracker = TrackerOf(call);
    With([&](TrackingState&) {
      // One event is one line of three parts: "login", "{}" and "app1" are stored as
      // "login|{}|app1".
      tracker->events.push_back(Text(call.args[0], "null") + "|" + Text(call.args[1], "null") + "|" +
                                Text(call.args[2], "null"));
    });
    return JavaValue();
  });
  instance.Method("getAnonymousId", {}, [](const JavaInvocation& call) {
    auto tracker = TrackerOf(call);
    // The lambda returns a copy of the string made under the lock, and the JavaValue is built from
    // that copy afterwards.
    return JavaValue(With([&](TrackingState&) { return tracker->anonymousId; }));
  });
  Define(std::move(instance));

  JavaClassDef entry{std::string(T::kEntryClass)};
  entry.StaticMethod("getNewInstance", {ActivityType(), text, text, JavaType::Object(std::string(T::kConfigOptions))},
                     [](const JavaInvocation& call) {
                       // Thrown before a tracker exists, so a refused call adds nothing to the
                       // list and uses up no id number.
                       if (call.args[0].isNull()) throw JavaException("java.lang.NullPointerException", "activity is null");
                       auto options = call.args[3].AsObject();
                       auto tracker = std::make_shared<Tracker>();
                       tracker->source = Text(call.args[1], "null");
                       tracker->version = Text(call.args[2], "null");
                       // Null options mean debug is off. The flag is read once here, so changing
                       // the options object later does not affect this tracker.
                       tracker->debug = options && options->Field("debug").AsBool();
                       auto object = std::make_shared<JavaObjectState>(std::string(T::kInstanceClass),
                                                                       std::map<std::string, JavaValue, std::less<>>{});
                       object->SetNative(tracker);
                       With([&](TrackingState& t) {
                         t.trackers.push_back(tracker);
                         // The size is read after the push and under the same lock, so the first
                         // tracker is "sim-anon-1", the second "sim-anon-2", and two threads
                         // cannot get the same number. After a reset the count starts at 1 again.
                         tracker->anonymousId = "sim-anon-" + std::to_string(t.trackers.size());
                       });
                       return JavaValue(std::move(object));
                     });
  Define(std::move(entry));

  JavaClassDef users{std::string(T::kUserIdManager)};
  users.StaticMethod("getUserIdIni", {ActivityType(), JavaType::Object(std::string(T::kUserIdCallback))},
                     [automatic](const JavaInvocation& call) {
                       auto callback = call.args[1].AsProxy();
                       // A request is counted even when its callback is null. The lock has to be
                       // released before the automatic answer below, because AnswerWaiting takes
                       // it again.
                       With([&](TrackingState& t) {
                         ++t.userIdRequests;
                         if (callback) t.waiting.push_back(callback);
                       });
                       if (automatic && callback) AnswerWaiting("onResult", std::string(T::kAutomaticUserIdIni), "tracking");
                       return JavaValue();
                     });
  Define(std::move(users));
}

// The old contents are swapped into locals declared outside the locked block, so they are released
// after the lock is. Callbacks still waiting are dropped unanswered, while an answer already
// posted keeps its own callback and can still arrive.
void ResetTracking() {
  std::vector<std::shared_ptr<Tracker>> trackers;
  std::deque<std::shared_ptr<JavaProxy>> waiting;
  {
    TrackingState& tracking = Tracking();
    std::lock_guard<std::mutex> guard(tracking.lock);
    trackers.swap(tracking.trackers);
    waiting.swap(tracking.waiting);
    tracking.userIdRequests = 0;
  }
}

}  // namespace sim

SimulatedTrackingSdk::State SimulatedTrackingSdk::Snapshot() {
  return With([](TrackingState& t) {
    State state;
    state.userIdRequests = t.userIdRequests;
    // Copies the tracker itself, not the pointer, so the snapshot stays fixed while the SDK goes
    // on recording.
    for (const auto& tracker : t.trackers) state.trackers.push_back(*tracker);
    return state;
  });
}

bool SimulatedTrackingSdk::AnswerUserIdIni(std::string userIdIni, std::string_view thread) {
  return AnswerWaiting("onResult", std::move(userIdIni), thread);
}

// Shares one queue with AnswerUserIdIni. With two requests waiting, an answer followed by a
// failure gives the first onResult and the second onQueryDBFail.
bool SimulatedTrackingSdk::FailUserIdIni(std::string errorMessage, std::string_view thread) {
  return AnswerWaiting("onQueryDBFail", std::move(errorMessage), thread);
}

}  // namespace fv::platform

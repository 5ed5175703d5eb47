// The simulated customer-service SDK (simulated_sdks.h): it answers only by named messages.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/core/send_message.h"
#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdk_support.h"
#include "platform/native/simulated_sdks.h"

namespace fv::platform {
namespace {

// One record serves both sides: the Java method bodies write into it from whichever thread calls
// them, while tests read and script it through SimulatedCustomerService.
struct ServiceState {
  std::mutex lock;  // guards every field
  SimulatedCustomerService::State state;
  std::shared_ptr<JavaObjectState> instance;  // "getInstance", made once
  bool hasNewMessage = false;
};

ServiceState& Service() {
  static ServiceState* service = new ServiceState;  // never freed: SDK threads may answer at exit
  return *service;
}

template <class F>
auto With(F change) {
  ServiceState& service = Service();
  std::lock_guard<std::mutex> guard(service.lock);
  // The result is returned by value and built before the guard unlocks, so Snapshot gets a
  // consistent copy. The mutex is not recursive, so `change` must not call With again or it would
  // deadlock.
  return change(service);
}

// Sends `messages` (name, text) in order from `thread` to the manager object.
bool SendFrom(std::string_view thread, std::vector<std::pair<std::string, std::string>> messages) {
  // The whole list travels as one job, so another job posted to the same thread cannot come
  // between OnWebViewBeforeOpen and OnWebViewClosed. True means the job was accepted, not that the
  // messages have gone out.
  return sim::PostTo(thread, [messages = std::move(messages)] {
    for (const auto& [message, text] : messages) {
      SendMessage(SimulatedCustomerService::kManagerObject, message, text);
    }
  });
}

}  // namespace

namespace sim {

void DefineCustomerService(SimulationMode mode) {
  using C = SimulatedCustomerService;
  // Fixed when the class is defined: the bodies below capture this flag, so changing the mode
  // needs a new call of this function.
  const bool automatic = mode == SimulationMode::Automatic;
  const JavaType text = JavaType::String();

  JavaClassDef param{std::string(C::kParamClass)};
  param.Constructor({});
  for (const char* field : {"language", "playerId", "playerName", "playerInfo", "deviceId", "archiveId"}) {
    param.Field(field, text);
  }
  param.Field("workLevel", JavaType::Int(), JavaValue(3));
  Define(std::move(param));

  JavaClassDef engine{std::string(C::kEngineClass)};
  engine.StaticMethod("getInstance", {}, [](const JavaInvocation&) {
    return JavaValue(With([](ServiceState& s) {
      // Checked and filled under the lock, so two threads calling at once still get the same
      // object.
      if (!s.instance) {
        s.instance = std::make_shared<JavaObjectState>(std::string(C::kEngineClass),
                                                       std::map<std::string, JavaValue, std::less<>>{});
      }
      return s.instance;
    }));
  });
  engine.Method("init", {ActivityType(), JavaType::Boolean()}, [](const JavaInvocation& call) {
    // Thrown before the state is touched, so a failed "init" is not counted.
    if (call.args[0].isNull()) throw JavaException("java.lang.NullPointerException", "activity is null");
    With([&](ServiceState& s) {
      ++s.state.inits;
      s.state.debug = call.args[1].AsBool();
    });
    return JavaValue();
  });
  engine.Method("openWebView", {JavaType::Object(std::string(C::kParamClass))}, [automatic](const JavaInvocation& call) {
    auto object = call.args[0].AsObject();
    if (!object) throw JavaException("java.lang.NullPointerException", "param is null");
    std::string fields;
    for (const char* field : {"language", "playerId", "playerName", "playerInfo", "deviceId", "workLevel", "archiveId"}) {
      if (!fields.empty()) fields += "|";
      const JavaValue value = object->Field(field);
      // An Int has to be turned into text here; a "workLevel" left at its default is recorded as
      // 3.
      fields += value.kind() == JavaValue::Kind::Int ? std::to_string(value.AsInt()) : Text(value, "<null>");
    }
    // Recorded before the messages are posted, so a test that has seen OnWebViewBeforeOpen already
    // finds the page in Snapshot.
    With([&](ServiceState& s) { s.state.opened.push_back(fields); });
    if (automatic) SendFrom("customer-service", {{"OnWebViewBeforeOpen", ""}, {"OnWebViewClosed", ""}});
    return JavaValue();
  });
  engine.Method("getNewMessage", {text}, [automatic](const JavaInvocation& call) {
    // The flag is read at the time of the query, so a SetHasNewMessage that comes before the
    // posted answer runs does not alter that answer.
    const bool hasNew = With([&](ServiceState& s) {
      s.state.messageQueries.push_back(Text(call.args[0], "<null>"));
      return s.hasNewMessage;
    });
    if (automatic) SendFrom("customer-service", {{"OnReceiveNewMessage", hasNew ? "True" : "False"}});
    return JavaValue();
  });
  Define(std::move(engine));
}

void ResetCustomerService() {
  // Declared outside the block so that the reference is dropped after the lock is released.
  std::shared_ptr<JavaObjectState> instance;
  {
    ServiceState& service = Service();
    std::lock_guard<std::mutex> guard(service.lock);
    instance.swap(service.instance);
    service.state = {};
    service.hasNewMessage = false;
  }
}

}  // namespace sim

SimulatedCustomerService::State SimulatedCustomerService::Snapshot() {
  return With([](ServiceState& s) { return s.state; });
}

bool SimulatedCustomerService::Send(std::string_view message, std::string text, std::string_view thread) {
  // The mode is not consulted, so this also works beside the automatic answers.
  return SendFrom(thread, {{std::string(message), std::move(text)}});
}

void SimulatedCustomerService::SetHasNewMessage(bool hasNew) {
  With([&](ServiceState& s) { s.hasNewMessage = hasNew; });
}

}  // namespace fv::platform

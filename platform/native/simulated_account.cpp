// The simulated account SDK (simulated_sdks.h).
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdk_support.h"
#include "platform/native/simulated_sdks.h"

namespace fv::platform {
namespace {

struct AccountState {
  std::mutex lock;  // guards every field
  SimulatedAccountSdk::State state;
  std::shared_ptr<JavaObjectState> instance;       // "getInstance", made once
  std::shared_ptr<JavaProxy> jsonListener;         // the last one given to "init"
  std::vector<std::shared_ptr<JavaProxy>> shares;  // one per share call, in order
  bool canShare = true;
};

AccountState& Account() {
  static AccountState* account = new AccountState;  // never freed: SDK threads may answer at exit
  return *account;
}

// Runs `change` on the state under the lock. The plain `auto` return makes the result a value,
// built before the lock is released, so callers get a copy and not a reference into guarded state.
// The mutex is not recursive: `change` must not call With again.
template <class F>
auto With(F change) {
  AccountState& account = Account();
  std::lock_guard<std::mutex> guard(account.lock);
  return change(account);
}

// Returns false without posting when there is no proxy, otherwise whatever PostTo returns. The
// method name is copied into a string because the view may be gone by the time the job runs.
bool Call(std::shared_ptr<JavaProxy> proxy, std::string_view method, JavaArgs args, std::string_view thread) {
  if (!proxy) return false;
  return sim::PostTo(thread, [proxy = std::move(proxy), method = std::string(method), args = std::move(args)] {
    proxy->Invoke(method, args);
  });
}

// Keeps a share's listener; automatic mode answers it with a started and a finished share.
void Share(const JavaValue& listenerValue, int platform, bool automatic) {
  auto listener = listenerValue.AsProxy();
  // A value with no proxy behind it is not stored, so it takes up no index for DeliverShare.
  if (!listener) return;
  With([&](AccountState& a) { a.shares.push_back(listener); });
  if (automatic) {
    // Both calls go in one job, which keeps "onStart" ahead of "onResult" with no other job of
    // that thread between them.
    sim::PostTo("account", [listener, platform] {
      listener->Invoke("onStart", {platform});
      listener->Invoke("onResult", {platform});
    });
  }
}

}  // namespace

namespace sim {

// Each handler that depends on the mode holds its own copy of `automatic`, so the mode is fixed
// when the class is defined.
void DefineAccount(SimulationMode mode) {
  using A = SimulatedAccountSdk;
  const bool automatic = mode == SimulationMode::Automatic;
  const JavaType text = JavaType::String();
  const JavaType share = JavaType::Object(std::string(A::kShareListener));
  JavaClassDef sdk{std::string(A::kEntryClass)};
  sdk.StaticMethod("getInstance", {}, [](const JavaInvocation&) {
    return JavaValue(With([](AccountState& a) {
      // Tested and filled under one lock, so two threads making the first call get the same
      // object.
      if (!a.instance) {
        a.instance = std::make_shared<JavaObjectState>(std::string(A::kEntryClass),
                                                       std::map<std::string, JavaValue, std::less<>>{});
      }
      return a.instance;
    }));
  });
  sdk.Method("init", {ActivityType(), text, text, JavaType::Boolean(), JavaType::Object(std::string(A::kJsonListener))},
             [automatic](const JavaInvocation& call) {
               // Thrown before the state is touched, so a failed "init" is neither counted nor
               // replaces the listener.
               if (call.args[0].isNull()) throw JavaException("java.lang.NullPointerException", "activity is null");
               auto listener = call.args[4].AsProxy();
               With([&](AccountState& a) {
                 ++a.state.inits;
                 a.state.appId = Text(call.args[1]);
                 // Just the length of the secret is kept, so a snapshot cannot reveal its text:
                 // "abc" is stored as 3.
                 a.state.appSecretChars = Text(call.args[2]).size();
                 a.state.debug = call.args[3].AsBool();
                 a.jsonListener = listener;
               });
               // Posted after With has returned, so the state lock is not held here.
               if (automatic) Call(listener, "onInitResult", {true, ""}, "account");
               return JavaValue();
             });
  sdk.Method("share", {ActivityType(), JavaType::Int(), text, text, share}, [automatic](const JavaInvocation& call) {
    const int platform = call.args[1].AsInt();
    With([&](AccountState& a) {
      // Platform 3 with the texts "a" and "b" is logged as "share|3|a|b".
      a.state.calls.push_back("share|" + std::to_string(platform) + "|" + Text(call.args[2], "<null>") + "|" +
                              Text(call.args[3], "<null>"));
    });
    Share(call.args[4], platform, automatic);
    return JavaValue();
  });
  // The answer comes from `canShare` in both modes; the platform is logged but does not affect it.
  sdk.Method("canShareMessage", {ActivityType(), JavaType::Int()}, [](const JavaInvocation& call) {
    const int platform = call.args[1].AsInt();
    return JavaValue(With([&](AccountState& a) {
      a.state.calls.push_back("canShareMessage|" + std::to_string(platform));
      return a.canShare;
    }));
  });
  // Takes one text where "share" takes two, so the listener is argument 3 here. Both methods
  // append to the same `shares` list, and their indexes run on together.
  sdk.Method("shareMessage", {ActivityType(), JavaType::Int(), text, share}, [automatic](const JavaInvocation& call) {
    const int platform = call.args[1].AsInt();
    With([&](AccountState& a) {
      a.state.calls.push_back("shareMessage|" + std::to_string(platform) + "|" + Text(call.args[2], "<null>"));
    });
    Share(call.args[3], platform, automatic);
    return JavaValue();
  });
  Define(std::move(sdk));
}

// The references are swapped into locals that outlive the inner block, so what they own is
// destroyed after the lock is released; a destructor that came back into With would otherwise
// deadlock. Jobs already posted hold their own reference to the listener and can still call it
// after the reset.
void ResetAccount() {
  std::shared_ptr<JavaObjectState> instance;
  std::shared_ptr<JavaProxy> listener;
  std::vector<std::shared_ptr<JavaProxy>> shares;
  {
    AccountState& account = Account();
    std::lock_guard<std::mutex> guard(account.lock);
    instance.swap(account.instance);
    listener.swap(account.jsonListener);
    shares.swap(account.shares);
    account.state = {};
    account.canShare = true;
  }
}

}  // namespace sim

SimulatedAccountSdk::State SimulatedAccountSdk::Snapshot() {
  return With([](AccountState& a) { return a.state; });
}

// The listener is fetched under the lock and posted to after it is released. Returns false when
// the last "init" left no listener, or there was none since the reset.
bool SimulatedAccountSdk::DeliverResult(std::string_view method, JavaArgs args, std::string_view thread) {
  return Call(With([](AccountState& a) { return a.jsonListener; }), method, std::move(args), thread);
}

// `share` counts from 0 in call order: after two stored shares, 0 and 1 are valid and 2 yields a
// null listener, hence false.
bool SimulatedAccountSdk::DeliverShare(std::size_t share, std::string_view method, JavaArgs args, std::string_view thread) {
  auto listener = With([&](AccountState& a) {
    return share < a.shares.size() ? a.shares[share] : std::shared_ptr<JavaProxy>();
  });
  return Call(std::move(listener), method, std::move(args), thread);
}

// Stays in force until the next call or ResetAccount, which puts it back to true.
void SimulatedAccountSdk::SetCanShare(bool canShare) {
  With([&](AccountState& a) { a.canShare = canShare; });
}

}  // namespace fv::platform

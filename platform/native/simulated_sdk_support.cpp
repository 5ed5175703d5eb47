/*
 * Runs jobs on threads looked up by name and wraps Java method bodies so that a test can make them
 * throw. Both features rest on one locked record: PostTo fills its thread map, SetThrows fills its
 * exception map, and the wrapper that Define installs reads the latter on each call. The lock is
 * held only for the map work, never while a job is posted or a method body runs.
 */
#include "platform/native/simulated_sdk_support.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/native/native_sdk_host.h"

namespace fv::platform::sim {
namespace {

struct Support {
  std::mutex lock;  // guards both maps
  std::map<std::string, std::shared_ptr<NativeThread>, std::less<>> threads;
  std::map<std::string, std::string, std::less<>> throws;  // "class#method" -> exception class
};

Support& Shared() {
  static Support* support = new Support;  // never freed: SDK threads may answer at exit
  return *support;
}

// The key carries no parameter types, so overloads of one method name share a scripted throw.
std::string ThrowKey(std::string_view className, std::string_view method) {
  return std::string(className) + "#" + std::string(method);
}

}  // namespace

bool PostTo(std::string_view threadName, std::function<void()> job) {
  std::shared_ptr<NativeThread> thread;
  {
    Support& support = Shared();
    std::lock_guard<std::mutex> guard(support.lock);
    auto it = support.threads.find(threadName);
    // Lookup and creation share one lock, so two callers cannot each make a thread for the same
    // name. A thread that no longer accepts jobs is replaced in the map.
    if (it != support.threads.end() && it->second->accepting()) {
      thread = it->second;
    } else {
      thread = NativeSdkHost::CreateThread(std::string(threadName));
      support.threads[std::string(threadName)] = thread;
    }
  }
  // Posted on a local reference outside the lock. The thread may still refuse if it stopped
  // accepting after the check above.
  return thread->Post(std::move(job));
}

void Define(JavaClassDef def) {
  for (JavaClassDef::MethodDef& method : def.m_Methods) {
    JavaBody body = std::move(method.body);
    method.body = [key = ThrowKey(def.name(), method.name), body](const JavaInvocation& call) {
      std::string javaClass;
      {
        Support& support = Shared();
        std::lock_guard<std::mutex> guard(support.lock);
        auto it = support.throws.find(key);
        // Copied out so that the lock is free before the body runs: a body such as "openWebView"
        // may call PostTo, which takes the same mutex. Looking up on each call lets SetThrows work
        // before or after Define.
        if (it != support.throws.end()) javaClass = it->second;
      }
      if (!javaClass.empty()) throw JavaException(javaClass, "simulated failure in " + std::string(call.method));
      return body(call);
    };
  }
  JavaVm::Define(std::move(def));
}

void ResetSupport() {
  // Declared before the guard, so it is destroyed after the unlock and the thread references are
  // dropped without the lock held.
  std::map<std::string, std::shared_ptr<NativeThread>, std::less<>> threads;
  Support& support = Shared();
  std::lock_guard<std::mutex> guard(support.lock);
  threads.swap(support.threads);
  support.throws.clear();
}

const JavaType& ActivityType() {
  static const JavaType type = JavaType::Object("android.app.Activity");
  return type;
}

std::string Text(const JavaValue& value, std::string_view fallback) {
  return value.AsText().value_or(std::string(fallback));
}

void SetThrows(std::string_view className, std::string_view method, std::string javaClass) {
  Support& support = Shared();
  std::lock_guard<std::mutex> guard(support.lock);
  if (javaClass.empty()) {
    support.throws.erase(ThrowKey(className, method));
  } else {
    support.throws[ThrowKey(className, method)] = std::move(javaClass);
  }
}

}  // namespace fv::platform::sim

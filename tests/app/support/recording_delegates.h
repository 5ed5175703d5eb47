#pragma once
// Recording stand-ins for the platform delegates and the crash-reporting platform, for the
// shell's tests: each call is kept as one line of text, in order.

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/crash_manager.h"
#include "app/platform_delegates.h"

namespace fv::test {

inline std::string JoinParameters(const EventParameters& parameters) {
  std::string out;
  for (const auto& [k, v] : parameters) out += (out.empty() ? "" : ",") + k + "=" + v;
  return out;
}

class RecordingDcManager : public DcManager {
 public:
  void Log(const std::string& eventname, const EventParameters& parameters) override {
    calls.push_back(eventname + "{" + JoinParameters(parameters) + "}");
  }
  std::vector<std::string> calls;
};

class RecordingCrashPlatform : public CrashReportPlatform {
 public:
  void Log(const std::string& message) override { calls.push_back("log:" + message); }
  void SetCustomKey(const std::string& key, const std::string& value) override {
    calls.push_back("key:" + key + "=" + value);
  }
  void SetUserId(const std::string& id) override { calls.push_back("user:" + id); }
  void LogException(const std::exception& exception) override {
    calls.push_back(std::string("exception:") + exception.what());
  }
  std::vector<std::string> calls;
};

class RecordingQnDelegate : public platform::Component, public IQnDelegate {
 public:
  float exceptThreshold() const override { return threshold; }
  void SetExceptFrequency(float value) override { threshold = value; }
  void LogEvent(const std::string& eventName, const EventParameters& parameters, bool appsfly) override {
    calls.push_back("event:" + eventName + "{" + JoinParameters(parameters) + "}" + (appsfly ? "+af" : ""));
  }
  void LogLoadingEvent(int step, float updateSize) override {
    calls.push_back("loading:" + std::to_string(step) + "/" + std::to_string(updateSize));
  }
  float threshold = 0;
  std::vector<std::string> calls;
};

class RecordingFirebaseDelegate : public platform::Component, public IFirebaseDelegate {
 public:
  void LogInternal(const std::string& name, const std::string& val) override { calls.push_back(name + "=" + val); }
  std::vector<std::string> calls;
};

// Factories that add the recording delegates to the root.
inline PlatformDelegateFactories RecordingFactories() {
  PlatformDelegateFactories f;
  f.qnDelegate = [](platform::SceneObject& root) {
    auto* c = root.AddComponent<RecordingQnDelegate>();
    return DelegateHandle<IQnDelegate>(c, c);
  };
  f.firebaseDelegate = [](platform::SceneObject& root) {
    auto* c = root.AddComponent<RecordingFirebaseDelegate>();
    return DelegateHandle<IFirebaseDelegate>(c, c);
  };
  return f;
}

}  // namespace fv::test

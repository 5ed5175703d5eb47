#pragma once
// Recording stand-ins for the platform delegates, the crash-reporting platform and the
// analytics sink, used until the platform SDK bridges exist, and by tests. Each call is
// kept as one line of text, in order; the analytics calls are also written as info lines
// ("[analytics] ..."), so a run of the program shows what the game reported.
//
//   RegisterRecordingDelegates();   // before the hub's `Init`: every delegate is a fake
//
// Main thread only, like the delegates they stand for.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/logging/crash_manager.h"
#include "app/hub/platform_delegates.h"

namespace fv {

// "k=v,k=v" in the map's order.
std::string JoinParameters(const EventParameters& parameters);

class RecordingDcManager : public DcManager {
 public:
  void Log(const std::string& eventname, const EventParameters& parameters) override;
  std::vector<std::string> calls;
};

// Records only: breadcrumbs are not analytics and would crowd a run's output.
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
  void LogEvent(const std::string& eventName, const EventParameters& parameters, bool appsfly) override;
  void LogLoadingEvent(int step, int updateSize) override;
  float threshold = 0;
  std::vector<std::string> calls;
};

class RecordingThinkingDataDelegate : public platform::Component, public IThinkingDataDelegate {
 public:
  void LogLoadingEvent(int step, int updateSize) override;
  std::vector<std::string> calls;
};

class RecordingFirebaseDelegate : public platform::Component, public IFirebaseDelegate {
 public:
  void LogInternal(const std::string& name, const std::string& val) override;
  std::vector<std::string> calls;
};

// The delegates the shell only creates.
class RecordingFacebookDelegate : public platform::Component, public IFacebookDelegate {};
class RecordingQNADelegate : public platform::Component, public IQNADelegate {};
class RecordingNotification : public platform::Component, public INotificationDelegate {};
class RecordingAdsDelegate : public AdsDelegate {};
class RecordingFAQDelegate : public IFAQDelegate {};

// Factories of the maker's analytics SDK and the crash-reporting platform only.
PlatformDelegateFactories RecordingFactories();
// Factories of every platform delegate.
PlatformDelegateFactories AllRecordingFactories();

// Registers `AllRecordingFactories`, and installs a `RecordingCrashPlatform` as the crash
// reporter's platform and a `RecordingDcManager` as the analytics sink.
void RegisterRecordingDelegates();

}  // namespace fv

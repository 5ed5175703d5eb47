#pragma once
// The crash-reporting and push-messaging platform (with its analytics service), an outside
// SDK the crash-reporting delegate stands on, told by kind. Its crash reports are the game's
// `CrashReportPlatform` (app/logging/crash_manager.h), so the crash facade forwards to it.
//
// Asynchronous answers (the dependency check, the analytics instance id) continue on the
// main thread in the next frame. Push tokens and messages come on the platform's own thread
// (a native SDK thread), through the handlers the delegate registers; a handler may be
// replaced while that thread calls it.
//
// The fake: automatic (the program's healthy platform: dependencies available, an instance
// id, and a push token sent on the thread "push" once handlers are registered) or scripted
// (the test answers each check and sends each token and message on the thread it picks).
// Its lines withhold push tokens.
//
// Threads: the delegate calls on the main thread; the fake's triggers and readers from any.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logging/crash_manager.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/common/callback_slot.h"
#include "platform_services/outside/outside_log.h"

namespace fv::services {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
// The status's name, as the delegate's error line shows it ("Available", "UnavailableMissing").
std::string_view DependencyStatusName(DependencyStatus status);

struct PushNotification {
  std::string title;
  std::string body;
};
struct PushMessage {
  std::string messageId;
  std::optional<PushNotification> notification;  // absent: a data-only message
  TextMap data;
};

// The platform's default application object.
struct CrashPushApp {
  std::string name;
};

class CrashPushPlatform : public CrashReportPlatform {
 public:
  static constexpr std::string_view kAppOpenEvent = "app_open";
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;

  // Begins the check; `done` runs on the main thread with the result.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  // Null until the dependencies were found available.
  virtual std::shared_ptr<const CrashPushApp> DefaultApp() = 0;
  virtual void SetCrashCollectionEnabled(bool enabled) = 0;
  virtual void SetPushHandlers(TokenHandler onToken, MessageHandler onMessage) = 0;
  // `done` runs on the main thread with the id.
  virtual void GetAnalyticsInstanceId(std::function<void(std::string)> done) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameter, int value) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters) = 0;
};

class FakeCrashPushPlatform : public CrashPushPlatform {
 public:
  static constexpr std::string_view kAutomaticInstanceId = "sim-app-instance-0001";
  static constexpr std::string_view kAutomaticPushToken = "sim-push-token-0123456789abcdef";

  explicit FakeCrashPushPlatform(platform::SimulationMode mode) : m_Mode(mode), m_Log("crash-push") {}

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  std::shared_ptr<const CrashPushApp> DefaultApp() override;
  void SetCrashCollectionEnabled(bool enabled) override;
  void SetPushHandlers(TokenHandler onToken, MessageHandler onMessage) override;
  void GetAnalyticsInstanceId(std::function<void(std::string)> done) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameter, int value) override;
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override;
  void LogEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters) override;
  // CrashReportPlatform
  void Log(const std::string& message) override;
  void SetCustomKey(const std::string& key, const std::string& value) override;
  void SetUserId(const std::string& id) override;
  void LogException(const std::exception& exception) override;

  // Scripted: answers every waiting dependency check (next frame, main thread). False when
  // none waits.
  bool AnswerDependencies(DependencyStatus status);
  // Scripted: answers every waiting instance-id request.
  bool AnswerInstanceId(std::string id);
  // Sends a token or a message to the registered handler from the SDK thread `thread`.
  // False when no handler is registered or the thread refuses.
  bool SendToken(std::string token, std::string_view thread = "push");
  bool SendPush(PushMessage message, std::string_view thread = "push");

  std::vector<std::string> Lines() const { return m_Log.Lines(); }
  int pendingChecks() const;

 private:
  void Write(std::string_view call) { m_Log.Write(call); }

  const platform::SimulationMode m_Mode;
  OutsideLog m_Log;
  mutable std::mutex m_Lock;  // guards the fields below
  std::vector<std::function<void(DependencyStatus)>> m_Checks;
  std::vector<std::function<void(std::string)>> m_IdRequests;
  std::shared_ptr<const CrashPushApp> m_App;
  // Shared with the jobs on the push thread, which may outlive this platform.
  const std::shared_ptr<CallbackSlot<void(const std::string&)>> m_OnToken =
      std::make_shared<CallbackSlot<void(const std::string&)>>();
  const std::shared_ptr<CallbackSlot<void(const PushMessage&)>> m_OnMessage =
      std::make_shared<CallbackSlot<void(const PushMessage&)>>();
};

}  // namespace fv::services

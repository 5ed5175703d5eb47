/*
 * Simulates the crash and push platform by writing a log line for the calls it receives and
 * holding requests until they are answered. Dependency checks and instance-id requests wait in
 * lists; the Answer methods empty a list and queue its callbacks on the main thread, while
 * SendToken and SendPush post to a named SDK thread. In automatic mode the request methods call
 * these same triggers themselves, so both modes share one delivery path. The lock covers the lists
 * and the app object, and is released before callbacks are queued.
 */
#include "platform_services/outside/crash_push.h"

#include "platform/core/main_thread_dispatcher.h"
#include "platform/native/simulated_sdk_support.h"

namespace fv::services {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "UnavailableOther";
}

void FakeCrashPushPlatform::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  Write("CheckAndFixDependencies()");
  {
    // The scope ends before AnswerDependencies is called, because that method takes the same
    // non-recursive mutex and would deadlock. The check is stored first so that the automatic
    // answer finds it.
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Checks.push_back(std::move(done));
  }
  // A healthy platform answers in the next frame, as an asynchronous result continued on
  // the main thread does, so nothing logged during boot is dropped for long.
  if (m_Mode == platform::SimulationMode::Automatic) AnswerDependencies(DependencyStatus::Available);
}

// Takes the whole list in one swap, so each check is answered once and one added later waits for
// the next answer. With two checks waiting, the first call queues two jobs and returns true; a
// second call finds none and returns false.
bool FakeCrashPushPlatform::AnswerDependencies(DependencyStatus status) {
  std::vector<std::function<void(DependencyStatus)>> checks;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    checks.swap(m_Checks);
    // Made once, at the first Available, even when no check waits. A later unavailable status does
    // not take it away.
    if (status == DependencyStatus::Available && !m_App) m_App = std::make_shared<const CrashPushApp>(CrashPushApp{"[DEFAULT]"});
  }
  if (checks.empty()) return false;
  for (auto& done : checks) {
    platform::MainThreadDispatcher::Enqueue([done = std::move(done), status] {
      // An empty function is accepted as a request and skipped here.
      if (done) done(status);
    });
  }
  return true;
}

void FakeCrashPushPlatform::SetAnalyticsCollectionEnabled(bool enabled) {
  Write(std::string("SetAnalyticsCollectionEnabled(") + (enabled ? "true" : "false") + ")");
}

std::shared_ptr<const CrashPushApp> FakeCrashPushPlatform::DefaultApp() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_App;
}

void FakeCrashPushPlatform::SetCrashCollectionEnabled(bool enabled) {
  Write(std::string("SetCrashCollectionEnabled(") + (enabled ? "true" : "false") + ")");
}

void FakeCrashPushPlatform::SetPushHandlers(TokenHandler onToken, MessageHandler onMessage) {
  Write("SetPushHandlers()");
  // Both handlers are in place before the automatic token goes out, since SendToken refuses while
  // no token handler is set. Registering again in automatic mode sends the token again.
  m_OnToken->Set(std::move(onToken));
  m_OnMessage->Set(std::move(onMessage));
  if (m_Mode == platform::SimulationMode::Automatic) SendToken(std::string(kAutomaticPushToken));
}

void FakeCrashPushPlatform::GetAnalyticsInstanceId(std::function<void(std::string)> done) {
  Write("GetAnalyticsInstanceId()");
  {
    // Same pattern as the dependency check: store under the lock, release it, then answer.
    std::lock_guard<std::mutex> guard(m_Lock);
    m_IdRequests.push_back(std::move(done));
  }
  if (m_Mode == platform::SimulationMode::Automatic) AnswerInstanceId(std::string(kAutomaticInstanceId));
}

bool FakeCrashPushPlatform::AnswerInstanceId(std::string id) {
  std::vector<std::function<void(std::string)>> requests;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    requests.swap(m_IdRequests);
  }
  if (requests.empty()) return false;
  for (auto& done : requests) {
    // The id is copied into each job because several requests may share one answer, while each
    // callback is moved out of the local list.
    platform::MainThreadDispatcher::Enqueue([done = std::move(done), id] {
      if (done) done(id);
    });
  }
  return true;
}

bool FakeCrashPushPlatform::SendToken(std::string token, std::string_view thread) {
  if (!m_OnToken->IsSet()) return false;
  // Written before the token is moved into the job, and before posting, so the line appears even
  // when the thread refuses.
  Write("token " + OutsideLog::Withheld(token) + " on " + std::string(thread));
  // The job holds the shared slot instead of this object, so it can still run after the platform
  // is destroyed.
  return platform::sim::PostTo(thread, [slot = m_OnToken, token = std::move(token)] { slot->Invoke(token); });
}

bool FakeCrashPushPlatform::SendPush(PushMessage message, std::string_view thread) {
  if (!m_OnMessage->IsSet()) return false;
  // Tells only whether a notification is present; its title and body stay out of the line. The
  // message must be read here, before the capture below moves it away.
  Write("message " + OutsideLog::Quote(message.messageId) + (message.notification ? " with notification" : " data only") +
        " " + OutsideLog::Json(message.data) + " on " + std::string(thread));
  return platform::sim::PostTo(thread, [slot = m_OnMessage, message = std::move(message)] { slot->Invoke(message); });
}

void FakeCrashPushPlatform::LogEvent(const std::string& name) { Write("LogEvent(" + OutsideLog::Quote(name) + ")"); }

void FakeCrashPushPlatform::LogEvent(const std::string& name, const std::string& parameter, int value) {
  // The number is written without Quote, unlike the value in the text overload.
  Write("LogEvent(" + OutsideLog::Quote(name) + ", " + OutsideLog::Quote(parameter) + "=" + std::to_string(value) + ")");
}

void FakeCrashPushPlatform::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  Write("LogEvent(" + OutsideLog::Quote(name) + ", " + OutsideLog::Quote(parameter) + "=" + OutsideLog::Quote(value) + ")");
}

void FakeCrashPushPlatform::LogEvent(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& parameters) {
  // Each pair after the first is preceded by a comma, so two pairs read as [a=1, b=2] apart from
  // the quoting, and an empty list gives [].
  std::string line = "LogEvent(" + OutsideLog::Quote(name) + ", [";
  bool first = true;
  for (const auto& [key, value] : parameters) {
    if (!first) line += ", ";
    first = false;
    line += OutsideLog::Quote(key) + "=" + OutsideLog::Quote(value);
  }
  Write(line + "])");
}

void FakeCrashPushPlatform::Log(const std::string& message) { Write("Log(" + OutsideLog::Quote(message) + ")"); }

void FakeCrashPushPlatform::SetCustomKey(const std::string& key, const std::string& value) {
  Write("SetCustomKey(" + OutsideLog::Quote(key) + ", " + OutsideLog::Quote(value) + ")");
}

void FakeCrashPushPlatform::SetUserId(const std::string& id) { Write("SetUserId(" + OutsideLog::Quote(id) + ")"); }

void FakeCrashPushPlatform::LogException(const std::exception& exception) {
  // Only the text of what() is recorded; the exception object is not kept.
  Write("LogException(" + OutsideLog::Quote(exception.what()) + ")");
}

// Counts the checks still unanswered; in automatic mode a check is answered within its own call,
// so it does not stay in this count.
int FakeCrashPushPlatform::pendingChecks() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return static_cast<int>(m_Checks.size());
}

}  // namespace fv::services

/*
 * Turns console error lines into analytics events and crash reports. The constructor hooks the
 * console, the hook hands lines to the instance in `hooked`, and those that pass the filters and
 * the rate limit go out through the installed routes and CrashManager. ErrorReportRateLimit
 * provides a clock-based limit, and CrashlyticsTester throws on a frame count.
 */
#include "app/logging/log_manager.h"

#include <stdexcept>
#include <utility>

#include "app/logging/crash_manager.h"
#include "engine/lua/lua_script_mgr.h"
#include "engine/core/x_exception.h"

namespace fv {

namespace {
ErrorReportRoutes& Routes() {
  static ErrorReportRoutes routes;
  return routes;
}
int registeredHook = 0;        // the console hook of the live instance, so it is registered once
LogManager* hooked = nullptr;  // the instance that hook reports to
}  // namespace

LogManager::LogManager() {
  // A new instance takes the hook over, so a line is not reported twice while an older one still
  // lives.
  if (registeredHook != 0) platform::Console::RemoveLogHook(registeredHook);
  m_HookId = platform::Console::AddLogHook(
      [](const std::string& condition, const std::string& stack, platform::LogType type) {
        if (hooked) hooked->OnMyApplicationLogReceived(condition, stack, type);
      });
  registeredHook = m_HookId;
  hooked = this;
}

LogManager::~LogManager() {
  // An older instance finds a different id here and leaves its successor's hook alone.
  if (registeredHook == m_HookId) {
    platform::Console::RemoveLogHook(m_HookId);
    registeredHook = 0;
    hooked = nullptr;
  }
}

void LogManager::Init(const std::string&) {}
void LogManager::Close() {}

void LogManager::SetReportRoutes(ErrorReportRoutes routes) { Routes() = std::move(routes); }

void LogManager::OnMyApplicationLogReceived(const std::string& condition, const std::string& stackTrace,
                                            platform::LogType type) {
  if (type != platform::LogType::Error && type != platform::LogType::Exception) return;
  if (m_Reporting) return;
  m_Reporting = true;
  // Clears the flag on every way out, including the early return below and an exception from a
  // route.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_Reporting};
  // Works on a copy, so a route that calls SetReportRoutes does not destroy the function being
  // run.
  const ErrorReportRoutes routes = Routes();
  // Asked only after the type and re-entry tests, because a passing answer restarts the window and
  // an ignored line must not use it up.
  if (!routes.checkExceptThreshold || !routes.checkExceptThreshold()) return;
  if (routes.dc) routes.dc("log_error", condition);
  if (routes.dcBI) routes.dcBI("log_error", condition);
  std::string stack = stackTrace;
  const std::string traceback =
      routes.luaTraceback ? routes.luaTraceback() : LuaScriptMgr::Instance()->Traceback();
  if (!traceback.empty()) stack = "lua:" + traceback + "\n" + stackTrace;
  CrashManager::Instance()->LogException(XException("condition:" + condition + "\n " + stack));
}

ErrorReportRateLimit::ErrorReportRateLimit(Clock clock) : m_Clock(std::move(clock)) {
  if (!m_Clock) m_Clock = [] { return std::chrono::steady_clock::now(); };
  lastSendTime = m_Clock();
}

bool ErrorReportRateLimit::Check(float threshold) {
  const auto now = m_Clock();
  // Fractions are cut off before comparing: with a threshold of 1.5, 1.9 seconds count as 1 and
  // fail, while 2.0 pass. A threshold of 0 still needs one whole second.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - lastSendTime).count();
  if (static_cast<double>(seconds) > static_cast<double>(threshold)) {
    lastSendTime = now;
    return true;
  }
  return false;
}

void CrashlyticsTester::Update() {
  if (updatesBeforeException <= 0) {
    // Reset before the throw, which leaves the method; otherwise the next frame would throw again.
    updatesBeforeException = 60;
    throw std::runtime_error("test exception please ignore");
  }
  --updatesBeforeException;
}

}  // namespace fv

#pragma once
// The error-log hook: every error or exception line written on the main thread, by any part
// of the system, becomes (at most once per rate-limit window) the analytics event
// "log_error" and a non-fatal crash report carrying the current Lua traceback:
//   "condition:" + message + "\n " + stack, where stack is "lua:" + traceback + "\n" + the
//   engine's stack text when a script is running, else the engine's stack text alone.
// Warnings, asserts and info lines are ignored; lines from other threads never reach the
// hook (the console delivers main-thread lines only). The hook writes no line of its own and
// does not re-enter itself when what it calls writes error lines.
//
// What it reports through belongs to the service hub, which installs it with
// `SetReportRoutes`: the rate limit (`CheckExceptThreshold`, which restarts the window when
// it answers true), the two analytics forwarders (`Dc`, then `DcBI`) and the Lua traceback.
// Without routes nothing passes the rate limit. The launcher's creation step reads
// `Instance()` (which installs the hook) and calls `Init("")`. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/singleton_not_mono.h"
#include "platform/core/component.h"
#include "platform/core/console.h"

namespace fv {

struct ErrorReportRoutes {
  std::function<bool()> checkExceptThreshold{};
  std::function<void(const std::string& name, const std::string& value)> dc{};
  std::function<void(const std::string& name, const std::string& value)> dcBI{};
  // The traceback of the script call in progress, or ""; when not set, the Lua VM owner's
  // (`LuaScriptMgr::Traceback`).
  std::function<std::string()> luaTraceback{};
};

class LogManager : public SingletonNotMono<LogManager> {
 public:
  ~LogManager() override;

  virtual void Init(const std::string& outPath);
  virtual void Close();

  void OnMyApplicationLogReceived(const std::string& condition, const std::string& stackTrace,
                                  platform::LogType type);

  static void SetReportRoutes(ErrorReportRoutes routes);

  // Kept for the scripts; nothing reads it.
  bool logToConsole = true;

 private:
  friend class SingletonNotMono<LogManager>;
  LogManager();

  int m_HookId = 0;
  bool m_Reporting = false;  // guards against re-entry from what a report calls
};

// The hub's error-report rate limit: a report passes when the whole seconds since the last
// one that passed are more than `threshold` (a float the scripts set; 0 until set), and only
// a passing check moves the window. Counted on a monotonic clock, so a change of the wall
// clock cannot stop or flood the reports. The window starts at construction.
class ErrorReportRateLimit {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit ErrorReportRateLimit(Clock clock = {});
  bool Check(float threshold);

 private:
  Clock m_Clock;
  std::chrono::steady_clock::time_point lastSendTime;
};

// A development component that throws "test exception please ignore" out of its frame step
// on its first frame and then every 61 frames, exercising the whole road from the console's
// exception line to the crash report.
class CrashlyticsTester : public platform::Component {
 public:
  int updatesBeforeException = 0;

 protected:
  void Start() override { updatesBeforeException = 0; }
  void Update() override;
};

}  // namespace fv

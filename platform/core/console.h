#pragma once
// The engine console: where every log line of every subsystem goes.
//
// Thread safe. Lines written on the main thread are also handed to the log hooks (the
// error-log hook of the application sees them with their type and stack text); lines from
// other threads are written and captured but never reach a hook, as in the engine the
// game was written for. Tests install a `ConsoleCapture` to read what was written.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

// The engine's log types, with the engine's numbering.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

struct ConsoleLine {
  LogType type = LogType::Log;
  std::string message;
  std::string stack;
  bool mainThread = false;
};

// Called on the main thread for main-thread lines only: (message, stack, type).
using LogHook = std::function<void(const std::string& message, const std::string& stack, LogType type)>;

class Console {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  // An exception line: the message and, when known, the stack text of the failure.
  static void Exception(std::string_view message, std::string_view stack = {});
  static void Write(LogType type, std::string_view message, std::string_view stack = {});

  // Hooks run in the order added. A hook that writes to the console does not re-enter hooks.
  static int AddLogHook(LogHook hook);
  static void RemoveLogHook(int id);

  // Whether lines also go to standard error (on by default; tests turn it off).
  static void SetEcho(bool echo);
};

// Collects every console line (any thread) while alive; nests. For tests.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<ConsoleLine> Lines() const;
  std::vector<std::string> Messages() const;
  // Lines of the given type.
  std::vector<std::string> Messages(LogType type) const;
  // True when some message contains `text`.
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  friend class Console;
  std::vector<ConsoleLine> m_Lines;  // guarded by the console lock
};

}  // namespace fv::platform

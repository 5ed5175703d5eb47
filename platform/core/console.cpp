/*
 * Sends each log line to the live captures, to standard error while echo is on, and then to the
 * registered hooks. The shorthand calls funnel into Write, which works on one process-wide state
 * behind a single mutex. That mutex also guards the captures' line buffers, so one thread can read
 * a capture while another logs. Hooks are copied out under the lock and called after it is
 * released.
 */
#include "platform/core/console.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/core/main_thread.h"

namespace fv::platform {

namespace {
struct HookEntry {
  int id;
  LogHook hook;
};

struct ConsoleState {
  std::mutex lock;  // guards everything below
  // Borrowed pointers: a capture adds itself on construction and takes itself out on destruction.
  std::vector<ConsoleCapture*> captures;
  std::vector<HookEntry> hooks;
  int nextHookId = 1;
  bool echo = true;
};

// Never destroyed: singletons torn down at exit still write lines and remove their hooks.
ConsoleState& State() {
  static ConsoleState* state = new ConsoleState;
  return *state;
}

thread_local bool t_InHook = false;
}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "Error";
    case LogType::Assert:
      return "Assert";
    case LogType::Warning:
      return "Warning";
    case LogType::Log:
      return "Log";
    case LogType::Exception:
      return "Exception";
  }
  // Reached only by a value outside the enum, such as one cast from an int.
  return "Log";
}

void Console::Info(std::string_view message) {
  Write(LogType::Log, message);
}
void Console::Warning(std::string_view message) {
  Write(LogType::Warning, message);
}
void Console::Error(std::string_view message) {
  Write(LogType::Error, message);
}
void Console::Exception(std::string_view message, std::string_view stack) {
  Write(LogType::Exception, message, stack);
}

void Console::Write(LogType type, std::string_view message, std::string_view stack) {
  ConsoleState& s = State();
  const bool main = MainThread::IsCurrent();
  std::vector<HookEntry> hooks;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    for (ConsoleCapture* c : s.captures) {
      c->m_Lines.push_back(ConsoleLine{type, std::string(message), std::string(stack), main});
    }
    if (s.echo) {
      const char* tag = type == LogType::Log ? "" : LogTypeName(type);
      // A string_view need not end in a null byte, so the length is passed along with the pointer.
      std::fprintf(stderr, "%s%s%.*s\n", tag, *tag ? ": " : "", static_cast<int>(message.size()),
                   message.data());
      if (!stack.empty())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(stack.size()), stack.data());
    }
    // The copy lets a hook add or remove hooks without upsetting the loop below. A hook added
    // during the run does not see this line, and one removed during it may still get it.
    if (main && !t_InHook) hooks = s.hooks;
  }
  if (hooks.empty()) return;
  // Hooks run outside the lock so that they may log; their own lines skip the hooks.
  t_InHook = true;
  const std::string msg(message), stk(stack);
  for (const HookEntry& h : hooks) {
    try {
      h.hook(msg, stk, type);
    } catch (...) {
      // A failing hook must not take the logging call site down with it.
    }
  }
  t_InHook = false;
}

int Console::AddLogHook(LogHook hook) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Ids start at 1 and count up, so removing a hook does not free its id for another.
  const int id = s.nextHookId++;
  s.hooks.push_back(HookEntry{id, std::move(hook)});
  return id;
}

void Console::RemoveLogHook(int id) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::erase_if(s.hooks, [id](const HookEntry& h) { return h.id == id; });
}

void Console::SetEcho(bool echo) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.echo = echo;
}

ConsoleCapture::ConsoleCapture() {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.captures.push_back(this);
}

ConsoleCapture::~ConsoleCapture() {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::erase(s.captures, this);
}

// Returns a copy made under the lock. Messages and Contains build on it and must not hold the lock
// themselves, since one thread cannot lock a std::mutex twice.
std::vector<ConsoleLine> ConsoleCapture::Lines() const {
  std::lock_guard<std::mutex> guard(State().lock);
  return m_Lines;
}

std::vector<std::string> ConsoleCapture::Messages() const {
  std::vector<std::string> out;
  for (const ConsoleLine& l : Lines()) out.push_back(l.message);
  return out;
}

std::vector<std::string> ConsoleCapture::Messages(LogType type) const {
  std::vector<std::string> out;
  for (const ConsoleLine& l : Lines()) {
    if (l.type == type) out.push_back(l.message);
  }
  return out;
}

bool ConsoleCapture::Contains(std::string_view text) const {
  const auto lines = Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const ConsoleLine& l) {
    return l.message.find(text) != std::string::npos;
  });
}

void ConsoleCapture::Clear() {
  std::lock_guard<std::mutex> guard(State().lock);
  m_Lines.clear();
}

}  // namespace fv::platform

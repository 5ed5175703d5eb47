#pragma once
// The Lua VM and every way native code enters it.
//
// A process has one LuaEnv (the script manager of the engine layer owns it); tests make
// their own. It owns the lua_State and the binding layer's bookkeeping, and is main thread
// only (script references may be dropped on other threads; see LuaRef).
//
// Every native call into Lua is protected: a script error never unwinds into native code.
// `DoString` / `Call` hand the failure back as a LuaStatus (message and traceback); the
// callbacks that native code holds (Delegate, LuaTable::Call) write it to the console as an
// exception line with its traceback. A C++ exception thrown inside a bound function becomes
// a Lua error at that call.
//
// Sandbox: chunks load as text only (the `load`, `loadfile` and `dofile` the scripts see
// refuse binary chunks too); no native module is ever loaded from disk (the C searchers,
// `package.loadlib` and `package.cpath` are gone) unless the options allow it for a
// development build. Modules come from `package.preload` (the built-in native modules),
// then the module source set with `SetModuleSource`, then Lua files on `package.path`
// (text only).

#include <lua.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_runtime.h"
#include "platform/lua/lua_stack.h"
#include "platform/lua/lua_table.h"

namespace fv::platform {

struct LuaEnvOptions {
  // Development builds only: keep the C searchers and package.loadlib.
  bool allowNativeModules = false;
  // After every bound call, check that it left exactly its results on the stack (tests).
  bool checkStack = false;
  // Incremental collector work per housekeeping tick, in the collector's step units
  // (0: one basic step).
  int gcStepSize = 0;
};

// How a protected call into Lua ended.
struct [[nodiscard]] LuaStatus {
  bool ok = true;
  std::string message;    // the script's error message
  std::string traceback;  // "stack traceback:\n\t..." where the error was raised
  explicit operator bool() const { return ok; }
  // The message, then the traceback on the next line (what a log line shows).
  std::string ToString() const;
};

// The module source: given a module name (which it may rewrite; the rewritten name names
// the chunk), returns the module's text, or nothing when it has no such module.
using LuaModuleSource = std::function<std::optional<std::string>(std::string& moduleName)>;

class LuaEnv {
 public:
  // Made on the main thread (claiming it when no thread has been claimed yet); throws
  // std::logic_error on any other thread.
  explicit LuaEnv(LuaEnvOptions options = {});
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  lua_State* State() const { return m_L; }
  // The env that owns the VM of `L` (any thread of that VM).
  static LuaEnv& From(lua_State* L);

  // Loads `text` as a text chunk named `chunkName` and runs it. With `nresults` > 0 the
  // results stay on the stack for the caller (only on success).
  LuaStatus DoString(std::string_view text, std::string_view chunkName = "chunk", int nresults = 0);
  // Loads a text chunk and leaves its function on the stack (only on success).
  LuaStatus Load(std::string_view text, std::string_view chunkName);
  // Calls the function below the top `nargs` values; leaves `nresults` results on success
  // (LUA_MULTRET for all); on failure the function and arguments are gone.
  LuaStatus PCall(int nargs, int nresults);

  // Calls the global function `name` with `args`; a missing global is a failure.
  template <class... A>
  LuaStatus Call(std::string_view name, const A&... args) {
    if (!PushGlobal(name) || lua_type(m_L, -1) != LUA_TFUNCTION) {
      lua_pop(m_L, 1);
      return LuaStatus{false, "no global function '" + std::string(name) + "'", {}};
    }
    (LuaStack<A>::Push(m_L, args), ...);
    return PCall(static_cast<int>(sizeof...(A)), 0);
  }

  // The global `name` converted to T, or nothing when it is absent or does not convert.
  template <class T>
  std::optional<T> GetGlobal(std::string_view name) {
    PushGlobal(name);
    T out{};
    const bool ok = !lua_isnil(m_L, -1) && LuaStack<T>::TryGet(m_L, -1, out);
    lua_pop(m_L, 1);
    if (!ok) return std::nullopt;
    return out;
  }
  template <class T>
  void SetGlobal(std::string_view name, const T& value) {
    LuaStack<T>::Push(m_L, value);
    SetGlobalFromTop(name);
  }
  // The global function `name` as a callback of shape D (a Delegate); empty when the global
  // is absent or not a function.
  template <class D>
  D GetFunction(std::string_view name) {
    PushGlobal(name);
    D d;
    if (lua_type(m_L, -1) == LUA_TFUNCTION) d = D::FromScript(LuaRef(m_L, -1));
    lua_pop(m_L, 1);
    return d;
  }

  void SetModuleSource(LuaModuleSource source) { m_ModuleSource = std::move(source); }
  const LuaModuleSource& ModuleSource() const { return m_ModuleSource; }

  // The housekeeping tick, once per frame: an incremental collector step, then the release
  // of script references dropped on other threads.
  void Tick();
  // A full collection.
  void FullGc();
  // The traceback of the script call in progress, or empty text when no script is running,
  // when called off the main thread, or when it cannot be built (native code called from a
  // script can report where it was called from). Raises nothing.
  std::string Traceback() const;
  // Script references dropped off the main thread and not yet released.
  std::size_t PendingReleases() const;

  const LuaEnvOptions& Options() const { return m_Options; }

  // Writes a failed call to the console as an exception line with its traceback.
  static void Report(const LuaStatus& status, std::string_view context = {});

 private:
  bool PushGlobal(std::string_view name);
  void SetGlobalFromTop(std::string_view name);
  void InstallSandbox();
  void InstallBuiltins();

  LuaEnvOptions m_Options;
  lua_State* m_L = nullptr;
  std::unique_ptr<LuaRuntime> m_Runtime;
  LuaModuleSource m_ModuleSource;
};

// Binders that every LuaEnv runs when it is made: each library adds the function that
// registers its script-facing classes (at start-up, main thread). Adding a name again
// replaces its binder.
class LuaBindings {
 public:
  static void Add(std::string name, std::function<void(LuaEnv&)> bind);
  static void Remove(std::string_view name);
  static void ApplyAll(LuaEnv& env);
};

// The message handler of protected calls: keeps the traceback for the status and returns
// the message as text (error objects with __tostring are converted).
int LuaMessageHandler(lua_State* L);
// Builds the status of a finished lua_pcall that used LuaMessageHandler (pops the error).
LuaStatus LuaStatusFromCall(lua_State* L, int status);

}  // namespace fv::platform

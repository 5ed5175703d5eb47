#pragma once
// The owner of the process's one Lua VM.
//
//   auto mgr = LuaScriptMgr::Instance();
//   mgr->SetLoader([cache](const std::string& path) { return cache->Source(path); });
//   mgr->Startup("Launcher");                 // RuntimeContext, then require 'Launcher'
//   ACTION_FLOAT update = mgr->GetFunctionFloat("gameUpdate");
//
// Making it makes the VM (with the built-in modules "rapidjson" and "pb", the engine's
// script-facing classes and every binder registered with `LuaBindings`) and installs
// `LuaLoader` as the module loader that `require` asks after `package.preload`: a module
// name "ui.login.LoginView" is asked of the source provider as "ui/login/LoginView", which
// also names the chunk. `package.path` starts empty (Lua's default folders, the current one
// among them, are cleared), so a module the provider does not have fails with every
// searcher's usual message; only a script that sets `package.path` itself reaches files.
//
// Failures of chunks (syntax and run-time errors, a failing `require`) throw `LuaException`
// with the VM's message and traceback. Lookups of absent globals give nothing.
//
// Threads: the VM and every operation but `Instance` and `Traceback` are main thread only.
// `Instance` may run first on another thread (an early error report asking for a
// traceback); the VM is then made on the first main-thread use instead. `Traceback` never
// throws and gives "" off the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/singleton_not_mono.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_env.h"

namespace fv {

// A failed chunk: the VM's message (what()) and the Lua traceback where it was raised.
class LuaException : public std::runtime_error {
 public:
  LuaException(const std::string& message, std::string traceback)
      : std::runtime_error(message), m_Traceback(std::move(traceback)) {}
  const std::string& Traceback() const { return m_Traceback; }

 private:
  std::string m_Traceback;
};

// The source provider: a module path ("ui/login/LoginView") to the module's source text,
// or nothing when it has no such module. The script cache installs it. Called on the main
// thread from inside `require`; an exception it throws becomes the `require`'s error.
using LuaLoaderDelegate = std::function<std::optional<std::string>(const std::string& path)>;

// What the scripts learn of the build and platform through the global table
// `RuntimeContext`.
struct LuaRuntimeContext {
  std::string appName = "qvo";
  std::string platformName;
  std::string appVersion = "18.1.0";
  std::string appBundleVersion = "0.0.0";  // the shipped content version
  std::string bundleVersion = "0.0.0";     // the required content version
};

class LuaScriptMgr : public SingletonNotMono<LuaScriptMgr> {
 public:
  ~LuaScriptMgr() override;

  // The VM environment (made here on first main-thread use, if `Instance` ran elsewhere).
  platform::LuaEnv& Env();

  const LuaLoaderDelegate& Loader() const { return m_Loader; }
  void SetLoader(LuaLoaderDelegate loader) { m_Loader = std::move(loader); }

  // The module loader: rewrites every "." of `moduleName` to "/" in place (the VM names the
  // chunk with the result) and returns what the provider has for that path; nothing when
  // no provider is set or it has nothing.
  std::optional<std::string> LuaLoader(std::string& moduleName) const;

  // Defines `RuntimeContext`, then runs "require '<entryFileName>'" as the chunk
  // "ScriptManager" (the name goes in as an escaped literal). Throws LuaException.
  void Startup(std::string_view entryFileName);
  // Runs the `RuntimeContext` chunk (named "chunk") built from the engine context.
  void AddLuaMacros(platform::LuaEnv& luaEnv);
  // Runs a text chunk. Throws LuaException.
  void DoString(std::string_view text, std::string_view chunkName = "chunk");

  // The global function `name` as a callback, or an empty one when the global is absent or
  // not a function. Calling a script callback is protected: an error is written to the
  // console with its traceback and the call returns.
  platform::ACTION GetFunction(std::string_view name);
  platform::ACTION_FLOAT GetFunctionFloat(std::string_view name);
  platform::ACTION_INT GetFunctionInt(std::string_view name);
  platform::ACTION_STRING GetFunctionString(std::string_view name);
  // Calls the global no-argument function `name` when there is one.
  void CallFunction(std::string_view name);

  // The global `key` converted by the binding layer (a table onto a record or an interface
  // the table implements); T{} when it is absent or does not convert.
  template <class T>
  T GetFromLua(std::string_view key) {
    std::optional<T> v = Env().GetGlobal<T>(key);
    return v ? std::move(*v) : T{};
  }

  // The VM's housekeeping tick (once per frame, from the main-loop driver).
  void Update();

  // The Lua traceback of the script call in progress ("stack traceback:\n\t..."), or "" when
  // no script is running, on any thread but the main one, and when it cannot be made.
  std::string Traceback() const noexcept;

  // The `RuntimeContext` of the engine context now (empty versions read "0.0.0").
  static LuaRuntimeContext CurrentRuntimeContext();
  // The chunk that defines `RuntimeContext`: one assignment per line, every text value
  // written as an escaped Lua literal.
  static std::string BuildLuaMacros(const LuaRuntimeContext& context);
  // `text` as a single-quoted Lua string literal that reads back byte for byte.
  static std::string LuaLiteral(std::string_view text);

 private:
  friend class SingletonNotMono<LuaScriptMgr>;
  LuaScriptMgr();
  void MakeEnv();

  std::unique_ptr<platform::LuaEnv> luaEnv;
  LuaLoaderDelegate m_Loader;
};

}  // namespace fv

/*
 * Creates and owns a Lua VM, limits what its loaders accept, registers the engine's classes in it
 * and runs chunks under protected calls. A runtime record, reached from any lua_State through its
 * extra space, ties the free functions here to their LuaEnv and holds the last traceback, the
 * object caches and the queue of references to release. Errors take one path: LuaMessageHandler
 * stores the traceback, LuaStatusFromCall joins it with the message, and Report prints both. The
 * process-wide binder list is separate, has its own mutex and is applied at the end of
 * construction.
 */
#include "platform/lua/lua_env.h"

#include <lauxlib.h>
#include <lualib.h>

#include <stdexcept>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/lua/lua_engine_services.h"
#include "platform/lua/lua_scene_objects.h"
#include "platform/lua/lua_value_types.h"
#include "platform/lua/native_modules.h"
#include "platform/media/media_lua.h"
#include "platform/physics/physics_lua.h"
#include "platform/animation/animation_lua.h"
#include "platform/render/render_lua.h"
#include "platform/tween/tween_lua.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform {
namespace {

// ---- the sandbox ---------------------------------------------------------------------------

// load(chunk, chunkname, mode, env) and loadfile(filename, mode, env) with the mode forced
// to text. Upvalues: the library's function and the position of its mode argument.
int TextOnlyLoader(lua_State* L) {
  // The position is 3 for `load` and 2 for `loadfile`, as given to WrapLoader.
  const auto mode = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  // Pads with nils so that the mode slot exists: load(s) grows from one argument to three. It goes
  // no further, because the library tells a missing env from a nil one, and an added nil would
  // become the chunk's environment.
  if (lua_gettop(L) < mode) lua_settop(L, mode);
  lua_pushliteral(L, "t");
  lua_replace(L, mode);
  lua_pushvalue(L, lua_upvalueindex(1));
  // The library function must lie below its arguments for lua_call, and it is then not counted as
  // one of them.
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Reads the current global and keeps it as an upvalue, so the libraries must already be open.
// Afterwards the closure is what scripts find under that name.
void WrapLoader(lua_State* L, const char* name, int modeArgument) {
  lua_getglobal(L, name);
  lua_pushinteger(L, modeArgument);
  lua_pushcclosure(L, TextOnlyLoader, 2);
  lua_setglobal(L, name);
}

int TextOnlyDoFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  // Exactly one slot is kept, so that after the call everything above it is a result of the file;
  // hence the - 1 in the count.
  lua_settop(L, 1);
  if (luaL_loadfilex(L, name, "t") != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// Lua files on package.path, loaded as text only (upvalue: the package table).
int TextFileSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "path");
  if (lua_type(L, -1) != LUA_TSTRING) return luaL_error(L, "'package.path' must be a string");
  const char* path = lua_tostring(L, -1);
  // A dotted module name becomes a relative path: "ui.menu" turns into "ui/menu" where the
  // separator is a slash.
  const char* file = luaL_gsub(L, name, ".", LUA_DIRSEP);
  // Same search as package.searchpath, but without trusting a script-replaceable function.
  luaL_Buffer tried;
  luaL_buffinit(L, &tried);
  // The views point into the Lua string `path`, which stays valid because it is left on the stack.
  std::string_view templates(path);
  while (!templates.empty()) {
    const std::size_t sep = templates.find(';');
    std::string_view entry = templates.substr(0, sep);
    // Takes one template per round: "a/?.lua;b/?.lua" gives "a/?.lua" and leaves "b/?.lua". After
    // the last one the rest is empty and the loop ends.
    templates = sep == std::string_view::npos ? std::string_view() : templates.substr(sep + 1);
    if (entry.empty()) continue;
    std::string candidate;
    for (char c : entry) {
      if (c == '?') {
        candidate += file;
      } else {
        candidate += c;
      }
    }
    // Opening the file only tests that it can be read. Once a file is found, a failure to load it
    // raises an error instead of moving on to the next template, so a syntax error is not hidden
    // by another file.
    if (FILE* f = std::fopen(candidate.c_str(), "r")) {
      std::fclose(f);
      if (luaL_loadfilex(L, candidate.c_str(), "t") != LUA_OK) {
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, candidate.c_str(),
                          lua_tostring(L, -1));
      }
      // `require` passes this second value to the loader, so the module can learn which file it
      // came from.
      lua_pushlstring(L, candidate.data(), candidate.size());
      return 2;
    }
    luaL_addstring(&tried, "\n\tno file '");
    luaL_addlstring(&tried, candidate.data(), candidate.size());
    luaL_addstring(&tried, "'");
  }
  luaL_pushresult(&tried);
  // Skip the leading "\n\t": require adds its own.
  const char* msg = lua_tostring(L, -1);
  // With no templates to try the message is empty, and there are no two characters to skip.
  lua_pushstring(L, msg[0] ? msg + 2 : msg);
  return 1;
}

// The module source the env was given (the script cache in the game).
int ModuleSourceSearcher(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  LuaEnv& env = LuaEnv::From(L);
  // Returning a string instead of a function tells `require` to try the next searcher and to add
  // the text to its final error.
  if (!env.ModuleSource()) {
    lua_pushliteral(L, "no module source is set");
    return 1;
  }
  std::optional<std::string> text = LuaGuard(L, "module source", [&] { return env.ModuleSource()(name); });
  if (!text) {
    lua_pushfstring(L, "no module '%s' in the module source", name.c_str());
    return 1;
  }
  // A leading "@" makes Lua show the rest as a file name in messages and tracebacks, without
  // quoting source text.
  const std::string chunkName = "@" + name;
  if (luaL_loadbufferx(L, text->data(), text->size(), chunkName.c_str(), "t") != LUA_OK) {
    return luaL_error(L, "error loading module '%s' from the module source:\n\t%s", name.c_str(),
                      lua_tostring(L, -1));
  }
  lua_pushlstring(L, name.data(), name.size());
  return 2;
}

// IsNull(v): nil, or an engine object that has been destroyed.
int IsNull(lua_State* L) {
  // A missing argument counts as nil, so IsNull() gives true.
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  const LuaBox* box = LuaToBox(L, 1);
  // A value that is no engine box, such as a number or a table, gives false.
  lua_pushboolean(L, box && LuaBoxIsDestroyed(box) ? 1 : 0);
  return 1;
}

int Panic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  Console::Error(std::string("Lua panic (unprotected error): ") + (msg ? msg : "?"));
  return 0;  // Lua aborts
}

// Weak values let the collector take an object that only this table still refers to, so a cache
// built on it does not keep its entries alive. The table itself is held by the registry through
// `ref`.
void MakeWeakValueTable(lua_State* L, int& ref) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

struct BinderList {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::function<void(LuaEnv&)>>> binders;  // guarded by mutex
};
// A static inside a function is built on first use, so binders can be added during the static
// initialization of other source files, whatever their order.
BinderList& Binders() {
  static BinderList list;
  return list;
}

}  // namespace

// ---- status and message handler ------------------------------------------------------------

std::string LuaStatus::ToString() const {
  if (ok) return {};
  return traceback.empty() ? message : message + "\n" + traceback;
}

// Runs at the point of the error, before the stack unwinds, which is the only time the failing
// frames can still be listed. A handler returns one value, the message, so the traceback travels
// through the runtime record until LuaStatusFromCall collects it.
int LuaMessageHandler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    // Error values that are neither strings nor numbers may describe themselves through
    // __tostring; otherwise the message names their type.
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      msg = lua_tostring(L, -1);
    } else {
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  // Level 1 leaves this handler out of the trace.
  luaL_traceback(L, L, nullptr, 1);
  LuaRuntime::Of(L).lastTraceback = lua_tostring(L, -1);
  lua_pop(L, 1);
  lua_pushstring(L, msg);
  return 1;
}

// On failure the error value must be on top of the stack, and it is popped here. On success the
// stack is not touched, so results stay in place.
LuaStatus LuaStatusFromCall(lua_State* L, int status) {
  LuaRuntime& rt = LuaRuntime::Of(L);
  if (status == LUA_OK) {
    rt.lastTraceback.clear();
    return {};
  }
  LuaStatus s;
  s.ok = false;
  const char* msg = lua_tostring(L, -1);
  s.message = msg ? msg : "(error object is not a string)";
  s.traceback = std::move(rt.lastTraceback);
  // A moved-from string has no specified content, so it is cleared to keep an old trace from
  // joining a later error.
  rt.lastTraceback.clear();
  lua_pop(L, 1);
  return s;
}

// ---- LuaEnv --------------------------------------------------------------------------------

LuaEnv::LuaEnv(LuaEnvOptions options) : m_Options(options), m_Runtime(std::make_unique<LuaRuntime>()) {
  // Also claims the main thread when nothing has yet, so references dropped on workers
  // later are queued rather than released on the wrong thread.
  if (!MainThread::IsCurrent()) throw std::logic_error("the Lua VM must be made on the main thread");
  m_L = luaL_newstate();
  if (!m_L) throw std::bad_alloc();
  *static_cast<LuaRuntime**>(lua_getextraspace(m_L)) = m_Runtime.get();
  // The record must be linked before code that looks it up through LuaRuntime::Of can run.
  m_Runtime->env = this;
  m_Runtime->checkStack = options.checkStack;
  // Shared ownership lets the queue outlive the VM for references that native code still holds.
  m_Runtime->releases = std::make_shared<LuaReleaseQueue>();
  m_Runtime->releases->L = m_L;
  lua_atpanic(m_L, Panic);
  luaL_openlibs(m_L);
  // The built-in native modules, required by name like any other.
  PreloadNativeModules(m_L);
  MakeWeakValueTable(m_L, m_Runtime->objectCacheRef);
  MakeWeakValueTable(m_L, m_Runtime->sharedCacheRef);
  // Wraps functions that luaL_openlibs has just installed, so it has to follow that call.
  InstallSandbox();
  InstallBuiltins();
  // Registered binders run last and can build on the built-in classes.
  LuaBindings::ApplyAll(*this);
}

LuaEnv::~LuaEnv() {
  {
    // References still held by native code now read as empty; nothing is queued any more.
    std::lock_guard lock(m_Runtime->releases->mutex);
    // Done under the lock, since another thread may be dropping a reference at this moment.
    m_Runtime->releases->L = nullptr;
    m_Runtime->releases->pending.clear();
  }
  lua_close(m_L);
  // lua_close runs finalizers, and these can still reach the runtime through the extra space, so
  // the record goes after the VM.
  m_Runtime.reset();
}

LuaEnv& LuaEnv::From(lua_State* L) { return *LuaRuntime::Of(L).env; }

void LuaEnv::InstallSandbox() {
  lua_State* L = m_L;
  WrapLoader(L, "load", 3);
  WrapLoader(L, "loadfile", 2);
  lua_pushcfunction(L, TextOnlyDoFile);
  lua_setglobal(L, "dofile");

  lua_getglobal(L, "package");
  const int package = lua_gettop(L);
  lua_getfield(L, package, "searchers");
  const int old = lua_gettop(L);
  // The new list is searched in order: preloaded modules, the env's module source, then text
  // files. The library's own Lua file searcher, number 2 in the old list, is not carried over; its
  // C searchers, 3 and 4, move to 4 and 5 when native modules are allowed.
  lua_createtable(L, 5, 0);
  lua_rawgeti(L, old, 1);  // package.preload: the built-in native modules
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, ModuleSourceSearcher);
  lua_rawseti(L, -2, 2);
  lua_pushvalue(L, package);
  lua_pushcclosure(L, TextFileSearcher, 1);
  lua_rawseti(L, -2, 3);
  if (m_Options.allowNativeModules) {
    lua_rawgeti(L, old, 3);
    lua_rawseti(L, -2, 4);
    lua_rawgeti(L, old, 4);
    lua_rawseti(L, -2, 5);
  }
  // `require` looks this field up in the package table when it searches, so replacing it is
  // enough.
  lua_setfield(L, package, "searchers");
  lua_pop(L, 1);  // old searchers
  if (!m_Options.allowNativeModules) {
    // package.loadlib opens a C library directly, without any searcher, so it has to go as well.
    lua_pushnil(L);
    lua_setfield(L, package, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, package, "cpath");
  }
  lua_pop(L, 1);  // package
}

void LuaEnv::InstallBuiltins() {
  lua_pushcfunction(m_L, IsNull);
  lua_setglobal(m_L, "IsNull");
  LuaClass<Object>(m_L, "Object")
      .Property("name", [](const Object& o) -> const std::string& { return o.name(); },
                [](Object& o, std::string name) { o.set_name(std::move(name)); })
      .Method("GetInstanceID", &Object::GetInstanceID);
  // The lookup works only after the registration above, and the IsNull step below uses the result.
  m_Runtime->objectClass = LuaFindClass<Object>(m_L);
  // obj:IsNull() on every engine object. A raw function in the member table, not a binding:
  // bindings refuse a destroyed self, and answering on one is the whole point.
  lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_Runtime->objectClass->membersRef);
  lua_pushcfunction(m_L, IsNull);
  lua_setfield(m_L, -2, "IsNull");
  lua_pop(m_L, 1);
  // Pushers are keyed by the exact type held in the std::any. any_cast does no conversions, so
  // int, int64_t, float and double each need an entry, and a cast to a type other than the key
  // would throw.
  m_Runtime->anyPushers[typeid(bool)] = [](lua_State* L, const std::any& a) { LuaStack<bool>::Push(L, std::any_cast<bool>(a)); };
  m_Runtime->anyPushers[typeid(int)] = [](lua_State* L, const std::any& a) { LuaStack<int>::Push(L, std::any_cast<int>(a)); };
  m_Runtime->anyPushers[typeid(std::int64_t)] = [](lua_State* L, const std::any& a) {
    LuaStack<std::int64_t>::Push(L, std::any_cast<std::int64_t>(a));
  };
  m_Runtime->anyPushers[typeid(float)] = [](lua_State* L, const std::any& a) { LuaStack<float>::Push(L, std::any_cast<float>(a)); };
  m_Runtime->anyPushers[typeid(double)] = [](lua_State* L, const std::any& a) {
    LuaStack<double>::Push(L, std::any_cast<double>(a));
  };
  m_Runtime->anyPushers[typeid(std::string)] = [](lua_State* L, const std::any& a) {
    LuaStack<std::string>::Push(L, std::any_cast<const std::string&>(a));
  };
  m_Runtime->anyPushers[typeid(const char*)] = [](lua_State* L, const std::any& a) {
    LuaStack<const char*>::Push(L, std::any_cast<const char*>(a));
  };
  m_Runtime->anyPushers[typeid(std::vector<std::string>)] = [](lua_State* L, const std::any& a) {
    LuaStack<std::vector<std::string>>::Push(L, std::any_cast<const std::vector<std::string>&>(a));
  };
  m_Runtime->anyPushers[typeid(LuaRef)] = [](lua_State* L, const std::any& a) {
    LuaStack<LuaRef>::Push(L, std::any_cast<const LuaRef&>(a));
  };
  m_Runtime->anyPushers[typeid(LuaTable)] = [](lua_State* L, const std::any& a) {
    LuaStack<LuaTable>::Push(L, std::any_cast<const LuaTable&>(a));
  };
  BindLuaValueTypes(*this);
  BindSceneObjects(*this);
  BindUiGraphics(*this);
  BindEngineServices(*this);
  BindRender(*this);
  BindTween(*this);
  BindAnimation(*this);
  BindMedia(*this);
  BindPhysics(*this);
}

// On success the compiled chunk is left on the stack, not yet run; on failure nothing is left. A
// syntax error has no traceback, since no script code was running.
LuaStatus LuaEnv::Load(std::string_view text, std::string_view chunkName) {
  const std::string name(chunkName);
  if (luaL_loadbufferx(m_L, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
    LuaStatus s;
    s.ok = false;
    const char* msg = lua_tostring(m_L, -1);
    s.message = msg ? msg : "(load error)";
    lua_pop(m_L, 1);
    return s;
  }
  return {};
}

LuaStatus LuaEnv::PCall(int nargs, int nresults) {
  // Expects the function with its arguments above it. With a height of 5 and two arguments the
  // function is in slot 3; the handler is inserted there and moves the function to 4.
  const int fn = lua_gettop(m_L) - nargs;
  lua_pushcfunction(m_L, LuaMessageHandler);
  lua_insert(m_L, fn);
  const int status = lua_pcall(m_L, nargs, nresults, fn);
  LuaStatus s = LuaStatusFromCall(m_L, status);
  // The error message, if any, was popped by LuaStatusFromCall, so only the handler is left to
  // remove. Results above it slide down to where the function was.
  lua_remove(m_L, fn);
  return s;
}

LuaStatus LuaEnv::DoString(std::string_view text, std::string_view chunkName, int nresults) {
  LuaStatus s = Load(text, chunkName);
  if (!s) return s;
  return PCall(0, nresults);
}

// Leaves exactly one value on the stack even when it gives false, so the caller must pop in both
// cases.
bool LuaEnv::PushGlobal(std::string_view name) {
  lua_pushglobaltable(m_L);
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    const std::string_view seg = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // For "a.b.c" this sees the globals, then a, then a.b. If one of them is missing or no table,
    // the answer is nil rather than an indexing error.
    if (lua_type(m_L, -1) != LUA_TTABLE) {
      lua_pop(m_L, 1);
      lua_pushnil(m_L);
      return false;
    }
    lua_pushlstring(m_L, seg.data(), seg.size());
    // A raw read runs no __index metamethod, so a lookup cannot start script code.
    lua_rawget(m_L, -2);
    lua_remove(m_L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return !lua_isnil(m_L, -1);
}

void LuaEnv::SetGlobalFromTop(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    lua_pushglobaltable(m_L);
  } else {
    lua_detail::PushNamespace(m_L, name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  lua_pushlstring(m_L, name.data(), name.size());
  // The stack holds value, table and key, so -3 is the value. After the copy is pushed, -3 is the
  // table, as lua_rawset needs.
  lua_pushvalue(m_L, -3);
  lua_rawset(m_L, -3);
  // Drops the table and the caller's value: this method consumes what was on top.
  lua_pop(m_L, 2);
}

void LuaEnv::Tick() {
  lua_gc(m_L, LUA_GCSTEP, m_Options.gcStepSize);
  LuaReleasePending(*m_Runtime->releases);
}

void LuaEnv::FullGc() {
  // Released first, so that what those references kept alive can go in the same collection. Tick
  // takes the other order and leaves it to a later step.
  LuaReleasePending(*m_Runtime->releases);
  lua_gc(m_L, LUA_GCCOLLECT);
}

std::string LuaEnv::Traceback() const {
  // Off the main thread the VM may be running: reading its stack would race.
  if (!MainThread::IsCurrent()) return {};
  lua_Debug ar;
  // With no function active there is nothing to trace, and the result is empty.
  if (!lua_getstack(m_L, 0, &ar)) return {};
  if (!lua_checkstack(m_L, 2)) return {};
  // Built inside a protected call, so running out of memory gives "" rather than an error
  // raised into whatever native code asked. Level 1 skips the helper itself.
  const int top = lua_gettop(m_L);
  lua_pushcfunction(m_L, [](lua_State* L) -> int {
    luaL_traceback(L, L, nullptr, 1);
    return 1;
  });
  std::string text;
  if (lua_pcall(m_L, 0, 1, 0) == LUA_OK) {
    std::size_t n = 0;
    if (const char* s = lua_tolstring(m_L, -1, &n)) text.assign(s, n);
  }
  lua_settop(m_L, top);
  return text;
}

std::size_t LuaEnv::PendingReleases() const {
  std::lock_guard lock(m_Runtime->releases->mutex);
  return m_Runtime->releases->pending.size();
}

void LuaEnv::Report(const LuaStatus& status, std::string_view context) {
  if (status.ok) return;
  std::string message = context.empty() ? status.message : std::string(context) + ": " + status.message;
  Console::Exception(message, status.traceback);
}

// ---- binders -------------------------------------------------------------------------------

void LuaBindings::Add(std::string name, std::function<void(LuaEnv&)> bind) {
  BinderList& list = Binders();
  std::lock_guard lock(list.mutex);
  // A name already in the list gets the new binder in its old position, so the order of
  // application does not change. VMs made earlier are not bound again.
  for (auto& [n, b] : list.binders) {
    if (n == name) {
      b = std::move(bind);
      return;
    }
  }
  list.binders.emplace_back(std::move(name), std::move(bind));
}

void LuaBindings::Remove(std::string_view name) {
  BinderList& list = Binders();
  std::lock_guard lock(list.mutex);
  std::erase_if(list.binders, [&](const auto& e) { return e.first == name; });
}

void LuaBindings::ApplyAll(LuaEnv& env) {
  std::vector<std::function<void(LuaEnv&)>> binders;
  {
    BinderList& list = Binders();
    std::lock_guard lock(list.mutex);
    for (const auto& [n, b] : list.binders) binders.push_back(b);
  }
  // Runs on copies with the lock released: a binder that calls Add or Remove would otherwise block
  // on the mutex its own thread holds.
  for (const auto& b : binders) b(env);
}

}  // namespace fv::platform

#include "engine/lua/lua_script_mgr.h"

#include <cstdio>

#include "engine/lua/asset_loader_util_lua.h"
#include "engine/core/engine_system.h"
#include "engine/containers/script_containers_lua.h"
#include "engine/files/version.h"
#include "platform/core/main_thread.h"

namespace fv {
namespace {

[[noreturn]] void Throw(const platform::LuaStatus& status) { throw LuaException(status.message, status.traceback); }

std::string VersionText(const VersionPtr& version) {
  return (version ? version : Version::Empty())->ToString();
}

}  // namespace

LuaScriptMgr::LuaScriptMgr() {
  // The VM belongs to the main thread; a first use elsewhere leaves it for later.
  if (platform::MainThread::IsCurrent()) MakeEnv();
}

LuaScriptMgr::~LuaScriptMgr() = default;

void LuaScriptMgr::MakeEnv() {
  luaEnv = std::make_unique<platform::LuaEnv>();
  BindScriptContainers(*luaEnv);
  BindAssetLoaderUtil(*luaEnv);
  // The env outlives no owner: it is a member, so the loader never sees a dead manager.
  luaEnv->SetModuleSource([this](std::string& moduleName) { return LuaLoader(moduleName); });
  // Scripts come from the provider only (the script bundles; in development mode the
  // configured script folder): without this, a module the provider lacks would be looked
  // for in the current folder and Lua's system folders, where anything may lie.
  (void)luaEnv->DoString("package.path = ''", "=search paths");
}

platform::LuaEnv& LuaScriptMgr::Env() {
  if (!luaEnv) MakeEnv();
  return *luaEnv;
}

std::optional<std::string> LuaScriptMgr::LuaLoader(std::string& moduleName) const {
  for (char& c : moduleName) {
    if (c == '.') c = '/';
  }
  if (!m_Loader) return std::nullopt;
  return m_Loader(moduleName);
}

void LuaScriptMgr::Startup(std::string_view entryFileName) {
  platform::LuaEnv& env = Env();
  AddLuaMacros(env);
  // The entry name goes in as a literal, so no name can change what the chunk does.
  DoString("require " + LuaLiteral(entryFileName), "ScriptManager");
}

void LuaScriptMgr::AddLuaMacros(platform::LuaEnv& env) {
  platform::LuaStatus status = env.DoString(BuildLuaMacros(CurrentRuntimeContext()), "chunk");
  if (!status) Throw(status);
}

void LuaScriptMgr::DoString(std::string_view text, std::string_view chunkName) {
  platform::LuaStatus status = Env().DoString(text, chunkName);
  if (!status) Throw(status);
}

platform::ACTION LuaScriptMgr::GetFunction(std::string_view name) { return Env().GetFunction<platform::ACTION>(name); }
platform::ACTION_FLOAT LuaScriptMgr::GetFunctionFloat(std::string_view name) {
  return Env().GetFunction<platform::ACTION_FLOAT>(name);
}
platform::ACTION_INT LuaScriptMgr::GetFunctionInt(std::string_view name) {
  return Env().GetFunction<platform::ACTION_INT>(name);
}
platform::ACTION_STRING LuaScriptMgr::GetFunctionString(std::string_view name) {
  return Env().GetFunction<platform::ACTION_STRING>(name);
}

void LuaScriptMgr::CallFunction(std::string_view name) {
  if (platform::ACTION fn = GetFunction(name)) fn();
}

void LuaScriptMgr::Update() { Env().Tick(); }

std::string LuaScriptMgr::Traceback() const noexcept {
  // The main-thread test comes first: another thread must not even read the VM pointer.
  if (!platform::MainThread::IsCurrent() || !luaEnv) return {};
  try {
    return luaEnv->Traceback();
  } catch (...) {
    return {};
  }
}

LuaRuntimeContext LuaScriptMgr::CurrentRuntimeContext() {
  LuaRuntimeContext context;
  if (const EngineSystem* engine = EngineSystem::Instance()) {
    context.platformName = engine->Platform();
    context.appBundleVersion = VersionText(engine->AppBundleVersion());
    context.bundleVersion = VersionText(engine->RequiredVersion());
  }
  return context;
}

std::string LuaScriptMgr::BuildLuaMacros(const LuaRuntimeContext& context) {
  std::string text;
  text += "RuntimeContext = {\n";
  text += "APP_NAME = " + LuaLiteral(context.appName) + ",\n";
  text += "ENGINE_ANDROID = true,\n";
  text += "VERSION_DISTRIBUTE = true,\n";
  text += "PKG_OVERSEA = true,\n";
  text += "CHANNEL_ID = 'Overseas',\n";
  text += "PLATFORM_NAME = " + LuaLiteral(context.platformName) + ",\n";
  text += "APP_VERSION = " + LuaLiteral(context.appVersion) + ",\n";
  text += "APP_BUNDLE_VERSION = " + LuaLiteral(context.appBundleVersion) + ",\n";
  text += "BUNDLE_VERSION = " + LuaLiteral(context.bundleVersion) + "\n";
  text += "}";
  return text;
}

std::string LuaScriptMgr::LuaLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          // Three digits always, so a digit that follows cannot join the escape.
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += ch;
        }
    }
  }
  out += '\'';
  return out;
}

}  // namespace fv

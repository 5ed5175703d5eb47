#pragma once
// The process's Lua VM with the screen components' bindings, for tests that drive them the
// way game scripts do.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/lua/lua_script_mgr.h"
#include "platform/lua/lua_env.h"
#include "presentation/scene_util/screen_components.h"

namespace fv::testing {

class ScreenLua {
 public:
  ScreenLua() {
    platform::LuaBindings::Add("screen_components", &BindScreenComponents);
    mgr = LuaScriptMgr::Instance();
    Run("log = {}");
  }
  ~ScreenLua() { mgr->Destroy(); }
  ScreenLua(const ScreenLua&) = delete;
  ScreenLua& operator=(const ScreenLua&) = delete;

  platform::LuaEnv& env() { return mgr->Env(); }
  void Run(const std::string& code) {
    platform::LuaStatus s = mgr->Env().DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  std::string Text(const std::string& expression) {
    Run("__text = tostring(" + expression + ")");
    return mgr->Env().GetGlobal<std::string>("__text").value_or("?");
  }
  // The entries of the global `log`, joined by ",".
  std::string Log() { return Text("table.concat(log, ',')"); }

  std::shared_ptr<LuaScriptMgr> mgr;
};

}  // namespace fv::testing

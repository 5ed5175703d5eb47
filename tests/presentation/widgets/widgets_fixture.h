#pragma once
// A 1920 × 1080 screen on the virtual clock at 60 frames a second, interface helpers, and a
// VM with the widgets bound for the scenarios that drive them from Lua.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/console.h"
#include "platform/lua/lua_env.h"
#include "presentation/widgets/widget_components.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"

namespace fv::test {

class WidgetsFixture : public platform::testing::UiFixture {
 protected:
  ~WidgetsFixture() override { env.reset(); }

  platform::LuaEnv& Lua() {
    if (!env) {
      env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
      BindWidgets(*env);
    }
    return *env;
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = Lua().DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  template <class T>
  T Global(const std::string& name) {
    return Lua().GetGlobal<T>(name).value_or(T{});
  }
  int CountLines(platform::LogType type, const std::string& text) const {
    const auto lines = console.Messages(type);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  std::unique_ptr<platform::LuaEnv> env;
};

}  // namespace fv::test

#pragma once
// A VM per test with the stack-balance check on: every bound call verifies its own results,
// and the fixture verifies that each test leaves the VM's stack as it found it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/console.h"
#include "platform/core/object.h"
#include "platform/lua/lua_env.h"

namespace fv::platform::test {

class LuaTest : public ::testing::Test {
 public:
  // The folder of the Lua test scripts.
  static std::filesystem::path Scripts() { return std::filesystem::path(__FILE__).parent_path() / "scripts"; }

 protected:
  LuaTest() : env(LuaEnvOptions{.checkStack = true}) { Console::SetEcho(false); }
  void SetUp() override { m_Top = lua_gettop(env.State()); }
  void TearDown() override { EXPECT_EQ(lua_gettop(env.State()), m_Top) << "the stack is unbalanced"; }

  // Runs a chunk that must succeed.
  void Run(std::string_view code) {
    LuaStatus s = env.DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // Runs a chunk that must fail; returns its message.
  std::string Fail(std::string_view code) {
    LuaStatus s = env.DoString(code, "=test");
    EXPECT_FALSE(s.ok) << "the chunk succeeded: " << code;
    return s.message;
  }
  ConsoleCapture console;
  LuaEnv env;

 private:
  int m_Top = 0;
};

// An engine object the tests can destroy at will.
class TestNode : public Object {
 public:
  explicit TestNode(std::string name = "node") : Object(std::move(name)) {}
  void Kill() { MarkDestroyed(); }
  int Depth() const { return depth; }
  int depth = 0;
};

class TestLeaf : public TestNode {
 public:
  explicit TestLeaf(std::string name = "leaf") : TestNode(std::move(name)) {}
  std::string Colour() const { return "green"; }
};

}  // namespace fv::platform::test

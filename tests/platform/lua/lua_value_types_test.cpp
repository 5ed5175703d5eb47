#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/math/vector3.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

using LuaValueTypesTest = LuaTest;

std::string ReadScript(const std::string& name) {
  std::ifstream in(LuaTest::Scripts() / name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Vectors, quaternions, colours, rects and bounds behave in scripts as in native code.
TEST_F(LuaValueTypesTest, ScriptSuite) {
  const std::string code = ReadScript("value_types.lua");
  ASSERT_FALSE(code.empty());
  ASSERT_TRUE(env.DoString(code, "@value_types.lua", 1).ok);
  EXPECT_STREQ(lua_tostring(env.State(), -1), "ok");
  lua_pop(env.State(), 1);
}

// Values cross both ways as copies.
TEST_F(LuaValueTypesTest, ValuesCrossAsCopies) {
  Vector3 native(1, 2, 3);
  env.SetGlobal("v", native);
  Run("v.x = 9");
  EXPECT_EQ(native.x, 1);
  EXPECT_EQ(env.GetGlobal<Vector3>("v")->x, 9);
  EXPECT_FALSE(env.GetGlobal<Vector3>("print").has_value());
}

}  // namespace
}  // namespace fv::platform::test

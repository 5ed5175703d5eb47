#include "platform/lua/lua_env.h"

#include <gtest/gtest.h>

namespace fv::platform {
namespace {

TEST(LuaEnv, Smoke) {
  LuaEnv env;
  ASSERT_TRUE(env.DoString("x = 1 + 2"));
  EXPECT_EQ(env.GetGlobal<int>("x"), 3);
}

}  // namespace
}  // namespace fv::platform

#include "platform/lua/lua_value_types.h"

#include "platform/lua/lua_env.h"

namespace fv::platform {

void BindLuaValueTypes(LuaEnv& /*env*/) {}

}  // namespace fv::platform

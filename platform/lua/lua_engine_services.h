#pragma once
// The engine's static services as scripts see them: `Input` (with `Touch`), `Screen`,
// `Time` and `LayerMask`, and the enum tables they use (docs/scripting.md, "Input, screen
// and time"). Every VM registers them when it is made.

#include <initializer_list>
#include <string_view>
#include <utility>

namespace fv::platform {

class LuaEnv;

void BindEngineServices(LuaEnv& env);

// A global table of the engine's numbering: `name.Member` is the integer a bound function
// takes or returns for that enum value.
void BindEnumTable(LuaEnv& env, std::string_view name, std::initializer_list<std::pair<const char*, int>> values);

}  // namespace fv::platform

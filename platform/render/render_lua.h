#pragma once
// `Camera`, `Ray`, `Plane`, `GeometryUtility` and `Mesh` for scripts (docs/scripting.md,
// "Cameras"). Every VM registers them when it is made.

namespace fv::platform {
class LuaEnv;
void BindRender(LuaEnv& env);
}  // namespace fv::platform

#pragma once
// 3D and 2D physics for scripts: `Physics`, `Physics2D`, `RaycastHit`, the colliders and
// bodies, and their enum tables (docs/scripting.md, "Physics"). Every VM registers them
// when it is made.

namespace fv::platform {
class LuaEnv;
void BindPhysics(LuaEnv& env);
}  // namespace fv::platform

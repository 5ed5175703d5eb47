#pragma once
// The engine's value types as scripts see them: Vector2, Vector3, Quaternion, Color, Rect
// and Bounds. LuaEnv registers them in every VM.

namespace fv::platform {

class LuaEnv;

void BindLuaValueTypes(LuaEnv& env);

}  // namespace fv::platform

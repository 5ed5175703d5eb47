#pragma once
// The extension functions as methods of the engine types (docs/scripting.md, "Extension
// methods"): `ObjectExtensions` on every engine object, the scene-object, animator, transform
// and component ones on those classes, `Vector3Extensions` on Vector3, `MathUtil.InRange`.
// A type's own member and an extension of one name are overloads, the member tried first.

namespace fv {
namespace platform {
class LuaEnv;
}

namespace CorvinaGame {
void BindExtensions(platform::LuaEnv& env);
}  // namespace CorvinaGame
}  // namespace fv

#pragma once
// The tween library for scripts (docs/scripting.md, "Tweens"): the `Tween` handle with its
// settings, callbacks and controls, the `Tweens` facade (values, shortcuts, kills, capacity)
// and the `Ease`, `LoopType`, `PathType` and `AxisConstraint` number tables. Every VM
// registers them when it is made.

namespace fv::platform {
class LuaEnv;
void BindTween(LuaEnv& env);
}  // namespace fv::platform

#pragma once
// The animation classes as scripts see them (docs/scripting.md, "Animation"): `Animator`,
// `AnimatorStateInfo`, `AnimatorControllerParameter`, `RuntimeAnimatorController`,
// `AnimatorOverrideController`, `AnimationClip`, `AnimationEvent`, the enum tables
// `AnimatorCullingMode` and `AnimatorControllerParameterType`, and the skeleton classes
// under their own names ("Skeletal.*"). Every VM registers them when it is made.

namespace fv::platform {

class LuaEnv;

void BindAnimation(LuaEnv& env);

}  // namespace fv::platform

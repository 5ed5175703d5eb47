#pragma once
// What the animation players and utilities hand the program at start-up (once, on the main
// thread): the content names of their components ("AnimatorListener",
// "AnimationEventHandler", "DynamicAnimatorCtrl", "VorlanDynamicAnimatorCtrl",
// "SkeletonAnimationCtrl", "SkeletonGraphicCtrl", "CartoonCtrl", "SpineRandomDelay") and of
// the brains as state behaviours ("PuppetBrain", "RabitBrain", "ButterflyBrain",
// "CustomBrain"); and the script classes, bound by `BindAnimationComponents`.

namespace fv::platform {
class LuaEnv;
}

namespace fv {

void RegisterAnimationComponents();
void BindAnimationComponents(platform::LuaEnv& env);

}  // namespace fv

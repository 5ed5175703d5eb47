#pragma once
// What the presentation library hands the program at start-up (once, on the main thread,
// before the hub's `Init`): the hub's factories for the sprite-atlas loader and the audio
// manager, the script bindings of its classes, and the content names of the skeleton and
// first-scene components ("SkeletonAnimation", "SkeletonGraphic", "LogosContorller",
// "UnloadSplash"), and the animation players' and controllers' registration
// (presentation/animation/animation_registration.h).

namespace fv {

void RegisterPresentationServices();

}  // namespace fv

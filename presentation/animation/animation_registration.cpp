/*
 * Connects the animation types to the two places that look them up by name: the registries that
 * content is built from, and the script environment. The two functions are independent of each
 * other here; neither keeps any state of its own.
 */
#include "presentation/animation/animation_registration.h"

#include "platform/animation/animator_controller.h"
#include "platform/assets/component_factory.h"
#include "presentation/animation/animator_extension.h"
#include "presentation/animation/dynamic_animator_ctrl.h"
#include "presentation/animation/skeleton_ctrls.h"
#include "presentation/animation/tween_extension.h"

namespace fv {

void RegisterAnimationComponents() {
  using platform::ComponentFactory;
  // The string is the content name and need not match the C++ name:
  // `CorvinaGame::AnimationEventHandler` has no namespace here, though its script class is
  // "CorvinaGame.AnimationEventHandler".
  ComponentFactory::Register<AnimatorListener>("AnimatorListener");
  ComponentFactory::Register<CorvinaGame::AnimationEventHandler>("AnimationEventHandler");
  ComponentFactory::Register<DynamicAnimatorCtrl>("DynamicAnimatorCtrl");
  ComponentFactory::Register<VorlanDynamicAnimatorCtrl>("VorlanDynamicAnimatorCtrl");
  ComponentFactory::Register<CorvinaGame::SkeletonAnimationCtrl>("SkeletonAnimationCtrl");
  ComponentFactory::Register<CorvinaGame::SkeletonGraphicCtrl>("SkeletonGraphicCtrl");
  ComponentFactory::Register<CorvinaGame::CartoonCtrl>("CartoonCtrl");
  ComponentFactory::Register<SpineRandomDelay>("SpineRandomDelay");

  using platform::StateMachineBehaviours;
  // The brains go into a registry of their own, so their names are not looked up among the
  // components above.
  StateMachineBehaviours::Register<PuppetBrain>("PuppetBrain");
  StateMachineBehaviours::Register<RabitBrain>("RabitBrain");
  StateMachineBehaviours::Register<ButterflyBrain>("ButterflyBrain");
  StateMachineBehaviours::Register<CustomBrain>("CustomBrain");
}

void BindAnimationComponents(platform::LuaEnv& env) {
  ZOvarov::AnimatorExtension::Bind(env);
  ZOvarov::TweenExtension::Bind(env);
  BindDynamicAnimators(env);
  CorvinaGame::BindSkeletonControllers(env);
}

}  // namespace fv

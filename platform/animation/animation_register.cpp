#include "platform/animation/animator.h"
#include "platform/animation/legacy_animation.h"
#include "platform/assets/component_factory.h"

namespace fv::platform {

void RegisterAnimationComponentTypes() {
  // An animator keeps no handles to scene objects that a copy must re-point: its controller
  // is an asset and its curve targets are found again in the copy.
  ComponentFactory::Register<Animator>("Animator");
  ComponentFactory::Register<Animation>("Animation");
  RegisterAnimationAssetTypes();
}

}  // namespace fv::platform

/*
 * Picks a fall animation for the player's language when the component starts and plays it on the
 * logo's skeleton. The skeleton is found first, because its own data decides whether the language
 * has an animation.
 */
#include "app/boot/logos_controller.h"

#include <string>

#include "app/scenes/game_util.h"
#include "app/hub/logic_context.h"
#include "app/logging/x_debug.h"
#include "platform/assets/component_factory.h"
#include "platform/core/scene_object.h"
#include "platform/ui/skeleton.h"

namespace fv {

void LogosContorller::RegisterComponentType() {
  platform::ComponentFactory::Register<LogosContorller>("LogosContorller");
}

void LogosContorller::Start() {
  // A logo set by the scene wins; the search runs only when none is set.
  if (!logo) logo = platform::SceneObject::Find("LoadingCanvas/logos/logo");
  platform::SceneObject* object = logo.Get();
  // The animation is looked up on the skeleton that will play it, wherever below the logo
  // that is.
  platform::SkeletonComponent* graphic = CorvinaGame::SpineComponentPlayedOn(object);
  if (!graphic) {
    XDebug::LogWarning("LogosContorller: no skeleton graphic on the logo");
    return;
  }
  std::string language = LogicContext::Instance()->Language();
  if (language.empty()) language = LogicContext::GetDefaultLanguage();
  std::string animation = "fall_" + language;
  // With language "de" and no "fall_de" in the skeleton data, the name becomes "fall_en".
  if (!graphic->skeletonData().FindAnimation(animation)) animation = "fall_en";
  CorvinaGame::GameUtil::PlaySpineAnimation(object, animation, false);
}

}  // namespace fv

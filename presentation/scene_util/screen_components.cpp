/*
 * Passes each call on to the same five component groups, one function for content names and one
 * for script bindings, so a new group needs a line in both to be usable from content and scripts.
 */
#include "presentation/scene_util/screen_components.h"

#include "presentation/atlas/dynamic_atlas_util.h"
#include "presentation/controls/faders.h"
#include "presentation/controls/pointer_events.h"
#include "presentation/scene_util/scene_utilities.h"
#include "presentation/tutorial/tutorial_masks.h"

namespace fv {

void RegisterScreenComponents() {
  RegisterAtlasComponents();
  RegisterPointerEventComponents();
  RegisterControlComponents();
  RegisterTutorialComponents();
  RegisterSceneUtilityComponents();
}

void BindScreenComponents(platform::LuaEnv& env) {
  BindAtlas(env);
  BindPointerEvents(env);
  BindControls(env);
  BindTutorial(env);
  BindSceneUtilities(env);
}

}  // namespace fv

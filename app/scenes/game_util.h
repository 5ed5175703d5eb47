#pragma once
// The static script facade of scene objects, texts, skeletons and render textures. So far it
// holds what the boot calls; the rest of the facade joins it here.
//
// Main thread only.

#include <memory>
#include <string_view>

#include "platform/lua/lua_delegate.h"

namespace fv::platform {
class LuaEnv;
class SceneObject;
class SkeletonAnimation;
class SkeletonComponent;
class SkeletonGraphic;
class TrackEntry;
}

namespace fv::CorvinaGame {

class GameUtil {
 public:
  // The first active object named `name` in `parent`'s hierarchy (`parent` itself first,
  // then its descendants depth first); when there is none, a new object of that name under
  // `parent` with local position zero, rotation identity, scale one and `parent`'s layer.
  // Null only when `parent` is null.
  static platform::SceneObject* FindorCreateGO(platform::SceneObject* parent, std::string_view name);

  // Plays `name` on the first skeleton component under `go` (with the "_zh" variant where
  // it applies) and calls `cb(true)` each time the animation completes; false when nothing
  // was started. Never lets a failure escape.
  static bool PlaySpineAnimation(platform::SceneObject* go, std::string_view name, bool loop,
                                 platform::ACTION_BOOL cb = {});

  // Sets `name` on track 0 (replacing what plays there) and returns the new entry; with the
  // player's language "zh", the animation `name` + "_zh" instead when the skeleton has one.
  // Throws when the component has no animation state or no animation of that name.
  static std::shared_ptr<platform::TrackEntry> PlaySpineAnimationWithZh(platform::SkeletonAnimation* spine,
                                                                        std::string_view name, bool loop);
  static std::shared_ptr<platform::TrackEntry> PlaySpineAnimationWithZh(platform::SkeletonGraphic* graphic,
                                                                        std::string_view name, bool loop);

  // Registers `CorvinaGame.GameUtil` with the scripts (with the skeleton classes it takes).
  static void Bind(platform::LuaEnv& env);
};

// The skeleton component `GameUtil::PlaySpineAnimation(go, ...)` plays on: the first
// `SkeletonAnimation` under `go` (itself first), else the first `SkeletonGraphic`; null for
// none. Native callers that must check the animation they are about to play look here.
platform::SkeletonComponent* SpineComponentPlayedOn(platform::SceneObject* go);

}  // namespace fv::CorvinaGame

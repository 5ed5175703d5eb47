/*
 * Finds or creates child objects and starts skeleton animations, for native callers and for Lua.
 * PlaySpineAnimation picks a skeleton component under the object, sets the animation on track 0
 * and reports through its result and the callback; standard exceptions thrown while starting are
 * logged and turned into false. The PlaySpineAnimationWithZh overloads share one helper that
 * chooses the language variant and lets its exceptions pass to the caller. Bind registers these
 * functions, then calls three further binders for the other groups of members.
 */
#include "app/scenes/game_util.h"

#include <stdexcept>
#include <string>

#include "app/extensions/extensions.h"
#include "app/hub/logic_context.h"
#include "app/logging/x_debug.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/skeleton.h"

namespace fv::CorvinaGame {
namespace {

std::shared_ptr<platform::TrackEntry> PlayWithZh(platform::SkeletonComponent* skeleton, std::string_view name,
                                                 bool loop) {
  // PlaySpineAnimation catches these exceptions; direct callers of PlaySpineAnimationWithZh have
  // to handle them.
  if (!skeleton) throw std::invalid_argument("PlaySpineAnimationWithZh: no skeleton component");
  platform::AnimationState* state = skeleton->AnimationState();
  if (!state) throw std::runtime_error("PlaySpineAnimationWithZh: the skeleton has no animation state");
  std::string animation(name);
  if (LogicContext::Instance()->Language() == "zh") {
    std::string zh = animation + "_zh";
    // With language "zh", "idle" becomes "idle_zh" only when the skeleton has that animation;
    // otherwise "idle" stays, so SetAnimation is not asked for a variant that does not exist.
    if (skeleton->skeletonData().FindAnimation(zh)) animation = std::move(zh);
  }
  return state->SetAnimation(0, animation, loop);
}

std::string OnAnim(const platform::SceneObject* go, std::string_view name) {
  return "PlaySpineAnimation On:[" + (go ? go->name() : std::string("null")) + "] With AnimName:" + std::string(name);
}

}  // namespace

platform::SceneObject* GameUtil::FindorCreateGO(platform::SceneObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  // The search covers active objects only, so an inactive child of that name does not prevent a
  // new one.
  if (platform::SceneObject* found = SceneObjectExtensions::FindDeep(parent, name)) return found;
  platform::SceneObject* created = platform::SceneObject::Create(std::string(name));
  SceneObjectExtensions::AttachToParent(created, parent);
  return created;
}

std::shared_ptr<platform::TrackEntry> GameUtil::PlaySpineAnimationWithZh(platform::SkeletonAnimation* spine,
                                                                         std::string_view name, bool loop) {
  return PlayWithZh(spine, name, loop);
}

std::shared_ptr<platform::TrackEntry> GameUtil::PlaySpineAnimationWithZh(platform::SkeletonGraphic* graphic,
                                                                         std::string_view name, bool loop) {
  return PlayWithZh(graphic, name, loop);
}

platform::SkeletonComponent* SpineComponentPlayedOn(platform::SceneObject* go) {
  if (!go) return nullptr;
  // A SkeletonAnimation wins even when a SkeletonGraphic sits nearer to `go`.
  if (auto* spine = go->GetComponentInChildren<platform::SkeletonAnimation>()) return spine;
  return go->GetComponentInChildren<platform::SkeletonGraphic>();
}

bool GameUtil::PlaySpineAnimation(platform::SceneObject* go, std::string_view name, bool loop,
                                  platform::ACTION_BOOL cb) {
  // A missing object has no skeleton: the plain "nothing started" answer (reading its name
  // for an error line would itself fail).
  if (!go) {
    if (cb) cb(false);
    return false;
  }
  try {
    platform::SkeletonComponent* target = SpineComponentPlayedOn(go);
    // A null target fails both casts and falls through to the `cb(false)` at the end.
    if (auto* spine = dynamic_cast<platform::SkeletonAnimation*>(target)) {
      spine->set_enabled(true);
      // Culling is off while the animation runs; the completion branch or handler below turns it
      // on again. With `loop` set, that happens at the end of the first pass.
      spine->set_culling(false);
      std::shared_ptr<platform::TrackEntry> entry = PlaySpineAnimationWithZh(spine, name, loop);
      // An entry can be complete as soon as it is set, for instance with a zero-length animation.
      // Culling and the callback are then settled here, before the function returns, and no
      // handler is attached.
      if (entry->IsComplete()) {
        spine->set_culling(true);
        if (cb) cb(true);
      } else {
        // The handler may run after the component is destroyed, so it holds a Ref instead of the
        // raw pointer: culling is then skipped but `cb` still runs. `cb` is captured by copy
        // because the parameter is gone by then.
        platform::Ref<platform::SkeletonAnimation> ref(spine);
        entry->set_Complete([ref, cb](platform::TrackEntry&) {
          if (platform::SkeletonAnimation* s = ref.Get()) s->set_culling(true);
          if (cb) cb(true);
        });
      }
      return true;
    }
    if (auto* graphic = dynamic_cast<platform::SkeletonGraphic*>(target)) {
      graphic->set_enabled(true);
      // The graphic must be valid before AnimationState() is dereferenced below; one forced
      // initialisation is tried before giving up.
      if (!graphic->IsValid()) {
        XDebug::LogWarning(OnAnim(go, name) + " graphic.IsValid == false! trying Initialize(true)");
        graphic->Initialize(true);
        if (!graphic->IsValid()) {
          XDebug::LogException(std::string_view("After Initialize(true) => " + OnAnim(go, name) +
                                                " graphic.IsValid == false"));
          return false;
        }
      }
      // Set directly under the given name, with no "_zh" lookup in this branch.
      std::shared_ptr<platform::TrackEntry> entry = graphic->AnimationState()->SetAnimation(0, name, loop);
      if (cb) {
        entry->set_Complete([cb](platform::TrackEntry&) { cb(true); });
      }
      return true;
    }
    if (cb) cb(false);
    return false;
  } catch (const std::exception& e) {
    XDebug::LogException(std::string_view(OnAnim(go, name) + "\n" + e.what()));
    if (cb) cb(true);
    return false;
  }
}

void GameUtil::Bind(platform::LuaEnv& env) {
  using S = std::string;
  // A callback omitted by the script arrives as an empty ACTION_BOOL, which the `if (cb)` tests
  // skip.
  platform::LuaNamespace(env, "CorvinaGame.GameUtil")
      .Function("FindorCreateGO", [](platform::SceneObject* parent, const S& name) { return FindorCreateGO(parent, name); })
      .Function("PlaySpineAnimation",
                [](platform::SceneObject* go, const S& name, bool loop, platform::ACTION_BOOL cb) {
                  return PlaySpineAnimation(go, name, loop, std::move(cb));
                },
                platform::LuaDefaults(platform::ACTION_BOOL()))
      .Function("PlaySpineAnimationWithZh",
                [](platform::SkeletonAnimation* spine, const S& name, bool loop) {
                  return PlaySpineAnimationWithZh(spine, name, loop);
                })
      .Function("PlaySpineAnimationWithZh", [](platform::SkeletonGraphic* graphic, const S& name, bool loop) {
        return PlaySpineAnimationWithZh(graphic, name, loop);
      });
  BindSpaces(env);
  BindTweens(env);
  BindObjects(env);
}

}  // namespace fv::CorvinaGame

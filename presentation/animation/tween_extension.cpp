/*
 * Starts the canned animations that Lua scripts ask for and keeps no record of them. The look
 * calls narrow down to `Play`: those given an image go there directly, those given a scene object
 * first search it for a graphic through `PlayOnImageOf` or `PlayOnSkeletonOf`. `FadeIn`, `DoMove`
 * and `DoShakeCamera` build their tweens themselves. `Bind` publishes the public calls under the
 * names scripts use.
 */
#include "presentation/animation/tween_extension.h"

#include <string>
#include <vector>

#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"

namespace fv::ZOvarov {

using platform::ACTION;
using platform::Color;
using platform::Ease;
using platform::Image;
using platform::SceneObject;
using platform::SkeletonGraphic;
using platform::Transform;
using platform::Vector3;

namespace {
bool Alive(const platform::Object* o) { return o != nullptr && !o->IsDestroyed(); }

template <class T>
T* OwnOrFirstBelow(SceneObject& go) {
  if (T* own = go.GetComponent<T>()) return own;
  return go.GetComponentInChildren<T>();
}
}  // namespace

// Both looks multiply the base scale the caller passes, not the current one, so repeating a look
// does not compound: with a base of 2, grey gives 1.6 each time and normal gives 2 again.
const TweenExtension::Look TweenExtension::kNormal{Color(1, 1, 1, 1), 1.0f, 0.25f};
const TweenExtension::Look TweenExtension::kGrey{Color(126 / 255.0f, 126 / 255.0f, 126 / 255.0f, 1), 0.8f, 0.35f};

void TweenExtension::FadeIn(SceneObject* target) {
  if (!Alive(target)) return;
  Transform* t = &target->transform();
  // The steps run one after another, 1 + 3 + 1 = 5 s, and the two offsets cancel. `SetTarget` ties
  // the whole sequence to the transform, which is the key `DoMove` hands to `Kill`.
  platform::Tweens::CreateSequence()
      .Append(platform::TweenMoveBy(t, Vector3(300, 0, 0), 1.0f).SetEase(Ease::Linear))
      .AppendInterval(3.0f)
      .Append(platform::TweenMoveBy(t, Vector3(-300, 0, 0), 1.0f))
      .SetTarget(t);
}

// `graphic` takes the colour and `scaled` the size; they are separate because the graphic may sit
// on a child while the object itself is scaled. Neither is checked here, so callers must have done
// it.
void TweenExtension::Play(platform::Graphic* graphic, Transform& scaled, const Look& look, const Vector3& oScale,
                          bool instant) {
  const Vector3 scale(oScale.x * look.scale, oScale.y * look.scale, oScale.z * look.scale);
  if (instant) {
    graphic->set_color(look.color);
    scaled.set_localScale(scale);
    return;
  }
  platform::TweenColor(graphic, look.color, look.duration).SetEase(Ease::InSine);
  platform::TweenScale(&scaled, scale, look.duration);
}

void TweenExtension::PlayOnImageOf(SceneObject* target, const Look& look, const Vector3& oScale, bool instant) {
  if (!Alive(target)) return;
  Image* image = OwnOrFirstBelow<Image>(*target);
  if (!image) {
    platform::Console::Error(target->name() + "身上找不到Image组件");
    return;
  }
  Play(image, target->transform(), look, oScale, instant);
}

void TweenExtension::PlayOnSkeletonOf(SceneObject* target, const Look& look, const Vector3& oScale, bool instant) {
  if (!Alive(target)) return;
  SkeletonGraphic* graphic = OwnOrFirstBelow<SkeletonGraphic>(*target);
  if (!graphic) {
    platform::Console::Error(target->name() + "身上找不到SkeletonGraphic组件");
    return;
  }
  Play(graphic, target->transform(), look, oScale, instant);
}

void TweenExtension::ScreenPlayNormal(Image* target, const Vector3& oScale, bool instant) {
  if (Alive(target) && target->attached()) Play(target, target->transform(), kNormal, oScale, instant);
}

void TweenExtension::ScreenPlayGrey(Image* target, const Vector3& oScale, bool instant) {
  if (Alive(target) && target->attached()) Play(target, target->transform(), kGrey, oScale, instant);
}

void TweenExtension::ScreenPlayNormalSceneObject(SceneObject* target, const Vector3& oScale, bool instant) {
  PlayOnImageOf(target, kNormal, oScale, instant);
}

void TweenExtension::ScreenPlayGreySceneObject(SceneObject* target, const Vector3& oScale, bool instant) {
  PlayOnImageOf(target, kGrey, oScale, instant);
}

void TweenExtension::ScreenPlayNormalSpine(SceneObject* target, const Vector3& oScale, bool instant) {
  PlayOnSkeletonOf(target, kNormal, oScale, instant);
}

void TweenExtension::ScreenPlayGreySpine(SceneObject* target, const Vector3& oScale, bool instant) {
  PlayOnSkeletonOf(target, kGrey, oScale, instant);
}

void TweenExtension::DoMove(Transform* trans, const Vector3& end, ACTION complete_callback) {
  if (!Alive(trans)) return;
  // This must come before the new tween is made, or the kill would take that one too.
  platform::Tweens::Kill(trans);
  platform::PathOptions options;
  options.type = platform::PathType::Linear;
  options.resolution = 10;
  options.lookAhead = 0.01f;
  options.up = Vector3::up();
  // The path holds only the destination, so the move starts wherever the transform is. The time is
  // fixed, not the speed: 30 units are covered at 2 per second, 150 at 10.
  platform::Tweener move = platform::TweenPath(trans, std::vector<Vector3>{end}, 15.0f, options).SetEase(Ease::Linear);
  // The callback is optional, so an empty one is never attached. The lambda takes it over by move
  // because the parameter ends with this call, long before the move does.
  if (complete_callback) move.OnComplete([cb = std::move(complete_callback)] { cb(); });
  move.Play();
}

void TweenExtension::DoShakeCamera(float duration, float strength, int vibrato, float randomness, bool fadeOut,
                                   ACTION complete_callback) {
  const Vector3 strength3(strength, strength, strength);
  platform::Tweener shake = platform::TweenShakePosition(CorvinaGame::GameUtil::WorldCamera(), duration, strength3,
                                                         static_cast<float>(vibrato), randomness, fadeOut)
                                .SetEase(Ease::OutExpo);
  if (complete_callback) shake.OnComplete([cb = std::move(complete_callback)] { cb(); });
}

void TweenExtension::Bind(platform::LuaEnv& env) {
  // Lets scripts leave out the last argument of `DoMove` and `DoShakeCamera`; they then receive an
  // empty `ACTION`, which their `if (complete_callback)` tests skip.
  const auto defaultCallback = platform::LuaDefaults(ACTION());
  platform::LuaClass<TweenExtension>(env, "ZOvarov.TweenExtension")
      .Function("FadeIn", &FadeIn)
      .Function("ScreenPlayNormal", &ScreenPlayNormal)
      .Function("ScreenPlayGrey", &ScreenPlayGrey)
      .Function("ScreenPlayNormalSceneObject", &ScreenPlayNormalSceneObject)
      .Function("ScreenPlayGreySceneObject", &ScreenPlayGreySceneObject)
      .Function("ScreenPlayNormalSpine", &ScreenPlayNormalSpine)
      .Function("ScreenPlayGreySpine", &ScreenPlayGreySpine)
      .Function("DoMove", &DoMove, defaultCallback)
      .Function("DoShakeCamera", &DoShakeCamera, defaultCallback);
}

}  // namespace fv::ZOvarov

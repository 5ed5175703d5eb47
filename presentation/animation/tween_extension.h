#pragma once
// Ready-made tweens for scripts: a slide-in notice, the grey and normal looks of selectable
// "screens" (interface images or skeleton graphics), a move along a one-point path and a
// shake of the world camera.
//
// The looks (colour, scale, duration; colours eased sine-in, scales by the library's
// default): normal is white at the given scale over 0.25 s, grey is (126, 126, 126, 255)
// at 0.8 times the given scale over 0.35 s. With `instant` both are set at once. The looks
// leave earlier tweens of the graphic and transform running; `DoMove` kills those of its
// transform first.
//
// Main thread only.

#include <string_view>

#include "platform/lua/lua_delegate.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"

namespace fv::platform {
class Graphic;
class Image;
class LuaEnv;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::ZOvarov {

class TweenExtension {
 public:
  struct Look {
    platform::Color color;
    float scale;     // times the given scale, on each axis
    float duration;  // seconds
  };
  static const Look kNormal;
  static const Look kGrey;

  // Moves by (+300, 0, 0) in 1 s (linear), waits 3 s and moves back in 1 s; additive with
  // other moves of the object.
  static void FadeIn(platform::SceneObject* target);
  static void ScreenPlayNormal(platform::Image* target, const platform::Vector3& oScale, bool instant);
  static void ScreenPlayGrey(platform::Image* target, const platform::Vector3& oScale, bool instant);
  // The image of the object itself, else the first among its descendants; scale on the object.
  static void ScreenPlayNormalSceneObject(platform::SceneObject* target, const platform::Vector3& oScale,
                                          bool instant);
  static void ScreenPlayGreySceneObject(platform::SceneObject* target, const platform::Vector3& oScale, bool instant);
  // The same with the interface skeleton graphic.
  static void ScreenPlayNormalSpine(platform::SceneObject* target, const platform::Vector3& oScale, bool instant);
  static void ScreenPlayGreySpine(platform::SceneObject* target, const platform::Vector3& oScale, bool instant);
  // Kills the transform's tweens, then a linear 15 s straight path to `end`, looking 0.01
  // of the path ahead with the world's up; `complete_callback` when it arrives.
  static void DoMove(platform::Transform* trans, const platform::Vector3& end, platform::ACTION complete_callback);
  // A position shake of `GameUtil::WorldCamera`, exponential-out.
  static void DoShakeCamera(float duration, float strength, int vibrato, float randomness, bool fadeOut,
                            platform::ACTION complete_callback);

  static void Bind(platform::LuaEnv& env);

 private:
  static void Play(platform::Graphic* graphic, platform::Transform& scaled, const Look& look,
                   const platform::Vector3& oScale, bool instant);
  static void PlayOnImageOf(platform::SceneObject* target, const Look& look, const platform::Vector3& oScale,
                            bool instant);
  static void PlayOnSkeletonOf(platform::SceneObject* target, const Look& look, const platform::Vector3& oScale,
                               bool instant);
};

}  // namespace fv::ZOvarov

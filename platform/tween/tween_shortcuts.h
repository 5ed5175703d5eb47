#pragma once
// Tweens of engine types. Each is `Tweens::To` over the type's own getter and setter, with
// the object as the tween's target (so `Tweens::Kill(object)` stops it and a destroyed
// object ends it quietly). A null object gives an inactive handle and an error line.
//
// A shortcut for another type is a few lines of the same form:
//
//   Tweener TweenColor(SpriteRenderer* r, const Color& end, float duration) {
//     if (!r) return tween_shortcuts::Missing("TweenColor");
//     return Tweens::To([r] { return r->color(); }, [r](Color c) { r->set_color(c); }, end, duration)
//         .SetTarget(r);
//   }
//
// (capture the raw pointer only: the target check runs before the getter or setter does,
// and a capture of one pointer keeps a tween allocation-free).

#include <memory>
#include <string>
#include <vector>

#include "platform/tween/tween.h"

namespace fv::platform {

class Transform;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;
class Slider;
class Camera;
class Material;
class SpriteRenderer;
class SkeletonAnimation;

namespace tween_shortcuts {
// The inactive handle a shortcut returns for a missing object, after an error line.
Tweener Missing(const char* shortcut);
}  // namespace tween_shortcuts

// Transform: world position (and x), local position (and x, y), local scale.
Tweener TweenMove(Transform* t, const Vector3& end, float duration);
Tweener TweenMoveX(Transform* t, float end, float duration);
Tweener TweenLocalMove(Transform* t, const Vector3& end, float duration);
Tweener TweenLocalMoveX(Transform* t, float end, float duration);
Tweener TweenLocalMoveY(Transform* t, float end, float duration);
Tweener TweenScale(Transform* t, const Vector3& end, float duration);
Tweener TweenScale(Transform* t, float end, float duration);
// Turns to look at the world point `towards` (read when the tween starts). An axis
// constraint drops that axis from the direction looked along (X: the turn stays in the
// y-z plane of the world), so the turn keeps level.
Tweener TweenLookAt(Transform* t, const Vector3& towards, float duration, AxisConstraint axis = AxisConstraint::None,
                    const Vector3& up = Vector3::up());
// World position to `end` in `count` jumps of height `power`: x and z move linearly, y
// rises (out-quad) and falls (in-quad) each jump and lands on the end. Linear by default.
Tweener TweenJump(Transform* t, const Vector3& end, float power, int count, float duration);
// Adds its own share of `by` to the world position each step, so that it combines with
// other moves of the same object.
Tweener TweenMoveBy(Transform* t, const Vector3& by, float duration);
// Shakes the world position around where it starts and ends there: `vibrato` changes of
// direction a second, each turning from the opposite of the last by at most `randomness`
// degrees, scaled per axis by `strength`, fading out linearly when `fadeOut`. The
// directions come from a random stream seeded per tween (from the engine's `Random`).
Tweener TweenShakePosition(Transform* t, float duration, const Vector3& strength, float vibrato = 10.0f,
                           float randomness = 90.0f, bool fadeOut = true);
Tweener TweenShakePosition(Transform* t, float duration, float strength, float vibrato = 10.0f,
                           float randomness = 90.0f, bool fadeOut = true);
Tweener TweenShakePosition(Camera* camera, float duration, const Vector3& strength, float vibrato = 10.0f,
                           float randomness = 90.0f, bool fadeOut = true);

struct PathOptions {
  PathType type = PathType::Linear;
  // Samples per segment of the table that makes the speed constant along the path.
  int resolution = 10;
  // Adds a segment from the last waypoint back to the start.
  bool closed = false;
  // > 0: the object turns to look at the point this fraction of the path ahead.
  float lookAhead = 0.0f;
  // Euler axes kept as they were at the start while turning.
  AxisConstraint lockRotation = AxisConstraint::None;
  Vector3 up = Vector3::up();
};
// Through the current position and then `waypoints` (world or local positions), at constant
// speed. OnWaypointChange(i) runs when waypoint i (from 0) is reached.
Tweener TweenPath(Transform* t, std::vector<Vector3> waypoints, float duration, const PathOptions& options = {});
Tweener TweenLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                       const PathOptions& options = {});

// Interface rectangles.
Tweener TweenAnchorPos(RectTransform* t, const Vector2& end, float duration);
Tweener TweenAnchorPosX(RectTransform* t, float end, float duration);
Tweener TweenAnchorPosY(RectTransform* t, float end, float duration);
Tweener TweenSizeDelta(RectTransform* t, const Vector2& end, float duration);
Tweener TweenJumpAnchorPos(RectTransform* t, const Vector2& end, float power, int count, float duration);

// Graphics, canvas groups, image fill, slider value.
Tweener TweenColor(Graphic* g, const Color& end, float duration);
Tweener TweenFade(Graphic* g, float end, float duration);
Tweener TweenFade(CanvasGroup* g, float end, float duration);
Tweener TweenFillAmount(Image* image, float end, float duration);
Tweener TweenValue(Slider* slider, float end, float duration);

// Materials: the main colour ("_Color") or a named colour, its alpha, a named float. A
// material is no engine object: the tween holds it alive and is bound to it for
// `Tweens::Kill(material)` (tween_render_shortcuts.cpp).
Tweener TweenColor(const std::shared_ptr<Material>& m, const Color& end, float duration);
Tweener TweenColor(const std::shared_ptr<Material>& m, const Color& end, std::string property, float duration);
Tweener TweenFade(const std::shared_ptr<Material>& m, float end, float duration);
Tweener TweenFade(const std::shared_ptr<Material>& m, float end, std::string property, float duration);
Tweener TweenFloat(const std::shared_ptr<Material>& m, float end, std::string property, float duration);

// Sprite renderers: colour and alpha.
Tweener TweenColor(SpriteRenderer* r, const Color& end, float duration);
Tweener TweenFade(SpriteRenderer* r, float end, float duration);

// A world skeleton's colour (the skeleton's own). The interface form is a graphic: its
// colour is `TweenColor(Graphic*)`.
Tweener TweenColor(SkeletonAnimation* s, const Color& end, float duration);
Tweener TweenFade(SkeletonAnimation* s, float end, float duration);

}  // namespace fv::platform

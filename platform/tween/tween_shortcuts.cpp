/*
 * Builds the tweens for transforms, cameras and UI elements. The plain shortcuts hand a getter and
 * setter to Tweens::To and make the object the target, while jumps, paths, shakes, look-at and
 * move-by also set a mode on the Core behind the handle. The auxiliary fields are shared between
 * the modes and change meaning with them: auxF[0] is the height of a jump, the look-ahead of a
 * path or the changes per second of a shake. What depends on the object's state at the start is
 * left to startupHook. A null object is logged and gives an empty Tweener.
 */
#include "platform/tween/tween_shortcuts.h"

#include <string>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_core_private.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::platform {

namespace tween_shortcuts {
// The name passed in is what the log shows, so it has to be the shortcut the caller used. No tween
// is created; the default Tweener only gives the caller a value to return.
Tweener Missing(const char* shortcut) {
  Console::Error(std::string("Tween: ") + shortcut + " without an object to animate");
  return Tweener();
}
}  // namespace tween_shortcuts

namespace {
using tween_detail::Core;
using tween_shortcuts::Missing;

// Takes the accessors from outside so that world positions and anchored positions share one
// implementation.
Tweener Jump(std::function<Vector3()> get, std::function<void(Vector3)> set, Object* target, const Vector3& end,
             float power, int count, float duration) {
  // The linear ease is set explicitly so that the library's default ease does not apply. It is set
  // before the handle is returned, so a caller can still choose another.
  Tweener tw = Tweens::To(std::move(get), std::move(set), end, duration).SetTarget(target).SetEase(Ease::Linear);
  // The mode can only be set when the handle leads to a Core, so the result of Resolve is tested
  // first.
  if (Core* c = tween_detail::Resolve(tw.handle())) {
    c->mode = tween_detail::Mode::Jump;
    // An infinite or NaN height becomes 0 so that it cannot reach the position.
    c->auxF[0] = std::isfinite(power) ? power : 0.0f;
    // A count of 0 or -3 becomes 1, so there is at least one jump.
    c->auxI = count < 1 ? 1 : count;
  }
  return tw;
}

Tweener Path(Transform* t, bool local, std::vector<Vector3> waypoints, float duration, const PathOptions& o) {
  // The last waypoint stands in as the end value, or zero for an empty list; PathBuild later
  // replaces it with the real end of the path. The list is read here and in the check below, so it
  // may only be moved afterwards.
  Tweener tw = local ? Tweens::To([t] { return t->localPosition(); }, [t](Vector3 v) { t->set_localPosition(v); },
                                  waypoints.empty() ? Vector3::zero() : waypoints.back(), duration)
                     : Tweens::To([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); },
                                  waypoints.empty() ? Vector3::zero() : waypoints.back(), duration);
  tw.SetTarget(t);
  Core* c = tween_detail::Resolve(tw.handle());
  if (!c) return tw;
  // Tweens::To was given the last waypoint only, so the others are checked here. The loop runs on
  // after a bad one, and each bad waypoint is logged.
  for (const Vector3& w : waypoints) {
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) {
      Console::Error("Tween: a path waypoint is not a finite number; the tween is refused");
      c->refused = true;
    }
  }
  c->mode = tween_detail::Mode::Path;
  // The start position is not in the list yet. It is known only once the tween starts, when
  // PathBuild puts it in front.
  c->points = std::move(waypoints);
  c->pathType = o.type == PathType::CatmullRom ? PathType::CatmullRom : PathType::Linear;
  // At least one sample per segment is needed, as PathBuild and PathPoint divide by this number.
  c->resolution = o.resolution < 1 ? 1 : o.resolution;
  c->closed = o.closed;
  // The look-ahead is a share of the whole path: 0.1 aims at the point a tenth of the path's
  // length further on.
  c->auxF[0] = std::isfinite(o.lookAhead) ? o.lookAhead : 0.0f;
  c->auxI = static_cast<int>(o.lockRotation);
  c->auxB = o.up;
  // Without a positive look-ahead no orient function is installed, and PathOrient returns at once,
  // so the rotation is left alone.
  if (c->auxF[0] > 0.0f) {
    c->orient = [t](const Quaternion& q) { t->set_rotation(q); };
    // The angles are read when the tween starts and not when it is made, so a delayed tween locks
    // its axes to the rotation the object has by then.
    c->startupHook = [t](Core& core) { core.startEuler = t->eulerAngles(); };
  }
  return tw;
}
}  // namespace

Tweener TweenMove(Transform* t, const Vector3& end, float duration) {
  if (!t) return Missing("TweenMove");
  return Tweens::To([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, end, duration).SetTarget(t);
}
// Reads the whole position at each step and replaces x alone, so y and z can be moved by something
// else meanwhile.
Tweener TweenMoveX(Transform* t, float end, float duration) {
  if (!t) return Missing("TweenMoveX");
  return Tweens::To([t] { return t->position().x; },
                    [t](float x) {
                      Vector3 p = t->position();
                      p.x = x;
                      t->set_position(p);
                    },
                    end, duration)
      .SetTarget(t);
}
Tweener TweenLocalMove(Transform* t, const Vector3& end, float duration) {
  if (!t) return Missing("TweenLocalMove");
  return Tweens::To([t] { return t->localPosition(); }, [t](Vector3 v) { t->set_localPosition(v); }, end, duration)
      .SetTarget(t);
}
Tweener TweenLocalMoveX(Transform* t, float end, float duration) {
  if (!t) return Missing("TweenLocalMoveX");
  return Tweens::To([t] { return t->localPosition().x; },
                    [t](float x) {
                      // Works like TweenMoveX on the local position, keeping the current local y
                      // and z.
                      Vector3 p = t->localPosition();
                      p.x = x;
                      t->set_localPosition(p);
                    },
                    end, duration)
      .SetTarget(t);
}
Tweener TweenLocalMoveY(Transform* t, float end, float duration) {
  if (!t) return Missing("TweenLocalMoveY");
  return Tweens::To([t] { return t->localPosition().y; },
                    [t](float y) {
                      // Only y comes from the tween, so it can run beside a LocalMoveX tween on
                      // the same object.
                      Vector3 p = t->localPosition();
                      p.y = y;
                      t->set_localPosition(p);
                    },
                    end, duration)
      .SetTarget(t);
}
Tweener TweenScale(Transform* t, const Vector3& end, float duration) {
  if (!t) return Missing("TweenScale");
  return Tweens::To([t] { return t->localScale(); }, [t](Vector3 v) { t->set_localScale(v); }, end, duration)
      .SetTarget(t);
}
// One number scales the three axes alike: 2 becomes (2, 2, 2). The null check is left to the
// vector overload.
Tweener TweenScale(Transform* t, float end, float duration) { return TweenScale(t, Vector3(end, end, end), duration); }

Tweener TweenLookAt(Transform* t, const Vector3& towards, float duration, AxisConstraint axis, const Vector3& up) {
  if (!t) return Missing("TweenLookAt");
  // The Core is made directly because there is no end rotation yet to give to Tweens::To. The
  // accessor, duration and finite checks therefore have to be set up by hand here.
  Core& c = tween_detail::NewCore(tween_detail::kQuaternion);
  c.acc = tween_detail::Accessor<Quaternion>{[t](Quaternion q) { t->set_rotation(q); },
                                             [t] { return t->rotation(); }};
  c.mode = tween_detail::Mode::LookAt;
  c.auxA = towards;
  c.auxB = up;
  c.auxI = static_cast<int>(axis);
  // A negative, infinite or NaN duration becomes 0.
  c.duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
  if (!std::isfinite(towards.x) || !std::isfinite(towards.y) || !std::isfinite(towards.z)) {
    Console::Error("Tween: the end value is not a finite number; the tween is refused");
    c.refused = true;
  }
  // The end rotation depends on where the object is when the tween starts.
  c.startupHook = [t](Core& core) {
    // Flattened axes are removed from the direction before it becomes a rotation: a direction of
    // (3, 4, 0) with X set becomes (0, 4, 0).
    Vector3 dir = core.auxA - t->position();
    if (core.auxI & static_cast<int>(AxisConstraint::X)) dir.x = 0.0f;
    if (core.auxI & static_cast<int>(AxisConstraint::Y)) dir.y = 0.0f;
    if (core.auxI & static_cast<int>(AxisConstraint::Z)) dir.z = 0.0f;
    // When the target point coincides with the object, or the flattening leaves nothing, there is
    // no direction to face; the current rotation becomes the end and the object does not turn.
    const Quaternion end = dir.magnitude() < 1e-6f ? t->rotation() : Quaternion::LookRotation(dir, core.auxB);
    // Writes the rotation into the end value that was left open when the Core was made.
    tween_detail::Pack(end, core.end);
  };
  Tweener tw(tween_detail::HandleOf(c));
  return tw.SetTarget(t);
}

Tweener TweenJump(Transform* t, const Vector3& end, float power, int count, float duration) {
  if (!t) return Missing("TweenJump");
  // The transform serves both as the captured object and as the target, so the tween can be ended
  // through it.
  return Jump([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, t, end, power, count, duration);
}

Tweener TweenMoveBy(Transform* t, const Vector3& by, float duration) {
  if (!t) return Missing("TweenMoveBy");
  // The end value handed over here is the offset itself, not a position; the mode set below marks
  // it as such.
  Tweener tw =
      Tweens::To([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, by, duration).SetTarget(t);
  if (Core* c = tween_detail::Resolve(tw.handle())) c->mode = tween_detail::Mode::MoveBy;
  return tw;
}

Tweener TweenShakePosition(Transform* t, float duration, const Vector3& strength, float vibrato, float randomness,
                           bool fadeOut) {
  if (!t) return Missing("TweenShakePosition");
  // The end of zero is only a placeholder, as the movement comes from ShakeOffset, which is zero
  // at both ends. Linear ease keeps the changes of direction evenly spaced in time.
  Tweener tw = Tweens::To([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, Vector3::zero(),
                          duration)
                   .SetTarget(t)
                   .SetEase(Ease::Linear);
  if (Core* c = tween_detail::Resolve(tw.handle())) {
    c->mode = tween_detail::Mode::Shake;
    c->auxA = strength;
    // A vibrato of 0 leaves a single segment, whose ends are both zero, so the object stays where
    // it is.
    c->auxF[0] = std::isfinite(vibrato) && vibrato > 0.0f ? vibrato : 0.0f;
    // The angle is in degrees and limited to half a turn, which already reaches any direction.
    c->auxF[1] = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f;
    c->auxI = fadeOut ? 1 : 0;
    // Drawn once per tween, so restarting the keys repeats the same shake, while two tweens get
    // separate draws.
    c->seed = Random::Range(1, 0x7fffffff);
  }
  return tw;
}
Tweener TweenShakePosition(Transform* t, float duration, float strength, float vibrato, float randomness,
                           bool fadeOut) {
  // The strength is the same on x, y and z, so the shake also moves along the depth axis.
  return TweenShakePosition(t, duration, Vector3(strength, strength, strength), vibrato, randomness, fadeOut);
}
Tweener TweenShakePosition(Camera* camera, float duration, const Vector3& strength, float vibrato, float randomness,
                           bool fadeOut) {
  if (!camera) return Missing("TweenShakePosition");
  // The tween belongs to the camera's transform: that, and not the Camera, becomes its target.
  return TweenShakePosition(&camera->transform(), duration, strength, vibrato, randomness, fadeOut);
}

Tweener TweenPath(Transform* t, std::vector<Vector3> waypoints, float duration, const PathOptions& options) {
  if (!t) return Missing("TweenPath");
  // The flag chooses world positions for reading the start and writing each step.
  return Path(t, false, std::move(waypoints), duration, options);
}
Tweener TweenLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration, const PathOptions& options) {
  if (!t) return Missing("TweenLocalPath");
  // With the flag set, the waypoints are compared with and written to localPosition.
  return Path(t, true, std::move(waypoints), duration, options);
}

Tweener TweenAnchorPos(RectTransform* t, const Vector2& end, float duration) {
  if (!t) return Missing("TweenAnchorPos");
  return Tweens::To([t] { return t->anchoredPosition(); }, [t](Vector2 v) { t->set_anchoredPosition(v); }, end,
                    duration)
      .SetTarget(t);
}
Tweener TweenAnchorPosX(RectTransform* t, float end, float duration) {
  if (!t) return Missing("TweenAnchorPosX");
  return Tweens::To([t] { return t->anchoredPosition().x; },
                    [t](float x) { t->set_anchoredPosition(Vector2(x, t->anchoredPosition().y)); }, end, duration)
      .SetTarget(t);
}
Tweener TweenAnchorPosY(RectTransform* t, float end, float duration) {
  if (!t) return Missing("TweenAnchorPosY");
  return Tweens::To([t] { return t->anchoredPosition().y; },
                    [t](float y) { t->set_anchoredPosition(Vector2(t->anchoredPosition().x, y)); }, end, duration)
      .SetTarget(t);
}
Tweener TweenSizeDelta(RectTransform* t, const Vector2& end, float duration) {
  if (!t) return Missing("TweenSizeDelta");
  return Tweens::To([t] { return t->sizeDelta(); }, [t](Vector2 v) { t->set_sizeDelta(v); }, end, duration)
      .SetTarget(t);
}
Tweener TweenJumpAnchorPos(RectTransform* t, const Vector2& end, float power, int count, float duration) {
  if (!t) return Missing("TweenJumpAnchorPos");
  return Jump([t] {
        // The shared jump works on Vector3, so z is filled with 0 here and dropped again by the
        // setter.
        const Vector2 p = t->anchoredPosition();
        return Vector3(p.x, p.y, 0.0f);
      },
      [t](Vector3 v) { t->set_anchoredPosition(Vector2(v.x, v.y)); }, t, Vector3(end.x, end.y, 0.0f), power, count,
      duration);
}

Tweener TweenColor(Graphic* g, const Color& end, float duration) {
  if (!g) return Missing("TweenColor");
  return Tweens::To([g] { return g->color(); }, [g](Color c) { g->set_color(c); }, end, duration).SetTarget(g);
}
Tweener TweenFade(Graphic* g, float end, float duration) {
  if (!g) return Missing("TweenFade");
  return Tweens::To([g] { return g->color().a; },
                    [g](float a) {
                      // The colour is read afresh, so a colour change made during the fade keeps
                      // its red, green and blue.
                      Color c = g->color();
                      c.a = a;
                      g->set_color(c);
                    },
                    end, duration)
      .SetTarget(g);
}
Tweener TweenFade(CanvasGroup* g, float end, float duration) {
  if (!g) return Missing("TweenFade");
  // A CanvasGroup has an alpha of its own, so no colour has to be read and written back as for a
  // Graphic.
  return Tweens::To([g] { return g->alpha(); }, [g](float a) { g->set_alpha(a); }, end, duration).SetTarget(g);
}
Tweener TweenFillAmount(Image* image, float end, float duration) {
  if (!image) return Missing("TweenFillAmount");
  return Tweens::To([image] { return image->fillAmount(); }, [image](float v) { image->set_fillAmount(v); }, end,
                    duration)
      .SetTarget(image);
}
Tweener TweenValue(Slider* slider, float end, float duration) {
  if (!slider) return Missing("TweenValue");
  return Tweens::To([slider] { return slider->value(); }, [slider](float v) { slider->set_value(v); }, end, duration)
      .SetTarget(slider);
}

}  // namespace fv::platform

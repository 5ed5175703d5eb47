#pragma once
// The tweening library: values driven from their current value to an end value over time.
//
//   Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f)
//       .SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo).OnComplete([] { ... });
//
// Every tween steps once a frame in `FramePhase::Tweens` on the scaled delta (the unscaled one
// after `SetUpdate(true)`) times its own `timeScale`. One made before that phase of a frame
// steps in it; one made during or after it first steps next frame. The delay runs once,
// first; the start value is read when it has passed (not when the tween is made). A step
// writes the eased value, then calls `OnUpdate`; the last step writes the end exactly.
//
// Handles (`Tween`, `Tweener`, `Sequence`) are small values holding a slot and a generation:
// a handle to an ended tween reads inactive and its controls do nothing, even after the
// tween's storage went to a new tween. Callbacks may start, kill or complete any tween,
// their own included. Main thread only.
//
// Shortcuts for engine types are free functions in tween_shortcuts.h, each a few lines over
// `Tweens::To` plus `SetTarget`, so kill-by-target and the destroyed-target check apply.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

class Object;
class Material;

// Numbered for scripts: 0 unset (the default ease), 1 linear, then in, out and in-out of each
// family, then the flashes.
enum class Ease : int {
  Unset = 0,
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};
constexpr int kEaseCount = 36;

enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };
enum class PathType : int { Linear = 0, CatmullRom = 1 };
// Axes as bits (a path's rotation locks may combine them).
enum class AxisConstraint : int { None = 0, X = 2, Y = 4, Z = 8, W = 16 };
constexpr AxisConstraint operator|(AxisConstraint a, AxisConstraint b) {
  return static_cast<AxisConstraint>(static_cast<int>(a) | static_cast<int>(b));
}

// "Use the ease's own default" for the overshoot and period arguments.
inline constexpr float kEaseDefault = std::numeric_limits<float>::quiet_NaN();

// The eased value of t in 0..1 (t outside is clamped). `overshoot`: back's overshoot,
// elastic's amplitude, the number of flashes; `period`: elastic's period, the flashes' decay
// (-1..1). Unset eases as the default ease.
float EaseValue(Ease ease, float t, float overshoot = kEaseDefault, float period = kEaseDefault);
// An ease from a script's number; an unknown one is the default ease, with a warning.
Ease EaseFromNumber(int number);

namespace tween_detail {
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live tween
};
bool IsActive(Handle h);
bool IsPlaying(Handle h);
bool IsComplete(Handle h);
bool IsSequence(Handle h);
float Duration(Handle h, bool includeLoops);
float Elapsed(Handle h, bool includeLoops);
float ElapsedPercentage(Handle h, bool includeLoops);
int CompletedLoops(Handle h);
void SetEase(Handle h, Ease ease, float overshoot, float period);
void SetLoops(Handle h, int loops, LoopType type);
void SetDelay(Handle h, float seconds);
void SetSpeedBased(Handle h, bool on);
void SetRecyclable(Handle h, bool on);
void SetTarget(Handle h, Object* target);
void SetTargetKey(Handle h, const void* key);
void SetId(Handle h, std::int64_t id);
void SetId(Handle h, std::string_view id);
void SetId(Handle h, Object* id);
void SetAutoKill(Handle h, bool on);
void SetRelative(Handle h, bool on);
void SetUpdate(Handle h, bool unscaled);
float TimeScale(Handle h);
void SetTimeScale(Handle h, float scale);
void OnStart(Handle h, std::function<void()> fn);
void OnUpdate(Handle h, std::function<void()> fn);
void OnStepComplete(Handle h, std::function<void()> fn);
void OnComplete(Handle h, std::function<void()> fn);
void OnKill(Handle h, std::function<void()> fn);
void OnWaypointChange(Handle h, std::function<void(int)> fn);
void Play(Handle h);
void Pause(Handle h);
void Complete(Handle h);
void Kill(Handle h, bool complete);
void ChangeStartValue(Handle h, const float* value, int kind);
void Append(Handle sequence, Handle tween);
void AppendInterval(Handle sequence, float seconds);
}  // namespace tween_detail

// Settings and controls, each returning the handle so that calls chain.
template <class Self>
class TweenControls {
 public:
  bool IsActive() const { return tween_detail::IsActive(m_H); }
  bool IsPlaying() const { return tween_detail::IsPlaying(m_H); }
  bool IsComplete() const { return tween_detail::IsComplete(m_H); }
  // Seconds of one loop (all loops with `includeLoops`; infinite for -1 loops). 0 when ended.
  float Duration(bool includeLoops = true) const { return tween_detail::Duration(m_H, includeLoops); }
  float Elapsed(bool includeLoops = true) const { return tween_detail::Elapsed(m_H, includeLoops); }
  float ElapsedPercentage(bool includeLoops = true) const {
    return tween_detail::ElapsedPercentage(m_H, includeLoops);
  }
  int CompletedLoops() const { return tween_detail::CompletedLoops(m_H); }

  Self& SetEase(Ease ease, float overshoot = kEaseDefault, float period = kEaseDefault) {
    tween_detail::SetEase(m_H, ease, overshoot, period);
    return self();
  }
  // -1 loops forever; 0 or below -1 count as 1.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    tween_detail::SetLoops(m_H, loops, type);
    return self();
  }
  Self& SetDelay(float seconds) {
    tween_detail::SetDelay(m_H, seconds);
    return self();
  }
  // The duration given is a speed (units per second); the duration becomes distance / speed
  // when the tween starts.
  Self& SetSpeedBased(bool on = true) {
    tween_detail::SetSpeedBased(m_H, on);
    return self();
  }
  Self& SetRecyclable(bool on = true) {
    tween_detail::SetRecyclable(m_H, on);
    return self();
  }
  Self& SetTarget(Object* target) {
    tween_detail::SetTarget(m_H, target);
    return self();
  }
  Self& SetId(std::int64_t id) {
    tween_detail::SetId(m_H, id);
    return self();
  }
  Self& SetId(std::string_view id) {
    tween_detail::SetId(m_H, id);
    return self();
  }
  Self& SetId(Object* id) {
    tween_detail::SetId(m_H, id);
    return self();
  }
  Self& SetAutoKill(bool on = true) {
    tween_detail::SetAutoKill(m_H, on);
    return self();
  }
  // The end is read as an offset from the start value.
  Self& SetRelative(bool on = true) {
    tween_detail::SetRelative(m_H, on);
    return self();
  }
  // True: steps on unscaled time.
  Self& SetUpdate(bool unscaled) {
    tween_detail::SetUpdate(m_H, unscaled);
    return self();
  }
  float timeScale() const { return tween_detail::TimeScale(m_H); }
  void set_timeScale(float scale) { tween_detail::SetTimeScale(m_H, scale); }

  Self& OnStart(std::function<void()> fn) {
    tween_detail::OnStart(m_H, std::move(fn));
    return self();
  }
  Self& OnUpdate(std::function<void()> fn) {
    tween_detail::OnUpdate(m_H, std::move(fn));
    return self();
  }
  Self& OnStepComplete(std::function<void()> fn) {
    tween_detail::OnStepComplete(m_H, std::move(fn));
    return self();
  }
  Self& OnComplete(std::function<void()> fn) {
    tween_detail::OnComplete(m_H, std::move(fn));
    return self();
  }
  Self& OnKill(std::function<void()> fn) {
    tween_detail::OnKill(m_H, std::move(fn));
    return self();
  }
  // Path tweens: called with the index of each given waypoint reached (from 0).
  Self& OnWaypointChange(std::function<void(int)> fn) {
    tween_detail::OnWaypointChange(m_H, std::move(fn));
    return self();
  }

  void Play() { tween_detail::Play(m_H); }
  void Pause() { tween_detail::Pause(m_H); }
  // Writes the end value, calls OnComplete, then kills (unless auto-kill is off).
  void Complete() { tween_detail::Complete(m_H); }
  // Ends the tween now: OnKill runs, OnComplete does not (unless `complete`).
  void Kill(bool complete = false) { tween_detail::Kill(m_H, complete); }

  tween_detail::Handle handle() const { return m_H; }
  bool operator==(const TweenControls& other) const {
    return m_H.index == other.m_H.index && m_H.generation == other.m_H.generation;
  }

 protected:
  TweenControls() = default;
  explicit TweenControls(tween_detail::Handle h) : m_H(h) {}
  tween_detail::Handle m_H;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// Any tween or sequence.
class Tween : public TweenControls<Tween> {
 public:
  Tween() = default;
  explicit Tween(tween_detail::Handle h) : TweenControls(h) {}
  template <class S>
  Tween(const TweenControls<S>& other) : TweenControls(other.handle()) {}  // NOLINT
};

// A tween of one value.
class Tweener : public TweenControls<Tweener> {
 public:
  Tweener() = default;
  explicit Tweener(tween_detail::Handle h) : TweenControls(h) {}
  // Replaces the start value (read from the getter otherwise). A value of another type than
  // the tween's is refused with an error line.
  Tweener& ChangeStartValue(float v) { return Change(&v, 1); }
  Tweener& ChangeStartValue(const Vector2& v) {
    const float f[2] = {v.x, v.y};
    return Change(f, 2);
  }
  Tweener& ChangeStartValue(const Vector3& v) {
    const float f[3] = {v.x, v.y, v.z};
    return Change(f, 3);
  }
  Tweener& ChangeStartValue(const Color& v) {
    const float f[4] = {v.r, v.g, v.b, v.a};
    return Change(f, 4);
  }

 private:
  Tweener& Change(const float* f, int kind) {
    tween_detail::ChangeStartValue(m_H, f, kind);
    return *this;
  }
};

// Tweens and intervals played one after the other. An appended tween belongs to the
// sequence: it steps only through it, and kills by target see the sequence's target.
class Sequence : public TweenControls<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(tween_detail::Handle h) : TweenControls(h) {}
  Sequence& Append(const Tween& tween) {
    tween_detail::Append(m_H, tween.handle());
    return *this;
  }
  Sequence& AppendInterval(float seconds) {
    tween_detail::AppendInterval(m_H, seconds);
    return *this;
  }
};

// The library's statics.
class Tweens {
 public:
  static Tweener To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tweener To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                    float duration);
  static Tweener To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                    float duration);
  static Tweener To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
  static Sequence CreateSequence();

  // Kills (or completes) every tween and sequence whose target or id is `targetOrId`, as
  // they were when the call began. Returns how many.
  static int Kill(const Object* targetOrId, bool complete = false);
  // A material's tweens (the material shortcuts bind them to it).
  static int Kill(const Material* target, bool complete = false);
  static int Kill(std::int64_t id, bool complete = false);
  static int Kill(std::string_view id, bool complete = false);
  static int Complete(const Object* targetOrId) { return Kill(targetOrId, true); }
  static int Complete(const Material* target) { return Kill(target, true); }
  static int Complete(std::int64_t id) { return Kill(id, true); }
  static int Complete(std::string_view id) { return Kill(id, true); }
  static int KillAll(bool complete = false);
  static int PauseAll();
  static int PlayAll();

  // Reserves room for this many tweens and sequences; beyond it the pools grow, with one
  // warning.
  static void SetTweensCapacity(int tweens, int sequences);
  // Live tweens and sequences (appended tweens included).
  static int ActiveCount();
  // Tweens and sequences that run frames themselves (appended tweens not counted).
  static int PlayingCount();

  // Defaults for tweens made from now on: out-quad, auto-kill on; safe mode on (a tween whose
  // target is destroyed is killed at its next step, and a throwing getter, setter or
  // callback kills its tween with one exception line instead of leaving the frame).
  static Ease defaultEase;
  static bool defaultAutoKill;
  static bool safeMode;
  // What back and elastic eases use when a tween gives no overshoot or period: back's
  // overshoot (1.70158), elastic's period (0: 0.3, in-out 0.45). Elastic's amplitude is 1
  // unless an overshoot of 1 or more is given.
  static float defaultOvershoot;
  static float defaultPeriod;

  // Ends every tween without callbacks and restores the defaults (a new runtime).
  static void Reset();
};

}  // namespace fv::platform

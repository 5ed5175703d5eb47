#pragma once
// The tween record behind a handle, for the library and its shortcuts only.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/tween/tween.h"

namespace fv::platform::tween_detail {

// Value kinds; the numbers are the float count of the value (quaternions use four too).
enum Kind : int { kSequence = 0, kFloat = 1, kVector2 = 2, kVector3 = 3, kColor = 4, kQuaternion = 5 };
// How a Vector3 or quaternion tween turns its eased time into a value.
enum class Mode : std::uint8_t { Plain, Jump, Shake, MoveBy, Path, LookAt };

// The setter first: a step calls only it, and this keeps it in the record's first three
// cache lines.
template <class T>
struct Accessor {
  std::function<void(T)> set;
  std::function<T()> get;
};
using Accessors = std::variant<std::monostate, Accessor<float>, Accessor<Vector2>, Accessor<Vector3>,
                               Accessor<Color>, Accessor<Quaternion>>;

// A script getter or setter that failed; the script layer already wrote its exception line.
struct ScriptFailure {};

struct Core {
  // Hot state first: what a step reads.
  Ref<Object> target;
  std::uint32_t index = 0;
  bool killed = false;
  bool playing = true;
  bool started = false;
  bool delayDone = false;
  bool complete = false;
  bool inSequence = false;
  bool refused = false;
  bool unscaled = false;
  bool speedBased = false;
  bool relative = false;
  bool autoKill = true;
  bool recyclable = false;
  bool startSet = false;
  bool hasTarget = false;
  bool nonFiniteDuration = false;
  bool hasOnUpdate = false;  // spares a step the read of the callback, far down the record
  Kind kind = kFloat;
  Mode mode = Mode::Plain;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  int loops = 1;
  int completedLoops = 0;
  float overshoot = kEaseDefault;
  float period = kEaseDefault;
  float timeScale = 1.0f;
  float delay = 0.0f;
  float delayElapsed = 0.0f;
  float duration = 0.0f;  // one loop; the speed until a speed-based tween starts
  float position = 0.0f;  // seconds into all loops, the delay not counted
  float start[4] = {};
  float end[4] = {};
  float change[4] = {};
  Accessors acc;

  // Shortcut data.
  Vector3 auxA, auxB;     // jump: -; shake: strength; move-by: last offset; look-at: up
  float auxF[4] = {};     // jump: power; shake: vibrato, randomness; path: look-ahead
  int auxI = 0;           // jump: count; shake: fade-out; look-at / path: axis constraint bits
  std::function<void(Core&)> startupHook;  // runs before the start value is read
  std::function<void(const Quaternion&)> orient;  // path: turns the target along the path

  // Path.
  PathType pathType = PathType::Linear;
  bool closed = false;
  int resolution = 10;
  int waypointsReached = 0;
  float pathLength = 0.0f;
  Vector3 startEuler;
  std::vector<Vector3> points;   // the start position, then the waypoints
  std::vector<float> arc;        // cumulative length after each sample, `resolution` a segment

  // Shake.
  std::int32_t seed = 0;
  RandomSource rng{0};
  int shakeSegments = 1;
  int shakeDrawn = -1;  // the last key point drawn
  Vector3 shakeDir, shakeKeyA, shakeKeyB;

  // Id.
  int idKind = 0;  // 0 none, 1 number, 2 text, 3 object
  std::int64_t idNumber = 0;
  std::string idText;
  Ref<Object> idObject;
  // A target that is not an engine object (a material): matched by kills only, since the
  // tween holds it alive itself.
  const void* targetKey = nullptr;

  // Sequence.
  Core* parent = nullptr;
  struct Child {
    Core* core = nullptr;  // null: an interval
    float at = 0.0f;
    float length = 0.0f;
  };
  std::vector<Child> children;

  // Callbacks.
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
  std::function<void(int)> onWaypoint;
};

// A new tween of `kind` (null accessors: the caller sets them), for the shortcuts.
Core& NewCore(Kind kind);
Handle HandleOf(const Core& core);
// The live record behind a handle, or null.
Core* Resolve(Handle h);

template <class T>
void Pack(const T& v, float* out);
template <>
inline void Pack(const float& v, float* out) { out[0] = v; }
template <>
inline void Pack(const Vector2& v, float* out) { out[0] = v.x, out[1] = v.y; }
template <>
inline void Pack(const Vector3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
template <>
inline void Pack(const Color& v, float* out) { out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a; }
template <>
inline void Pack(const Quaternion& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w; }

}  // namespace fv::platform::tween_detail

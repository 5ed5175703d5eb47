/*
 * Runs tweens and sequences from one frame hook: StepAll advances each playing top-level record,
 * which waits out its delay, starts up, and then moves through Goto, where the value is written
 * and callbacks fire. A sequence drives its children through the same Goto. All records live in a
 * shared Library and callers hold only handles, an index plus a generation, so a handle to an
 * ended tween resolves to nothing. Killing only marks a record; Compact recycles it later, so
 * pointers held during a step stay valid. Settings go straight to the live record, and many are
 * refused once it has started.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/exception_log.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/time.h"
#include "platform/tween/tween_core_private.h"
#include "platform/tween/tween_path_private.h"

namespace fv::platform {

// Read when a tween is created, or when its ease is set to Unset, so a later change leaves
// existing tweens as they are.
Ease Tweens::defaultEase = Ease::OutQuad;
bool Tweens::defaultAutoKill = true;
// When false, exceptions other than ScriptFailure leave the library instead of being logged.
bool Tweens::safeMode = true;
float Tweens::defaultOvershoot = 1.70158f;
// Zero is not a usable period; it makes the elastic eases choose 0.3, or 0.45 for the in-out form.
float Tweens::defaultPeriod = 0.0f;

namespace tween_detail {
namespace {

// Generations start at 1 because SlotOf treats generation 0 as an empty handle.
struct Slot {
  Core* core = nullptr;
  std::uint32_t generation = 1;
};

// Owns every record. Records are never freed while the library lives: an ended one goes
// back to its pool once no step is running, and handles tell old from new by generation.
struct Library {
  std::vector<std::unique_ptr<Core>> owned;
  // Kept apart by kind, so a reused record finds vectors already grown for its use: children for
  // sequences, points for tweens.
  std::vector<Core*> freeTweens, freeSequences;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Core*> active;  // top-level tweens and sequences, in the order they were made
  std::vector<std::vector<Handle>> snapshots;  // one per nested by-target call
  int snapshotDepth = 0;
  int leaving = 0;  // top-level records killed or appended since the list was last compacted
  int tweenCount = 0, sequenceCount = 0;  // records made
  int tweenCapacity = 200, sequenceCapacity = 50;
  bool warnedGrowth = false;
  bool stepping = false;
};

// A function-local static is built on first use, so code that runs during static initialisation
// can make tweens too.
Library& Lib() {
  static Library lib;
  return lib;
}

void StepAll();
// Registers the step while the program's statics are initialised; nothing else has to start the
// library.
const int g_StepHook = FrameHooks::Add(FramePhase::Tweens, [] { StepAll(); });

// A slot matches only while its generation equals the handle's. KillCore raises the generation, so
// every handle given out before then fails here, even after the slot is reused.
Slot* SlotOf(Handle h) {
  Library& lib = Lib();
  if (h.generation == 0 || h.index >= lib.slots.size()) return nullptr;
  Slot& s = lib.slots[h.index];
  return s.generation == h.generation && s.core ? &s : nullptr;
}

bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// The enum number of a value kind doubles as its float count; the quaternion needs a branch
// because its number is not used that way.
int FloatCount(Kind kind) { return kind == kQuaternion ? 4 : static_cast<int>(kind); }

// Calls a callback through a local, so that the callback may replace it or end its tween.
template <class... A>
void Call(Core& c, std::function<void(A...)> Core::*member, A... args) {
  if (c.killed || !(c.*member)) return;
  std::function<void(A...)> fn = std::move(c.*member);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly. While the
  // callback runs, the member is empty, so a nested call of the same callback does nothing.
  c.*member = nullptr;
  fn(args...);
  // Puts the callback back unless it installed a new one meanwhile.
  if (!(c.*member)) c.*member = std::move(fn);
}

void KillCore(Core& c);

// Must be called from inside a catch block, since the bare throw re-raises the exception being
// handled in order to sort it by type.
void ReportAndKill(Core& c) {
  try {
    throw;
  } catch (const ScriptFailure&) {
    // The script layer wrote the exception line already.
  } catch (...) {
    if (!Tweens::safeMode) throw;
    detail::LogCurrentException("Tween");
  }
  // Guarded separately because OnKill is user code and may throw too. The record is already marked
  // killed by then, so it stays dead either way.
  try {
    KillCore(c);
  } catch (...) {
    detail::LogCurrentException("Tween.OnKill");
  }
}

// --- Values ---------------------------------------------------------------------------

template <class T>
T Unpack(const float* f);
template <>
Vector3 Unpack(const float* f) { return {f[0], f[1], f[2]}; }
template <>
Quaternion Unpack(const float* f) { return {f[0], f[1], f[2], f[3]}; }

template <class T>
Accessor<T>& Acc(Core& c) {
  return std::get<Accessor<T>>(c.acc);
}

template <class T>
void ReadValue(Core& c, float* out) {
  Pack(Acc<T>(c).get(), out);
}

void ReadStart(Core& c) {
  switch (c.kind) {
    case kFloat: ReadValue<float>(c, c.start); break;
    case kVector2: ReadValue<Vector2>(c, c.start); break;
    case kVector3: ReadValue<Vector3>(c, c.start); break;
    case kColor: ReadValue<Color>(c, c.start); break;
    case kQuaternion: ReadValue<Quaternion>(c, c.start); break;
    case kSequence: break;
  }
}

void ComputeChange(Core& c) {
  for (int i = 0; i < 4; ++i) c.change[i] = c.end[i] - c.start[i];
}

// The length a speed is divided into: path length, angle between rotations, or straight-line
// distance. A change of (3, 4, 0) gives 5. The sum is kept in double so that squares of large
// floats do not overflow.
float Distance(const Core& c) {
  if (c.mode == Mode::Path) return c.pathLength;
  if (c.kind == kQuaternion) {
    return Quaternion::Angle(Unpack<Quaternion>(c.start), Unpack<Quaternion>(c.end));
  }
  double sum = 0;
  for (int i = 0; i < FloatCount(c.kind); ++i) sum += double{c.change[i]} * c.change[i];
  return static_cast<float>(std::sqrt(sum));
}

// Vector3 value of a shortcut mode at raw time u (0..1) and eased time e.
Vector3 ModeValue(Core& c, float u, float e) {
  const Vector3 s = Unpack<Vector3>(c.start);
  const Vector3 d = Unpack<Vector3>(c.change);
  switch (c.mode) {
    // Splits eased time into equal hops. With 2 jumps and e = 0.25, along is 0.5, so this is hop 0
    // at k = 0.5, the top of its arc. The height in auxF[0] is added to y on top of the straight
    // move.
    case Mode::Jump: {
      if (e >= 1.0f) return Unpack<Vector3>(c.end);
      const int count = std::max(1, c.auxI);
      const float along = e * static_cast<float>(count);
      // For e just under 1 the product can round up to count, which would start a hop that does
      // not exist; the min holds it in the last one.
      const float j = std::min(static_cast<float>(count - 1), std::floor(along));
      const float k = along - j;  // 0..1 within this jump
      const float arc = k < 0.5f ? EaseValue(Ease::OutQuad, 2.0f * k) : 1.0f - EaseValue(Ease::InQuad, 2.0f * k - 1.0f);
      return {s.x + d.x * e, s.y + d.y * e + c.auxF[0] * arc, s.z + d.z * e};
    }
    case Mode::Shake: return s + ShakeOffset(c, e);
    case Mode::Path: return PathPoint(c, e);
    default: (void)u; return s + d * e;
  }
}

template <class T>
void Write(Core& c, const T& v) {
  Acc<T>(c).set(v);
}

// Writes the value of loop `loop` at raw time u in 0..1.
void ApplyTweener(Core& c, int loop, float u) {
  const bool back = c.loopType == LoopType::Yoyo && loop % 2 == 1;
  // Time is flipped before easing, so an odd yoyo loop retraces the same curve backwards instead
  // of easing afresh from the end.
  if (back) u = 1.0f - u;
  const float e = u >= 1.0f ? 1.0f : u <= 0.0f ? 0.0f : EaseValue(c.ease, u, c.overshoot, c.period);
  // Each incremental loop starts where the last one ended. With start 10, change 5, loop 2 and e =
  // 0.5, the value is 10 + 5 * 2.5 = 22.5.
  const float base = c.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
  // The ends are written exactly, not as start + change.
  auto at = [&](int i) {
    if (base == 0.0f && e == 1.0f) return c.end[i];
    if (base == 0.0f && e == 0.0f) return c.start[i];
    return c.start[i] + c.change[i] * (base + e);
  };
  switch (c.kind) {
    case kFloat: Write<float>(c, at(0)); break;
    case kVector2: Write<Vector2>(c, Vector2(at(0), at(1))); break;
    case kColor: Write<Color>(c, Color(at(0), at(1), at(2), at(3))); break;
    case kQuaternion: {
      const Quaternion q = e == 1.0f ? Unpack<Quaternion>(c.end)
                                     : Quaternion::SlerpUnclamped(Unpack<Quaternion>(c.start), Unpack<Quaternion>(c.end), e);
      Write<Quaternion>(c, q);
      break;
    }
    case kVector3:
      if (c.mode == Mode::Plain) {
        Write<Vector3>(c, Vector3(at(0), at(1), at(2)));
      } else if (c.mode == Mode::MoveBy) {
        // Adds only the part of the offset not yet applied, remembered in auxA, to the value's
        // current state. Going from e = 0.3 to 0.5 with an end of 10 adds 2, so other movers of
        // the same value keep their effect.
        const Vector3 offset = Unpack<Vector3>(c.end) * e;
        const Vector3 delta = offset - c.auxA;
        c.auxA = offset;
        Write<Vector3>(c, Acc<Vector3>(c).get() + delta);
      } else {
        Vector3 v = ModeValue(c, u, e);
        if (c.loopType == LoopType::Incremental && c.mode == Mode::Jump) v = v + Unpack<Vector3>(c.change) * base;
        Write<Vector3>(c, v);
        if (c.mode == Mode::Path) {
          PathOrient(c, e, v);
          // Waypoints are not reported on the way back of a yoyo.
          if (!back) PathWaypoints(c, e);
        }
      }
      break;
    case kSequence: break;
  }
}

bool Startup(Core& c);
void Goto(Core& c, float position);

// Moves a tween inside a sequence to `local` seconds into its span (its delay included);
// `reached`: the sequence's time has come to the tween's place.
void ChildGoto(Core& c, float local, bool reached) {
  if (c.killed) return;
  // The target was set and has since gone away. Killing here keeps the setter from being called
  // for it.
  if (c.hasTarget && !c.target) {
    KillCore(c);
    return;
  }
  if (!c.started) {
    // A waiting child is left untouched, so its start value is read only when its turn comes and
    // includes what earlier children did.
    if (!reached || local < c.delay) return;
    c.delayDone = true;
    if (!Startup(c)) return;
    Goto(c, local - c.delay);
    return;
  }
  const float position = std::max(0.0f, local - c.delay);
  if (position == c.position) return;  // a finished or waiting tween writes nothing
  Goto(c, position);
}

void ApplySequence(Core& s, int loop, float u) {
  if (loop % 2 == 1 && s.loopType == LoopType::Yoyo) u = 1.0f - u;
  const float e = u >= 1.0f ? 1.0f : u <= 0.0f ? 0.0f : EaseValue(s.ease, u, s.overshoot, s.period);
  // The sequence's ease bends its whole timeline; children then apply their own eases to the time
  // they receive.
  const float t = e * s.duration;
  // By index: a callback of a child may append to this sequence.
  for (std::size_t i = 0; i < s.children.size() && !s.killed; ++i) {
    // A copy, because growth of the vector during a callback would leave a reference dangling.
    const Core::Child ch = s.children[i];
    if (!ch.core) continue;
    // Clamping makes a passed child finish exactly. With children at 0 (length 2) and 2 (length
    // 3), t = 3 sends the first to 2, its end, and the second to 1.
    ChildGoto(*ch.core, std::clamp(t - ch.at, 0.0f, ch.length), t >= ch.at);
  }
}

// Moves a started tween or sequence to `position` seconds into its loops, with callbacks.
void Goto(Core& c, float position) {
  const bool forever = c.loops < 0;
  // Infinity makes the clamp below a no-op for endless tweens.
  const float full = forever ? INFINITY : c.duration * static_cast<float>(c.loops);
  if (position > full) position = full;
  const bool backward = position < c.position;
  c.position = position;
  int loopsDone;
  if (c.duration <= 0.0f) {
    // A zero-length tween is finished at once; an endless one counts one loop per call, since no
    // division can tell how many have passed.
    loopsDone = forever ? c.completedLoops + 1 : c.loops;
  } else {
    const float n = std::floor(position / c.duration);
    // Converting a float beyond the range of int is undefined, so the count is capped before the
    // cast.
    loopsDone = n >= 2.0e9f ? 2000000000 : static_cast<int>(n);
    if (!forever) loopsDone = std::min(loopsDone, c.loops);
  }
  const bool finished = !forever && loopsDone >= c.loops;
  // A finished tween shows the end of its last loop, not the start of a next one. With duration 2
  // and 3 loops, position 5 is loop 2 at u = 0.5, and position 6 is loop 2 at u = 1.
  const int loop = finished ? c.loops - 1 : loopsDone;
  float u = 1.0f;
  if (!finished && c.duration > 0.0f) u = (position - static_cast<float>(loopsDone) * c.duration) / c.duration;
  if (forever && c.duration <= 0.0f) u = 1.0f;
  // Happens when a sequence restarts or runs backwards over a child. Clearing the progress lets
  // the child report its loops and completion again on the next forward pass.
  if (backward) {
    c.completedLoops = loopsDone;
    c.complete = false;
    c.waypointsReached = 0;
  }
  if (c.kind == kSequence) {
    ApplySequence(c, loop, u);
  } else {
    ApplyTweener(c, loop, u);
  }
  // The setter or a child's callback may have ended this record, so the killed flag is checked
  // again after each piece of user code.
  if (c.killed) return;
  if (c.hasOnUpdate) Call(c, &Core::onUpdate);
  if (c.killed || backward) return;
  const int before = c.completedLoops;
  // Stored before the callbacks, so they see the final count. A frame that crosses three loop ends
  // calls OnStepComplete three times, unless one of the calls kills the tween.
  c.completedLoops = loopsDone;
  for (int k = before; k < loopsDone && !c.killed; ++k) {
    if (c.mode == Mode::Path) c.waypointsReached = 0;
    Call(c, &Core::onStepComplete);
    if (k - before > 1000) break;  // a tiny loop in a long frame: enough
  }
  if (c.killed || !finished || c.complete) return;
  // Set before OnComplete runs; together with the test above it makes the callback fire once per
  // completion.
  c.complete = true;
  c.playing = c.inSequence ? c.playing : false;
  Call(c, &Core::onComplete);
  // A child is spared even with autoKill on, because a looping sequence needs it again.
  if (!c.killed && c.autoKill && !c.inSequence) KillCore(c);
}

// The latest end of any child; 0 for an empty sequence. Append uses it as the start time of the
// next child.
float SequenceLength(const Core& s) {
  float total = 0.0f;
  for (const Core::Child& ch : s.children) total = std::max(total, ch.at + ch.length);
  return total;
}

// The time a child takes up in its sequence: a delay of 1 and three loops of 2 seconds give 7.
// Endless loops count as one.
float SpanOf(const Core& c) {
  const int loops = c.loops < 0 ? 1 : c.loops;
  return c.delay + c.duration * static_cast<float>(loops);
}

// The delay has passed: read the start value, fix the duration, call OnStart.
bool Startup(Core& c) {
  // Refusal takes effect here and not at creation, so the caller still gets a working handle to
  // chain settings on, while the setter is never called.
  if (c.refused) {
    KillCore(c);
    return false;
  }
  if (c.kind == kSequence) {
    c.duration = SequenceLength(c);
  } else {
    // Runs before the start value is read and the change is computed, so what the hook sets in the
    // record is taken into account. It may also kill the tween.
    if (c.startupHook) c.startupHook(c);
    if (c.killed) return false;
    if (c.mode == Mode::MoveBy) {
      // A relative move tracks an offset growing from zero, so it never reads a start value, and
      // its end is already the change.
      c.auxA = Vector3::zero();
      for (int i = 0; i < 3; ++i) c.start[i] = 0.0f;
    } else if (!c.startSet) {
      ReadStart(c);
    }
    if (c.relative && c.mode != Mode::MoveBy) {
      // Only possible once the start is known: start 3 with a relative end of 5 becomes end 8.
      for (int i = 0; i < FloatCount(c.kind); ++i) c.end[i] += c.start[i];
      c.relative = false;
    }
    ComputeChange(c);
    if (c.mode == Mode::Path) PathBuild(c);
    if (c.mode == Mode::Shake) ShakeInit(c);
    if (c.speedBased) {
      // Until now a speed-based tween kept its speed in duration. A distance of 10 at speed 5
      // becomes 2 seconds. This has to follow PathBuild and ComputeChange, which provide the
      // distance.
      const float speed = c.duration;
      const float distance = Distance(c);
      c.duration = speed > 0.0f ? distance / speed : 0.0f;
      if (!std::isfinite(c.duration)) c.duration = 0.0f;
    }
    // Kept last because the duration is final only now.
    if (c.mode == Mode::Shake) ShakeSegments(c);
  }
  // Set before OnStart, so settings that are closed after the start, such as the loop count, are
  // already refused inside that callback.
  c.started = true;
  Call(c, &Core::onStart);
  return !c.killed;
}

void Advance(Core& c, float dt) {
  if (c.hasTarget && !c.target) {
    KillCore(c);
    return;
  }
  if (!c.delayDone) {
    c.delayElapsed += dt;
    if (c.delayElapsed < c.delay) return;
    // Time left over after the delay goes into the tween: a delay of 0.5 with 0.4 elapsed and a
    // frame of 0.2 starts the tween at 0.1, keeping it on schedule.
    dt = c.delayElapsed - c.delay;
    c.delayElapsed = c.delay;
    c.delayDone = true;
  }
  if (!c.started && !Startup(c)) return;
  Goto(c, c.position + dt);
}

// Returns a killed record and its children to the pools and frees their slots. The generation was
// raised by the kill, so it is not touched here. Clearing the callbacks and accessors drops
// whatever they captured now, rather than when the record is next used.
void ReleaseCore(Core& c) {
  Library& lib = Lib();
  for (Core::Child& ch : c.children) {
    if (ch.core) ReleaseCore(*ch.core);
  }
  lib.slots[c.index].core = nullptr;
  lib.freeSlots.push_back(c.index);
  const bool sequence = c.kind == kSequence;
  c.acc = std::monostate{};
  c.target = nullptr;
  c.idObject = nullptr;
  c.idText.clear();
  c.startupHook = nullptr;
  c.orient = nullptr;
  c.points.clear();
  c.arc.clear();
  c.children.clear();
  c.onStart = c.onUpdate = c.onStepComplete = c.onComplete = c.onKill = nullptr;
  c.onWaypoint = nullptr;
  (sequence ? lib.freeSequences : lib.freeTweens).push_back(&c);
}

void Compact() {
  Library& lib = Lib();
  if (lib.leaving == 0) return;  // the common frame: nothing ended
  lib.leaving = 0;
  std::size_t out = 0;
  // Squeezes the list in place and keeps its order, so survivors go on updating in the order they
  // were created.
  for (Core* c : lib.active) {
    if (c->inSequence) continue;  // its sequence owns and releases it
    if (c->killed) {
      ReleaseCore(*c);
    } else {
      lib.active[out++] = c;
    }
  }
  lib.active.resize(out);
}

void StepAll() {
  Library& lib = Lib();
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  lib.stepping = true;
  // Tweens made by callbacks during the step wait for the next frame.
  const std::size_t count = lib.active.size();
  for (std::size_t i = 0; i < count; ++i) {
    Core* c = lib.active[i];
    if (c->killed || !c->playing || c->inSequence) continue;
    // One tween's exception ends that tween and the loop goes on with the next, unless safeMode is
    // off and the exception is passed on.
    try {
      Advance(*c, (c->unscaled ? unscaled : scaled) * c->timeScale);
    } catch (...) {
      lib.stepping = false;
      ReportAndKill(*c);
      lib.stepping = true;
    }
  }
  lib.stepping = false;
  Compact();
}

// Marks the record dead before any user code runs, so a kill from inside OnKill returns at once
// and handles used there no longer resolve. Children die before the parent's own OnKill is called.
// The memory stays in place until Compact.
void KillCore(Core& c) {
  if (c.killed) return;
  c.killed = true;
  c.playing = false;
  Library& lib = Lib();
  lib.slots[c.index].generation++;
  // Children are not counted, because they are not in the active list on their own account.
  if (!c.inSequence) ++lib.leaving;
  for (Core::Child& ch : c.children) {
    if (ch.core) KillCore(*ch.core);
  }
  if (c.onKill) {
    std::function<void()> fn = std::move(c.onKill);
    c.onKill = nullptr;
    fn();
  }
}

// Jumps to the end by writing the final value directly, so OnUpdate and OnStepComplete of this
// record are skipped and only OnComplete fires. An unstarted tween is started first, ignoring its
// delay, because the end value may depend on the start.
void CompleteCore(Core& c) {
  if (c.killed) return;
  if (!c.started) {
    c.delayDone = true;
    if (!Startup(c)) return;
  }
  if (!c.complete) {
    // The last loop decides where it ends: a yoyo with 2 loops finishes on loop 1, which runs
    // backwards, and so ends at the start value. An endless tween ends with its current loop.
    const int loop = c.loops < 0 ? std::max(0, c.completedLoops) : c.loops - 1;
    if (c.kind == kSequence) {
      ApplySequence(c, loop, 1.0f);
    } else {
      ApplyTweener(c, loop, 1.0f);
    }
    if (c.killed) return;
    c.position = c.loops < 0 ? c.position : c.duration * static_cast<float>(c.loops);
    c.completedLoops = c.loops < 0 ? c.completedLoops : c.loops;
    c.complete = true;
    c.playing = false;
    Call(c, &Core::onComplete);
  }
  if (!c.killed && c.autoKill) KillCore(c);
}

// Runs `fn` on a live, top-level record, guarded like a step.
template <class F>
void Control(Handle h, F fn) {
  Slot* s = SlotOf(h);
  if (!s || s->core->killed) return;
  Core& c = *s->core;
  if (c.inSequence) return;  // driven by its sequence
  try {
    fn(c);
  } catch (...) {
    ReportAndKill(c);
  }
}

Core* Live(Handle h) {
  Slot* s = SlotOf(h);
  return s && !s->core->killed ? s->core : nullptr;
}

// Settings apply before a tween runs; a started or nested tween takes them too where they
// still make sense, but never a dead one.
Core* Settable(Handle h) { return Live(h); }

// An object matches either as the tween's target or as its id, so one call by object covers both
// uses.
bool Matches(const Core& c, const Object* target) {
  if (!target) return false;
  if (c.hasTarget && c.target.Get() == target) return true;
  return c.idKind == 3 && c.idObject.Get() == target;
}

// Compares addresses only and does not notice when the keyed object goes away.
bool MatchesKey(const Core& c, const void* key) { return key && c.targetKey == key; }

// Collects handles first and acts afterwards, because callbacks may kill, create or append tweens
// while it runs. Tweens made by those callbacks are not in the snapshot and survive. Children are
// skipped; they end with their sequence. The snapshot vectors are kept for reuse to avoid
// allocating on each call.
template <class Pred>
int KillWhere(Pred pred, bool complete) {
  Library& lib = Lib();
  if (lib.snapshotDepth == static_cast<int>(lib.snapshots.size())) lib.snapshots.emplace_back();
  std::vector<Handle>& snap = lib.snapshots[static_cast<std::size_t>(lib.snapshotDepth)];
  snap.clear();
  for (Core* c : lib.active) {
    if (!c->killed && !c->inSequence && pred(*c)) snap.push_back(HandleOf(*c));
  }
  ++lib.snapshotDepth;
  int done = 0;
  // By index: a nested by-target call uses the next snapshot, never this one.
  for (std::size_t i = 0; i < lib.snapshots[static_cast<std::size_t>(lib.snapshotDepth - 1)].size(); ++i) {
    // Looked up afresh on each pass, since a nested call may add a snapshot and move the outer
    // vector's elements, leaving `snap` dangling.
    const Handle h = lib.snapshots[static_cast<std::size_t>(lib.snapshotDepth - 1)][i];
    Core* c = Live(h);
    // An earlier callback already ended this one, so it is not counted.
    if (!c) continue;
    ++done;
    try {
      if (complete) {
        CompleteCore(*c);
      } else {
        KillCore(*c);
      }
    } catch (...) {
      ReportAndKill(*c);
    }
  }
  --lib.snapshotDepth;
  return done;
}

void Grow(bool sequence) {
  Library& lib = Lib();
  auto core = std::make_unique<Core>();
  core->kind = sequence ? kSequence : kFloat;
  if (sequence) {
    ++lib.sequenceCount;
  } else {
    ++lib.tweenCount;
  }
  // Warns once until SetTweensCapacity clears the flag.
  if (!lib.warnedGrowth && (lib.tweenCount > lib.tweenCapacity || lib.sequenceCount > lib.sequenceCapacity)) {
    lib.warnedGrowth = true;
    Console::Warning("Tween: more than " + std::to_string(lib.tweenCapacity) + " tweens or " +
                     std::to_string(lib.sequenceCapacity) +
                     " sequences are alive; the pools grow (raise the capacity with SetTweensCapacity)");
  }
  (sequence ? lib.freeSequences : lib.freeTweens).push_back(core.get());
  // The pool must get its raw pointer before this move empties `core`.
  lib.owned.push_back(std::move(core));
}

// Makes records and list space up front, so that tweens within the capacity need no new records
// later. Asking for fewer than already exist makes none and removes none.
void Reserve(int tweens, int sequences) {
  Library& lib = Lib();
  const std::size_t total = static_cast<std::size_t>(tweens + sequences);
  lib.owned.reserve(total);
  lib.slots.reserve(total);
  lib.freeSlots.reserve(total);
  lib.active.reserve(total);
  lib.freeTweens.reserve(static_cast<std::size_t>(tweens));
  lib.freeSequences.reserve(static_cast<std::size_t>(sequences));
  while (lib.tweenCount < tweens) Grow(false);
  while (lib.sequenceCount < sequences) Grow(true);
}

}  // namespace

Handle HandleOf(const Core& core) { return {core.index, Lib().slots[core.index].generation}; }

Core* Resolve(Handle h) { return Live(h); }

// Takes a record from the pool, wipes it with a fresh Core and gives it a slot. The slot keeps its
// generation from earlier use, which is what separates this tween from the previous holder. The
// record joins the active list at the end, so it updates after older ones.
Core& NewCore(Kind kind) {
  Library& lib = Lib();
  const bool sequence = kind == kSequence;
  auto& pool = sequence ? lib.freeSequences : lib.freeTweens;
  if (pool.empty()) Grow(sequence);
  Core* c = pool.back();
  pool.pop_back();
  // Reset to a fresh tween, keeping the vectors' capacity.
  std::vector<Vector3> points = std::move(c->points);
  std::vector<float> arc = std::move(c->arc);
  std::vector<Core::Child> children = std::move(c->children);
  std::string idText = std::move(c->idText);
  *c = Core{};
  c->points = std::move(points);
  c->arc = std::move(arc);
  c->children = std::move(children);
  c->idText = std::move(idText);
  c->kind = kind;
  // Sequences start out linear whatever the default ease is, so their children run at their own
  // pace.
  c->ease = sequence ? Ease::Linear : Tweens::defaultEase;
  c->autoKill = Tweens::defaultAutoKill;
  std::uint32_t index;
  if (!lib.freeSlots.empty()) {
    index = lib.freeSlots.back();
    lib.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(lib.slots.size());
    lib.slots.emplace_back();
  }
  lib.slots[index].core = c;
  c->index = index;
  lib.active.push_back(c);
  return *c;
}

// --- Handle functions --------------------------------------------------------------------

bool IsActive(Handle h) { return Live(h) != nullptr; }
bool IsPlaying(Handle h) {
  const Core* c = Live(h);
  if (!c) return false;
  // A child has no step of its own, so its answer depends on the parent playing and on the child
  // having started and not finished.
  if (c->inSequence) {
    const Core* p = c->parent;
    return p && p->playing && !p->killed && c->started && !c->complete;
  }
  return c->playing && !c->complete;
}
bool IsComplete(Handle h) {
  const Core* c = Live(h);
  return c && c->complete;
}
bool IsSequence(Handle h) {
  const Core* c = Live(h);
  return c && c->kind == kSequence;
}
float Duration(Handle h, bool includeLoops) {
  const Core* c = Live(h);
  if (!c) return 0.0f;
  // A sequence's duration is fixed only at startup; before that it is worked out from the children
  // added so far.
  const float d = c->kind == kSequence && !c->started ? SequenceLength(*c) : c->duration;
  if (!includeLoops) return d;
  return c->loops < 0 ? INFINITY : d * static_cast<float>(c->loops);
}
float Elapsed(Handle h, bool includeLoops) {
  const Core* c = Live(h);
  if (!c) return 0.0f;
  if (includeLoops || c->duration <= 0.0f) return c->position;
  // At completion the subtraction below would give 0, so the full loop length is returned. Midway,
  // position 5 with duration 2 and 2 completed loops gives 1.
  if (c->complete) return c->duration;
  return c->position - c->duration * static_cast<float>(c->completedLoops);
}
float ElapsedPercentage(Handle h, bool includeLoops) {
  const Core* c = Live(h);
  if (!c) return 0.0f;
  const float d = Duration(h, includeLoops);
  if (c->complete) return 1.0f;
  // Division is impossible here: an endless total counts as 0, and a zero-length tween as 1 once
  // started and 0 before.
  if (!(d > 0.0f) || std::isinf(d)) return includeLoops && c->loops < 0 ? 0.0f : (c->started && d <= 0 ? 1.0f : 0.0f);
  return std::clamp(Elapsed(h, includeLoops) / d, 0.0f, 1.0f);
}
int CompletedLoops(Handle h) {
  const Core* c = Live(h);
  return c ? c->completedLoops : 0;
}

void SetEase(Handle h, Ease ease, float overshoot, float period) {
  Core* c = Settable(h);
  if (!c) return;
  const int n = static_cast<int>(ease);
  // An Ease can be cast from any integer, so the range is checked here and a bad number becomes
  // the default with a warning.
  if (n < 0 || n >= kEaseCount) ease = EaseFromNumber(n);
  c->ease = ease == Ease::Unset ? Tweens::defaultEase : ease;
  c->overshoot = overshoot;  // NaN: the ease's own default, worked out when evaluated
  c->period = period;
}
void SetLoops(Handle h, int loops, LoopType type) {
  Core* c = Settable(h);
  if (!c || c->started) return;
  // Only -1 means endless; 0 and other negative counts become a single loop.
  c->loops = loops == -1 ? -1 : (loops <= 0 ? 1 : loops);
  const int t = static_cast<int>(type);
  c->loopType = t >= 0 && t <= 2 ? type : LoopType::Restart;
}
void SetDelay(Handle h, float seconds) {
  Core* c = Settable(h);
  if (!c || c->delayDone) return;
  c->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}
void SetSpeedBased(Handle h, bool on) {
  Core* c = Settable(h);
  if (!c || c->started || c->kind == kSequence) return;
  c->speedBased = on;
  // MakeTweener had replaced a non-finite duration by 0, which is tolerable as a time; as a speed
  // it is refused.
  if (on && c->nonFiniteDuration) {
    Console::Error("Tween: the speed is not a finite number; the tween is refused");
    c->refused = true;
  }
}
void SetRecyclable(Handle h, bool on) {
  if (Core* c = Settable(h)) c->recyclable = on;
}
void SetTarget(Handle h, Object* target) {
  Core* c = Settable(h);
  if (!c) return;
  c->target = target;
  // Kept as a separate flag, because a target that has gone away reads as null just like one that
  // was never set.
  c->hasTarget = target != nullptr;
}
void SetTargetKey(Handle h, const void* key) {
  if (Core* c = Settable(h)) c->targetKey = key;
}
// The last id set wins: idKind is 1 for a number, 2 for text, 3 for an object and 0 for none.
// Lookups test it first, so a value left from an earlier id of another kind cannot match.
void SetId(Handle h, std::int64_t id) {
  if (Core* c = Settable(h)) {
    c->idKind = 1;
    c->idNumber = id;
  }
}
void SetId(Handle h, std::string_view id) {
  if (Core* c = Settable(h)) {
    c->idKind = 2;
    c->idText.assign(id);
  }
}
void SetId(Handle h, Object* id) {
  if (Core* c = Settable(h)) {
    c->idKind = id ? 3 : 0;
    c->idObject = id;
  }
}
void SetAutoKill(Handle h, bool on) {
  if (Core* c = Settable(h)) c->autoKill = on;
}
void SetRelative(Handle h, bool on) {
  Core* c = Settable(h);
  if (c && !c->started) c->relative = on;
}
void SetUpdate(Handle h, bool unscaled) {
  if (Core* c = Settable(h)) c->unscaled = unscaled;
}
float TimeScale(Handle h) {
  const Core* c = Live(h);
  return c ? c->timeScale : 0.0f;
}
void SetTimeScale(Handle h, float scale) {
  // Negative and non-finite scales become 0, which holds the tween in place while it still counts
  // as playing.
  if (Core* c = Settable(h)) c->timeScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}
void OnStart(Handle h, std::function<void()> fn) {
  if (Core* c = Settable(h)) c->onStart = std::move(fn);
}
void OnUpdate(Handle h, std::function<void()> fn) {
  if (Core* c = Settable(h)) {
    // Has to be read before the move on the next line empties `fn`.
    c->hasOnUpdate = fn != nullptr;
    c->onUpdate = std::move(fn);
  }
}
void OnStepComplete(Handle h, std::function<void()> fn) {
  if (Core* c = Settable(h)) c->onStepComplete = std::move(fn);
}
void OnComplete(Handle h, std::function<void()> fn) {
  if (Core* c = Settable(h)) c->onComplete = std::move(fn);
}
void OnKill(Handle h, std::function<void()> fn) {
  if (Core* c = Settable(h)) c->onKill = std::move(fn);
}
void OnWaypointChange(Handle h, std::function<void(int)> fn) {
  if (Core* c = Settable(h)) c->onWaypoint = std::move(fn);
}
void Play(Handle h) {
  Control(h, [](Core& c) {
    // A completed tween that was kept alive is not restarted by Play.
    if (!c.complete) c.playing = true;
  });
}
void Pause(Handle h) {
  Control(h, [](Core& c) { c.playing = false; });
}
void Complete(Handle h) {
  Control(h, [](Core& c) { CompleteCore(c); });
}
void Kill(Handle h, bool complete) {
  Control(h, [complete](Core& c) {
    if (complete) CompleteCore(c);
    // Needed even after completing, since CompleteCore kills only when autoKill is on. If it did,
    // this call returns at once.
    KillCore(c);
  });
}
void ChangeStartValue(Handle h, const float* value, int kind) {
  Core* c = Settable(h);
  if (!c) return;
  if (c->kind != kind || c->mode != Mode::Plain) {
    Console::Error("Tween: ChangeStartValue with a value of another type; ignored");
    return;
  }
  if (!Finite(value, FloatCount(c->kind))) {
    Console::Error("Tween: ChangeStartValue with a value that is not finite; ignored");
    return;
  }
  for (int i = 0; i < FloatCount(c->kind); ++i) c->start[i] = value[i];
  // Tells Startup to keep this value instead of asking the getter.
  c->startSet = true;
  // The end stays fixed: moving the start from 0 to 4 with an end of 10 leaves a change of 6.
  if (c->started) ComputeChange(*c);
}

// Hands the tween over to the sequence, which from then on drives, kills and releases it.
// Sequences cannot be nested, so children are one level deep.
void Append(Handle sequence, Handle tween) {
  Core* s = Live(sequence);
  Core* t = Live(tween);
  if (!s || s->kind != kSequence) return;
  if (!t || t == s || t->inSequence || t->started || t->kind == kSequence) {
    Console::Error("Tween: only a tween that has not started and belongs to no sequence can be appended");
    return;
  }
  if (s->started) {
    Console::Error("Tween: a sequence that has started takes no more tweens");
    return;
  }
  if (t->loops < 0) {
    Console::Warning("Tween: a tween looping forever inside a sequence plays one loop");
    t->loops = 1;
  }
  t->inSequence = true;
  // Makes the next Compact drop the tween from the active list; until then StepAll skips it by its
  // inSequence flag.
  ++Lib().leaving;
  t->parent = s;
  t->playing = true;
  // Placed at the current end: after a 2 second tween and a 1 second interval the next child
  // starts at 3.
  const float at = SequenceLength(*s);
  s->children.push_back({t, at, SpanOf(*t)});
}
void AppendInterval(Handle sequence, float seconds) {
  Core* s = Live(sequence);
  if (!s || s->kind != kSequence || s->started) return;
  const float at = SequenceLength(*s);
  // An interval is a child without a record; it only adds length, and the loops over children skip
  // its null pointer.
  s->children.push_back({nullptr, at, std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f});
}

}  // namespace tween_detail

// --- Statics -----------------------------------------------------------------------------

namespace {
using tween_detail::Core;
using tween_detail::Kind;

template <class T>
Tweener MakeTweener(Kind kind, std::function<T()> getter, std::function<void(T)> setter, const T& end, float duration) {
  Core& c = tween_detail::NewCore(kind);
  c.acc = tween_detail::Accessor<T>{std::move(setter), std::move(getter)};
  tween_detail::Pack(end, c.end);
  if (!std::isfinite(duration)) {
    Console::Error("Tween: the duration is not a finite number; using 0");
    // Remembered because only a later SetSpeedBased tells whether this number was a time or a
    // speed.
    c.nonFiniteDuration = true;
    duration = 0.0f;
  }
  c.duration = duration > 0.0f ? duration : 0.0f;
  bool finite = true;
  for (int i = 0; i < (kind == tween_detail::kQuaternion ? 4 : static_cast<int>(kind)); ++i) {
    finite = finite && std::isfinite(c.end[i]);
  }
  if (!finite) {
    Console::Error("Tween: the end value is not a finite number; the tween is refused");
    c.refused = true;
  }
  return Tweener(tween_detail::HandleOf(c));
}
}  // namespace

Tweener Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return MakeTweener<float>(tween_detail::kFloat, std::move(getter), std::move(setter), end, duration);
}
Tweener Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                   float duration) {
  return MakeTweener<Vector2>(tween_detail::kVector2, std::move(getter), std::move(setter), end, duration);
}
Tweener Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                   float duration) {
  return MakeTweener<Vector3>(tween_detail::kVector3, std::move(getter), std::move(setter), end, duration);
}
Tweener Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
  return MakeTweener<Color>(tween_detail::kColor, std::move(getter), std::move(setter), end, duration);
}

Sequence Tweens::CreateSequence() { return Sequence(tween_detail::HandleOf(tween_detail::NewCore(tween_detail::kSequence))); }

int Tweens::Kill(const Object* targetOrId, bool complete) {
  if (!targetOrId) return 0;
  return tween_detail::KillWhere([targetOrId](const Core& c) { return tween_detail::Matches(c, targetOrId); },
                                 complete);
}
// Looks for the key given to SetTargetKey, not for the target or id.
int Tweens::Kill(const Material* target, bool complete) {
  if (!target) return 0;
  return tween_detail::KillWhere([target](const Core& c) { return tween_detail::MatchesKey(c, target); }, complete);
}
int Tweens::Kill(std::int64_t id, bool complete) {
  return tween_detail::KillWhere([id](const Core& c) { return c.idKind == 1 && c.idNumber == id; }, complete);
}
int Tweens::Kill(std::string_view id, bool complete) {
  return tween_detail::KillWhere([id](const Core& c) { return c.idKind == 2 && c.idText == id; }, complete);
}
int Tweens::KillAll(bool complete) {
  return tween_detail::KillWhere([](const Core&) { return true; }, complete);
}
int Tweens::PauseAll() {
  int n = 0;
  // No callbacks run in this loop, so it can walk the active list directly without a snapshot.
  // Sequences pause their children by no longer driving them.
  for (Core* c : tween_detail::Lib().active) {
    if (!c->killed && !c->inSequence && c->playing) {
      c->playing = false;
      ++n;
    }
  }
  return n;
}
int Tweens::PlayAll() {
  int n = 0;
  for (Core* c : tween_detail::Lib().active) {
    if (!c->killed && !c->inSequence && !c->playing && !c->complete) {
      c->playing = true;
      ++n;
    }
  }
  return n;
}

void Tweens::SetTweensCapacity(int tweens, int sequences) {
  auto& lib = tween_detail::Lib();
  lib.tweenCapacity = std::max(0, tweens);
  lib.sequenceCapacity = std::max(0, sequences);
  // Lets the growth warning appear again for the new limits.
  lib.warnedGrowth = false;
  tween_detail::Reserve(lib.tweenCapacity, lib.sequenceCapacity);
}

int Tweens::ActiveCount() {
  int n = 0;
  // Goes through the slots rather than the active list, so tweens inside sequences are counted as
  // well, unlike in PlayingCount.
  for (const auto& slot : tween_detail::Lib().slots) {
    if (slot.core && !slot.core->killed) ++n;
  }
  return n;
}

int Tweens::PlayingCount() {
  int n = 0;
  for (Core* c : tween_detail::Lib().active) {
    if (!c->killed && !c->inSequence && c->playing && !c->complete) ++n;
  }
  return n;
}

// Ends everything without calling OnKill or any other callback, unlike KillAll, and restores the
// default settings. Raising the generations makes handles still held by callers stale.
void Tweens::Reset() {
  auto& lib = tween_detail::Lib();
  for (Core* c : lib.active) {
    if (!c->killed) {
      c->killed = true;
      lib.slots[c->index].generation++;
      for (Core::Child& ch : c->children) {
        if (ch.core && !ch.core->killed) {
          ch.core->killed = true;
          lib.slots[ch.core->index].generation++;
        }
      }
    }
  }
  // Compact returns early when this counter is 0, so it is raised to force the pass.
  ++lib.leaving;
  tween_detail::Compact();
  defaultEase = Ease::OutQuad;
  defaultAutoKill = true;
  safeMode = true;
  defaultOvershoot = 1.70158f;
  defaultPeriod = 0.0f;
}

}  // namespace fv::platform

#pragma once
// The game's frame-driven timers: one-shot timers in scaled or unscaled time and repeating
// timers in scaled time, identified by integers 1, 2, 3 ... (shared by both kinds, never
// reused). Every frame each due timer is called once, on the main thread.
//
//   int id = scheduler->AddTimeout([](float passed) { ... }, 1.5f, false);
//   scheduler->CancelTimeout(id);
//
// One instance lives on the engine root (the service hub makes it and publishes it with
// `SetShared`); the scripts, the per-object proxy `LuaMono`, the extension functions and a
// few native components use it.
//
// Rules of a pass (once per frame, in the component's Update):
// - a timer is called at most once per frame; one that fell behind is called with all the
//   time accumulated and keeps the excess, catching up one call per frame;
// - a repeating timer's first call passes 0 and drops the rest of that frame's time;
// - a timer added during a pass is appended and visited in the same pass, unless the walk
//   was on the last timer when it was added (then its first visit is the next frame);
// - a callback that fails (a script error, a native exception) cancels its own timer; the
//   other timers of the pass are still handled. A script error is reported by the script
//   layer as usual; the scheduler writes nothing of its own;
// - `CancelTimeout` and `Clear` may be called from inside a callback: cancelled timers are
//   never called again, and `Clear` leaves the timers added after it in place.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class LuaEnv;
}

class Scheduler : public platform::Component {
 public:
  using ACTION_FLOAT = platform::ACTION_FLOAT;
  // Kept for the scripts; the scheduler never calls it.
  using LogCallbackExtraHandler = platform::Func<std::string>;

  // One timer as a value, with its own call (the scheduler keeps its timers in a packed
  // form of its own, below).
  class Schedule {
   public:
    Schedule(int id, ACTION_FLOAT callback, float interval, float startDelay, bool isRepeat, bool unscale);
    // Calls the callback with `dt`; a failure is swallowed and marks the timer cancelled.
    void Execute(float dt);

    float passedTime = 0.0f;  // accumulated toward the next call
    float interval = 0.0f;    // a one-shot timer's delay, or a repeating one's period
    float startDelay = 0.0f;  // before the first call of a repeating timer
    int id = 0;
    bool canceled = false;
    bool unscale = false;
    bool startDelayPassed = true;
    bool isRepeat = false;
    ACTION_FLOAT finishCallback;
  };

  // A one-shot timer: `callback(passed)` once, `delay` seconds later (unscaled time when
  // `unscale`), with the time accumulated at that moment.
  int AddTimeout(ACTION_FLOAT callback, float delay, bool unscale = false);
  // A repeating timer in scaled time: `callback(0)` once `startDelay` has passed, then
  // `callback(accumulated)` each time `interval` more seconds have accumulated.
  int AddRepeat(ACTION_FLOAT callback, float startDelay, float interval);
  // Marks the first timer with `id` cancelled; it is removed at the next pass. An unknown
  // id does nothing.
  void CancelTimeout(int id);
  // Removes every timer at once (from inside a callback: every timer that exists then).
  void Clear();
  // Advances the id counter and returns the new value.
  int NewId();
  void SetLogCallbackExtrasHandler(LogCallbackExtraHandler handler);

  // Timers in the list (cancelled ones not yet removed included).
  std::size_t Count() const { return m_Timers.size() - m_Dropped; }

  // The hub's scheduler (`MainApplication.scheduler`), for the components below the hub.
  static Scheduler* Shared();
  static void SetShared(Scheduler* scheduler);

  static void Bind(platform::LuaEnv& env);

 protected:
  void Update() override;

 private:
  using Callable = std::function<void(float)>;

  // What a pass reads of a timer, 24 bytes: the walk streams through one dense array and
  // touches nothing else until a timer is due.
  struct Timer {
    float passedTime;
    float threshold;        // the start delay while pending, then the interval
    const Callable* call;   // native callable in stable storage; null: call the delegate
    int id;
    std::uint32_t bits;     // flags in the low byte (one byte test in the walk), slot above

    unsigned Flags() const { return bits & 0xffu; }
    std::uint32_t Slot() const { return bits >> kFlagBits; }
  };
  static constexpr unsigned kFlagBits = 8;
  static constexpr unsigned kUnscale = 1;   // bit 0: indexes the pass's pair of frame times
  static constexpr unsigned kCanceled = 2;
  static constexpr unsigned kPending = 4;   // a repeating timer before its start delay passed
  static constexpr unsigned kRepeat = 8;
  // Callable storage in fixed blocks that never move, so a running callback stays in place
  // while it adds timers; freed slots go on a free list.
  static constexpr std::uint32_t kChunkBits = 8;
  static constexpr std::uint32_t kChunk = 1u << kChunkBits;
  struct Chunk {
    Callable fn[kChunk];         // a native callable taken out of its delegate
    ACTION_FLOAT delegate[kChunk];  // otherwise the delegate itself (script, shared, empty)
    float interval[kChunk];      // a repeating timer's period, for when its delay passes
  };
  Callable& FnAt(std::uint32_t slot) { return m_Chunks[slot >> kChunkBits]->fn[slot & (kChunk - 1)]; }
  ACTION_FLOAT& DelegateAt(std::uint32_t slot) {
    return m_Chunks[slot >> kChunkBits]->delegate[slot & (kChunk - 1)];
  }
  int Add(ACTION_FLOAT callback, float threshold, float interval, bool repeat, bool unscale);
  // Empties a slot and puts it on the free list; the callable is destroyed last, so its
  // destructor may use the scheduler.
  void Release(std::uint32_t slot);

  int id = 0;
  // In id order (ids only grow and the walk keeps order). A pass compacts it as it walks:
  // slots before the walk's write position are the kept timers.
  std::vector<Timer> m_Timers;
  std::vector<std::unique_ptr<Chunk>> m_Chunks;
  std::vector<std::uint32_t> m_Free;  // capacity kept at the slot count: a pass never allocates
  LogCallbackExtraHandler _LogCallbackExtraHandler;
  bool m_InPass = false;
  std::size_t m_Dropped = 0;  // during a pass: timers the walk removed, still in the vector
  // During a pass: the walk's positions as byte offsets into `m_Timers` (see CancelTimeout);
  // both stay 0 while nothing was dropped, as the list then has no gap.
  std::size_t m_WriteAt = 0;
  std::size_t m_ReadAt = 0;
  std::uint64_t m_Adds = 0;   // timers ever added: the walk sees a callback's additions

  static inline platform::Ref<Scheduler> s_Shared;
};

}  // namespace fv

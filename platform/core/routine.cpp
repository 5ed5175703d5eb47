#include "platform/core/routine.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/async_operation.h"
#include "platform/core/block_pool.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/exception_log.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/time.h"

namespace fv::platform {

namespace {
using detail::BlockPool;
using detail::RoutineEntry;
using detail::WaitKind;

// Timed waits accept a frame this close before the target: sums of float frame times
// (0.1 + 0.1 + ...) must not cost a frame to rounding.
constexpr double kTimeTolerance = 1e-7;

// One started routine as the frame pass sees it. `kind` is None while the routine runs and
// once it ended, so the pass skips those without reading the record. What a resume needs
// (the frame to resume, whether it runs, ended or was asked to stop) is here too, so a
// routine waiting frame after frame is resumed without touching its record.
struct WaitSlot {
  std::shared_ptr<RoutineEntry> entry;
  std::coroutine_handle<> current;  // the innermost routine, the one to resume
  double until = 0.0;               // time to reach, for timed waits
  int frame = 0;                    // frame in which the wait began
  WaitKind kind = WaitKind::None;
  std::uint8_t flags = 0;  // SlotFlags
};

enum SlotFlags : std::uint8_t {
  kRunning = 1,
  kStopRequested = 2,  // asked while running: it stops at its next wait
  kEnded = 4,          // the started routine returned
};

struct Scheduler {
  std::vector<WaitSlot> slots;  // in start order
  int passes = 0;               // passes over `slots` in progress
  int endOfFrameWaits = 0;      // end-of-frame waits recorded since the last end-of-frame pass
  std::size_t finished = 0;     // ended routines still in `slots`
  // What lets a frame skip the pass over `slots`: the waits tested every frame, and lower
  // bounds of the timed waits' targets (exact after a pass, lowered by every new wait).
  std::size_t untimed = 0;
  // The slot of the routine running now (the innermost, when a routine starts another one).
  std::size_t runningSlot = 0;
  double nextSeconds = std::numeric_limits<double>::infinity();
  double nextRealtime = std::numeric_limits<double>::infinity();
};

// Never destroyed, as the component registry; initialised at compile time, so the resume
// path reads it without a first-use check.
union SchedulerStorage {
  constexpr SchedulerStorage() : scheduler() {}
  ~SchedulerStorage() {}
  Scheduler scheduler;
};
constinit SchedulerStorage g_Scheduler;

Scheduler& S() { return g_Scheduler.scheduler; }

WaitSlot& SlotOf(const RoutineEntry* entry) { return S().slots[entry->slot]; }

// Size classes of 64 bytes up to 1 KiB, in 64 KiB slabs; larger frames use the heap as usual.
BlockPool& Pool() {
  static BlockPool* pool = new BlockPool(64, 1024, 64 * 1024);  // never destroyed: frames may outlive statics
  return *pool;
}

// std::allocate_shared's allocator for the routine records.
template <class T>
struct RoutineAllocator {
  using value_type = T;
  RoutineAllocator() = default;
  template <class U>
  RoutineAllocator(const RoutineAllocator<U>&) {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) { return static_cast<T*>(detail::AllocateRoutineMemory(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { detail::FreeRoutineMemory(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RoutineAllocator<U>&) const {
    return true;
  }
};

// Waits the pass must test every frame (all but the timed ones and end of frame).
bool Untimed(WaitKind kind) {
  constexpr unsigned kTimed = 1u << static_cast<unsigned>(WaitKind::None) | 1u << static_cast<unsigned>(WaitKind::Seconds) |
                              1u << static_cast<unsigned>(WaitKind::Realtime) |
                              1u << static_cast<unsigned>(WaitKind::EndOfFrame);
  return !((kTimed >> static_cast<unsigned>(kind)) & 1u);
}

// Changes of a slot's kind go through here, to keep the count of untimed waits (a running
// routine's own waits are counted by `ResumeInScope` when it returns).
void SetKind(WaitSlot& slot, WaitKind kind) {
  Scheduler& s = S();
  s.untimed = s.untimed + Untimed(kind) - Untimed(slot.kind);
  slot.kind = kind;
}

// Marks a pass over the slots, so that nothing is erased under it.
struct PassScope {
  PassScope() { ++S().passes; }
  ~PassScope() { --S().passes; }
};
}  // namespace

namespace detail {

void* AllocateRoutineMemory(std::size_t size) { return Pool().Allocate(size); }

void FreeRoutineMemory(void* p, std::size_t size) noexcept { Pool().Free(p, size); }

void RoutinePromiseBase::WaitFrames(WaitKind kind, std::coroutine_handle<> self) {
  // A routine waits only while it runs; `ResumeInScope` counts the new kind when it returns.
  Scheduler& s = S();
  WaitSlot& slot = s.slots[s.runningSlot];
  slot.current = self;
  slot.kind = kind;
  slot.frame = Time::frameCount();
  if (kind == WaitKind::EndOfFrame) ++S().endOfFrameWaits;
}

void RoutinePromiseBase::WaitTime(WaitKind kind, double seconds, std::coroutine_handle<> self) {
  if (seconds <= 0.0) {
    WaitFrames(WaitKind::NextFrame, self);
    return;
  }
  WaitFrames(kind, self);
  Scheduler& s = S();
  if (kind == WaitKind::Seconds) {
    const double until = Time::time() + seconds;
    SlotOf(entry).until = until;
    s.nextSeconds = std::min(s.nextSeconds, until);
  } else {
    const double until = Time::realtimeSinceStartup() + seconds;
    SlotOf(entry).until = until;
    s.nextRealtime = std::min(s.nextRealtime, until);
  }
}

void RoutinePromiseBase::WaitTest(WaitKind kind, bool (*test)(void*), void* context, std::coroutine_handle<> self) {
  WaitFrames(kind, self);
  entry->test = test;
  entry->context = context;
}

void RoutinePromiseBase::WaitOperation(const AsyncOperation* operation, std::coroutine_handle<> self) {
  if (!operation) {
    WaitFrames(WaitKind::NextFrame, self);
    return;
  }
  WaitFrames(WaitKind::Operation, self);
  entry->operation = operation;
}

void RoutinePromiseBase::WaitRoutine(const RoutineEntry* other, std::coroutine_handle<> self) {
  WaitFrames(WaitKind::Routine, self);
  entry->other = other;
}

void RoutinePromiseBase::unhandled_exception() noexcept { LogCurrentException("routine"); }

}  // namespace detail

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle self) noexcept {
  promise_type& p = self.promise();
  if (p.continuation) {
    // A nested routine ended: its caller goes on at once, in the same step.
    S().slots[S().runningSlot].current = p.continuation;
    return p.continuation;
  }
  S().slots[S().runningSlot].flags |= kEnded;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(std::coroutine_handle<> self) noexcept {
  promise_type& p = nested.m_Handle.promise();
  p.entry = entry;
  p.continuation = self;
  S().slots[S().runningSlot].current = nested.m_Handle;
  return nested.m_Handle;  // the nested routine's first step runs now
}

Coroutine Routines::Start(Routine routine, Component* owner) {
  if (!routine) return {};
  if (owner && (owner->IsDestroyed() || owner->m_Destroying || !owner->sceneObject().activeInHierarchy())) {
    Console::Error("Coroutine couldn't be started because the object '" +
                   (owner->IsDestroyed() ? std::string() : owner->sceneObject().name()) + "' is inactive!");
    return {};
  }
  auto entry = std::allocate_shared<RoutineEntry>(RoutineAllocator<RoutineEntry>());
  Routine::Handle handle = std::exchange(routine.m_Handle, {});
  handle.promise().entry = entry.get();
  entry->root = handle;
  if (owner) {
    entry->owner = owner;
    entry->ownerNext = owner->m_Routines;
    if (owner->m_Routines) owner->m_Routines->ownerPrev = entry.get();
    owner->m_Routines = entry.get();
  }
  Scheduler& s = S();
  entry->slot = s.slots.size();
  s.slots.push_back(WaitSlot{entry, handle});
  Resume(*entry);
  return Coroutine(std::move(entry));
}

// Inlined into the resume pass, its one hot caller.
[[gnu::always_inline]] inline void Routines::ResumeInScope(RoutineEntry& e, std::size_t index) {
  // While it runs, the slot's kind is None (or the wait it makes) and the count of untimed
  // waits still holds the old kind; one update afterwards, none when the kind is unchanged
  // (a routine waiting frame after frame), keeps the resume path free of that shared store.
  // Slots are not compacted meanwhile (a pass is open), but a start may grow them.
  Scheduler& s = S();
  WaitSlot* slot = &s.slots[index];
  const bool wasUntimed = Untimed(slot->kind);
  slot->kind = WaitKind::None;
  slot->flags = kRunning;  // a waiting routine has no other flag
  const std::size_t outer = std::exchange(s.runningSlot, index);
  slot->current.resume();
  s.runningSlot = outer;
  slot = &s.slots[index];
  const std::uint8_t flags = slot->flags;
  slot->flags = flags & ~kRunning;
  const bool isUntimed = Untimed(slot->kind);
  if (isUntimed != wasUntimed) s.untimed = s.untimed + isUntimed - wasUntimed;
  if (flags & (kStopRequested | kEnded)) Finish(e);
}

void Routines::Resume(RoutineEntry& e) {
  detail::CallbackScope scope;
  PassScope pass;
  ResumeInScope(e, e.slot);
}

void Routines::Unlink(RoutineEntry& e) {
  Component* owner = e.owner;
  if (!owner) return;
  if (e.ownerPrev) e.ownerPrev->ownerNext = e.ownerNext;
  if (e.ownerNext) e.ownerNext->ownerPrev = e.ownerPrev;
  if (owner->m_Routines == &e) owner->m_Routines = e.ownerNext;
  e.owner = nullptr;
  e.ownerPrev = nullptr;
  e.ownerNext = nullptr;
}

void Routines::Finish(RoutineEntry& e) {
  if (e.finished) return;
  e.finished = true;
  ++S().finished;
  SetKind(SlotOf(&e), WaitKind::None);
  Unlink(e);
  // Destroying the frame runs the routine's destructors, which may start or stop routines.
  std::coroutine_handle<> root = std::exchange(e.root, {});
  SlotOf(&e).current = {};
  if (root) {
    detail::CallbackScope scope;
    root.destroy();
  }
}

void Routines::StopEntry(RoutineEntry& e) {
  if (e.finished) return;
  WaitSlot& slot = SlotOf(&e);
  if (slot.flags & kRunning) {
    // It is on the stack: it stops at its next wait. Its owner no longer counts it.
    slot.flags |= kStopRequested;
    Unlink(e);
    return;
  }
  Finish(e);
}

void Routines::Stop(const Coroutine& coroutine, const Component* owner) {
  RoutineEntry* e = coroutine.m_Entry.get();
  if (!e || (owner && e->owner != owner)) return;
  StopEntry(*e);
}

void Routines::StopAll(Component* owner) {
  if (!owner) return;
  // Each stop takes the routine off the owner's list.
  while (RoutineEntry* e = owner->m_Routines) StopEntry(*e);
}

std::size_t Routines::RunningCount() { return S().slots.size() - S().finished; }

void Routines::ResumeDue() {
  Scheduler& s = S();
  const int frame = Time::frameCount();
  const double now = Time::time() + kTimeTolerance;
  const double real = Time::realtimeSinceStartup() + kTimeTolerance;
  // Nothing tested every frame and no timed wait can be due: the slots are not read at all.
  if (s.untimed == 0 && now < s.nextSeconds && real < s.nextRealtime) {
    Compact();
    return;
  }
  {
    PassScope pass;
    // The pass finds the bounds again from the slots it sees; waits made meanwhile (by the
    // routines it resumes or starts) lower them as they are made.
    s.nextSeconds = std::numeric_limits<double>::infinity();
    s.nextRealtime = std::numeric_limits<double>::infinity();
    // Routines started during the pass wait for the next frame: only the slots present at
    // the start are visited. Slots are read by index: a start may grow the vector.
    const std::size_t count = s.slots.size();
    // One scope for the pass instead of one per resume: what a routine destroys still waits
    // for the pass (and, in a frame, for the frame) to end before its memory goes.
    detail::CallbackScope scope;
    for (std::size_t i = 0; i < count; ++i) {
      // The frames of routines started together are neighbours, but not those of routines
      // started apart: ask for the frame a few turns ahead.
      if (i + 8 < count) __builtin_prefetch(s.slots[i + 8].current.address());
      const WaitSlot* slot = &s.slots[i];
      // A resumed routine's next wait lowers the bounds itself as it is made.
      if (slot->kind == WaitKind::NextFrame) {
        if (slot->frame < frame) ResumeInScope(*slot->entry, i);
        continue;
      }
      if (slot->kind == WaitKind::None || slot->kind == WaitKind::EndOfFrame) continue;
      if (slot->frame < frame) {
        bool due = false;
        RoutineEntry& e = *slot->entry;
        switch (slot->kind) {
          case WaitKind::NextFrame: due = true; break;
          case WaitKind::Seconds: due = now >= slot->until; break;
          case WaitKind::Realtime: due = real >= slot->until; break;
          case WaitKind::Until:
          case WaitKind::While:
            try {
              due = e.test(e.context) == (slot->kind == WaitKind::Until);
            } catch (...) {
              detail::LogCurrentException("routine wait condition");
              Finish(e);
              continue;
            }
            break;
          case WaitKind::Operation: due = e.operation->isDone(); break;
          case WaitKind::Routine: due = e.other->finished; break;
          case WaitKind::None:
          case WaitKind::EndOfFrame: break;
        }
        if (due) {
          ResumeInScope(e, i);
          continue;
        }
      }
      if (slot->kind == WaitKind::Seconds) {
        s.nextSeconds = std::min(s.nextSeconds, slot->until);
      } else if (slot->kind == WaitKind::Realtime) {
        s.nextRealtime = std::min(s.nextRealtime, slot->until);
      }
    }
  }
  Compact();
}

void Routines::ResumeEndOfFrame() {
  Scheduler& s = S();
  if (s.endOfFrameWaits == 0) return;
  s.endOfFrameWaits = 0;
  {
    PassScope pass;
    const std::size_t count = s.slots.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (s.slots[i].kind == WaitKind::EndOfFrame) Resume(*s.slots[i].entry);
    }
  }
  Compact();
}

void Routines::Compact() {
  Scheduler& s = S();
  if (s.passes > 0 || s.finished == 0) return;
  std::size_t w = 0;
  for (std::size_t i = 0; i < s.slots.size(); ++i) {
    if (s.slots[i].entry->finished) continue;
    if (w != i) s.slots[w] = std::move(s.slots[i]);
    s.slots[w].entry->slot = w;
    ++w;
  }
  s.slots.resize(w);
  s.finished = 0;
}

void Routines::StopEverything() {
  Scheduler& s = S();
  {
    PassScope pass;
    for (std::size_t i = 0; i < s.slots.size(); ++i) {
      std::shared_ptr<RoutineEntry> e = s.slots[i].entry;
      StopEntry(*e);
    }
  }
  Compact();
  s.endOfFrameWaits = 0;
}

}  // namespace fv::platform

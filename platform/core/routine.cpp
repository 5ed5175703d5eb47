#include "platform/core/routine.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free blocks are poisoned, so a use after free of a frame is still caught.
#define FV_ROUTINE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FV_ROUTINE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FV_ROUTINE_POISON(p, n) ((void)(p), (void)(n))
#define FV_ROUTINE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "platform/core/async_operation.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/exception_log.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/time.h"

namespace fv::platform {

namespace {
using detail::RoutineEntry;
using detail::WaitKind;

// Timed waits accept a frame this close before the target: sums of float frame times
// (0.1 + 0.1 + ...) must not cost a frame to rounding.
constexpr double kTimeTolerance = 1e-7;

// One started routine as the frame pass sees it. `kind` is None while the routine runs and
// once it ended, so the pass skips those without reading the record.
struct WaitSlot {
  std::shared_ptr<RoutineEntry> entry;
  double until = 0.0;  // time to reach, for timed waits
  int frame = 0;       // frame in which the wait began
  WaitKind kind = WaitKind::None;
};

struct Scheduler {
  std::vector<WaitSlot> slots;  // in start order
  int passes = 0;               // passes over `slots` in progress
  int endOfFrameWaits = 0;      // end-of-frame waits recorded since the last end-of-frame pass
  std::size_t finished = 0;     // ended routines still in `slots`
  // What lets a frame skip the pass over `slots`: the waits tested every frame, and lower
  // bounds of the timed waits' targets (exact after a pass, lowered by every new wait).
  std::size_t untimed = 0;
  double nextSeconds = std::numeric_limits<double>::infinity();
  double nextRealtime = std::numeric_limits<double>::infinity();
};

Scheduler& S() {
  static Scheduler* scheduler = new Scheduler;  // never destroyed, as the component registry
  return *scheduler;
}

WaitSlot& SlotOf(const RoutineEntry* entry) { return S().slots[entry->slot]; }

// Size classes of 64 bytes up to 1 KiB; larger frames use the heap as usual. Blocks are
// carved from 64 KiB slabs that are never returned (a program's routine memory reaches its
// peak and stays there); freed blocks go on their class's free list.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 16;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct RoutinePool {
  std::mutex mutex;
  FreeBlock* free[kClasses] = {};
  std::vector<void*> slabs;  // kept reachable, so a leak check sees them as in use
};

RoutinePool& Pool() {
  static RoutinePool* pool = new RoutinePool;  // never destroyed: frames may outlive statics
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
  return kind != WaitKind::None && kind != WaitKind::Seconds && kind != WaitKind::Realtime &&
         kind != WaitKind::EndOfFrame;
}

// Every change of a slot's kind goes through here, to keep the count of untimed waits.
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

void* AllocateRoutineMemory(std::size_t size) {
  const std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  RoutinePool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  FreeBlock*& head = pool.free[cls - 1];
  if (!head) {
    const std::size_t bytes = cls * kClassBytes;
    pool.slabs.reserve(pool.slabs.size() + 1);
    auto* slab = static_cast<char*>(::operator new(kSlabBytes));
    pool.slabs.push_back(slab);
    // Handed out from the slab's start, so blocks made one after another are neighbours.
    for (std::size_t at = kSlabBytes / bytes; at > 0; --at) {
      auto* block = reinterpret_cast<FreeBlock*>(slab + (at - 1) * bytes);
      block->next = head;
      head = block;
    }
    FV_ROUTINE_POISON(slab, kSlabBytes / bytes * bytes);
  }
  FreeBlock* block = head;
  FV_ROUTINE_UNPOISON(block, sizeof(FreeBlock));
  head = block->next;
  FV_ROUTINE_UNPOISON(block, cls * kClassBytes);
  return block;
}

void FreeRoutineMemory(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(p);
    return;
  }
  RoutinePool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  FV_ROUTINE_POISON(p, cls * kClassBytes);
  auto* block = static_cast<FreeBlock*>(p);
  FV_ROUTINE_UNPOISON(block, sizeof(FreeBlock));
  block->next = pool.free[cls - 1];
  FV_ROUTINE_POISON(block, sizeof(FreeBlock));
  pool.free[cls - 1] = block;
}

void RoutinePromiseBase::WaitFrames(WaitKind kind, std::coroutine_handle<> self) {
  entry->current = self;
  WaitSlot& slot = SlotOf(entry);
  SetKind(slot, kind);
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
    p.entry->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(std::coroutine_handle<> self) noexcept {
  promise_type& p = nested.m_Handle.promise();
  p.entry = entry;
  p.continuation = self;
  entry->current = nested.m_Handle;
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
  entry->current = handle;
  if (owner) {
    entry->owner = owner;
    entry->ownerNext = owner->m_Routines;
    if (owner->m_Routines) owner->m_Routines->ownerPrev = entry.get();
    owner->m_Routines = entry.get();
  }
  Scheduler& s = S();
  entry->slot = s.slots.size();
  s.slots.push_back(WaitSlot{entry});
  Resume(*entry);
  return Coroutine(std::move(entry));
}

void Routines::Resume(RoutineEntry& e) {
  detail::CallbackScope scope;
  ResumeInScope(e);
}

void Routines::ResumeInScope(RoutineEntry& e) {
  SetKind(SlotOf(&e), WaitKind::None);
  e.running = true;
  e.current.resume();
  e.running = false;
  if (e.stopRequested || e.root.done()) Finish(e);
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
  e.current = {};
  if (root) {
    detail::CallbackScope scope;
    root.destroy();
  }
}

void Routines::StopEntry(RoutineEntry& e) {
  if (e.finished) return;
  if (e.running) {
    // It is on the stack: it stops at its next wait. Its owner no longer counts it.
    e.stopRequested = true;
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
      if (i + 8 < count) __builtin_prefetch(s.slots[i + 8].entry.get());
      const WaitSlot* slot = &s.slots[i];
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
          ResumeInScope(e);
          slot = &s.slots[i];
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

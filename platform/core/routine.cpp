#include "platform/core/routine.h"

#include <string>
#include <vector>

#include "platform/core/async_operation.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/exception_log.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/time.h"

namespace fv::platform {

namespace {
// Timed waits accept a frame this close before the target: sums of float frame times
// (0.1 + 0.1 + ...) must not cost a frame to rounding.
constexpr double kTimeTolerance = 1e-7;

struct Scheduler {
  std::vector<std::shared_ptr<detail::RoutineEntry>> entries;  // in start order
  int passes = 0;           // passes over `entries` in progress
  int endOfFrameWaits = 0;  // end-of-frame waits recorded since the last end-of-frame pass
};

Scheduler& S() {
  static Scheduler scheduler;
  return scheduler;
}

// Marks a pass over the entries, so that nothing is erased under it.
struct PassScope {
  PassScope() { ++S().passes; }
  ~PassScope() { --S().passes; }
};
}  // namespace

namespace detail {

void RoutinePromiseBase::WaitFrames(WaitKind kind, std::coroutine_handle<> self) {
  entry->current = self;
  entry->kind = kind;
  entry->frame = Time::frameCount();
  if (kind == WaitKind::EndOfFrame) ++S().endOfFrameWaits;
}

void RoutinePromiseBase::WaitTime(WaitKind kind, double seconds, std::coroutine_handle<> self) {
  if (seconds <= 0.0) {
    WaitFrames(WaitKind::NextFrame, self);
    return;
  }
  WaitFrames(kind, self);
  entry->until = (kind == WaitKind::Seconds ? Time::time() : Time::realtimeSinceStartup()) + seconds;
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
  entry->kind = detail::WaitKind::None;
  return nested.m_Handle;  // the nested routine's first step runs now
}

Coroutine Routines::Start(Routine routine, Component* owner) {
  if (!routine) return {};
  if (owner && (owner->IsDestroyed() || owner->m_Destroying || !owner->sceneObject().activeInHierarchy())) {
    Console::Error("Coroutine couldn't be started because the object '" +
                   (owner->IsDestroyed() ? std::string() : owner->sceneObject().name()) + "' is inactive!");
    return {};
  }
  auto entry = std::make_shared<detail::RoutineEntry>();
  Routine::Handle handle = std::exchange(routine.m_Handle, {});
  handle.promise().entry = entry.get();
  entry->root = handle;
  entry->current = handle;
  entry->owner = owner;
  if (owner) ++owner->m_RoutineCount;
  S().entries.push_back(entry);
  Resume(*entry);
  return Coroutine(std::move(entry));
}

void Routines::Resume(detail::RoutineEntry& e) {
  e.kind = detail::WaitKind::None;
  e.running = true;
  {
    detail::CallbackScope scope;
    e.current.resume();
  }
  e.running = false;
  if (e.stopRequested || e.root.done()) Finish(e);
}

void Routines::Finish(detail::RoutineEntry& e) {
  if (e.finished) return;
  e.finished = true;
  e.kind = detail::WaitKind::None;
  if (e.owner) {
    --e.owner->m_RoutineCount;
    e.owner = nullptr;
  }
  // Destroying the frame runs the routine's destructors, which may start or stop routines.
  std::coroutine_handle<> root = std::exchange(e.root, {});
  e.current = {};
  if (root) {
    detail::CallbackScope scope;
    root.destroy();
  }
}

void Routines::Stop(const Coroutine& coroutine, const Component* owner) {
  detail::RoutineEntry* e = coroutine.m_Entry.get();
  if (!e || e->finished) return;
  if (owner && e->owner != owner) return;
  if (e->running) {
    // It is on the stack: it stops at its next wait. Its owner no longer counts it.
    e->stopRequested = true;
    if (e->owner) {
      --e->owner->m_RoutineCount;
      e->owner = nullptr;
    }
    return;
  }
  Finish(*e);
}

void Routines::StopAll(Component* owner) {
  if (!owner || owner->m_RoutineCount == 0) return;
  PassScope pass;
  auto& entries = S().entries;
  for (std::size_t i = 0; i < entries.size() && owner->m_RoutineCount > 0; ++i) {
    std::shared_ptr<detail::RoutineEntry> e = entries[i];
    if (e->owner == owner && !e->finished) Stop(Coroutine(e));
  }
}

std::size_t Routines::RunningCount() {
  std::size_t n = 0;
  for (const auto& e : S().entries) n += e->finished ? 0 : 1;
  return n;
}

void Routines::ResumeDue() {
  using detail::WaitKind;
  auto& entries = S().entries;
  {
    PassScope pass;
    const int frame = Time::frameCount();
    const double now = Time::time();
    const double real = Time::realtimeSinceStartup();
    // Routines started during the pass wait for the next frame: only the entries present at
    // the start are visited.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      detail::RoutineEntry& e = *entries[i];
      if (e.finished || e.running || e.frame >= frame) continue;
      bool due = false;
      switch (e.kind) {
        case WaitKind::NextFrame: due = true; break;
        case WaitKind::Seconds: due = now + kTimeTolerance >= e.until; break;
        case WaitKind::Realtime: due = real + kTimeTolerance >= e.until; break;
        case WaitKind::Until:
        case WaitKind::While:
          try {
            due = e.test(e.context) == (e.kind == WaitKind::Until);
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
      if (due) Resume(e);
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
    const std::size_t count = s.entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      detail::RoutineEntry& e = *s.entries[i];
      if (!e.finished && !e.running && e.kind == detail::WaitKind::EndOfFrame) Resume(e);
    }
  }
  Compact();
}

void Routines::Compact() {
  Scheduler& s = S();
  if (s.passes > 0) return;
  std::erase_if(s.entries, [](const std::shared_ptr<detail::RoutineEntry>& e) { return e->finished; });
}

void Routines::StopEverything() {
  Scheduler& s = S();
  {
    PassScope pass;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      std::shared_ptr<detail::RoutineEntry> e = s.entries[i];
      Stop(Coroutine(e));
    }
  }
  Compact();
  s.endOfFrameWaits = 0;
}

}  // namespace fv::platform

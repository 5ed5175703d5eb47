#pragma once
// Routines: C++20 coroutines that the engine resumes frame after frame.
//
//   Routine Blink(Lamp* lamp) {
//     for (;;) {
//       lamp->Toggle();
//       co_await WaitForSeconds(0.5f);
//     }
//   }
//   Coroutine c = lamp->StartCoroutine(Blink(lamp));
//
// A routine does nothing until it is started, on a component (`Component::StartCoroutine`)
// or on the engine host (`Routines::Start`). Its first step runs inside the start call, up
// to its first wait. What a routine may wait for:
//   co_await nullptr / NextFrame{}      the next frame
//   co_await WaitForSeconds(s)          the first frame at or after s seconds of scaled time
//                                       (s <= 0: the next frame)
//   co_await WaitForSecondsRealtime(s)  the same in unscaled real time
//   co_await WaitUntil(pred) / WaitWhile(pred)  the first later frame where pred() holds / fails
//   co_await WaitForEndOfFrame{}        the end of this frame (after LateUpdate)
//   co_await operation                  (shared_ptr or reference) a frame after it is done
//   co_await OtherRoutine(...)          runs it in place; continues as soon as it ends
//   co_await coroutine                  (a started one) until it has ended
// Waits other than a nested routine always resume in a later frame, in the frame's routine
// pass (after Update). Routines on a component stop when its object is deactivated or
// destroyed; stopping a routine destroys its frame (its locals' destructors run). An
// exception that escapes a routine is written to the console and ends that routine only (a
// routine waiting on it as nested goes on). The coroutine frame is allocated when the
// routine function is called; waiting allocates nothing. Main thread only.
//
// A routine keeps its parameters (copies) in its frame, but not what a lambda captured: a
// lambda that is itself a coroutine loses its captures when the lambda object goes, so pass
// what the routine needs as parameters of a routine function instead.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace fv::platform {

class AsyncOperation;
class Component;
class Coroutine;
class Routines;

struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
};
// `predicate` is kept in the waiting routine's frame; it is first tested in the next frame.
template <class F>
struct WaitUntil {
  explicit WaitUntil(F f) : predicate(std::move(f)) {}
  F predicate;
};
template <class F>
struct WaitWhile {
  explicit WaitWhile(F f) : predicate(std::move(f)) {}
  F predicate;
};

namespace detail {

// Routine frames and records come from blocks kept per size class, so the frames of
// routines started together sit together and a frame's routine pass streams through them
// instead of jumping between heap objects. Any thread (a routine may be made anywhere).
void* AllocateRoutineMemory(std::size_t size);
void FreeRoutineMemory(void* p, std::size_t size) noexcept;

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, Realtime, Until, While, EndOfFrame, Operation, Routine };

// The scheduler's record of one started routine (with all the routines nested in it). What
// it waits for in time sits in the scheduler's dense list of slots (`slot`), so that a frame
// scans waits without touching the records.
// What a resume needs sits in the slot; the record keeps the rest.
struct RoutineEntry {
  std::coroutine_handle<> root;  // owned: the started routine's frame
  std::size_t slot = 0;
  bool finished = false;
  Component* owner = nullptr;
  RoutineEntry* ownerPrev = nullptr;  // the owner's routines, a list through the records
  RoutineEntry* ownerNext = nullptr;
  bool (*test)(void*) = nullptr;
  void* context = nullptr;
  const AsyncOperation* operation = nullptr;
  const RoutineEntry* other = nullptr;
};

struct RoutinePromiseBase {
  RoutineEntry* entry = nullptr;
  std::coroutine_handle<> continuation;  // the routine that awaits this one as nested

  void WaitFrames(WaitKind kind, std::coroutine_handle<> self);
  void WaitTime(WaitKind kind, double seconds, std::coroutine_handle<> self);
  void WaitTest(WaitKind kind, bool (*test)(void*), void* context, std::coroutine_handle<> self);
  void WaitOperation(const AsyncOperation* operation, std::coroutine_handle<> self);
  void WaitRoutine(const RoutineEntry* other, std::coroutine_handle<> self);
  void unhandled_exception() noexcept;
};

template <class W>
bool TestPredicate(void* wait) {
  return static_cast<bool>(static_cast<W*>(wait)->predicate());
}

// Keeps what a wait refers to alive while the routine is suspended on it.
template <class T>
struct HoldingAwaiter {
  T held;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

}  // namespace detail

// A routine not yet started (move only). Destroying an unstarted routine frees its frame.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Handle = std::exchange(other.m_Handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(m_Handle); }

  struct NestedAwaiter;
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle self) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type : detail::RoutinePromiseBase {
    static void* operator new(std::size_t size) { return detail::AllocateRoutineMemory(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::FreeRoutineMemory(p, size); }

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}

    std::suspend_always await_transform(std::nullptr_t) {
      WaitFrames(detail::WaitKind::NextFrame, Self());
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      WaitFrames(detail::WaitKind::NextFrame, Self());
      return {};
    }
    std::suspend_always await_transform(WaitForEndOfFrame) {
      WaitFrames(detail::WaitKind::EndOfFrame, Self());
      return {};
    }
    std::suspend_always await_transform(WaitForSeconds wait) {
      WaitTime(detail::WaitKind::Seconds, wait.seconds, Self());
      return {};
    }
    std::suspend_always await_transform(WaitForSecondsRealtime wait) {
      WaitTime(detail::WaitKind::Realtime, wait.seconds, Self());
      return {};
    }
    template <class F>
    std::suspend_always await_transform(WaitUntil<F>& wait) {
      WaitTest(detail::WaitKind::Until, &detail::TestPredicate<WaitUntil<F>>, &wait, Self());
      return {};
    }
    template <class F>
    std::suspend_always await_transform(WaitUntil<F>&& wait) {
      return await_transform(wait);
    }
    template <class F>
    std::suspend_always await_transform(WaitWhile<F>& wait) {
      WaitTest(detail::WaitKind::While, &detail::TestPredicate<WaitWhile<F>>, &wait, Self());
      return {};
    }
    template <class F>
    std::suspend_always await_transform(WaitWhile<F>&& wait) {
      return await_transform(wait);
    }
    std::suspend_always await_transform(const AsyncOperation& operation) {
      WaitOperation(&operation, Self());
      return {};
    }
    template <class Op>
    detail::HoldingAwaiter<std::shared_ptr<Op>> await_transform(std::shared_ptr<Op> operation) {
      WaitOperation(operation.get(), Self());
      return {std::move(operation)};
    }
    detail::HoldingAwaiter<std::shared_ptr<detail::RoutineEntry>> await_transform(const Coroutine& coroutine);
    NestedAwaiter await_transform(Routine&& nested);

   private:
    std::coroutine_handle<> Self() { return Handle::from_promise(*this); }
  };

 private:
  friend class Routines;
  explicit Routine(Handle handle) : m_Handle(handle) {}
  void Reset() {
    if (m_Handle) m_Handle.destroy();
    m_Handle = {};
  }
  Handle m_Handle;
};

// Runs a nested routine in place of the awaiting one.
struct Routine::NestedAwaiter {
  Routine nested;
  detail::RoutineEntry* entry;
  bool await_ready() const noexcept { return !nested.m_Handle; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> self) noexcept;
  void await_resume() const noexcept {}
};

// A handle to a started routine. Copies refer to the same routine.
class Coroutine {
 public:
  Coroutine() = default;
  // True until the routine ended or was stopped.
  bool isRunning() const { return m_Entry && !m_Entry->finished; }
  explicit operator bool() const { return static_cast<bool>(m_Entry); }
  bool operator==(const Coroutine& other) const { return m_Entry == other.m_Entry; }

 private:
  friend class Routines;
  friend struct Routine::promise_type;
  explicit Coroutine(std::shared_ptr<detail::RoutineEntry> entry) : m_Entry(std::move(entry)) {}
  std::shared_ptr<detail::RoutineEntry> m_Entry;
};

// The routine scheduler. Main thread only.
class Routines {
 public:
  // Starts `routine` on `owner` (null: the engine host, where it runs until it ends or is
  // stopped). See `Component::StartCoroutine` for a component owner.
  static Coroutine Start(Routine routine, Component* owner = nullptr);
  // Stops a routine; one that is running at the moment stops at its next wait. With an
  // `owner`, only a routine started on that component is stopped.
  static void Stop(const Coroutine& coroutine, const Component* owner = nullptr);
  static void StopAll(Component* owner);
  // Routines started and not yet ended.
  static std::size_t RunningCount();

  // The runtime's frame passes: resume due routines (after Update) and end-of-frame waits.
  static void ResumeDue();
  static void ResumeEndOfFrame();
  // Stops every routine (runtime reset).
  static void StopEverything();

 private:
  static void Resume(detail::RoutineEntry& entry);
  // The same inside an open callback scope (the resume pass holds one for all its resumes).
  static void ResumeInScope(detail::RoutineEntry& entry, std::size_t slot);
  static void Finish(detail::RoutineEntry& entry);
  static void StopEntry(detail::RoutineEntry& entry);
  static void Unlink(detail::RoutineEntry& entry);
  static void Compact();
};

inline detail::HoldingAwaiter<std::shared_ptr<detail::RoutineEntry>> Routine::promise_type::await_transform(
    const Coroutine& coroutine) {
  if (coroutine.m_Entry && !coroutine.m_Entry->finished) {
    WaitRoutine(coroutine.m_Entry.get(), Self());
  } else {
    WaitFrames(detail::WaitKind::NextFrame, Self());
  }
  return {coroutine.m_Entry};
}

inline Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& nested) {
  return NestedAwaiter{std::move(nested), entry};
}

}  // namespace fv::platform

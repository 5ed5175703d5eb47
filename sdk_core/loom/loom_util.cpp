/*
 * Carries SDK actions between threads. Posts land in shared lists that Step drains on the main
 * thread: first the pending batch, then the delayed items that are due, then one entry of the
 * per-frame queue. Work for other threads goes out through EngineWork, and a shared promise brings
 * its outcome back to the caller. The lists belong to State() rather than to the component, so
 * _current only decides which component may step them. A delayed post from a worker travels
 * through the pending list first, because the game clock is read on the main thread.
 */
#include "sdk_core/loom/loom_util.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/exception_log.h"
#include "platform/core/main_thread.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::QNSDK::Util {
namespace {

// The queue's lists, shared by every component that comes and goes.
struct LoomState {
  // No function here holds both mutexes at once or runs an action while holding one, so an action
  // may post again without deadlock.
  std::mutex actionsMutex;
  std::vector<Action> actions;  // guarded by actionsMutex
  std::mutex delayedMutex;
  std::vector<DelayedQueueItem> delayed;  // guarded by delayedMutex

  // Main thread only.
  std::deque<Action> frameQueue;
  // Scratch lists for Step, kept between frames so that their capacity is reused.
  std::vector<Action> currentActions;
  std::vector<DelayedQueueItem> currentDelayed;
  std::vector<DelayedQueueItem> keptDelayed;
  // A counter and not a flag because RunOnUI can nest: an inner run takes it from 1 to 2 and back
  // to 1, and the outer run still counts as inline.
  int inlineDepth = 0;  // > 0 while a post runs inline
};

LoomState& State() {
  // Never freed: a native thread that posts while the process ends must not append to a
  // destroyed list.
  static LoomState* state = new LoomState();
  return *state;
}

// Swallowing the exception here lets the loops in Step go on to the next action and lets RunInline
// reach its decrement.
void RunCaught(const Action& action) {
  try {
    action();
  } catch (...) {
    platform::detail::LogCurrentException("LoomUtil");
  }
}

void RunInline(const Action& action) {
  LoomState& state = State();
  ++state.inlineDepth;
  RunCaught(action);
  --state.inlineDepth;
}

void AppendPending(Action action) {
  LoomState& state = State();
  std::lock_guard lock(state.actionsMutex);
  state.actions.push_back(std::move(action));
}

// Main thread: the game clock is read here.
void AppendDelayed(Action action, float delay) {
  LoomState& state = State();
  // With the clock at 12.0 and a delay of 0.5 the item is due at 12.5.
  const double due = platform::Time::time() + static_cast<double>(delay);
  std::lock_guard lock(state.delayedMutex);
  state.delayed.push_back({due, std::move(action)});
}

// `completion` is null for RunAsync, where the console line is the sole report. Each failure
// branch returns after set_exception, since a promise may be fulfilled just once and set_value
// would throw.
void WorkerBody(const Action& action, const std::shared_ptr<std::promise<bool>>& completion) {
  try {
    action();
  } catch (const std::exception& e) {
    // There is no stack trace to write in this runtime; the failure's own text stands in.
    platform::Console::Error(std::string("LoomUtil worker action failed: ") + e.what());
    if (completion) completion->set_exception(std::current_exception());
    return;
  } catch (...) {
    platform::Console::Error("LoomUtil worker action failed: unknown exception");
    if (completion) completion->set_exception(std::current_exception());
    return;
  }
  if (completion) completion->set_value(true);
}

// The parameters are taken by value so that the coroutine frame owns them; references could dangle
// once the caller returns. The body never waits, it is a coroutine only so that StartCoroutine can
// run it.
platform::Routine ActionRoutine(Action action, std::shared_ptr<std::promise<bool>> completion) {
  try {
    action();
  } catch (...) {
    platform::detail::LogCurrentException("LoomUtil.RunUITask");
    completion->set_exception(std::current_exception());
    co_return;
  }
  completion->set_value(true);
  co_return;
}

platform::Routine WrapRoutine(platform::Routine routine, std::shared_ptr<std::promise<bool>> completion) {
  co_await std::move(routine);
  co_await platform::NextFrame{};
  completion->set_value(true);
}

// The future outlives the local promise because the exception is already stored in their shared
// state.
std::future<bool> Cancelled() {
  std::promise<bool> promise;
  promise.set_exception(std::make_exception_ptr(TaskCanceledException()));
  return promise.get_future();
}

}  // namespace

platform::Ref<LoomUtil> LoomUtil::_current;

void LoomUtil::Initialize() {
  if (!platform::MainThread::IsCurrent()) return;
  if (_current) return;
  platform::SceneObject* holder = platform::SceneObject::Create("QNLoom");
  LoomUtil* made = holder->AddComponent<LoomUtil>();
  _current = made;
  platform::SceneObject::DontDestroyOnLoad(holder);
}

LoomUtil* LoomUtil::Current() {
  Initialize();
  // The thread test comes before the Ref is read, so a worker gets null even while a component
  // lives.
  return platform::MainThread::IsCurrent() ? _current.Get() : nullptr;
}

bool LoomUtil::IsMainThread() { return platform::MainThread::IsCurrent(); }

void LoomUtil::QueueOnMainThread(Action action, float time) {
  if (!action) return;
  const bool onMain = platform::MainThread::IsCurrent();
  if (time > 0.0f) {
    if (onMain) {
      AppendDelayed(std::move(action), time);
    } else {
      // The delay counts from the step that runs this wrapper: posted at 10.0 with 0.5 and stepped
      // at 10.1, the action is due at 10.6. `mutable` lets the wrapper move its captured action
      // instead of copying it.
      AppendPending([action = std::move(action), time]() mutable { AppendDelayed(std::move(action), time); });
    }
    return;
  }
  // An immediate run needs an empty pending list, so that the post does not pass actions still
  // waiting there. If A runs inline and posts B, inlineDepth is 1 and B waits for a later Step.
  if (onMain && State().inlineDepth == 0) {
    bool nothingPending = false;
    {
      LoomState& state = State();
      std::lock_guard lock(state.actionsMutex);
      nothingPending = state.actions.empty();
    }
    // The lock is released by now; the action may post again, and std::mutex cannot be locked
    // twice by one thread.
    if (nothingPending) {
      RunInline(action);
      return;
    }
  }
  AppendPending(std::move(action));
}

void LoomUtil::RunOnUI(Action action) {
  if (!action) return;
  if (platform::MainThread::IsCurrent()) {
    // Going through RunInline raises inlineDepth, so a QueueOnMainThread call made by the action
    // is deferred.
    RunInline(action);
  } else {
    AppendPending(std::move(action));
  }
}

// Takes no lock, hence main thread only. A null action is accepted here and uses up one frame's
// turn in Step.
void LoomUtil::AddFrameQueue(Action action) { State().frameQueue.push_back(std::move(action)); }

void LoomUtil::RunAsync(Action action) {
  // Runs before the null test, so even a null action creates the component when called on the main
  // thread.
  Initialize();
  if (!action) return;
  // Engine work: on the virtual clock the frame after this one sees the action over.
  platform::EngineWork::Post("LoomUtil.RunAsync", [action = std::move(action)] { WorkerBody(action, nullptr); });
}

std::future<bool> LoomUtil::RunTask(Action action) {
  Initialize();
  if (!action) return Cancelled();
  // A promise cannot be copied, so it is shared: the posted lambda and the refusal branch below
  // both need it.
  auto completion = std::make_shared<std::promise<bool>>();
  std::future<bool> task = completion->get_future();
  if (!platform::EngineWork::Post("LoomUtil.RunTask",
                                  [action = std::move(action), completion] { WorkerBody(action, completion); })) {
    // A stopped pool never runs it: the task says so instead of hanging.
    completion->set_exception(std::make_exception_ptr(TaskCanceledException()));
  }
  return task;
}

std::future<bool> LoomUtil::RunUITask(Action action) {
  if (!action) return Cancelled();
  auto completion = std::make_shared<std::promise<bool>>();
  std::future<bool> task = completion->get_future();
  LoomUtil* loom = Current();
  // Off the main thread Current() is null, so the caller gets a cancelled task and the action
  // never runs.
  if (loom == nullptr) return Cancelled();
  loom->StartCoroutine(ActionRoutine(std::move(action), completion));
  return task;
}

std::future<bool> LoomUtil::RunUITask(platform::Routine routine) {
  auto completion = std::make_shared<std::promise<bool>>();
  std::future<bool> task = completion->get_future();
  LoomUtil* loom = Current();
  if (loom == nullptr) return Cancelled();
  loom->StartCoroutine(WrapRoutine(std::move(routine), completion));
  return task;
}

std::size_t LoomUtil::pendingCount() {
  LoomState& state = State();
  std::lock_guard lock(state.actionsMutex);
  return state.actions.size();
}

std::size_t LoomUtil::delayedCount() {
  LoomState& state = State();
  std::lock_guard lock(state.delayedMutex);
  return state.delayed.size();
}

std::size_t LoomUtil::frameQueueCount() { return State().frameQueue.size(); }

void LoomUtil::ClearForTests() {
  LoomState& state = State();
  {
    std::lock_guard lock(state.actionsMutex);
    state.actions.clear();
  }
  {
    std::lock_guard lock(state.delayedMutex);
    state.delayed.clear();
  }
  state.frameQueue.clear();
}

void LoomUtil::Awake() {
  // A component added by hand (not through Initialize) becomes the live one too.
  if (!_current) _current = this;
}

void LoomUtil::OnDisable() {
  // The comparison keeps a stale component from clearing the live one. Once cleared, the next
  // Initialize makes a new component, which finds the waiting lists in State().
  if (_current.Get() == this) _current = nullptr;
}

void LoomUtil::Update() {
  // A second component (a stale one still enabled) never steps the shared lists.
  if (_current.Get() != this) return;
  Step();
}

void LoomUtil::Step() {
  LoomState& state = State();

  state.currentActions.clear();
  {
    std::lock_guard lock(state.actionsMutex);
    // Swapping keeps the lock short and leaves an empty list behind: whatever is appended while
    // this batch runs waits for the next step.
    state.currentActions.swap(state.actions);
  }
  for (const Action& action : state.currentActions) RunCaught(action);
  state.currentActions.clear();

  // Due items are taken out in one pass; the rest keep their order.
  state.currentDelayed.clear();
  {
    // Read once, so the whole pass uses the same time, and after the pending batch, whose wrappers
    // may just have added delayed items.
    const double now = platform::Time::time();
    std::lock_guard lock(state.delayedMutex);
    if (!state.delayed.empty()) {
      state.keptDelayed.clear();
      // List order counts, not due time: at 10.0, items due at 10.0, 10.3 and 9.8 run as 10.0 then
      // 9.8, and 10.3 is kept.
      for (DelayedQueueItem& item : state.delayed) {
        (item.time <= now ? state.currentDelayed : state.keptDelayed).push_back(std::move(item));
      }
      state.delayed.swap(state.keptDelayed);
      state.keptDelayed.clear();
    }
  }
  for (const DelayedQueueItem& item : state.currentDelayed) RunCaught(item.action);
  state.currentDelayed.clear();

  if (!state.frameQueue.empty()) {
    // The action leaves the queue before it runs, so one that throws is not run again next frame
    // and one that calls AddFrameQueue does not disturb the entry in use.
    Action action = std::move(state.frameQueue.front());
    state.frameQueue.pop_front();
    if (action) action();
  }
}

}  // namespace fv::QNSDK::Util

#pragma once
// One running copy of a tree: its tasks, the stack of running tasks and the conditionals
// that composites with an abort type watch. A tick runs from the top of the stack until a
// leaf answers Running or the tree completes; a task runs at most once a tick (a parent that
// would start a child again in the same tick waits for the next), and a tree that completes
// and restarts begins its next pass in the next tick. The stack and the watch list are
// sized once, so a tick in steady state allocates nothing.
//
// Aborts: when a conditional under a composite with an abort type ends, the composite
// watches it. At the start of each tick every watched conditional that applies is asked
// again (`OnUpdate` only): a Self watch while its composite runs, a LowerPriority watch
// while its composite has ended and the composite's own parent composite still runs. The
// first answer that differs from the one recorded aborts: the tasks above the composite
// that resumes (the watching one for Self, its parent composite for LowerPriority) get
// `OnConditionalAbort` and `OnEnd`, top first, and that composite goes back to the branch
// that holds the conditional.
//
// Callbacks may start, pause or stop the tree itself (a script's switch): the tick stops at
// once and the tree stays as the callback left it. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/behaviour/task.h"

namespace fv::platform::behaviour {

class TreeInstance {
 public:
  // `tasks` depth first, the root first (TreeAsset::Instantiate). `owner` may be null.
  TreeInstance(std::vector<std::shared_ptr<Task>> tasks, BehaviourComponent* owner);
  ~TreeInstance();
  TreeInstance(const TreeInstance&) = delete;
  TreeInstance& operator=(const TreeInstance&) = delete;

  // Starts a run; the root starts now, its children in the next tick. The first start
  // wakes every task (`OnAwake`); a later one is a restart (`OnBehaviorRestart`, then
  // `OnReset` when `resetValues`). A paused tree resumes instead (`OnPause(false)`); a
  // running one is left alone.
  void Start(bool resetValues = false);
  // `OnPause(true)` on every task; ticks do nothing until `Start`.
  void Pause();
  // Ends a running or paused tree: the running tasks end (`OnEnd`, top first, status
  // Inactive), then every task's `OnBehaviorComplete`.
  void Stop();
  // Restarts now whether running or not (a running tree is stopped first).
  void Restart(bool resetValues);

  // One tick; Running while the tree runs, else how it ended (Inactive before a run).
  TaskStatus Tick();
  // `OnLateUpdate` / `OnFixedUpdate` of the running tasks, bottom of the stack first.
  void LateTick();
  void FixedTick();

  bool running() const { return m_Running; }
  bool paused() const { return m_Paused; }
  TaskStatus executionStatus() const { return m_Running ? TaskStatus::Running : m_Status; }
  const std::vector<std::shared_ptr<Task>>& tasks() const { return m_Tasks; }
  // The running tasks' ids, root first.
  const std::vector<int>& stack() const { return m_Stack; }
  std::size_t watchCount() const { return m_Watches.size(); }
  std::uint64_t tickCount() const { return m_TickCount; }
  BehaviourComponent* owner() const { return m_Owner; }
  void clearOwner() { m_Owner = nullptr; }

  // Called when a run completes (not when it is stopped), after every task's
  // `OnBehaviorComplete`.
  std::function<void(TaskStatus)> onComplete;

 private:
  struct Watch {
    Task* condition;
    ParentTask* composite;
    TaskStatus status;
  };
  void Push(Task* task);
  // Ends the top task with `status`; false when a callback changed the run.
  bool Pop(TaskStatus status, std::uint64_t epoch);
  // Ends the top task for an abort or a stop (no verdict passes to its parent).
  void Cut(bool abort);
  void DropWatchesOf(const ParentTask* ended);
  // True when an abort moved the stack; the caller checks the epoch.
  void Reevaluate(std::uint64_t epoch);
  void Complete(TaskStatus status);
  ParentTask* CompositeAbove(const Task* task) const;
  int BranchOf(const ParentTask* ancestor, const Task* task) const;

  std::vector<std::shared_ptr<Task>> m_Tasks;
  std::vector<int> m_Stack;
  std::vector<Watch> m_Watches;
  std::vector<int> m_Composite;                // nearest composite ancestor of each task, or -1
  std::vector<TaskStatus> m_LastChildStatus;   // per parent, this run
  BehaviourComponent* m_Owner;
  std::uint64_t m_TickCount = 0;
  std::uint64_t m_Epoch = 0;                   // bumped by every start, pause, stop
  TaskStatus m_Status = TaskStatus::Inactive;
  bool m_Running = false;
  bool m_Paused = false;
  bool m_Awake = false;
};

}  // namespace fv::platform::behaviour

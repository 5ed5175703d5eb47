/*
 * Runs one set of tasks as a stack of ids, from the root down to the task now at work. Each Tick
 * first asks the watched conditions again, then steps the top of the stack until a leaf answers
 * Running or the root ends. Task callbacks may pause, stop or restart the tree from inside, so
 * those operations bump m_Epoch, and the stepping code compares it with a saved copy and leaves
 * when it differs.
 */
#include "platform/behaviour/tree_instance.h"

#include <algorithm>

namespace fv::platform::behaviour {
namespace {

bool WatchesSelf(AbortType a) { return a == AbortType::Self || a == AbortType::Both; }
bool WatchesLower(AbortType a) { return a == AbortType::LowerPriority || a == AbortType::Both; }

}  // namespace

TreeInstance::TreeInstance(std::vector<std::shared_ptr<Task>> tasks, BehaviourComponent* owner)
    : m_Tasks(std::move(tasks)), m_Owner(owner) {
  m_Stack.reserve(m_Tasks.size());
  m_Watches.reserve(m_Tasks.size());
  // Holds the id of the nearest composite above each task, skipping decorators, or -1. For
  // Sequence 0 over Inverter 1 over a condition 2, both 1 and 2 map to 0.
  m_Composite.assign(m_Tasks.size(), -1);
  m_LastChildStatus.assign(m_Tasks.size(), TaskStatus::Inactive);
  for (const auto& t : m_Tasks) {
    t->m_Tree = this;
    for (ParentTask* p = t->m_Parent; p; p = p->m_Parent) {
      if (dynamic_cast<CompositeTask*>(p)) {
        m_Composite[static_cast<std::size_t>(t->m_Id)] = p->m_Id;
        break;
      }
    }
  }
}

TreeInstance::~TreeInstance() {
  // Others may still share ownership of a task, and its Owner() must not follow a pointer to a
  // destroyed tree.
  for (const auto& t : m_Tasks) t->m_Tree = nullptr;
}

ParentTask* TreeInstance::CompositeAbove(const Task* task) const {
  const int k = m_Composite[static_cast<std::size_t>(task->m_Id)];
  return k < 0 ? nullptr : m_Tasks[static_cast<std::size_t>(k)]->AsParent();
}

// Gives the slot of the ancestor's child whose subtree holds the task; the ancestor must lie above
// the task.
int TreeInstance::BranchOf(const ParentTask* ancestor, const Task* task) const {
  while (task->m_Parent && task->m_Parent != ancestor) task = task->m_Parent;
  return task->m_ChildSlot;
}

void TreeInstance::Push(Task* task) {
  task->m_LastTick = m_TickCount;
  task->m_Status = TaskStatus::Running;
  m_Stack.push_back(task->m_Id);
  if (task->IsConditional()) {
    // The condition is about to give a new answer, so the watch holding its old one goes; this
    // also keeps it to one watch per condition.
    std::erase_if(m_Watches, [task](const Watch& w) { return w.condition == task; });
  }
  if (ParentTask* p = task->AsParent()) m_LastChildStatus[static_cast<std::size_t>(p->m_Id)] = TaskStatus::Inactive;
  if (task->m_Parent) task->m_Parent->OnChildStarted(task->m_ChildSlot);
  task->OnStart();
}

// Returns false when a callback changed the run; the stack may then belong to another run, and the
// caller must not go on with it.
bool TreeInstance::Pop(TaskStatus status, std::uint64_t epoch) {
  Task* task = m_Tasks[static_cast<std::size_t>(m_Stack.back())].get();
  m_Stack.pop_back();
  task->m_Status = status;
  task->OnEnd();
  if (m_Epoch != epoch) return false;
  if (ParentTask* p = task->AsParent()) DropWatchesOf(p);
  if (task->IsConditional()) {
    // Only a condition whose nearest composite has an abort type is watched, together with the
    // answer it just gave.
    if (ParentTask* k = CompositeAbove(task); k && k->abortType() != AbortType::None) {
      m_Watches.push_back({task, k, status});
    }
  }
  if (ParentTask* parent = task->m_Parent) {
    m_LastChildStatus[static_cast<std::size_t>(parent->m_Id)] = status;
    parent->OnChildExecuted(status);
    if (m_Epoch != epoch) return false;
  } else {
    m_Status = status;
  }
  return true;
}

// Unlike Pop, this reports nothing to the parent, so a task that is cut counts neither as failed
// nor as succeeded there.
void TreeInstance::Cut(bool abort) {
  Task* task = m_Tasks[static_cast<std::size_t>(m_Stack.back())].get();
  m_Stack.pop_back();
  task->m_Status = TaskStatus::Inactive;
  if (abort) task->OnConditionalAbort();
  task->OnEnd();
  if (ParentTask* p = task->AsParent()) DropWatchesOf(p);
}

void TreeInstance::DropWatchesOf(const ParentTask* ended) {
  if (m_Watches.empty()) return;
  std::erase_if(m_Watches, [this, ended](const Watch& w) {
    const ParentTask* scope = CompositeAbove(w.composite);
    // When the composite itself ends, its watches survive only if they may interrupt later
    // branches and there is a composite above to resume. They go when that upper composite ends.
    if (w.composite == ended) return !WatchesLower(w.composite->abortType()) || !scope;
    return scope == ended;
  });
}

void TreeInstance::Reevaluate(std::uint64_t epoch) {
  for (std::size_t i = 0; i < m_Watches.size(); ++i) {
    const Watch w = m_Watches[i];
    const bool compositeRuns = w.composite->m_Status == TaskStatus::Running;
    const AbortType a = w.composite->abortType();
    if (compositeRuns ? !WatchesSelf(a) : !WatchesLower(a)) continue;
    // The condition is asked outside a run of its own: no OnStart comes before this call and no
    // OnEnd after it.
    const TaskStatus now = w.condition->OnUpdate();
    if (m_Epoch != epoch) return;
    if (now == w.status) continue;
    // Example: Selector 0 holds Sequence 1 (LowerPriority) with condition 2 and action 3, then
    // action 4. Condition 2 failed and action 4 runs; when 2 turns to Success, action 4 is cut and
    // Selector 0 resumes at branch 0.
    ParentTask* resume = compositeRuns ? w.composite : CompositeAbove(w.composite);
    if (!resume || resume->m_Status != TaskStatus::Running) continue;
    while (!m_Stack.empty() && m_Stack.back() != resume->m_Id) {
      Cut(true);
      if (m_Epoch != epoch) return;
    }
    const int conditionId = w.condition->m_Id;
    // Ids are depth first, so this drops the watches of this condition and of those after it in
    // the tree, whose answers belong to the part being left.
    std::erase_if(m_Watches, [conditionId](const Watch& x) { return x.condition->m_Id >= conditionId; });
    m_LastChildStatus[static_cast<std::size_t>(resume->m_Id)] = TaskStatus::Inactive;
    resume->OnConditionalAbortAt(BranchOf(resume, w.condition));
    // At most one abort happens per tick; the first watch whose answer changed decides.
    return;
  }
}

void TreeInstance::Start(bool resetValues) {
  if (m_Tasks.empty()) return;
  // On a paused tree, starting only resumes: the stack and the watches are as they were.
  if (m_Paused) {
    m_Paused = false;
    ++m_Epoch;
    for (const auto& t : m_Tasks) t->OnPause(false);
    return;
  }
  if (m_Running) return;
  if (m_Awake) {
    Restart(resetValues);
    return;
  }
  m_Awake = true;
  ++m_Epoch;
  const std::uint64_t epoch = m_Epoch;
  for (const auto& t : m_Tasks) {
    t->OnAwake();
    if (m_Epoch != epoch) return;
  }
  m_Running = true;
  Push(m_Tasks.front().get());
}

void TreeInstance::Restart(bool resetValues) {
  if (m_Tasks.empty()) return;
  if (m_Running) Stop();
  m_Awake = true;
  ++m_Epoch;
  const std::uint64_t epoch = m_Epoch;
  m_Watches.clear();
  for (const auto& t : m_Tasks) {
    t->OnBehaviorRestart();
    if (m_Epoch != epoch) return;
  }
  if (resetValues) {
    for (const auto& t : m_Tasks) {
      t->OnReset();
      if (m_Epoch != epoch) return;
    }
  }
  m_Running = true;
  m_Status = TaskStatus::Inactive;
  Push(m_Tasks.front().get());
}

void TreeInstance::Pause() {
  if (!m_Running || m_Paused) return;
  m_Paused = true;
  ++m_Epoch;
  for (const auto& t : m_Tasks) t->OnPause(true);
}

// The tasks are cut from the deepest up without OnConditionalAbort, and onComplete is not called.
void TreeInstance::Stop() {
  if (!m_Running) return;
  ++m_Epoch;
  m_Running = false;
  m_Paused = false;
  m_Status = TaskStatus::Inactive;
  while (!m_Stack.empty()) Cut(false);
  m_Watches.clear();
  for (const auto& t : m_Tasks) t->OnBehaviorComplete();
}

void TreeInstance::Complete(TaskStatus status) {
  ++m_Epoch;
  m_Running = false;
  m_Status = status;
  m_Watches.clear();
  // Saved after the bump above, so only a change made by a callback ends the loop. A task that
  // restarts the tree in OnBehaviorComplete thereby also prevents the onComplete call.
  const std::uint64_t epoch = m_Epoch;
  for (const auto& t : m_Tasks) {
    t->OnBehaviorComplete();
    if (m_Epoch != epoch) return;
  }
  if (onComplete) onComplete(status);
}

TaskStatus TreeInstance::Tick() {
  if (!m_Running || m_Paused) return executionStatus();
  ++m_TickCount;
  const std::uint64_t epoch = m_Epoch;
  if (!m_Watches.empty()) {
    Reevaluate(epoch);
    if (m_Epoch != epoch) return executionStatus();
  }
  while (!m_Stack.empty()) {
    Task* top = m_Tasks[static_cast<std::size_t>(m_Stack.back())].get();
    if (ParentTask* p = top->AsParent()) {
      // CanExecute has to come before CurrentChildIndex, as UtilitySelector makes its pick there.
      const bool more = p->CanExecute();
      if (m_Epoch != epoch) return executionStatus();
      const int child = more ? p->CurrentChildIndex() : -1;
      if (child >= 0 && child < static_cast<int>(p->children().size())) {
        Task* next = p->children()[static_cast<std::size_t>(child)];
        // A child starts at most once per tick. A parent that repeats a child which ends at once
        // would otherwise loop here forever; instead the child starts again in the next tick.
        if (next->m_LastTick == m_TickCount) return TaskStatus::Running;
        Push(next);
        if (m_Epoch != epoch) return executionStatus();
        continue;
      }
      // FinalStatus is worked out before Pop runs OnEnd, which clears the parent's state.
      if (!Pop(p->FinalStatus(m_LastChildStatus[static_cast<std::size_t>(p->m_Id)]), epoch)) return executionStatus();
      continue;
    }
    const TaskStatus status = top->OnUpdate();
    if (m_Epoch != epoch) return executionStatus();
    if (status == TaskStatus::Running) return TaskStatus::Running;
    if (!Pop(status, epoch)) return executionStatus();
  }
  // Copied first because callbacks inside Complete may restart the tree and change m_Status.
  const TaskStatus result = m_Status;
  Complete(result);
  return result;
}

void TreeInstance::LateTick() {
  if (!m_Running || m_Paused) return;
  const std::uint64_t epoch = m_Epoch;
  // Goes from the root down, so running parents get the event before the leaf.
  for (std::size_t i = 0; i < m_Stack.size(); ++i) {
    Task* t = m_Tasks[static_cast<std::size_t>(m_Stack[i])].get();
    if (t->m_NoLateUpdate) continue;
    t->OnLateUpdate();
    if (m_Epoch != epoch) return;
  }
}

void TreeInstance::FixedTick() {
  if (!m_Running || m_Paused) return;
  const std::uint64_t epoch = m_Epoch;
  for (std::size_t i = 0; i < m_Stack.size(); ++i) {
    Task* t = m_Tasks[static_cast<std::size_t>(m_Stack[i])].get();
    if (t->m_NoFixedUpdate) continue;
    t->OnFixedUpdate();
    if (m_Epoch != epoch) return;
  }
}

}  // namespace fv::platform::behaviour

/*
 * Supplies the rules by which parent tasks choose their children and turn child results into their
 * own. The tree runner asks CanExecute, then CurrentChildIndex, and reports back through
 * OnChildStarted and OnChildExecuted; once CanExecute says no, FinalStatus gives the result and
 * OnEnd clears the counters. Sequence and the selectors keep their position or choice and the last
 * child's status between those calls, so one object can serve run after run.
 */
#include "platform/behaviour/task.h"

#include "platform/behaviour/behaviour_component.h"
#include "platform/behaviour/tree_instance.h"
#include "platform/core/scene_object.h"

namespace fv::platform::behaviour {

const char* TaskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::Inactive: return "Inactive";
    case TaskStatus::Failure: return "Failure";
    case TaskStatus::Success: return "Success";
    case TaskStatus::Running: return "Running";
  }
  return "?";
}

void Task::OnLateUpdate() { m_NoLateUpdate = true; }
void Task::OnFixedUpdate() { m_NoFixedUpdate = true; }

bool Task::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // An asset entry without "fields" arrives as null, so null and {} both pass; an empty list [] is
  // refused.
  if (fields.is_null() || (fields.is_object() && fields.empty())) return true;
  error = m_TypeName + " has no fields";
  return false;
}

// m_Tree is set only while a TreeInstance holds the task, so a task kept alive after its tree is
// gone gets null here.
BehaviourComponent* Task::Owner() const { return m_Tree ? m_Tree->owner() : nullptr; }

SceneObject* Task::gameObject() const {
  BehaviourComponent* owner = Owner();
  return owner && owner->attached() ? &owner->sceneObject() : nullptr;
}

TaskStatus ParentTask::FinalStatus(TaskStatus lastChildStatus) const {
  return lastChildStatus == TaskStatus::Inactive ? TaskStatus::Success : lastChildStatus;
}

// Passing the child's value up means that wrapping a task in a decorator leaves its rank under a
// PrioritySelector or UtilitySelector unchanged.
float DecoratorTask::GetPriority() { return children().empty() ? 0.0f : children()[0]->GetPriority(); }
float DecoratorTask::GetUtility() { return children().empty() ? 0.0f : children()[0]->GetUtility(); }

// Inactive and Running pass through as they are, so unlike the base rule a child without a verdict
// does not count as Success.
TaskStatus Inverter::FinalStatus(TaskStatus lastChildStatus) const {
  if (lastChildStatus == TaskStatus::Success) return TaskStatus::Failure;
  if (lastChildStatus == TaskStatus::Failure) return TaskStatus::Success;
  return lastChildStatus;
}

bool CompositeTask::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (fields.is_null()) return true;
  if (!fields.is_object()) {
    error = typeName() + ": fields must be an object";
    return false;
  }
  for (const auto& [key, value] : fields.items()) {
    if (key != "abortType") {
      error = typeName() + " has no field '" + key + "'";
      return false;
    }
    // The position in this list is the AbortType number, so the order must match the enum:
    // "LowerPriority" is found at i = 2 and cast to AbortType::LowerPriority.
    static const char* const kNames[] = {"None", "Self", "LowerPriority", "Both"};
    bool found = false;
    // A value that is not text never enters the loop and ends in the same error as an unknown
    // name.
    for (int i = 0; i < 4 && value.is_string(); ++i) {
      if (value.get<std::string>() == kNames[i]) {
        m_AbortType = static_cast<AbortType>(i);
        found = true;
      }
    }
    if (!found) {
      error = typeName() + ".abortType must be None, Self, LowerPriority or Both";
      return false;
    }
  }
  return true;
}

// With three children of which the second fails, m_Index is 2 and m_Last is Failure, so the third
// never starts and FinalStatus receives Failure.
bool Sequence::CanExecute() const {
  return m_Index < static_cast<int>(children().size()) && m_Last != TaskStatus::Failure;
}

void Sequence::OnChildExecuted(TaskStatus childStatus) {
  m_Last = childStatus;
  ++m_Index;
}

// Children before childIndex are not run again; the sequence goes on from the branch that holds
// the changed condition.
void Sequence::OnConditionalAbortAt(int childIndex) {
  m_Index = childIndex;
  m_Last = TaskStatus::Inactive;
}

// Nothing resets these at the start of a run, so the next run depends on this having happened,
// also after a run that was cut short.
void Sequence::OnEnd() {
  m_Index = 0;
  m_Last = TaskStatus::Inactive;
}

bool Selector::CanExecute() const {
  return m_Index < static_cast<int>(children().size()) && m_Last != TaskStatus::Success;
}

TaskStatus Selector::FinalStatus(TaskStatus lastChildStatus) const {
  return lastChildStatus == TaskStatus::Inactive ? TaskStatus::Failure : lastChildStatus;
}

void PrioritySelector::OnAwake() {
  m_Order.resize(children().size());
  m_Priority.resize(children().size());
}

// Priorities are read once per run; a change while the selector runs has no effect on the order
// until its next start.
void PrioritySelector::OnStart() {
  const int n = static_cast<int>(children().size());
  m_Order.resize(static_cast<std::size_t>(n));
  m_Priority.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) m_Priority[static_cast<std::size_t>(i)] = children()[static_cast<std::size_t>(i)]->GetPriority();
  // Insertion sort: stable, no allocation, and children lists are short.
  for (int i = 0; i < n; ++i) {
    int j = i;
    // The strict comparison keeps equals in asset order: priorities 1, 3, 3 give m_Order 0, then 1
    // 0, then 1 2 0.
    for (; j > 0 && m_Priority[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(j - 1)])] < m_Priority[static_cast<std::size_t>(i)]; --j) {
      m_Order[static_cast<std::size_t>(j)] = m_Order[static_cast<std::size_t>(j - 1)];
    }
    m_Order[static_cast<std::size_t>(j)] = i;
  }
}

bool PrioritySelector::CanExecute() const {
  return m_Index < static_cast<int>(m_Order.size()) && m_Last != TaskStatus::Success;
}

int PrioritySelector::CurrentChildIndex() const { return m_Order[static_cast<std::size_t>(m_Index)]; }

// childIndex counts children as the asset lists them, while m_Index counts places in m_Order: with
// order 1 2 0, child 0 is found at place 2.
void PrioritySelector::OnConditionalAbortAt(int childIndex) {
  for (std::size_t i = 0; i < m_Order.size(); ++i) {
    if (m_Order[i] == childIndex) m_Index = static_cast<int>(i);
  }
  m_Last = TaskStatus::Inactive;
}

void UtilitySelector::OnAwake() { m_Tried.assign(children().size(), 0); }

void UtilitySelector::OnStart() {
  m_Tried.assign(children().size(), 0);
  m_Current = -1;
  m_Last = TaskStatus::Inactive;
}

int UtilitySelector::Pick() const {
  int best = -1;
  float bestUtility = 0.0f;
  for (std::size_t i = 0; i < children().size(); ++i) {
    if (m_Tried[i]) continue;
    const float u = children()[i]->GetUtility();
    // The best < 0 test lets the first untried child in whatever its utility, so negative values
    // can win too. Utilities 0.5, 0.9, 0.9 are tried as child 1, then 2, then 0 if they hold
    // steady and each fails.
    if (best < 0 || u > bestUtility) {
      best = static_cast<int>(i);
      bestUtility = u;
    }
  }
  return best;
}

bool UtilitySelector::CanExecute() const {
  if (m_Last == TaskStatus::Success) return false;
  // The choice is stored so that CurrentChildIndex returns the very child picked here; it must
  // therefore be called after this, with no second pick between.
  m_Current = Pick();
  return m_Current >= 0;
}

void UtilitySelector::OnChildStarted(int childIndex) { m_Tried[static_cast<std::size_t>(childIndex)] = 1; }

void UtilitySelector::OnChildExecuted(TaskStatus childStatus) { m_Last = childStatus; }

void UtilitySelector::OnConditionalAbortAt(int childIndex) {
  // Children that already failed in this run become candidates again, since the changed condition
  // may alter their outcome.
  m_Tried.assign(children().size(), 0);
  m_Current = childIndex;
  m_Last = TaskStatus::Inactive;
}

TaskStatus UtilitySelector::FinalStatus(TaskStatus lastChildStatus) const {
  return lastChildStatus == TaskStatus::Inactive ? TaskStatus::Failure : lastChildStatus;
}

void UtilitySelector::OnEnd() {
  m_Current = -1;
  m_Last = TaskStatus::Inactive;
}

}  // namespace fv::platform::behaviour

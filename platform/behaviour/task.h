#pragma once
// Behaviour-tree tasks: the leaves (actions, conditionals) and the parents (decorators and
// composites) a tree is made of. A tree's tasks are made from its asset for each component
// that runs it (tree_asset.h) and run by that component's `TreeInstance` (tree_instance.h),
// which calls the events below. Main thread only.
//
// Events of one run of a task: `OnStart`, then `OnUpdate` once per tick until it answers
// something other than Running (parents are stepped through `CanExecute` and
// `OnChildExecuted` instead), then `OnEnd`. While a task runs it also gets `OnLateUpdate`
// each frame and `OnFixedUpdate` each fixed step. `OnAwake` runs once per instance, before
// the tree first starts; `OnPause` when the tree pauses and resumes; `OnConditionalAbort`
// then `OnEnd` when a conditional abort cuts a running task short; `OnBehaviorRestart`,
// `OnBehaviorComplete` and `OnReset` on every task of the tree when it restarts, completes
// or has its values reset.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fv::platform {
class SceneObject;
}

namespace fv::platform::behaviour {

// The numbers scripts use.
enum class TaskStatus : int { Inactive = 0, Failure = 1, Success = 2, Running = 3 };

// Which running tasks a composite's conditionals may interrupt when their answer changes:
// its own later children (Self), the branches after it under its parent composite
// (LowerPriority), or both.
enum class AbortType : int { None = 0, Self = 1, LowerPriority = 2, Both = 3 };

const char* TaskStatusName(TaskStatus status);

class BehaviourComponent;
class ParentTask;
class TreeInstance;

class Task : public std::enable_shared_from_this<Task> {
 public:
  virtual ~Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual void OnAwake() {}
  virtual void OnStart() {}
  virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
  // The base versions of these two do nothing and tell the tree to skip them for this task
  // from then on; an override should not call them.
  virtual void OnLateUpdate();
  virtual void OnFixedUpdate();
  virtual void OnEnd() {}
  virtual void OnPause(bool paused) { (void)paused; }
  virtual void OnConditionalAbort() {}
  virtual float GetPriority() { return 0.0f; }
  virtual float GetUtility() { return 0.0f; }
  virtual void OnBehaviorRestart() {}
  virtual void OnBehaviorComplete() {}
  virtual void OnReset() {}

  // Takes the task's fields from its asset entry; false with `error` set when they are wrong.
  // The default takes none (and refuses any).
  virtual bool ApplyFields(const nlohmann::json& fields, std::string& error);

  // Its place in the tree, depth first from 0 (the root).
  int id() const { return m_Id; }
  const std::string& friendlyName() const { return m_FriendlyName; }
  const std::string& typeName() const { return m_TypeName; }
  // Running while it is on the tree's stack, else how its last run ended (Inactive before).
  TaskStatus status() const { return m_Status; }
  ParentTask* parent() const { return m_Parent; }
  // The component running the tree, and its object (null for a tree run without one).
  BehaviourComponent* Owner() const;
  SceneObject* gameObject() const;

  virtual ParentTask* AsParent() { return nullptr; }
  virtual bool IsConditional() const { return false; }

 protected:
  Task() = default;

 private:
  friend class TreeInstance;
  friend class TreeAsset;
  TreeInstance* m_Tree = nullptr;
  ParentTask* m_Parent = nullptr;
  int m_Id = 0;
  int m_ChildSlot = 0;            // its index among its parent's children
  std::uint64_t m_LastTick = 0;   // the tick it last started in
  TaskStatus m_Status = TaskStatus::Inactive;
  bool m_NoLateUpdate = false;
  bool m_NoFixedUpdate = false;
  std::string m_FriendlyName;
  std::string m_TypeName;
};

// A leaf that does work over ticks.
class ActionTask : public Task {};

// A leaf that answers a question: Success for yes, Failure for no. Composites with an abort
// type ask it again while later tasks run.
class ConditionalTask : public Task {
 public:
  bool IsConditional() const override { return true; }
};

class ParentTask : public Task {
 public:

  // Whether a(nother) child should run now.
  virtual bool CanExecute() const = 0;
  // Which child runs when `CanExecute` says so.
  virtual int CurrentChildIndex() const = 0;
  virtual void OnChildStarted(int childIndex) { (void)childIndex; }
  virtual void OnChildExecuted(TaskStatus childStatus) { (void)childStatus; }
  // A conditional abort resumes this task at `childIndex`.
  virtual void OnConditionalAbortAt(int childIndex) { (void)childIndex; }
  // How this task ends once `CanExecute` says no, given its last child's status (Inactive
  // when no child ran or the last one ended without a verdict). The default passes the
  // child's status on, Success for Inactive.
  virtual TaskStatus FinalStatus(TaskStatus lastChildStatus) const;
  // The most children it may have (composites: any number).
  virtual int MaxChildren() const = 0;
  // The composite abort type; None for decorators.
  virtual AbortType abortType() const { return AbortType::None; }

  const std::vector<Task*>& children() const { return m_Children; }
  ParentTask* AsParent() override { return this; }

 private:
  friend class TreeAsset;
  std::vector<Task*> m_Children;
};

// One child, run under a rule of the decorator's own (the base runs it once).
class DecoratorTask : public ParentTask {
 public:
  bool CanExecute() const override { return !m_Ran; }
  int CurrentChildIndex() const override { return 0; }
  void OnChildExecuted(TaskStatus childStatus) override {
    m_Ran = true;
    m_ChildStatus = childStatus;
  }
  void OnEnd() override {
    m_Ran = false;
    m_ChildStatus = TaskStatus::Inactive;
  }
  void OnConditionalAbortAt(int) override { m_Ran = false; }
  int MaxChildren() const override { return 1; }
  float GetPriority() override;
  float GetUtility() override;

 protected:
  bool m_Ran = false;
  TaskStatus m_ChildStatus = TaskStatus::Inactive;
};

// Turns the child's Success into Failure and the other way round.
class Inverter : public DecoratorTask {
 public:
  TaskStatus FinalStatus(TaskStatus lastChildStatus) const override;
};

// Children in order, with an abort type ("abortType" in the asset).
class CompositeTask : public ParentTask {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error) override;
  int MaxChildren() const override { return 1 << 20; }
  AbortType abortType() const override { return m_AbortType; }
  void set_abortType(AbortType type) { m_AbortType = type; }

 private:
  AbortType m_AbortType = AbortType::None;
};

// Runs its children in order until one fails: Success when all succeed.
class Sequence : public CompositeTask {
 public:
  bool CanExecute() const override;
  int CurrentChildIndex() const override { return m_Index; }
  void OnChildExecuted(TaskStatus childStatus) override;
  void OnConditionalAbortAt(int childIndex) override;
  void OnEnd() override;

 protected:
  int m_Index = 0;
  TaskStatus m_Last = TaskStatus::Inactive;
};

// Runs its children in order until one succeeds: Failure when all fail (or it has none).
class Selector : public Sequence {
 public:
  bool CanExecute() const override;
  TaskStatus FinalStatus(TaskStatus lastChildStatus) const override;
};

// A selector over its children ordered by `GetPriority` at its start, highest first
// (equal priorities keep their order).
class PrioritySelector : public Selector {
 public:
  void OnAwake() override;
  void OnStart() override;
  bool CanExecute() const override;
  int CurrentChildIndex() const override;
  void OnConditionalAbortAt(int childIndex) override;

 private:
  std::vector<int> m_Order;
  std::vector<float> m_Priority;
};

// Runs the child of highest `GetUtility` among those not tried in this run (asked each
// time it picks; the first of equals); on a failure the next best, until one succeeds.
class UtilitySelector : public CompositeTask {
 public:
  void OnAwake() override;
  void OnStart() override;
  bool CanExecute() const override;
  int CurrentChildIndex() const override { return m_Current; }
  void OnChildStarted(int childIndex) override;
  void OnChildExecuted(TaskStatus childStatus) override;
  void OnConditionalAbortAt(int childIndex) override;
  TaskStatus FinalStatus(TaskStatus lastChildStatus) const override;
  void OnEnd() override;

 private:
  int Pick() const;
  std::vector<std::uint8_t> m_Tried;
  mutable int m_Current = -1;
  TaskStatus m_Last = TaskStatus::Inactive;
};

}  // namespace fv::platform::behaviour

#pragma once
// The component that runs a tree on its object, and the manager that ticks the trees.
//
// A component holds a tree asset (set in code, or from content: the built-in text resource
// at "treeAsset" or the tree itself at "tree") and makes its own tasks from it when it first
// starts. `EnableBehavior` starts the tree (or resumes a paused one) and hands it to the
// manager, made on first use on an object of its own; `DisableBehavior(pause)` pauses it
// (`OnPause`) or stops it. Turning the component on starts the tree when
// `startWhenEnabled` is set, and resumes a paused one; turning it off disables the tree with
// `pauseWhenDisabled` as the pause flag (a tree paused already stays paused). A run that
// completes raises `OnBehaviorEnd` and, with `restartWhenComplete`, starts again (its next
// pass in the next tick), resetting the tasks' values first (`OnReset`) with
// `resetValuesOnRestart`.
//
// The manager ticks every running tree each frame, every `updateIntervalSeconds` of game
// time, or only when asked (`Tick`); it passes each frame's late update and each fixed
// step to the running tasks whatever the interval. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/behaviour/tree_asset.h"
#include "platform/behaviour/tree_instance.h"
#include "platform/core/component.h"
#include "platform/core/live_list.h"
#include "platform/lua/lua_delegate.h"

namespace fv::platform::behaviour {

enum class UpdateIntervalType : int { EveryFrame = 0, SpecifySeconds = 1, Manual = 2 };

class BehaviourComponent : public Component {
 public:
  BehaviourComponent() = default;
  ~BehaviourComponent() override;

  bool startWhenEnabled = true;
  bool pauseWhenDisabled = false;
  bool restartWhenComplete = false;
  bool resetValuesOnRestart = false;
  std::string behaviorName;
  // Content: the resource path of the text resource holding the tree, loaded on first start
  // when no tree is set.
  std::string treeAsset;

  // Replaces the tree (a running one is stopped first); its tasks are made on next start.
  void SetTree(std::shared_ptr<const TreeAsset> tree);
  // Parses `json` as a tree; false with an error line when it is wrong (the tree is kept).
  bool SetTreeText(std::string_view json);
  const std::shared_ptr<const TreeAsset>& tree() const { return m_Asset; }

  void EnableBehavior();
  void DisableBehavior(bool pause = false);
  // One tick of this tree now (what the manager does for each; manual ticking).
  TaskStatus Tick();
  bool IsRunning() const { return m_Tree && m_Tree->running(); }
  bool IsPaused() const { return m_Tree && m_Tree->paused(); }
  TaskStatus ExecutionStatus() const { return m_Tree ? m_Tree->executionStatus() : TaskStatus::Inactive; }
  // The running copy (null before the first start).
  TreeInstance* instance() const { return m_Tree.get(); }
  // The tasks of the running copy, depth first (empty before the first start).
  std::size_t TaskCount() const { return m_Tree ? m_Tree->tasks().size() : 0; }
  Task* TaskAt(std::size_t i) const;
  Task* FindTask(std::string_view friendlyName) const;

  MulticastAction<TaskStatus> OnBehaviorEnd;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<BehaviourComponent>(); }
  void VisitReferences(ReferenceVisitor& fields) override { Component::VisitReferences(fields); }

  BehaviourComponent(const BehaviourComponent& other);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class BehaviourManager;
  bool MakeTree();
  void Completed(TaskStatus status);

  std::shared_ptr<const TreeAsset> m_Asset;
  std::shared_ptr<TreeInstance> m_Tree;
  std::size_t m_ManagerSlot = LiveList<BehaviourComponent>::kNoSlot;
  bool m_StartRan = false;
};

class BehaviourManager : public Component {
 public:
  // The manager, or null when none exists yet.
  static BehaviourManager* instance();
  // The manager, made on an object "BehaviourManager" kept across scene loads if none exists.
  static BehaviourManager& Ensure();

  UpdateIntervalType updateInterval() const { return m_Interval; }
  void set_updateInterval(UpdateIntervalType type);
  float updateIntervalSeconds() const { return m_Seconds; }
  void set_updateIntervalSeconds(float seconds) { m_Seconds = seconds; }

  // Ticks every running tree now.
  void Tick();
  std::size_t BehaviourCount() const { return m_Behaviours.LiveCount(); }

  BehaviourManager() = default;
  ~BehaviourManager() override;

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  friend class BehaviourComponent;
  void Add(BehaviourComponent* behaviour);
  void Remove(BehaviourComponent* behaviour);

  LiveList<BehaviourComponent> m_Behaviours;
  UpdateIntervalType m_Interval = UpdateIntervalType::EveryFrame;
  float m_Seconds = 0.0f;
  double m_NextTick = 0.0;
};

}  // namespace fv::platform::behaviour

#pragma once
// The behaviour-tree component that content places on characters and creatures: the
// runtime's component with the scripts' switch `SetEnable` and its three flags.

#include "platform/behaviour/behaviour_component.h"

namespace fv::behaviour_tasks {

class BehaviourTree : public platform::behaviour::BehaviourComponent {
 public:
  bool m_AIEnabled = false;  // the tree was switched on through SetEnable
  bool mSwitch = false;      // the scripts' own
  bool pause = true;         // switching off pauses rather than stops

  // Starts the tree (or resumes it) on a change to true, disables it with `pause` on a change
  // to false; a repeated value leaves the tree alone. Either way the component's enabled
  // flag becomes `enable`.
  void SetEnable(bool enable);

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BehaviourTree>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override { BehaviourComponent::VisitReferences(fields); }
};

// The component type, the task types and their script bindings; once at start-up.
void RegisterBehaviourTasks();

}  // namespace fv::behaviour_tasks

/*
 * Turns the callbacks of two test tasks into short codes in one shared recorder, and builds trees
 * from JSON for the tests. RegisterProbes has to run before MakeTree, since parsing looks up task
 * types by their registered names, and it also clears the recorder.
 */
#include "tests/platform/behaviour/behaviour_test_helpers.h"

#include <gtest/gtest.h>

#include "platform/behaviour/tree_asset.h"

namespace fv::platform::behaviour::test {

// Created on first use and shared by all tasks and tests; assigning to it keeps earlier references
// valid.
Recorder& Rec() {
  static Recorder r;
  return r;
}

char StatusLetter(TaskStatus s) {
  switch (s) {
    case TaskStatus::Inactive: return 'I';
    case TaskStatus::Failure: return 'F';
    case TaskStatus::Success: return 'S';
    case TaskStatus::Running: return 'R';
  }
  return '?';
}

void Probe::OnAwake() {
  if (Rec().lifecycle) Rec().Add(friendlyName() + "*");
}
void Probe::OnStart() { Rec().Add(friendlyName() + "<"); }
TaskStatus Probe::OnUpdate() {
  Rec().Add(friendlyName() + "?");
  // Holds the last answer once the list is used up: with "RF" the calls give R, F, F. The list
  // must not be empty, or size() - 1 would wrap around. Starting the task again does not rewind
  // m_Next; only OnReset does.
  const TaskStatus s = m_Answers[std::min(m_Next, m_Answers.size() - 1)];
  ++m_Next;
  return s;
}
// Relies on the final status being set before OnEnd is called.
void Probe::OnEnd() { Rec().Add(friendlyName() + ">" + StatusLetter(status())); }
void Probe::OnPause(bool paused) { Rec().Add(friendlyName() + (paused ? "=1" : "=0")); }
void Probe::OnConditionalAbort() { Rec().Add(friendlyName() + "!"); }
void Probe::OnBehaviorRestart() {
  if (Rec().lifecycle) Rec().Add(friendlyName() + "^");
}
void Probe::OnBehaviorComplete() {
  if (Rec().lifecycle) Rec().Add(friendlyName() + "$");
}
void Probe::OnReset() {
  m_Next = 0;
  if (Rec().lifecycle) Rec().Add(friendlyName() + "~");
}

bool Probe::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (fields.is_null()) return true;
  for (const auto& [key, value] : fields.items()) {
    if (key == "answers") {
      m_Answers.clear();
      for (const auto& a : value) {
        const std::string s = a.get<std::string>();
        // Any letter other than S, F and R counts as Inactive, not as an error.
        m_Answers.push_back(s == "S"   ? TaskStatus::Success
                            : s == "F" ? TaskStatus::Failure
                            : s == "R" ? TaskStatus::Running
                                       : TaskStatus::Inactive);
      }
      // Keeps the list non-empty, as OnUpdate needs it.
      if (m_Answers.empty()) m_Answers.push_back(TaskStatus::Success);
    } else if (key == "priority") {
      m_Priority = value.get<float>();
    } else if (key == "utility") {
      m_Utility = value.get<float>();
    } else {
      error = "Probe has no field '" + key + "'";
      return false;
    }
  }
  return true;
}

void Flag::OnStart() { Rec().Add(friendlyName() + "<"); }
TaskStatus Flag::OnUpdate() {
  Rec().Add(friendlyName() + "?");
  // A name not yet in the map is inserted as false, so an unset flag answers Failure.
  return Rec().flags[friendlyName()] ? TaskStatus::Success : TaskStatus::Failure;
}
void Flag::OnEnd() { Rec().Add(friendlyName() + ">" + StatusLetter(status())); }

void RegisterProbes() {
  TaskTypes::Register<Probe>("Probe");
  TaskTypes::Register<Flag>("Flag");
  Rec() = Recorder();
}

std::unique_ptr<TreeInstance> MakeTree(const std::string& json) {
  std::string error;
  auto asset = TreeAsset::ParseText(json, error);
  EXPECT_TRUE(asset) << error;
  // EXPECT_TRUE does not leave the function, so a failed parse returns null here and callers must
  // check for it.
  if (!asset) return nullptr;
  auto tasks = asset->Instantiate(error);
  EXPECT_FALSE(tasks.empty()) << error;
  return std::make_unique<TreeInstance>(std::move(tasks), nullptr);
}

}  // namespace fv::platform::behaviour::test

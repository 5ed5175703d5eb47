#pragma once
// Recording tasks for the tree tests. Leaves write one short code per event to a shared
// log: "A<" start, "A?" update, "A>S" end (with its status letter), "A!" conditional abort,
// "A=1"/"A=0" pause and resume, and with lifecycle on "A*" awake, "A^" restart, "A$"
// complete, "A~" reset. Each tick's codes go space-separated into one string.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour/task.h"
#include "platform/behaviour/tree_instance.h"

namespace fv::platform::behaviour::test {

struct Recorder {
  std::string line;      // this tick's codes
  bool lifecycle = false;
  std::map<std::string, bool> flags;  // the conditionals' answers, by name
  int lateUpdates = 0;
  int fixedUpdates = 0;
  void Add(const std::string& code) {
    if (!line.empty()) line += ' ';
    line += code;
  }
  std::string Take() {
    std::string out;
    out.swap(line);
    return out;
  }
};
Recorder& Rec();

char StatusLetter(TaskStatus s);

// A leaf answering its "answers" in turn (letters S, F, R, I; the last one repeats), with a
// "priority" and a "utility".
class Probe : public ActionTask {
 public:
  void OnAwake() override;
  void OnStart() override;
  TaskStatus OnUpdate() override;
  void OnLateUpdate() override { ++Rec().lateUpdates; }
  void OnFixedUpdate() override { ++Rec().fixedUpdates; }
  void OnEnd() override;
  void OnPause(bool paused) override;
  void OnConditionalAbort() override;
  float GetPriority() override { return m_Priority; }
  float GetUtility() override { return m_Utility; }
  void OnBehaviorRestart() override;
  void OnBehaviorComplete() override;
  void OnReset() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) override;

 private:
  std::vector<TaskStatus> m_Answers{TaskStatus::Success};
  std::size_t m_Next = 0;
  float m_Priority = 0.0f;
  float m_Utility = 0.0f;
};

// A conditional answering `Rec().flags[its name]`.
class Flag : public ConditionalTask {
 public:
  void OnStart() override;
  TaskStatus OnUpdate() override;
  void OnEnd() override;
};

void RegisterProbes();
// A tree instance of the JSON text (asserting it parses), without a component.
std::unique_ptr<TreeInstance> MakeTree(const std::string& json);

}  // namespace fv::platform::behaviour::test

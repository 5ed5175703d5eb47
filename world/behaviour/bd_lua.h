#pragma once
// Tree tasks whose work the scripts do. `BDLuaAction` forwards every task event to a
// function of the global table "BDFacade"; `BDLuaConditional` asks one for yes or no;
// `RandomRepeater` repeats its child a random number of times. The table is read once
// into `BDLuaFacade` at the first task event after the behaviour manager exists (later
// changes to the table's entries are not seen; the functions run as they are when called).
//
// A task event that finds no facade (no table yet: "[BehaivorDesign]Get BDLuaFacade Fail!")
// or no entry for itself writes one error line and fails: updates answer Failure, queries
// 0, the rest do nothing; nothing is cached, so the next event reads the table again.
// Main thread only.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour/task.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_ref.h"

namespace fv::behaviour_tasks {

class BDLuaAction;
class BDLuaConditional;

class BDLuaFacade {
 public:
  using BDLuaDelegateActionVoid = platform::Action<BDLuaAction*>;
  // The script's answer as it came: a status number is checked by the task.
  using BDLuaDelegateFuncTaskStatus = platform::Func<std::any, BDLuaAction*>;
  using BDLuaDelegateActionBool = platform::Action<BDLuaAction*, bool>;
  using BDLuaDelegateFuncFloat = platform::Func<float, BDLuaAction*>;
  using BDLuaDelegateFuncBool = platform::Func<bool, BDLuaConditional*>;

  BDLuaDelegateActionVoid actionAwake;
  BDLuaDelegateActionVoid actionStart;
  BDLuaDelegateFuncTaskStatus actionOnUpdate;
  BDLuaDelegateActionVoid acitonLateUpdate;
  BDLuaDelegateActionVoid acitonFixedUpdate;
  BDLuaDelegateActionVoid actionOnEnd;
  BDLuaDelegateActionBool actionOnPaused;
  BDLuaDelegateActionVoid actionOnConditionalAbort;
  BDLuaDelegateFuncFloat actionGetPriority;
  BDLuaDelegateFuncFloat actionGetUtility;
  BDLuaDelegateActionVoid actionOnBehaviorRestart;
  BDLuaDelegateActionVoid actionOnBehaviorComplete;
  BDLuaDelegateActionVoid actionOnReset;
  BDLuaDelegateFuncBool conditionalOnUpdate;
  float updateInterval = 0.0f;

  // Built on first use from "BDFacade"; sets the manager's tick interval (`updateInterval`
  // seconds; every frame when it is not above 0 or not finite). Throws std::runtime_error
  // ("[BehaivorDesign]Get BDLuaFacade Fail!") when the table is missing or does not read
  // as a facade, or when no behaviour manager exists; nothing is kept then. A facade read
  // from a VM that has since closed is read again from the current one.
  static std::shared_ptr<BDLuaFacade> Instance();
  static std::shared_ptr<BDLuaFacade> _instance;

 private:
  platform::LuaRef m_Table;  // tells whether the VM it came from is still open
};

class BDLuaAction : public platform::behaviour::ActionTask {
 public:
  std::string actionName;
  std::vector<std::string> stringParams;
  std::vector<float> numParams;

  void OnAwake() override;
  void OnStart() override;
  platform::behaviour::TaskStatus OnUpdate() override;
  void OnLateUpdate() override;
  void OnFixedUpdate() override;
  void OnEnd() override;
  void OnPause(bool paused) override;
  void OnConditionalAbort() override;
  float GetPriority() override;
  float GetUtility() override;
  void OnBehaviorRestart() override;
  void OnBehaviorComplete() override;
  void OnReset() override;

  // The empty text / 0 for a negative index or one past the end.
  std::string GetStringParam(int index) const;
  float GetNumParam(int index) const;
  int IntParamsCount() const { return static_cast<int>(numParams.size()); }
  int StringParamsCount() const { return static_cast<int>(stringParams.size()); }

  bool ApplyFields(const nlohmann::json& fields, std::string& error) override;

 private:
  void Forward(BDLuaFacade::BDLuaDelegateActionVoid BDLuaFacade::*entry, const char* name);
};

class BDLuaConditional : public platform::behaviour::ConditionalTask {
 public:
  std::string conditionName;
  int intParam1 = 0;
  int intParam2 = 0;
  int intParam3 = 0;
  std::string strParam1;
  std::string strParam2;
  std::string strParam3;

  // The script's `conditionalOnUpdate(task)`: true Success, false Failure.
  platform::behaviour::TaskStatus OnUpdate() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) override;
};

class RandomRepeater : public platform::behaviour::DecoratorTask {
 public:
  int randomCountMin = 0;
  int randomCountMax = 0;
  bool endOnFailure = true;
  int count = 0;
  int executionCount = 0;
  platform::behaviour::TaskStatus executionStatus = platform::behaviour::TaskStatus::Inactive;

  // `count` from the engine's integer range [min, max) (equal bounds give that value; a
  // reversed range gives (max, min]); logs "executionCount:" and the count.
  void OnStart() override;
  bool CanExecute() const override;
  void OnChildExecuted(platform::behaviour::TaskStatus childStatus) override;
  void OnEnd() override;
  void OnReset() override;
  void OnConditionalAbortAt(int) override {}
  platform::behaviour::TaskStatus FinalStatus(platform::behaviour::TaskStatus) const override {
    return executionStatus == platform::behaviour::TaskStatus::Inactive ? platform::behaviour::TaskStatus::Success
                                                                        : executionStatus;
  }
  bool ApplyFields(const nlohmann::json& fields, std::string& error) override;
};

}  // namespace fv::behaviour_tasks

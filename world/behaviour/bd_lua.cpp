/*
 * Runs behaviour-tree tasks through functions supplied by Lua. Each forwarded event fetches the
 * shared facade, picks one delegate from it by member pointer, and calls that delegate with the
 * task itself as argument. The facade is built on demand from a global table and is dropped once
 * its VM has closed, so tasks must fetch it anew for each event instead of storing it. Task
 * settings arrive as JSON through one shared field loop. The repeater needs no script: it draws a
 * count at start and tracks its child's runs until the end.
 */
#include "world/behaviour/bd_lua.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "engine/lua/lua_script_mgr.h"
#include "platform/behaviour/behaviour_component.h"
#include "platform/core/console.h"
#include "platform/core/random.h"

namespace fv::behaviour_tasks {
namespace {

using platform::Console;
using platform::behaviour::TaskStatus;

constexpr const char* kFacadeFail = "[BehaivorDesign]Get BDLuaFacade Fail!";

// The facade, or null after writing why there is none.
std::shared_ptr<BDLuaFacade> Facade() {
  // Turns the exception into one log line, so a missing table never throws into the tree runtime.
  // Callers hold the returned shared pointer during the script call, which keeps the facade alive
  // even if `_instance` is replaced meanwhile.
  try {
    return BDLuaFacade::Instance();
  } catch (const std::exception& e) {
    Console::Error(e.what());
    return nullptr;
  }
}

// Picks one delegate by member pointer and logs its name if it is empty. The result points into
// `facade`, so the caller must keep its shared pointer until the delegate has returned.
template <class D>
const D* Entry(const BDLuaFacade& facade, D BDLuaFacade::*entry, const char* name) {
  const D& d = facade.*entry;
  if (d) return &d;
  Console::Error(std::string("[BehaivorDesign]BDLuaFacade.") + name + " is missing");
  return nullptr;
}

// Fields of a task's asset entry: each key must be one the task has.
template <class F>
bool EachField(const nlohmann::json& fields, const std::string& type, std::string& error, F take) {
  // Absent settings count as success and leave the task's defaults alone.
  if (fields.is_null()) return true;
  if (!fields.is_object()) {
    error = type + ": fields must be an object";
    return false;
  }
  for (const auto& [key, value] : fields.items()) {
    // `take` answers 1 for a stored value, 0 for a wrong type and a negative number for an unknown
    // key. The loop stops at the first bad key, and fields stored before it keep their new values.
    const int r = take(key, value);
    if (r < 0) {
      error = type + " has no field '" + key + "'";
      return false;
    }
    if (r == 0) {
      error = type + "." + key + " has the wrong type";
      return false;
    }
  }
  return true;
}

int TakeInt(const nlohmann::json& v, int& out) {
  // The range is tested on 64 bits before narrowing, so 2147483648 is refused instead of wrapping.
  // A JSON 3.0 is a floating-point number and is refused too.
  if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX) return 0;
  out = v.get<int>();
  return 1;
}

int TakeText(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return 0;
  out = v.get<std::string>();
  return 1;
}

}  // namespace

std::shared_ptr<BDLuaFacade> BDLuaFacade::_instance;

std::shared_ptr<BDLuaFacade> BDLuaFacade::Instance() {
  // `m_Table` loses its state when its VM closes, which makes this test fail and forces a new
  // read. The old facade is dropped before that read, so a throw below cannot leave delegates of a
  // closed VM in the cache.
  if (_instance && _instance->m_Table.State()) return _instance;
  _instance.reset();
  auto mgr = LuaScriptMgr::Instance();
  std::optional<BDLuaFacade> read = mgr->GetFromLua<std::optional<BDLuaFacade>>("BDFacade");
  auto* manager = platform::behaviour::BehaviourManager::instance();
  if (!read || !manager) throw std::runtime_error(kFacadeFail);
  // The table is fetched a second time as a plain reference, because the facade read above carries
  // only the bound fields and not this handle.
  read->m_Table = mgr->GetFromLua<platform::LuaRef>("BDFacade");
  _instance = std::make_shared<BDLuaFacade>(std::move(*read));
  // The interval is applied only when a facade is built. For example, 0.05 makes the manager tick
  // every 0.05 seconds, while 0, -1 or NaN selects every frame. Writing `updateInterval` later
  // does not reach the manager.
  const float seconds = _instance->updateInterval;
  if (std::isfinite(seconds) && seconds > 0.0f) {
    manager->set_updateInterval(platform::behaviour::UpdateIntervalType::SpecifySeconds);
    manager->set_updateIntervalSeconds(seconds);
  } else {
    manager->set_updateInterval(platform::behaviour::UpdateIntervalType::EveryFrame);
  }
  return _instance;
}

// Shared path of the events that take no argument and give no answer. `name` must match `entry`,
// since it is what the error line reports.
void BDLuaAction::Forward(BDLuaFacade::BDLuaDelegateActionVoid BDLuaFacade::*entry, const char* name) {
  std::shared_ptr<BDLuaFacade> f = Facade();
  if (!f) return;
  if (const auto* d = Entry(*f, entry, name)) (*d)(this);
}

void BDLuaAction::OnAwake() { Forward(&BDLuaFacade::actionAwake, "actionAwake"); }
void BDLuaAction::OnStart() { Forward(&BDLuaFacade::actionStart, "actionStart"); }
// The spelling of this entry and the next is also the name they are bound under for Lua, so
// member, binding and script table have to change together.
void BDLuaAction::OnLateUpdate() { Forward(&BDLuaFacade::acitonLateUpdate, "acitonLateUpdate"); }
void BDLuaAction::OnFixedUpdate() { Forward(&BDLuaFacade::acitonFixedUpdate, "acitonFixedUpdate"); }
void BDLuaAction::OnEnd() { Forward(&BDLuaFacade::actionOnEnd, "actionOnEnd"); }
void BDLuaAction::OnConditionalAbort() { Forward(&BDLuaFacade::actionOnConditionalAbort, "actionOnConditionalAbort"); }
void BDLuaAction::OnBehaviorRestart() { Forward(&BDLuaFacade::actionOnBehaviorRestart, "actionOnBehaviorRestart"); }
void BDLuaAction::OnBehaviorComplete() { Forward(&BDLuaFacade::actionOnBehaviorComplete, "actionOnBehaviorComplete"); }
void BDLuaAction::OnReset() { Forward(&BDLuaFacade::actionOnReset, "actionOnReset"); }

void BDLuaAction::OnPause(bool paused) {
  std::shared_ptr<BDLuaFacade> f = Facade();
  if (!f) return;
  if (const auto* d = Entry(*f, &BDLuaFacade::actionOnPaused, "actionOnPaused")) (*d)(this, paused);
}

TaskStatus BDLuaAction::OnUpdate() {
  std::shared_ptr<BDLuaFacade> f = Facade();
  if (!f) return TaskStatus::Failure;
  const auto* d = Entry(*f, &BDLuaFacade::actionOnUpdate, "actionOnUpdate");
  if (!d) return TaskStatus::Failure;
  const std::any answer = (*d)(this);
  std::optional<std::int64_t> n;
  // A Lua number may arrive as an integer or as a double. A whole double such as 2.0 is accepted
  // and becomes 2, while 2.5 and NaN fail the floor test. The limit of 16 keeps infinity and huge
  // values away from the integer cast, where they would be undefined.
  if (const auto* i = std::any_cast<std::int64_t>(&answer)) {
    n = *i;
  } else if (const auto* x = std::any_cast<double>(&answer); x && std::floor(*x) == *x && std::fabs(*x) < 16) {
    n = static_cast<std::int64_t>(*x);
  }
  // Only 0 to 3 may be cast to a status. Nil, a string or a 7 ends in the error below, with the
  // action's name to help find the script.
  if (n && *n >= 0 && *n <= 3) return static_cast<TaskStatus>(*n);
  Console::Error("[BehaivorDesign]actionOnUpdate of '" + actionName +
                 "' gave no task status (0 to 3); the task fails");
  return TaskStatus::Failure;
}

float BDLuaAction::GetPriority() {
  std::shared_ptr<BDLuaFacade> f = Facade();
  if (!f) return 0.0f;
  const auto* d = Entry(*f, &BDLuaFacade::actionGetPriority, "actionGetPriority");
  return d ? (*d)(this) : 0.0f;
}

float BDLuaAction::GetUtility() {
  std::shared_ptr<BDLuaFacade> f = Facade();
  if (!f) return 0.0f;
  const auto* d = Entry(*f, &BDLuaFacade::actionGetUtility, "actionGetUtility");
  return d ? (*d)(this) : 0.0f;
}

std::string BDLuaAction::GetStringParam(int index) const {
  // Indexes start at 0 here, unlike Lua lists: with two parameters, 0 and 1 are valid and 2 gives
  // the empty text.
  if (index < 0 || index >= static_cast<int>(stringParams.size())) return {};
  return stringParams[static_cast<std::size_t>(index)];
}

float BDLuaAction::GetNumParam(int index) const {
  if (index < 0 || index >= static_cast<int>(numParams.size())) return 0.0f;
  return numParams[static_cast<std::size_t>(index)];
}

bool BDLuaAction::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return EachField(fields, "BDLuaAction", error, [this](const std::string& key, const nlohmann::json& v) {
    if (key == "actionName") return TakeText(v, actionName);
    if (key == "stringParams") {
      if (!v.is_array()) return 0;
      // The list is replaced, not extended. A bad element stops the copy midway: ["a", 3] leaves
      // just "a" and reports a wrong type.
      stringParams.clear();
      for (const auto& e : v) {
        if (!e.is_string()) return 0;
        stringParams.push_back(e.get<std::string>());
      }
      return 1;
    }
    if (key == "numParams") {
      if (!v.is_array()) return 0;
      numParams.clear();
      for (const auto& e : v) {
        if (!e.is_number()) return 0;
        numParams.push_back(e.get<float>());
      }
      return 1;
    }
    return -1;
  });
}

TaskStatus BDLuaConditional::OnUpdate() {
  std::shared_ptr<BDLuaFacade> f = Facade();
  if (!f) return TaskStatus::Failure;
  const auto* d = Entry(*f, &BDLuaFacade::conditionalOnUpdate, "conditionalOnUpdate");
  if (!d) return TaskStatus::Failure;
  // A script's false and a missing facade both come out as Failure; only the logged error tells
  // them apart.
  return (*d)(this) ? TaskStatus::Success : TaskStatus::Failure;
}

bool BDLuaConditional::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return EachField(fields, "BDLuaConditional", error, [this](const std::string& key, const nlohmann::json& v) {
    if (key == "conditionName") return TakeText(v, conditionName);
    if (key == "intParam1") return TakeInt(v, intParam1);
    if (key == "intParam2") return TakeInt(v, intParam2);
    if (key == "intParam3") return TakeInt(v, intParam3);
    if (key == "strParam1") return TakeText(v, strParam1);
    if (key == "strParam2") return TakeText(v, strParam2);
    if (key == "strParam3") return TakeText(v, strParam3);
    return -1;
  });
}

void RandomRepeater::OnStart() {
  count = platform::Random::Range(randomCountMin, randomCountMax);
  Console::Info("executionCount:" + std::to_string(count));
}

bool RandomRepeater::CanExecute() const {
  // With `count` 3 the child runs at `executionCount` 0, 1 and 2. A count of 0 or less never runs
  // it, and `FinalStatus` then gives Success because the status is still Inactive. With
  // `endOnFailure` set, one failed run ends the loop early.
  return executionCount < count && (!endOnFailure || executionStatus != TaskStatus::Failure);
}

void RandomRepeater::OnChildExecuted(TaskStatus childStatus) {
  ++executionCount;
  executionStatus = childStatus;
}

void RandomRepeater::OnEnd() {
  executionCount = 0;
  // Going back to Inactive matters for the next run, because a leftover Failure would block
  // `CanExecute` from the outset. After this call `FinalStatus` no longer reflects the child's
  // last result.
  executionStatus = TaskStatus::Inactive;
  count = 0;
}

void RandomRepeater::OnReset() {
  executionCount = 0;
  // Restores the default of this option; the two random bounds keep their values.
  endOnFailure = true;
}

bool RandomRepeater::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return EachField(fields, "RandomRepeater", error, [this](const std::string& key, const nlohmann::json& v) {
    if (key == "randomCountMin") return TakeInt(v, randomCountMin);
    if (key == "randomCountMax") return TakeInt(v, randomCountMax);
    if (key == "endOnFailure") {
      if (!v.is_boolean()) return 0;
      endOnFailure = v.get<bool>();
      return 1;
    }
    return -1;
  });
}

}  // namespace fv::behaviour_tasks

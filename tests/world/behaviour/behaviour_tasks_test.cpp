/*
 * Runs behaviour trees whose leaf tasks call functions of the Lua table BDFacade, and checks which
 * events arrive, in what order and on which tick. A tick goes from the manager or a direct call
 * through the tree to a task, then through BDLuaFacade into Lua, where the test's functions add to
 * a log that Take reads and empties. The facade object is static and keeps what it read from the
 * table, so the table has to be defined before the first event that should succeed. Building the
 * facade also sets the manager's update interval, which is why a manager must exist by then.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/lua_script_mgr.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/behaviour/behaviour_component.h"
#include "platform/behaviour/tree_asset.h"
#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "world/behaviour/bd_lua.h"
#include "world/behaviour/behaviour_tree.h"

namespace fv::behaviour_tasks::test {
namespace {

using platform::ConsoleCapture;
using platform::LogType;
using platform::behaviour::BehaviourManager;
using platform::behaviour::TaskStatus;
using platform::behaviour::UpdateIntervalType;

// The facade the scripts provide: every event appends "name:event" to `log`; updates answer
// `answers[name]` (Success when unset), the conditional answers `cond`.
constexpr const char* kFacade = R"(
  log, late, fixed = {}, 0, 0
  answers = {}
  cond = true
  local function rec(s) log[#log + 1] = s end
  BDFacade = {
    actionAwake = function(t) rec(t.actionName .. ':awake') end,
    actionStart = function(t) rec(t.actionName .. ':start') end,
    actionOnUpdate = function(t)
      rec(t.actionName .. ':update')
      local a = answers[t.actionName]
      if a == nil then return TaskStatus.Success end
      return a
    end,
    acitonLateUpdate = function(t) late = late + 1 end,
    acitonFixedUpdate = function(t) fixed = fixed + 1 end,
    actionOnEnd = function(t) rec(t.actionName .. ':end') end,
    actionOnPaused = function(t, p) rec(t.actionName .. ':paused=' .. tostring(p)) end,
    actionOnConditionalAbort = function(t) rec(t.actionName .. ':abort') end,
    actionGetPriority = function(t) return t:GetNumParam(0) end,
    actionGetUtility = function(t) return t:GetNumParam(1) end,
    actionOnBehaviorRestart = function(t) rec(t.actionName .. ':restart') end,
    actionOnBehaviorComplete = function(t) rec(t.actionName .. ':complete') end,
    actionOnReset = function(t) rec(t.actionName .. ':reset') end,
    conditionalOnUpdate = function(c) rec(c.conditionName .. ':cond'); return cond end,
    updateInterval = 0.5,
  }
  function take()
    local s = table.concat(log, ' ')
    log = {}
    return s
  end
)";

// A conditional guarding (Self) a random repeat of "eat", then "sleep".
constexpr const char* kTree = R"({
  "name": "cat",
  "root": {"type": "Sequence", "fields": {"abortType": "Self"}, "children": [
    {"type": "BDLuaConditional", "name": "ready", "fields": {"conditionName": "ready", "intParam1": 4, "strParam2": "x"}},
    {"type": "RandomRepeater", "name": "repeat", "fields": {"randomCountMin": 3, "randomCountMax": 3}, "children": [
      {"type": "BDLuaAction", "name": "eat",
       "fields": {"actionName": "eat", "stringParams": ["a", "b", "c"], "numParams": [1.5, 2]}}
    ]},
    {"type": "BDLuaAction", "name": "sleep", "fields": {"actionName": "sleep"}}
  ]}
})";

// Gives each test a Lua VM, a runtime with fixed timing and one scene object to carry trees. The
// Lua globals `cat` and `tree` name the same object and component the C++ side holds.
class BehaviourTasks : public ::testing::Test {
 protected:
  BehaviourTasks() {
    platform::Console::SetEcho(false);
    RegisterBehaviourTasks();
    // The facade is static, so one left by an earlier test would still hold functions from that
    // test's VM.
    BDLuaFacade::_instance.reset();
    mgr = LuaScriptMgr::Instance();
    // A frame lasts 0.25 s and a fixed step 0.125 s, so the facade's 0.5 s interval is two frames
    // and every frame holds two fixed steps. These values are exact in binary, so the frame counts
    // in the tests do not drift.
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = 0.25});
    platform::Time::set_fixedDeltaTime(0.125f);
    platform::Random::InitState(7);
    host = platform::SceneObject::Create("cat");
  }
  ~BehaviourTasks() override {
    runtime.reset();  // the trees end while the VM still runs
    // Reset after the runtime, because the closing events of the trees may build the facade again,
    // and before the VM whose functions it holds is destroyed.
    BDLuaFacade::_instance.reset();
    mgr->Destroy();
  }
  void Lua(const std::string& code) { mgr->DoString(code, "=test"); }
  // Evaluates a Lua expression by way of the global `_r`. The value passes through tostring, so
  // numbers compare as text ("0.5") and nil gives "nil"; "?" means no string came back.
  std::string Str(const std::string& expr) {
    Lua("_r = tostring(" + expr + ")");
    return mgr->Env().GetGlobal<std::string>("_r").value_or("?");
  }
  // Reading also empties the log, so each result holds just the events since the previous call.
  std::string Take() { return Str("take()"); }
  // A tree component placed as content places it, switched on by the scripts.
  BehaviourTree* Place(const std::string& tree) {
    return PlaceWith(R"({"startWhenEnabled": false, "tree": )" + tree + "}");
  }
  // Makes the component from JSON, hands its ownership to the host and returns a borrowed pointer.
  BehaviourTree* PlaceWith(const std::string& fields) {
    std::string error;
    auto made = platform::ComponentFactory::Create("BehaviourTree", nlohmann::json::parse(fields), error);
    EXPECT_TRUE(made) << error;
    auto* b = static_cast<BehaviourTree*>(host->AddComponent(std::move(made)));
    mgr->Env().SetGlobal<platform::SceneObject*>("cat", host);
    // With startWhenEnabled false the tree must still be off here, so that the later
    // SetEnable(true) counts as a change.
    Lua("tree = cat:GetComponent('BehaviourTree'); assert(tree and not tree.m_AIEnabled)");
    return b;
  }
  // Steps whole frames; whether a tree ticks in a given frame depends on the manager's interval.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime->Step();
  }

  // Members are destroyed in reverse order, so the capture outlasts the VM and the runtime and
  // still receives what they log while ending.
  ConsoleCapture console;
  std::shared_ptr<LuaScriptMgr> mgr;
  // Held by pointer so that it can be ended early: the destructor does so before the VM goes, and
  // one test swaps in a fresh runtime.
  std::unique_ptr<platform::Runtime> runtime;
  platform::SceneObject* host = nullptr;
};

// The whole road from the scripts: the events in order, a tick every 0.5 s (two frames),
// late and fixed updates every frame and fixed step, `SetEnable(true)` twice starting once.
TEST_F(BehaviourTasks, ATreeOfScriptTasksRunsOnTheFacadesInterval) {
  platform::Resources::AddBuiltIn("Trees/cat", [] { return std::make_unique<platform::TextAsset>("cat", kTree); });
  Lua(kFacade);
  // Keeps "sleep" running once reached; the default answer, Success, would finish the tree on the
  // third tick.
  Lua("answers.sleep = TaskStatus.Running");
  BehaviourTree* b = PlaceWith(R"({"startWhenEnabled": false, "treeAsset": "Trees/cat"})");
  Lua("tree:SetEnable(true); tree:SetEnable(true)");
  // Waking happens inside SetEnable, before any frame, and reaches "sleep" too although its turn
  // is far off. The second SetEnable adds nothing.
  EXPECT_EQ(Take(), "eat:awake sleep:awake");
  EXPECT_TRUE(b->m_AIEnabled);
  EXPECT_TRUE(b->enabled());
  ASSERT_NE(BehaviourManager::instance(), nullptr);
  // Nothing in the test sets this interval: the first awake built the facade, which passed its
  // updateInterval on to the manager.
  EXPECT_EQ(BehaviourManager::instance()->updateInterval(), UpdateIntervalType::SpecifySeconds);
  EXPECT_EQ(BehaviourManager::instance()->updateIntervalSeconds(), 0.5f);
  // One pass of the repeater's child per tick, ticks two frames apart.
  const std::vector<std::string> ticks = {
      "ready:cond eat:start eat:update eat:end",
      "ready:cond eat:start eat:update eat:end",
      "ready:cond eat:start eat:update eat:end sleep:start sleep:update",
  };
  Frames(1);
  EXPECT_EQ(Take(), ticks[0]);
  // Both bounds in the tree are 3, so the count drawn does not depend on the seed.
  EXPECT_TRUE(console.Contains("executionCount:3"));
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    SCOPED_TRACE(i);
    // The first frame after a tick brings the time to 0.25 s and must stay silent; the second
    // reaches 0.5 s and ticks. On the third tick the repeater is done, so the sequence goes on to
    // "sleep" within that same tick.
    Frames(1);
    EXPECT_EQ(Take(), "");
    Frames(1);
    EXPECT_EQ(Take(), ticks[i]);
  }
  // "sleep" runs: each tick the guard is asked again (Self abort) and sleep updates.
  Lua("late, fixed = 0, 0");
  // Four frames make 1 s: two ticks of the tree, but four late updates and 1 / 0.125 = 8 fixed
  // updates, since these do not wait for the interval.
  Frames(4);
  EXPECT_EQ(Take(), "ready:cond sleep:update ready:cond sleep:update");
  EXPECT_EQ(Str("late"), "4");
  EXPECT_EQ(Str("fixed"), "8");
  // The guard turns false: sleep is cut short and the tree fails and completes.
  Lua("cond = false");
  Frames(2);
  // The guard is asked twice in one tick. The first answer cuts "sleep" short; the sequence then
  // starts over from its first child, the guard says no again, and that fails the tree.
  EXPECT_EQ(Take(), "ready:cond sleep:abort sleep:end ready:cond eat:complete sleep:complete");
  EXPECT_FALSE(b->IsRunning());
  EXPECT_EQ(b->ExecutionStatus(), TaskStatus::Failure);
  // Scripts see the status as a plain number, and Failure is 1.
  EXPECT_EQ(Str("tree.ExecutionStatus"), "1");
  // No error on the whole road.
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
}

// SetEnable(false) pauses (`pause` set) or stops the tree, once per change; SetEnable(true)
// resumes the paused tree where it was.
TEST_F(BehaviourTasks, SetEnablePausesAndResumes) {
  Lua(kFacade);
  // Holds the repeater in its first pass, so there is a task under way to pause.
  Lua("answers.eat = TaskStatus.Running");
  BehaviourTree* b = Place(kTree);
  Lua("tree:SetEnable(true)");
  Frames(1);
  EXPECT_EQ(Take(), "eat:awake sleep:awake ready:cond eat:start eat:update");
  Lua("tree:SetEnable(false); tree:SetEnable(false)");
  // Each script action hears of the pause once, even "sleep", which has not started; the second
  // SetEnable(false) is no change.
  EXPECT_EQ(Take(), "eat:paused=true sleep:paused=true");
  EXPECT_FALSE(b->enabled());
  EXPECT_TRUE(b->IsPaused());
  // Four frames span two intervals, so a tree still ticking would have logged something.
  Frames(4);
  EXPECT_EQ(Take(), "");
  Lua("tree:SetEnable(true)");
  EXPECT_EQ(Take(), "eat:paused=false sleep:paused=false");
  EXPECT_TRUE(b->enabled());
  Frames(2);
  // An update with no new start shows that "eat" went on where it was. The guard is asked again
  // first because of the Self abort.
  EXPECT_EQ(Take(), "ready:cond eat:update");
  // Without `pause`, switching off stops the tree; on again starts it afresh.
  Lua("tree.pause = false; tree:SetEnable(false)");
  // The running task is ended before the complete events go out, and those also reach "sleep",
  // which never ran.
  EXPECT_EQ(Take(), "eat:end eat:complete sleep:complete");
  EXPECT_FALSE(b->IsRunning());
  Lua("tree:SetEnable(true)");
  // The tasks are kept across a stop, so the second run begins with restart events rather than a
  // new awake.
  EXPECT_EQ(Take(), "eat:restart sleep:restart");
  EXPECT_TRUE(b->IsRunning());
}

// Until the scripts define "BDFacade", every task event writes the error line and fails
// (nothing is kept); once the table exists the next event reads it.
TEST_F(BehaviourTasks, TheTableMissingThenDefined) {
  BehaviourTree* b = Place(kTree);
  Lua("tree:SetEnable(true)");
  // Nothing is kept from a failed build, so the second awake tries again and writes its own error
  // line.
  EXPECT_EQ(console.Messages(LogType::Error).size(), 2u);  // two awakes
  for (const std::string& m : console.Messages(LogType::Error)) EXPECT_EQ(m, "[BehaivorDesign]Get BDLuaFacade Fail!");
  Frames(1);  // the conditional fails: the tree fails
  EXPECT_FALSE(b->IsRunning());
  EXPECT_EQ(b->ExecutionStatus(), TaskStatus::Failure);
  EXPECT_FALSE(BDLuaFacade::_instance);
  // The script reads Instance directly here. pcall returns false and the message, and select(2,
  // ...) passes on the message.
  EXPECT_NE(Str("select(2, pcall(function() return BDLuaFacade.Instance end))").find("Get BDLuaFacade Fail!"),
            std::string::npos);
  Lua(kFacade);
  // The tree has failed but its switch is still on, so it must go off before SetEnable(true)
  // counts as a change. Clearing `pause` makes that a stop.
  Lua("tree.pause = false; tree:SetEnable(false); tree:SetEnable(true)");
  // The tasks already had their awake while the table was missing, and it is not repeated for
  // them.
  EXPECT_EQ(Take(), "eat:restart sleep:restart");
  Frames(1);
  EXPECT_EQ(Take(), "ready:cond eat:start eat:update eat:end");
  EXPECT_TRUE(BDLuaFacade::_instance);
  EXPECT_EQ(Str("BDLuaFacade.Instance.updateInterval"), "0.5");
}

// What the facade makes of each kind of answer and entry.
TEST_F(BehaviourTasks, FacadeEdgeCases) {
  struct Case {
    const char* name;
    const char* setup;       // after the facade is defined, before the tree starts
    TaskStatus eat;          // how "eat" ends
    // Looked for inside the first error line, so a row may give just part of the message.
    const char* error;       // the error line written, or ""
    UpdateIntervalType interval;
  };
  // A missing answer means Success because the test's own actionOnUpdate says so. Whole floats
  // pass as status numbers, so 1.0 is Failure, while 2.5 is refused instead of rounded. An entry
  // that is absent costs an error line and the task carries on; one of the wrong type fails the
  // whole facade, so the interval stays at EveryFrame.
  const Case cases[] = {
      {"a status number", "", TaskStatus::Success, "", UpdateIntervalType::SpecifySeconds},
      {"a whole float", "answers.eat = 1.0", TaskStatus::Failure, "", UpdateIntervalType::SpecifySeconds},
      {"Inactive passes on", "answers.eat = 0", TaskStatus::Inactive, "", UpdateIntervalType::SpecifySeconds},
      {"out of range", "answers.eat = 7", TaskStatus::Failure,
       "[BehaivorDesign]actionOnUpdate of 'eat' gave no task status (0 to 3); the task fails",
       UpdateIntervalType::SpecifySeconds},
      {"not a number", "answers.eat = 'run'", TaskStatus::Failure, "actionOnUpdate of 'eat' gave no task status",
       UpdateIntervalType::SpecifySeconds},
      {"a fraction", "answers.eat = 2.5", TaskStatus::Failure, "actionOnUpdate of 'eat' gave no task status",
       UpdateIntervalType::SpecifySeconds},
      {"an entry left out", "BDFacade.actionStart = nil", TaskStatus::Success,
       "[BehaivorDesign]BDLuaFacade.actionStart is missing", UpdateIntervalType::SpecifySeconds},
      {"a zero interval", "BDFacade.updateInterval = 0", TaskStatus::Success, "", UpdateIntervalType::EveryFrame},
      {"a negative interval", "BDFacade.updateInterval = -1", TaskStatus::Success, "", UpdateIntervalType::EveryFrame},
      {"a non-finite interval", "BDFacade.updateInterval = 0/0", TaskStatus::Success, "", UpdateIntervalType::EveryFrame},
      {"an entry that is no function", "BDFacade.actionEnd = nil; BDFacade.actionStart = 5", TaskStatus::Failure,
       "[BehaivorDesign]Get BDLuaFacade Fail!", UpdateIntervalType::EveryFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropping the facade makes this row read its own table, and clearing the console keeps the
    // errors of earlier rows out of the checks.
    BDLuaFacade::_instance.reset();
    console.Clear();
    Lua(kFacade);
    Lua(c.setup);
    std::string error;
    auto asset = platform::behaviour::TreeAsset::ParseText(
        R"({"root": {"type": "Sequence", "children": [{"type": "BDLuaAction", "fields": {"actionName": "eat"}}]}})",
        error);
    ASSERT_TRUE(asset) << error;
    auto* b = host->AddComponent<platform::behaviour::BehaviourComponent>();
    // Starting is left to EnableBehavior below, once the manager's interval has been put back.
    // Otherwise the facade could set its interval first and have it overwritten.
    b->startWhenEnabled = false;
    b->SetTree(asset);
    // The manager's interval is what the facade set; start from every frame.
    platform::behaviour::BehaviourManager::Ensure().set_updateInterval(UpdateIntervalType::EveryFrame);
    // Enabling wakes the task, which builds the facade and sets the interval. The tick is then
    // made by hand, so no frame has to pass.
    b->EnableBehavior();
    b->Tick();
    // Tasks are numbered from the root, so the sequence is 0 and "eat" is 1.
    EXPECT_EQ(b->TaskAt(1)->status(), c.eat);
    const auto errors = console.Messages(LogType::Error);
    if (*c.error) {
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    } else {
      // The streamed part is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
    EXPECT_EQ(BehaviourManager::instance()->updateInterval(), c.interval);
    // Removes this row's tree from the host, so it takes no part in the rows that follow.
    platform::Object::DestroyImmediate(b);
  }
}

// The table is read once: replacing an entry later changes nothing, while the function read
// still runs as it is (its upvalues and the globals it reads).
TEST_F(BehaviourTasks, TheTableIsReadOnce) {
  Lua(kFacade);
  Place(kTree);
  // The awake events read the table here, so the replacement below comes too late to be picked up.
  Lua("tree:SetEnable(true)");
  Take();
  Lua("BDFacade.actionStart = function(t) log[#log + 1] = 'new start' end; cond = true");
  Frames(1);
  // "eat:start" comes from the function that was kept. It looks up the global `log` at each call,
  // so it writes to the new table that take() put there.
  EXPECT_EQ(Take(), "ready:cond eat:start eat:update eat:end");
  Lua("assert(BDLuaFacade.Instance == BDLuaFacade.Instance)");
  // No manager yet when the facade is first built: building fails, nothing is kept.
  runtime.reset();  // the trees end (their events may read the table again)
  // Comes after the runtime's end, since a closing event could build the facade again and leave it
  // set.
  BDLuaFacade::_instance.reset();
  runtime = std::make_unique<platform::Runtime>();
  EXPECT_EQ(BehaviourManager::instance(), nullptr);
  // The table is still defined, so the missing manager is what makes the build fail.
  EXPECT_THROW(BDLuaFacade::Instance(), std::runtime_error);
  EXPECT_FALSE(BDLuaFacade::_instance);
}

// The parameters as scripts read them, and the conditional's fields both ways.
TEST_F(BehaviourTasks, TaskParametersFromScripts) {
  Lua(kFacade);
  Place(kTree);
  Lua("tree:SetEnable(true)");
  // An index outside the list gives 0 or an empty string instead of an error. IntParamsCount
  // counts the entries of numParams, here 1.5 and 2. The repeater's count is still 0, as it has
  // not run yet.
  Lua(R"(
    local eat, ready, rep = tree:FindTask('eat'), tree:FindTask('ready'), tree:FindTask('repeat')
    assert(eat.actionName == 'eat' and eat.friendlyName == 'eat')
    assert(eat:GetNumParam(-1) == 0 and eat:GetNumParam(0) == 1.5 and eat:GetNumParam(2) == 0)
    assert(eat:GetStringParam(5) == '' and eat:GetStringParam(-1) == '' and eat:GetStringParam(1) == 'b')
    assert(eat.IntParamsCount == 2 and eat.StringParamsCount == 3)
    local sleep = tree:FindTask('sleep')
    assert(sleep.IntParamsCount == 0 and sleep.StringParamsCount == 0 and sleep:GetStringParam(0) == '')
    assert(ready.intParam1 == 4 and ready.strParam2 == 'x' and ready.intParam2 == 0)
    ready.intParam2 = 9; ready.strParam3 = 'y'
    assert(ready.intParam2 == 9 and ready.strParam3 == 'y')
    assert(rep.randomCountMin == 3 and rep.endOnFailure == true and rep.count == 0)
    eat.actionName = 'chew'
    assert(eat.actionName == 'chew')
  )");
  Frames(1);
  // The awake event went out under the old name; later events read actionName afresh and say
  // "chew".
  EXPECT_EQ(Take(), "eat:awake sleep:awake ready:cond chew:start chew:update chew:end");
  // The count drawn is 3, and one tick has used up one pass of it.
  Lua("assert(tree:FindTask('repeat').count == 3 and tree:FindTask('repeat').executionCount == 1)");
}

// The repeater's count and its stop on failure, over many seeds.
class Counter : public platform::behaviour::ActionTask {
 public:
  // Static, because the tree makes its own Counter from the type name and the test holds no
  // pointer to it. Both must be set before each run.
  static inline int runs = 0;
  static inline TaskStatus answer = TaskStatus::Success;
  TaskStatus OnUpdate() override {
    ++runs;
    return answer;
  }
};

TEST_F(BehaviourTasks, RandomRepeaterCounts) {
  // Must come before ParseText, which refuses task types it does not know.
  platform::behaviour::TaskTypes::Register<Counter>("Counter");
  struct Case {
    const char* name;
    int min, max;
    bool endOnFailure;
    TaskStatus answer;
    int lowest, highest;  // runs of the child
  };
  // The first bound can be drawn and the second cannot, whichever is larger: 2 to 5 gives 2, 3 or
  // 4, and 5 to 2 gives 5, 4 or 3. Equal bounds give that number itself.
  const Case cases[] = {
      {"2 to 5", 2, 5, true, TaskStatus::Success, 2, 4},
      {"equal bounds", 3, 3, true, TaskStatus::Success, 3, 3},
      {"reversed", 5, 2, true, TaskStatus::Success, 3, 5},
      {"a failure ends at once", 2, 5, true, TaskStatus::Failure, 1, 1},
      {"failures go on without endOnFailure", 3, 3, false, TaskStatus::Failure, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> seen(8, 0);
    // Each seed makes one draw, and fixed seeds give the same draws on every run, so the check
    // below that every count turns up is repeatable.
    for (int seed = 0; seed < 60; ++seed) {
      platform::Random::InitState(seed);
      std::string error;
      auto asset = platform::behaviour::TreeAsset::ParseText(
          R"({"root": {"type": "RandomRepeater", "fields": {"randomCountMin": )" + std::to_string(c.min) +
              R"(, "randomCountMax": )" + std::to_string(c.max) + R"(, "endOnFailure": )" +
              (c.endOnFailure ? "true" : "false") + R"(}, "children": [{"type": "Counter"}]}})",
          error);
      ASSERT_TRUE(asset) << error;
      // No owner is passed, so neither a component nor the manager ticks this tree; the loop below
      // does.
      platform::behaviour::TreeInstance tree(asset->Instantiate(error), nullptr);
      Counter::runs = 0;
      Counter::answer = c.answer;
      tree.Start();
      int ticks = 0;
      // Each tick makes one pass of the child, so five ticks are enough for the largest count. The
      // cap of 20 ends the loop if the repeater never finishes.
      while (tree.Tick() == TaskStatus::Running && ++ticks < 20) {
      }
      EXPECT_EQ(tree.executionStatus(), c.answer);
      // These are ASSERTs because the count becomes an index into `seen` just below, which has
      // room for 0 to 7.
      ASSERT_GE(Counter::runs, c.lowest);
      ASSERT_LE(Counter::runs, c.highest);
      ++seen[static_cast<std::size_t>(Counter::runs)];
    }
    // The bounds above show that no count falls outside the range; this shows that every count
    // inside it occurs.
    for (int n = c.lowest; n <= c.highest; ++n) EXPECT_GT(seen[static_cast<std::size_t>(n)], 0) << n;
  }
  // A conditional that answers true is a success in the same tick.
  Lua(kFacade);
  std::string error;
  auto asset = platform::behaviour::TreeAsset::ParseText(R"({"root": {"type": "BDLuaConditional"}})", error);
  ASSERT_TRUE(asset) << error;
  // The conditional builds the facade on its tick, and that throws when there is no manager. No
  // component has been enabled in this test to bring one about.
  platform::behaviour::BehaviourManager::Ensure();
  platform::behaviour::TreeInstance tree(asset->Instantiate(error), nullptr);
  tree.Start();
  EXPECT_EQ(tree.Tick(), TaskStatus::Success);
}

// Content places the component with its flags; a copy keeps its settings and tree.
TEST_F(BehaviourTasks, ContentFieldsAndCopies) {
  std::string error;
  // The component is not added to an object, so its settings can be read without the tree
  // starting.
  auto made = platform::ComponentFactory::Create(
      "BehaviourTree",
      nlohmann::json::parse(std::string(R"({"pause": false, "mSwitch": true, "restartWhenComplete": true, "tree": )") +
                            kTree + "}"),
      error);
  ASSERT_TRUE(made) << error;
  auto* b = static_cast<BehaviourTree*>(made.get());
  EXPECT_FALSE(b->pause);
  EXPECT_TRUE(b->mSwitch);
  EXPECT_TRUE(b->restartWhenComplete);
  ASSERT_TRUE(b->tree());
  // The sequence, the conditional, the repeater and the two actions.
  EXPECT_EQ(b->tree()->TaskCount(), 5u);
  auto copy = made->Clone();
  auto* c = dynamic_cast<BehaviourTree*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->pause);
  // Both components hold the same tree asset; the copy does not parse or duplicate it.
  EXPECT_EQ(c->tree(), b->tree());
  struct Bad {
    const char* fields;
    const char* error;
  };
  // Faults inside the tree make the whole component fail, and the message names the task type and
  // field. The repeater's `count` can be read by scripts but not set by content, and 1.5 is
  // refused for an integer field instead of being cut to 1.
  const Bad bad[] = {
      {R"({"pause": 1})", "BehaviourTree.pause must be true or false"},
      {R"({"speed": 1})", "BehaviourTree has no field 'speed'"},
      {R"({"tree": {"root": {"type": "BDLuaAction", "fields": {"actionName": 3}}}})", "BDLuaAction.actionName has the wrong type"},
      {R"({"tree": {"root": {"type": "RandomRepeater", "fields": {"count": 3}, "children": [{"type": "Sequence"}]}}})",
       "RandomRepeater has no field 'count'"},
      {R"({"tree": {"root": {"type": "BDLuaConditional", "fields": {"intParam1": 1.5}}}})",
       "BDLuaConditional.intParam1 has the wrong type"},
  };
  for (const Bad& x : bad) {
    SCOPED_TRACE(x.fields);
    // Without this, a message from the previous row could satisfy the check.
    error.clear();
    EXPECT_FALSE(platform::ComponentFactory::Create("BehaviourTree", nlohmann::json::parse(x.fields), error));
    EXPECT_NE(error.find(x.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace fv::behaviour_tasks::test

namespace fv::behaviour_tasks::test {
namespace {

// The runtime's own members as scripts use them: a tree set from text, manual ticks, the
// completion event, pausing and the manager's interval.
TEST_F(BehaviourTasks, TheRuntimeFromScripts) {
  Lua(kFacade);
  Place(kTree);
  // SetTreeText only stores the tree: TaskCount is 0 and there is no manager until EnableBehavior.
  // The refused text leaves the earlier one in place, so enabling gives three tasks. Setting the
  // interval to Manual comes after enabling, because waking the tasks builds the facade, which
  // sets its own. Ticking a paused tree answers Running but updates nothing, and a finished tree
  // leaves the manager's count.
  Lua(R"(
    ends = {}
    tree.OnBehaviorEnd:Add(function(s) ends[#ends + 1] = s end)
    assert(tree:SetTreeText('{"root": {"type": "Sequence", "children": [' ..
      '{"type": "BDLuaAction", "name": "one", "fields": {"actionName": "one"}},' ..
      '{"type": "BDLuaAction", "name": "two", "fields": {"actionName": "two"}}]}}'))
    assert(not tree:SetTreeText('{"root": {"type": "Nope"}}'))
    assert(BehaviourManager.instance == nil and tree.TaskCount == 0)
    tree:EnableBehavior()
    local m = BehaviourManager.instance
    assert(m and m.BehaviourCount == 1)
    assert(m.updateInterval == UpdateIntervalType.SpecifySeconds and m.updateIntervalSeconds == 0.5)
    m.updateInterval = UpdateIntervalType.Manual
    assert(tree.TaskCount == 3 and tree.IsRunning and not tree.IsPaused)
    local one = tree:TaskAt(1)
    assert(one.actionName == 'one' and one.id == 1 and one.typeName == 'BDLuaAction')
    assert(one.Owner == tree and one.gameObject == cat and tree:TaskAt(0).typeName == 'Sequence')
    assert(tree:TaskAt(3) == nil and tree:TaskAt(-1) == nil and tree:FindTask('none') == nil)
    answers.two = TaskStatus.Running
    assert(tree:Tick() == TaskStatus.Running and one.status == TaskStatus.Success)
    assert(tree:FindTask('two').status == TaskStatus.Running)
    tree:DisableBehavior(true)
    assert(tree.IsPaused and tree:Tick() == TaskStatus.Running)
    tree:EnableBehavior()
    answers.two = TaskStatus.Failure
    m:Tick()
    assert(#ends == 1 and ends[1] == TaskStatus.Failure and tree.ExecutionStatus == TaskStatus.Failure)
    assert(m.BehaviourCount == 0 and not tree.IsRunning)
  )");
  // Nothing stands between the paused=true and paused=false events, although the tree was ticked
  // there. "two" then updates without a second start, because it was still running when paused.
  EXPECT_EQ(Take(),
            "one:awake two:awake one:start one:update one:end two:start two:update "
            "one:paused=true two:paused=true one:paused=false two:paused=false "
            "two:update two:end one:complete two:complete");
  EXPECT_TRUE(console.Contains("[BehaviourTree] root: unknown task type 'Nope'"));
  Frames(3);  // manual: nothing more runs
  EXPECT_EQ(Take(), "");
}

}  // namespace
}  // namespace fv::behaviour_tasks::test

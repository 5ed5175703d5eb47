/*
 * Builds small trees as JSON text, runs them and compares the event codes their leaves log with
 * the expected strings. The first tests drive a TreeInstance directly through Start, Tick, Pause
 * and Stop; the later ones put the tree in a BehaviourComponent and let Runtime::Step and the
 * BehaviourManager drive it. Both kinds read the one shared recorder, and Take empties it, so each
 * comparison covers just what happened since the previous Take. A forgotten Take would therefore
 * show up as extra codes in the next comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/behaviour/behaviour_component.h"
#include "platform/behaviour/tree_asset.h"
#include "platform/behaviour/tree_instance.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "tests/platform/behaviour/behaviour_test_helpers.h"

namespace fv::platform::behaviour::test {
namespace {

// Each letter of `answers` becomes one array element, so "RF" gives ["R","F"]. `extra` is pasted
// as it is behind that array, inside "fields", so it has to begin with a comma, as in
// ,"priority":1. Nothing is escaped: names must be plain text.
std::string Leaf(const std::string& name, const std::string& answers = "S", const std::string& extra = "") {
  std::string list;
  for (char c : answers) list += std::string(list.empty() ? "" : ",") + "\"" + c + "\"";
  return R"({"type":"Probe","name":")" + name + R"(","fields":{"answers":[)" + list + "]" + extra + "}}";
}
std::string Cond(const std::string& name) { return R"({"type":"Flag","name":")" + name + R"("})"; }
// Without an abort type the "fields" key is left out entirely, so types that take no such field
// can be built too. An empty child list still writes "children":[], which the test of refused
// trees relies on.
std::string Node(const std::string& type, const std::vector<std::string>& children, const std::string& abort = "") {
  std::string out = R"({"type":")" + type + "\"";
  if (!abort.empty()) out += R"(,"fields":{"abortType":")" + abort + "\"}";
  out += R"(,"children":[)";
  for (std::size_t i = 0; i < children.size(); ++i) out += (i ? "," : "") + children[i];
  return out + "]}";
}
std::string Tree(const std::string& root) { return R"({"name":"t","root":)" + root + "}"; }

// GoogleTest constructs the fixture anew for each test, and RegisterProbes replaces the recorder,
// so no log, flag or counter passes from one test to the next. Cases looped over inside one test
// do share the recorder.
class BehaviourTest : public ::testing::Test {
 protected:
  BehaviourTest() {
    Console::SetEcho(false);
    RegisterProbes();
  }
};

// Each composite and decorator over leaves with fixed answers: the events of every tick
// and how the tree ends.
TEST_F(BehaviourTest, CompositesRunTheirChildrenByTheirRule) {
  struct Case {
    const char* name;
    std::string tree;
    std::vector<std::string> ticks;  // the log of each tick; the last one completes
    TaskStatus result;
  };
  // One string stands for one tick, so its length tells what fits into a tick. With answers "RRS",
  // A is started and asked in tick 1, only asked in tick 2, and in tick 3 succeeds, after which B
  // runs from start to end in that same tick.
  const Case cases[] = {
      {"sequence, all succeed", Node("Sequence", {Leaf("A"), Leaf("B")}), {"A< A? A>S B< B? B>S"}, TaskStatus::Success},
      {"sequence stops at a failure", Node("Sequence", {Leaf("A", "F"), Leaf("B")}), {"A< A? A>F"}, TaskStatus::Failure},
      {"selector stops at a success", Node("Selector", {Leaf("A", "F"), Leaf("B"), Leaf("C")}),
       {"A< A? A>F B< B? B>S"}, TaskStatus::Success},
      {"selector, all fail", Node("Selector", {Leaf("A", "F"), Leaf("B", "F")}), {"A< A? A>F B< B? B>F"},
       TaskStatus::Failure},
      {"a running leaf holds the tree over ticks", Node("Sequence", {Leaf("A", "RRS"), Leaf("B")}),
       {"A< A?", "A?", "A? A>S B< B? B>S"}, TaskStatus::Success},
      {"nested", Node("Sequence", {Node("Selector", {Leaf("A", "F"), Leaf("B")}), Leaf("C")}),
       {"A< A? A>F B< B? B>S C< C? C>S"}, TaskStatus::Success},
      {"inverter turns success into failure", Node("Inverter", {Leaf("A")}), {"A< A? A>S"}, TaskStatus::Failure},
      {"inverter turns failure into success", Node("Inverter", {Leaf("A", "F")}), {"A< A? A>F"}, TaskStatus::Success},
      {"priority selector: highest priority first",
       Node("PrioritySelector", {Leaf("A", "F", R"(,"priority":1)"), Leaf("B", "F", R"(,"priority":3)"),
                                 Leaf("C", "S", R"(,"priority":2)")}),
       {"B< B? B>F C< C? C>S"}, TaskStatus::Success},
      {"priority selector: equal priorities keep their order",
       Node("PrioritySelector", {Leaf("A", "F"), Leaf("B", "F")}), {"A< A? A>F B< B? B>F"}, TaskStatus::Failure},
      {"utility selector: best untried first",
       Node("UtilitySelector", {Leaf("A", "F", R"(,"utility":1)"), Leaf("B", "F", R"(,"utility":3)"),
                                Leaf("C", "F", R"(,"utility":2)")}),
       {"B< B? B>F C< C? C>F A< A? A>F"}, TaskStatus::Failure},
      {"Inactive: a sequence goes on", Node("Sequence", {Leaf("A", "I"), Leaf("B", "F")}), {"A< A? A>I B< B? B>F"},
       TaskStatus::Failure},
      {"Inactive last: a sequence succeeds", Node("Sequence", {Leaf("A", "I")}), {"A< A? A>I"}, TaskStatus::Success},
      {"Inactive last: a selector fails", Node("Selector", {Leaf("A", "I")}), {"A< A? A>I"}, TaskStatus::Failure},
      {"a leaf alone", Leaf("A", "RF"), {"A?", "A? A>F"}, TaskStatus::Failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = MakeTree(Tree(c.tree));
    ASSERT_TRUE(tree);
    // Drops whatever was logged while the tree was built, so that `started` holds the codes of
    // Start alone.
    Rec().Take();
    tree->Start();
    // For a lone leaf "Probe" stands at offset 9 of the case's text, right after {"type":", hence
    // the limit of 12 below. With a composite or decorator at the root the word comes later, and
    // Start must log nothing before the first tick.
    const std::string started = Rec().Take();
    // A lone leaf is the root: it starts with the tree.
    EXPECT_EQ(started, c.tree.find("Probe") < 12 ? "A<" : "");
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      SCOPED_TRACE("tick " + std::to_string(i + 1));
      const TaskStatus s = tree->Tick();
      EXPECT_EQ(Rec().Take(), c.ticks[i]);
      // Every tick but the last must report Running: with three strings, ticks 1 and 2 do and tick
      // 3 returns the case's result.
      EXPECT_EQ(s, i + 1 < c.ticks.size() ? TaskStatus::Running : c.result);
    }
    EXPECT_FALSE(tree->running());
    EXPECT_EQ(tree->executionStatus(), c.result);
    EXPECT_TRUE(tree->stack().empty());
    // A completed tree stays completed.
    EXPECT_EQ(tree->Tick(), c.result);
    EXPECT_EQ(Rec().Take(), "");
  }
}

// Conditional aborts: each step sets the conditional's answer, ticks once and reads the log.
TEST_F(BehaviourTest, ConditionalAbortsInterruptWhatTheyWatch) {
  struct Step {
    bool flag;
    std::string log;
  };
  struct Case {
    const char* name;
    std::string tree;
    std::vector<Step> steps;
    TaskStatus end;  // after the last step (Running: still running)
  };
  const std::string running = "R";
  // In an abort log the first "C?" is the watched conditional being asked again. If its answer
  // changed, the running leaf gets "A!" and ends as Inactive ("A>I"), and then C starts afresh and
  // is asked a second time, all in one tick. If the answer is the same, as in "C? A?", the leaf
  // just goes on. A log without "C?" shows that C is not watched at that point.
  const Case cases[] = {
      {"Self in a sequence: a failing condition ends the sequence",
       Node("Sequence", {Cond("C"), Leaf("A", running)}, "Self"),
       {{true, "C< C? C>S A< A?"}, {true, "C? A?"}, {false, "C? A! A>I C< C? C>F"}},
       TaskStatus::Failure},
      {"Self in a selector: a condition that turns true takes over",
       Node("Selector", {Cond("C"), Leaf("A", running)}, "Self"),
       {{false, "C< C? C>F A< A?"}, {true, "C? A! A>I C< C? C>S"}},
       TaskStatus::Success},
      {"LowerPriority: the later branch is cut and the watching branch runs again",
       Node("Selector", {Node("Sequence", {Cond("C"), Leaf("X")}, "LowerPriority"), Leaf("A", running)}),
       {{false, "C< C? C>F A< A?"}, {false, "C? A?"}, {true, "C? A! A>I C< C? C>S X< X? X>S"}},
       TaskStatus::Success},
      {"Both: watches its own later children too",
       Node("Selector", {Node("Sequence", {Cond("C"), Leaf("A", running)}, "Both"), Leaf("B")}),
       {{true, "C< C? C>S A< A?"}, {false, "C? A! A>I C< C? C>F B< B? B>S"}},
       TaskStatus::Success},
      {"None: nothing is asked again", Node("Selector", {Node("Sequence", {Cond("C"), Leaf("X")}), Leaf("A", running)}),
       {{false, "C< C? C>F A< A?"}, {true, "A?"}}, TaskStatus::Running},
      {"Self ends with its composite", Node("Selector", {Node("Sequence", {Cond("C"), Leaf("X")}, "Self"), Leaf("A", running)}),
       {{false, "C< C? C>F A< A?"}, {true, "A?"}}, TaskStatus::Running},
      {"LowerPriority does not watch while its own composite runs",
       Node("Sequence", {Cond("C"), Leaf("A", running)}, "LowerPriority"),
       {{true, "C< C? C>S A< A?"}, {false, "A?"}}, TaskStatus::Running},
      {"LowerPriority ends with the parent composite",
       Node("Sequence", {Node("Selector", {Node("Sequence", {Cond("C"), Leaf("X")}, "LowerPriority"), Leaf("B")}),
                         Leaf("A", running)}),
       {{false, "C< C? C>F B< B? B>S A< A?"}, {true, "A?"}}, TaskStatus::Running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = MakeTree(Tree(c.tree));
    ASSERT_TRUE(tree);
    // The recorder outlives the cases, so the flag still has the value of the previous case's last
    // step until it is set here.
    Rec().flags["C"] = c.steps.front().flag;
    tree->Start();
    Rec().Take();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      // The flag changes before the tick, so a watched conditional has to react in this very tick
      // and not one later.
      Rec().flags["C"] = c.steps[i].flag;
      tree->Tick();
      EXPECT_EQ(Rec().Take(), c.steps[i].log);
    }
    // The cases that expect Running prove that a changed flag nobody watches leaves the tree
    // going.
    EXPECT_EQ(tree->executionStatus(), c.end);
  }
}

// Waking, pausing, resuming, stopping and restarting reach every task, in that order.
TEST_F(BehaviourTest, PauseStopAndRestartReachEveryTask) {
  auto tree = MakeTree(Tree(Node("Sequence", {Leaf("A", "R"), Leaf("B")})));
  ASSERT_TRUE(tree);
  // Has to be on before Start, because Start is what wakes the tasks and the awake codes are
  // logged only with this flag.
  Rec().lifecycle = true;
  tree->Start();
  EXPECT_EQ(Rec().Take(), "A* B*");
  tree->Tick();
  EXPECT_EQ(Rec().Take(), "A< A?");
  tree->Pause();
  EXPECT_EQ(Rec().Take(), "A=1 B=1");
  EXPECT_TRUE(tree->paused());
  // A paused tree still answers Running, but no task is asked: the log stays empty and the late
  // update is not counted.
  EXPECT_EQ(tree->Tick(), TaskStatus::Running);
  tree->LateTick();
  EXPECT_EQ(Rec().Take(), "");
  EXPECT_EQ(Rec().lateUpdates, 0);
  // On a paused tree Start resumes. A keeps its place, so the next tick logs "A?" without a new
  // "A<".
  tree->Start();
  EXPECT_EQ(Rec().Take(), "A=0 B=0");
  tree->Tick();
  EXPECT_EQ(Rec().Take(), "A?");
  tree->Start();  // running already
  EXPECT_EQ(Rec().Take(), "");
  tree->Stop();
  // Just the running leaf is ended, with Inactive, whereas the complete event also reaches B,
  // which never started.
  EXPECT_EQ(Rec().Take(), "A>I A$ B$");
  EXPECT_FALSE(tree->running());
  EXPECT_EQ(tree->executionStatus(), TaskStatus::Inactive);
  tree->Start();
  // Tasks wake once per instance: a later Start sends the restart event in place of the awake one.
  EXPECT_EQ(Rec().Take(), "A^ B^");
  tree->Stop();
  Rec().Take();
  tree->Start(/*resetValues=*/true);
  // With resetValues the reset event follows the restart event, each going through all tasks
  // before the next begins.
  EXPECT_EQ(Rec().Take(), "A^ B^ A~ B~");
  tree->Tick();
  EXPECT_EQ(Rec().Take(), "A< A?");
  tree->LateTick();
  tree->FixedTick();
  // The tree has two leaves but the counters show 1, since late and fixed updates go to the
  // running leaf A and not to the waiting B.
  EXPECT_EQ(Rec().lateUpdates, 1);
  EXPECT_EQ(Rec().fixedUpdates, 1);
}

// A task runs at most once a tick: a parent that would start a child it already ran in this
// tick waits for the next one (a looping decorator cannot spin a frame forever).
class Forever : public DecoratorTask {
 public:
  // Stays true even after the child has ended, so this decorator asks for its child again without
  // end.
  bool CanExecute() const override { return true; }
};

TEST_F(BehaviourTest, ATaskRunsAtMostOnceATick) {
  TaskTypes::Register<Forever>("Forever");
  auto tree = MakeTree(Tree(Node("Forever", {Leaf("A")})));
  ASSERT_TRUE(tree);
  tree->Start();
  // A succeeds in every tick and would be started again at once. The log must show one full pass
  // per tick, and the tree stays Running because the decorator never finishes.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_EQ(Rec().Take(), "A< A? A>S");
  }
}

TEST_F(BehaviourTest, BadTreesAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string json;
    const char* error;
  };
  // The expected texts are fragments of the message. Where a path is given it counts children from
  // 0: in the last case the Selector is the second child of the root and the faulty node its first
  // child, hence root.children[1].children[0].
  const Case cases[] = {
      {"not JSON", "{", "not valid JSON"},
      {"no root", R"({"name":"t"})", "\"root\""},
      {"unknown type", Tree(R"({"type":"Nope"})"), "root: unknown task type 'Nope'"},
      {"no type", Tree(R"({"name":"x"})"), "\"type\" (text) is required"},
      {"unknown key", Tree(R"({"type":"Probe","child":[]})"), "unknown key 'child'"},
      {"a leaf with children", Tree(Node("Probe", {Leaf("A")})), "a leaf task has no children"},
      {"a decorator with two children", Tree(Node("Inverter", {Leaf("A"), Leaf("B")})),
       "root.children[0]" /* never reached: checked below */},
      {"a composite without children", Tree(Node("Sequence", {})), "a composite needs at least one child"},
      {"a bad abort type", Tree(Node("Sequence", {Leaf("A")}, "Sideways")), "abortType must be None"},
      {"a field a task lacks", Tree(R"({"type":"Sequence","fields":{"speed":1},"children":[)" + Leaf("A") + "]}"),
       "Sequence has no field 'speed'"},
      {"a bad child deep down", Tree(Node("Sequence", {Leaf("A"), Node("Selector", {R"({"type":1})"})})),
       "root.children[1].children[0]: \"type\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // A refused tree yields an empty result and the reason in `error`; both are checked, as either
    // alone would leave the caller guessing.
    EXPECT_FALSE(TreeAsset::ParseText(c.json, error));
    if (std::string(c.name) == "a decorator with two children") {
      EXPECT_NE(error.find("a decorator has exactly one child"), std::string::npos) << error;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

class ComponentTest : public BehaviourTest {
 protected:
  // Frames of 0.25 s with fixed steps of 0.125 s give two fixed steps a frame, which is where the
  // 16 fixed updates over 8 frames in ManagerIntervals come from.
  ComponentTest() : runtime(RuntimeOptions{.frameSeconds = 0.25}) {
    Time::set_fixedDeltaTime(0.125f);
    host = SceneObject::Create("cat");
  }
  // The component's start runs in a later Step, not here, so a test may still set other switches
  // on the returned component before it first steps the runtime.
  BehaviourComponent* Add(const std::string& root, bool startWhenEnabled = true) {
    auto* b = host->AddComponent<BehaviourComponent>();
    b->startWhenEnabled = startWhenEnabled;
    EXPECT_TRUE(b->SetTreeText(Tree(root)));
    return b;
  }
  // Counts the places where `code` occurs: "A< A? A?" holds "A?" twice. The search moves on by one
  // character after each hit, so it ends once the text is used up.
  int Count(const std::string& log, const std::string& code) {
    int n = 0;
    for (std::size_t at = log.find(code); at != std::string::npos; at = log.find(code, at + 1)) ++n;
    return n;
  }
  Runtime runtime;
  SceneObject* host;
};

// The manager ticks every frame, every N seconds or only when asked; late updates and
// fixed steps reach the running tasks whatever the interval.
TEST_F(ComponentTest, ManagerIntervals) {
  struct Case {
    const char* name;
    UpdateIntervalType type;
    float seconds;
    int ticks;  // in 8 frames of 0.25 s
  };
  // Eight frames of 0.25 s make 2 s, so an interval of 0.5 s gives 4 ticks and one of 1 s gives 2.
  const Case cases[] = {
      {"every frame", UpdateIntervalType::EveryFrame, 0, 8},
      {"every 0.5 s", UpdateIntervalType::SpecifySeconds, 0.5f, 4},
      {"every second", UpdateIntervalType::SpecifySeconds, 1.0f, 2},
      {"manual", UpdateIntervalType::Manual, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BehaviourComponent* b = Add(Node("Sequence", {Leaf("A", "R")}));
    // The first Step starts the component, and the manager must exist from then on; its settings
    // can only be changed after that.
    runtime.Step();
    ASSERT_NE(BehaviourManager::instance(), nullptr);
    BehaviourManager::instance()->set_updateInterval(c.type);
    BehaviourManager::instance()->set_updateIntervalSeconds(c.seconds);
    BehaviourManager::instance()->Tick();  // A starts, whatever the interval
    runtime.Step();
    Rec().Take();
    // Counting begins here, after A is running, so the start-up frames do not add to the totals
    // for the eight frames.
    Rec().lateUpdates = Rec().fixedUpdates = 0;
    for (int i = 0; i < 8; ++i) runtime.Step();
    EXPECT_EQ(Count(Rec().Take(), "A?"), c.ticks);
    EXPECT_EQ(Rec().lateUpdates, 8);
    EXPECT_EQ(Rec().fixedUpdates, 16);
    // A direct Tick asks the leaf exactly once, even under Manual or between two intervals.
    BehaviourManager::instance()->Tick();
    EXPECT_EQ(Rec().Take(), "A?");
    Object::DestroyImmediate(b);
    // Destroying the component must also take it off the manager, or the next case would tick two
    // trees.
    EXPECT_EQ(BehaviourManager::instance()->BehaviourCount(), 0u);
  }
}

TEST_F(ComponentTest, DisablingPausesOrStopsAndEnablingResumes) {
  for (bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "pause when disabled" : "stop when disabled");
    BehaviourComponent* b = Add(Node("Sequence", {Leaf("A", "R")}));
    b->pauseWhenDisabled = pause;
    runtime.Step();
    runtime.Step();
    EXPECT_TRUE(b->IsRunning());
    Rec().Take();
    b->set_enabled(false);
    // The codes are there without another Step: pausing or stopping happens inside set_enabled. A
    // paused tree still counts as running, a stopped one does not.
    EXPECT_EQ(Rec().Take(), pause ? "A=1" : "A>I");
    EXPECT_EQ(b->IsPaused(), pause);
    EXPECT_EQ(b->IsRunning(), pause);
    runtime.Step();
    EXPECT_EQ(Rec().Take(), "");
    b->set_enabled(true);
    runtime.Step();
    // After a pause the leaf resumes where it was; after a stop it is started anew, which "A<"
    // shows.
    EXPECT_EQ(Rec().Take(), pause ? "A=0 A?" : "A< A?");
    EXPECT_TRUE(b->IsRunning());
    Object::DestroyImmediate(b);
    // Clears what destroying the component logged, so the second round begins with an empty log.
    Rec().Take();
  }
}

TEST_F(ComponentTest, RestartWhenCompleteRunsOnePassATick) {
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "restart" : "once");
    // Automatic start is off so that restartWhenComplete and the end listener are both in place
    // before EnableBehavior starts the tree.
    BehaviourComponent* b = Add(Node("Sequence", {Leaf("A")}), /*startWhenEnabled=*/false);
    b->restartWhenComplete = restart;
    std::vector<TaskStatus> ends;
    // The listener holds `ends` by reference, so the component has to be destroyed before this
    // round's vector goes, as it is below.
    b->OnBehaviorEnd.Add([&](TaskStatus s) { ends.push_back(s); });
    b->EnableBehavior();
    for (int i = 0; i < 3; ++i) runtime.Step();
    // Three frames give three whole passes with restarting on, one per tick, and a single pass
    // with it off.
    EXPECT_EQ(Rec().Take(), restart ? "A< A? A>S A< A? A>S A< A? A>S" : "A< A? A>S");
    EXPECT_EQ(ends.size(), restart ? 3u : 1u);
    EXPECT_EQ(b->IsRunning(), restart);
    // A tree that completed for good leaves the manager, while a restarting one stays registered.
    EXPECT_EQ(BehaviourManager::instance()->BehaviourCount(), restart ? 1u : 0u);
    Object::DestroyImmediate(b);
    Rec().Take();
  }
}

TEST_F(ComponentTest, ABadTreeLeavesTheOldOneAndSaysWhy) {
  ConsoleCapture console;
  // The component is added by hand because Add expects its tree text to be accepted.
  auto* b = host->AddComponent<BehaviourComponent>();
  EXPECT_FALSE(b->SetTreeText(R"({"root":{"type":"Nope"}})"));
  EXPECT_TRUE(console.Contains("[BehaviourTree] root: unknown task type 'Nope'"));
  EXPECT_FALSE(b->tree());
  runtime.Step();  // Start finds no tree
  EXPECT_TRUE(console.Contains("has no tree"));
  EXPECT_FALSE(b->IsRunning());
}

}  // namespace
}  // namespace fv::platform::behaviour::test

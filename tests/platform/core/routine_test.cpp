#include <gtest/gtest.h>

#include <string>

#include "platform/core/async_operation.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class Plain : public Component {};

class RoutineTest : public CoreTest {
 protected:
  Component* Host() {
    if (!m_Host) m_Host = SceneObject::Create("host")->AddComponent<Plain>();
    return m_Host;
  }

 private:
  Component* m_Host = nullptr;
};

Routine Steps(Log& log) {
  log.push_back("first" + std::to_string(Time::frameCount()));
  co_await nullptr;
  log.push_back("second" + std::to_string(Time::frameCount()));
  co_await WaitForSeconds(0.0f);
  log.push_back("third" + std::to_string(Time::frameCount()));
  co_await WaitForSeconds(-1.0f);
  log.push_back("fourth" + std::to_string(Time::frameCount()));
}

// The first step runs inside StartCoroutine; next-frame waits and waits of zero or less
// each resume in the next frame.
TEST_F(RoutineTest, FirstStepIsSynchronousAndZeroWaitsTakeOneFrame) {
  Coroutine c = Host()->StartCoroutine(Steps(log));
  EXPECT_EQ(TakeLog(), (Log{"first0"}));
  EXPECT_TRUE(c.isRunning());
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"second1", "third2", "fourth3"}));
  EXPECT_FALSE(c.isRunning());
  EXPECT_EQ(Routines::RunningCount(), 0u);
}

Routine WaitSeconds(Log& log, float seconds) {
  co_await WaitForSeconds(seconds);
  log.push_back(std::to_string(Time::frameCount()));
}

// A timed wait resumes on the first frame whose time is at or after the target.
TEST(RoutineTiming, SecondsResumeOnTheFirstFrameAtOrAfter) {
  struct Row {
    double frame;
    float seconds;
    int startFrames;  // frames run before the wait begins
    int resumeFrame;
  };
  const Row rows[] = {
      {0.25, 1.0f, 0, 4},  // exactly on a frame
      {0.25, 0.9f, 0, 4},  // between frames: the next one
      {0.25, 0.25f, 2, 3},
      {0.1, 0.3f, 3, 6},   // float sums of 0.1 still land on frame 6
      {0.5, 0.01f, 1, 2},
  };
  Console::SetEcho(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.frame) + " s frames, wait " + std::to_string(row.seconds));
    Log log;
    Runtime runtime;
    for (int i = 0; i < row.startFrames; ++i) runtime.Step(row.frame);
    Routines::Start(WaitSeconds(log, row.seconds));
    for (int i = 0; i < 20 && log.empty(); ++i) runtime.Step(row.frame);
    EXPECT_EQ(log, (Log{std::to_string(row.resumeFrame)}));
  }
}

Routine WaitRealtime(Log& log) {
  co_await WaitForSecondsRealtime(0.05f);
  log.push_back("real" + std::to_string(Time::frameCount()));
}

// Scaled waits stop with time scale 0; real-time waits do not.
TEST_F(RoutineTest, ScaledWaitsFollowTimeScale) {
  Time::set_timeScale(0.0f);
  Routines::Start(WaitSeconds(log, 0.01f));
  Routines::Start(WaitRealtime(log));
  Frames(10);
  EXPECT_EQ(TakeLog(), (Log{"real3"}));
  Time::set_timeScale(1.0f);
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"11"}));
}

Routine Conditions(Log& log, const bool& flag) {
  co_await WaitUntil([&] { return flag; });
  log.push_back("until" + std::to_string(Time::frameCount()));
  co_await WaitWhile([&] { return flag; });
  log.push_back("while" + std::to_string(Time::frameCount()));
}

// Conditions are first tested in the next frame, then once per frame.
TEST_F(RoutineTest, UntilAndWhileAreTestedFromTheNextFrame) {
  bool flag = true;
  Routines::Start(Conditions(log, flag));
  EXPECT_TRUE(log.empty());
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"until1"}));
  Frames(2);
  EXPECT_TRUE(log.empty());
  flag = false;
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"while4"}));
}

class Phases : public Component {
 public:
  explicit Phases(Log* log) : m_Log(log) {}
  Log* m_Log;

 protected:
  void Update() override { m_Log->push_back("Update"); }
  void LateUpdate() override { m_Log->push_back("LateUpdate"); }
};

Routine EndOfFrames(Log& log) {
  log.push_back("start");
  co_await WaitForEndOfFrame{};
  log.push_back("end" + std::to_string(Time::frameCount()));
  co_await WaitForEndOfFrame{};
  log.push_back("end" + std::to_string(Time::frameCount()));
  co_await nullptr;
  log.push_back("next" + std::to_string(Time::frameCount()));
}

// End-of-frame waits resume after LateUpdate of the same frame, other waits after Update.
TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdate) {
  SceneObject::Create("o")->AddComponent<Phases>(&log);
  Frame();
  TakeLog();
  Routines::Start(EndOfFrames(log));
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"start", "Update", "LateUpdate", "end2", "Update", "LateUpdate", "end3", "Update",
                            "next4", "LateUpdate"}));
}

class ManualOperation : public AsyncOperation {
 public:
  void Finish() { Complete(); }
};

Routine AwaitOperation(Log& log, std::shared_ptr<ManualOperation> op) {
  co_await op;
  log.push_back("done" + std::to_string(Time::frameCount()));
}

// A routine waiting on an operation resumes in the first frame after it completed.
TEST_F(RoutineTest, WaitsForAnAsyncOperation) {
  auto op = std::make_shared<ManualOperation>();
  Routines::Start(AwaitOperation(log, op));
  Frames(2);
  EXPECT_TRUE(log.empty());
  op->Finish();
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"done3"}));
}

Routine Child(Log& log, bool fail) {
  log.push_back("child in");
  co_await nullptr;
  if (fail) throw std::runtime_error("child failed");
  log.push_back("child out" + std::to_string(Time::frameCount()));
}

Routine Parent(Log& log, bool fail) {
  log.push_back("parent in");
  co_await Child(log, fail);
  log.push_back("parent out" + std::to_string(Time::frameCount()));
  co_await Child(log, false);
  log.push_back("parent end" + std::to_string(Time::frameCount()));
}

// A nested routine runs in place: its first step at once, and the caller goes on in the
// frame it ends. A failing nested routine ends alone; its caller goes on.
TEST_F(RoutineTest, NestedRoutinesRunInPlace) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "child throws" : "child ends");
    ConsoleCapture lines;
    Log got;
    Runtime fresh;
    Routines::Start(Parent(got, fail));
    EXPECT_EQ(got, (Log{"parent in", "child in"}));
    fresh.Step(0.02);
    fresh.Step(0.02);
    if (fail) {
      EXPECT_EQ(got, (Log{"parent in", "child in", "parent out1", "child in", "child out2", "parent end2"}));
      EXPECT_EQ(lines.Messages(LogType::Exception), (std::vector<std::string>{"child failed"}));
    } else {
      EXPECT_EQ(got, (Log{"parent in", "child in", "child out1", "parent out1", "child in", "child out2",
                          "parent end2"}));
    }
  }
}

Routine Forever(Log& log, const char* name, bool& destroyed) {
  struct Guard {
    bool& flag;
    ~Guard() { flag = true; }
  } guard{destroyed};
  for (;;) {
    log.push_back(name);
    co_await nullptr;
  }
}

// Deactivating or destroying the object stops its routines and frees their frames;
// disabling the component does not.
TEST_F(RoutineTest, StopsOnDeactivateAndDestroyButNotOnDisable) {
  SceneObject* o = SceneObject::Create("o");
  Component* c = o->AddComponent<Recorder>(&log, "r");
  bool freed = false;
  TakeLog();
  Coroutine routine = c->StartCoroutine(Forever(log, "tick", freed));
  c->set_enabled(false);
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"tick", "r.OnDisable(disabled)", "tick"}));
  o->SetActive(false);
  EXPECT_TRUE(freed);
  EXPECT_FALSE(routine.isRunning());
  Frame();
  EXPECT_TRUE(log.empty());

  // Starting on an inactive object fails with an error and starts nothing.
  bool freed2 = false;
  EXPECT_FALSE(c->StartCoroutine(Forever(log, "never", freed2)));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(capture.Contains("is inactive"));

  o->SetActive(true);
  bool freed3 = false;
  c->StartCoroutine(Forever(log, "again", freed3));
  Object::Destroy(o);
  Frame();
  EXPECT_TRUE(freed3);
  EXPECT_EQ(Routines::RunningCount(), 0u);
}

Routine Throws(Log& log) {
  log.push_back("before");
  co_await nullptr;
  throw std::runtime_error("routine failed");
}

// An exception ends only the routine that threw; it is logged; others keep running.
TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  bool freed = false;
  Coroutine bad = Host()->StartCoroutine(Throws(log));
  Coroutine good = Host()->StartCoroutine(Forever(log, "tick", freed));
  Frames(2);
  EXPECT_FALSE(bad.isRunning());
  EXPECT_TRUE(good.isRunning());
  EXPECT_EQ(TakeLog(), (Log{"before", "tick", "tick", "tick"}));
  EXPECT_EQ(capture.Messages(LogType::Exception), (std::vector<std::string>{"routine failed"}));
}

Routine StopsItself(Log& log, Coroutine& self) {
  log.push_back("a");
  co_await nullptr;
  Routines::Stop(self);
  log.push_back("b (still runs up to the next wait)");
  co_await nullptr;
  log.push_back("never");
}

Routine DestroysOwner(Log& log, Component* owner) {
  co_await nullptr;
  Object::DestroyImmediate(&owner->sceneObject());
  log.push_back("after destroy");
  co_await nullptr;
  log.push_back("never");
}

// Stopping from inside takes effect at the next wait; destroying the owner from inside is safe.
TEST_F(RoutineTest, StoppingFromInside) {
  Coroutine self;
  self = Routines::Start(StopsItself(log, self));
  Component* owner = SceneObject::Create("doomed")->AddComponent<Recorder>(&log, "r");
  TakeLog();
  owner->StartCoroutine(DestroysOwner(log, owner));
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"r.Start", "r.Update", "b (still runs up to the next wait)", "r.OnDisable(enabled)",
                            "r.OnDestroy", "after destroy"}));
  EXPECT_EQ(SceneObject::Find("doomed"), nullptr);
  EXPECT_EQ(Routines::RunningCount(), 0u);
}

Routine Waiter(Log& log, Coroutine other) {
  co_await other;
  log.push_back("other ended" + std::to_string(Time::frameCount()));
}

Routine Counted(Log& log, int frames) {
  for (int i = 0; i < frames; ++i) co_await nullptr;
  log.push_back("counted" + std::to_string(Time::frameCount()));
}

// Waiting on a started routine's handle resumes once it ended (in the same pass when it
// ends earlier in it).
TEST_F(RoutineTest, WaitsForAnotherStartedRoutine) {
  Coroutine counted = Routines::Start(Counted(log, 2));
  Routines::Start(Waiter(log, counted));
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"counted2", "other ended2"}));
  Routines::Start(Waiter(log, counted));  // already ended: next frame
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"other ended4"}));
}

// StopCoroutine on one component leaves routines of another component alone.
TEST_F(RoutineTest, StopCoroutineOnlyStopsItsOwnRoutines) {
  bool freed = false;
  Component* a = SceneObject::Create("a")->AddComponent<Recorder>(&log, "a");
  Component* b = SceneObject::Create("b")->AddComponent<Recorder>(&log, "b");
  Coroutine onA = a->StartCoroutine(Forever(log, "tick", freed));
  b->StopCoroutine(onA);
  b->StopAllCoroutines();
  EXPECT_TRUE(onA.isRunning());
  a->StopCoroutine(onA);
  EXPECT_FALSE(onA.isRunning());
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace fv::platform::test

namespace fv::platform::test {
namespace {

Routine BadCondition(Log& log) {
  co_await WaitUntil([]() -> bool { throw std::runtime_error("condition failed"); });
  log.push_back("never");
}

// A condition that throws ends its routine with an exception line.
TEST_F(RoutineTest, ThrowingConditionEndsTheRoutine) {
  Coroutine c = Routines::Start(BadCondition(log));
  Frames(2);
  EXPECT_FALSE(c.isRunning());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(capture.Messages(LogType::Exception), (std::vector<std::string>{"condition failed"}));
}

Routine LogAfter(Log& log, std::string label, float seconds, bool realtime) {
  if (realtime) {
    co_await WaitForSecondsRealtime(seconds);
  } else {
    co_await WaitForSeconds(seconds);
  }
  log.push_back(label + std::to_string(Time::frameCount()));
}

Routine NextFrameThenWait(Log& log, float seconds) {
  co_await nullptr;
  co_await WaitForSeconds(seconds);
  log.push_back("chain" + std::to_string(Time::frameCount()));
}

// Frames where only timed waits are pending skip the routine pass; waits made during a pass,
// by a routine it resumed, and a stopped routine with the nearest target do not change when
// the others resume.
TEST_F(RoutineTest, TimedWaitsResumeOnTimeWhenFramesSkipThePass) {
  Host()->StartCoroutine(LogAfter(log, "long", 100.0f, false));
  Coroutine early = Host()->StartCoroutine(LogAfter(log, "early", 0.03f, false));
  Host()->StartCoroutine(NextFrameThenWait(log, 0.05f));  // from frame 1: due at 0.07
  Host()->StartCoroutine(LogAfter(log, "real", 0.09f, true));
  Frame();
  Host()->StopCoroutine(early);
  Frames(3);
  EXPECT_EQ(TakeLog(), (Log{"chain4"}));
  Frames(2);
  EXPECT_EQ(TakeLog(), (Log{"real5"}));
  Host()->StartCoroutine(LogAfter(log, "late", 0.01f, false));
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"late7"}));
  EXPECT_EQ(Routines::RunningCount(), 1u);
}

}  // namespace
}  // namespace fv::platform::test

#include "engine/tasks/coroutine_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/core/misuse_errors.h"
#include "tests/engine/engine_fixture.h"
#include "platform/core/async_operation.h"
#include "platform/core/console.h"
#include "platform/core/routine.h"

namespace fv {
namespace {

using platform::Time;

// A task whose body is given by the test, recording the frames where things happen.
class ProbeTask : public CoroutineTask {
 public:
  using Body = std::function<TaskRoutine(ProbeTask&)>;
  explicit ProbeTask(Body body) : m_Body(std::move(body)) {}

  SysObjectEvent FinishedEvent;
  std::vector<int> steps;  // frame of each body step
  int finishedFrame = -1;
  int canceledFrame = -1;
  int finishedCalls = 0;
  int canceledCalls = 0;
  int methodCalls = 0;
  bool m_Success = false;
  std::string m_Error;

  void Mark() { steps.push_back(Time::frameCount()); }

 protected:
  TaskRoutine CoroutineMethod() override {
    ++methodCalls;
    return m_Body ? m_Body(*this) : TaskRoutine();
  }
  void OnFinished() override {
    ++finishedCalls;
    finishedFrame = Time::frameCount();
    FinishedEvent.Raise(this);
  }
  void OnCanceled() override {
    ++canceledCalls;
    canceledFrame = Time::frameCount();
  }
  void OnBodyException(const std::exception_ptr&) override { m_Error = "body failed"; }

 private:
  Body m_Body;
};

TaskRoutine EndsAtOnce(ProbeTask& t) {
  t.Mark();
  t.m_Success = true;
  co_return;
}

TaskRoutine Frames(ProbeTask& t, int frames) {
  for (int i = 0; i < frames; ++i) {
    t.Mark();
    co_await nullptr;
  }
  t.Mark();
  t.m_Success = true;
}

TaskRoutine NextFrames(ProbeTask& t) {
  t.Mark();
  co_await platform::NextFrame{};
  t.Mark();
  t.m_Success = true;
}

TaskRoutine Seconds(ProbeTask& t, float seconds) {
  t.Mark();
  co_await platform::WaitForSeconds(seconds);
  t.Mark();
  t.m_Success = true;
}

platform::Routine TwoFrames() {
  co_await nullptr;
  co_await nullptr;
}

TaskRoutine Nested(ProbeTask& t) {
  t.Mark();
  co_await TwoFrames();
  t.Mark();
  t.m_Success = true;
}

// Done in the async pass of its second frame after being tracked.
class TwoFrameOperation : public platform::AsyncOperation {
 protected:
  void Advance() override {
    if (++m_Advances == 2) Complete();
  }

 private:
  int m_Advances = 0;
};

TaskRoutine Operation(ProbeTask& t) {
  t.Mark();
  auto op = std::make_shared<TwoFrameOperation>();
  platform::AsyncOperation::Track(op);
  co_await op;
  t.Mark();
  t.m_Success = true;
}

TaskRoutine ThrowsAtSecondStep(ProbeTask& t) {
  t.Mark();
  co_await nullptr;
  t.Mark();
  throw std::runtime_error("index unreadable");
}

class FrameStepTest : public test::EngineFixture {};

// Frame-exact semantics: the body's first step is on the frame after `Run`, and the task
// finishes (OnFinished) in the very frame its body ends.
TEST_F(FrameStepTest, FrameTable) {
  struct Row {
    const char* name;
    ProbeTask::Body body;
    std::vector<int> steps;  // frames after Run
    int finish;              // frames after Run
    bool success;
  };
  const Row rows[] = {
      {"ends at its first step", EndsAtOnce, {1}, 1, true},
      {"no routine", nullptr, {}, 1, false},
      {"three frames", [](ProbeTask& t) { return Frames(t, 3); }, {1, 2, 3, 4}, 4, true},
      {"NextFrame", NextFrames, {1, 2}, 2, true},
      {"half a second (two frames)", [](ProbeTask& t) { return Seconds(t, 0.5f); }, {1, 3}, 3, true},
      {"a tenth of a second (next frame)", [](ProbeTask& t) { return Seconds(t, 0.1f); }, {1, 2}, 2, true},
      {"zero seconds (next frame)", [](ProbeTask& t) { return Seconds(t, 0.0f); }, {1, 2}, 2, true},
      {"nested routine", Nested, {1, 3}, 3, true},
      {"async operation", Operation, {1, 3}, 3, true},
      {"throws at its second step", ThrowsAtSecondStep, {1, 2}, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto task = std::make_shared<ProbeTask>(row.body);
    const int ran = Frame();
    task->Run();
    EXPECT_TRUE(task->Running());
    EXPECT_TRUE(task->steps.empty()) << "the body must not step inside Run";
    Step(6);
    std::vector<int> relative;
    for (int f : task->steps) relative.push_back(f - ran);
    EXPECT_EQ(relative, row.steps);
    EXPECT_TRUE(task->Finished());
    EXPECT_EQ(task->finishedFrame - ran, row.finish);
    EXPECT_EQ(task->finishedCalls, 1);
    EXPECT_EQ(task->canceledCalls, 0);
    EXPECT_EQ(task->m_Success, row.success);
  }
}

// `Run` on a running or finished task does nothing and starts no second routine.
TEST_F(FrameStepTest, RunTwiceDoesNothing) {
  auto task = std::make_shared<ProbeTask>([](ProbeTask& t) { return Frames(t, 2); });
  const std::size_t before = platform::Routines::RunningCount();
  task->Run();
  task->Run();
  EXPECT_EQ(platform::Routines::RunningCount(), before + 1);
  Step();
  task->Run();
  EXPECT_EQ(platform::Routines::RunningCount(), before + 1);
  Step(3);
  ASSERT_TRUE(task->Finished());
  task->Run();
  EXPECT_EQ(platform::Routines::RunningCount(), before);
  Step(2);
  EXPECT_EQ(task->methodCalls, 1);
  EXPECT_EQ(task->steps.size(), 3u);
  EXPECT_EQ(task->finishedCalls, 1);
}

// A throwing body is logged through the logger, marks its failure and still raises its
// finish event, so callers waiting on it go on.
TEST_F(FrameStepTest, ThrowingBodyFinishesWithFailure) {
  platform::ConsoleCapture capture;
  auto task = std::make_shared<ProbeTask>(ThrowsAtSecondStep);
  int raised = 0;
  task->FinishedEvent.Add([&](SysObject* sender) {
    EXPECT_EQ(sender, task.get());
    ++raised;
  });
  task->Run();
  Step(3);
  EXPECT_TRUE(task->Finished());
  EXPECT_FALSE(task->m_Success);
  EXPECT_EQ(task->m_Error, "body failed");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(capture.Messages(platform::LogType::Exception),
            std::vector<std::string>{"std::runtime_error: index unreadable"});
}

class NoBodyTask : public CoroutineTask {
 public:
  int finished = 0;

 protected:
  void OnFinished() override { ++finished; }
};

// A task without its own `CoroutineMethod` ("Not Implement") finishes on the next frame
// with the failure logged, instead of hanging.
TEST_F(FrameStepTest, MissingMethodFinishesLogged) {
  platform::ConsoleCapture capture;
  auto task = std::make_shared<NoBodyTask>();
  task->Run();
  EXPECT_TRUE(task->Running());
  Step();
  EXPECT_TRUE(task->Finished());
  EXPECT_EQ(task->finished, 1);
  EXPECT_TRUE(capture.Contains("fv::InvalidOperationException: Not Implement"));
}

// Cancel ends the task at the controller's next check with `OnCanceled`, not `OnFinished`.
TEST_F(FrameStepTest, CancelEndsWithOnCanceled) {
  auto task = std::make_shared<ProbeTask>([](ProbeTask& t) { return Frames(t, 10); });
  const int ran = Frame();
  task->Run();
  Step(2);
  task->Cancel();
  Step();
  EXPECT_TRUE(task->Finished());
  EXPECT_EQ(task->canceledCalls, 1);
  EXPECT_EQ(task->canceledFrame - ran, 3);
  EXPECT_EQ(task->finishedCalls, 0);
  EXPECT_EQ(task->steps.size(), 2u);
  Step(3);
  EXPECT_EQ(task->steps.size(), 2u);
}

// A paused task does not step its body; resumed, it goes on where it was.
TEST_F(FrameStepTest, PauseAndResume) {
  auto task = std::make_shared<ProbeTask>([](ProbeTask& t) { return Frames(t, 2); });
  const int ran = Frame();
  task->Run();
  Step();
  task->Pause();
  EXPECT_TRUE(task->Paused());
  Step(3);
  EXPECT_EQ(task->steps.size(), 1u);
  task->Resume();
  EXPECT_TRUE(task->Running());
  Step(3);
  std::vector<int> relative;
  for (int f : task->steps) relative.push_back(f - ran);
  EXPECT_EQ(relative, (std::vector<int>{1, 5, 6}));
  EXPECT_EQ(task->finishedFrame - ran, 6);
}

// An owner may drop a running task: the controller keeps it alive until it finishes.
TEST_F(FrameStepTest, OwnerDropsRunningTask) {
  auto task = std::make_shared<ProbeTask>([](ProbeTask& t) { return Frames(t, 2); });
  std::weak_ptr<ProbeTask> watch = task;
  task->Run();
  task.reset();
  EXPECT_FALSE(watch.expired());
  Step(4);
  EXPECT_TRUE(watch.expired());
}

// Without an engine context a task refuses to run and stays ready.
TEST(CoroutineTaskWithoutEngine, RunNeedsTheEngineContext) {
  auto task = std::make_shared<ProbeTask>(EndsAtOnce);
  EXPECT_THROW(task->Run(), InvalidOperationException);
  EXPECT_EQ(task->status(), CoroutineTask::Status::Ready);
}

}  // namespace
}  // namespace fv

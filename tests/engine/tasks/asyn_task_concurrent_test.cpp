#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/tasks/asyn_task.h"
#include "engine/core/misuse_errors.h"
#include "platform/core/console.h"

namespace fv {
namespace {

// Spins the owner's side without sleeping until the worker flags done.
template <class T>
void WaitDone(const T& task) {
  while (!task->IsDone()) std::this_thread::yield();
}

class SumTask : public AsynTask {
 public:
  explicit SumTask(int n) : m_N(n) {}
  // Plain result fields, published by the done flag.
  bool m_Success = false;
  long long m_Sum = 0;
  std::vector<int> m_Values;

 protected:
  void ThreadFunc() override {
    for (int i = 1; i <= m_N; ++i) {
      m_Values.push_back(i);
      m_Sum += i;
    }
    m_Success = true;
  }

 private:
  int m_N;
};

// Results written by the body are complete once the owner has seen the done flag.
TEST(AsynTaskConcurrent, ResultsArePublishedBeforeDone) {
  auto task = std::make_shared<SumTask>(10000);
  EXPECT_TRUE(task->IsDone());  // a new task counts as done
  task->Run();
  WaitDone(task);
  EXPECT_TRUE(task->m_Success);
  EXPECT_EQ(task->m_Sum, 50005000);
  EXPECT_EQ(task->m_Values.size(), 10000u);
}

class GatedTask : public AsynTask {
 public:
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};

 protected:
  void ThreadFunc() override {
    runs.fetch_add(1);
    while (!release.load()) std::this_thread::yield();
  }
};

// `Run` while the body runs does nothing; once done, the task may run again.
TEST(AsynTaskConcurrent, RunWhileRunningIsIgnored) {
  auto task = std::make_shared<GatedTask>();
  task->Run();
  task->Run();
  task->Run();
  EXPECT_FALSE(task->IsDone());
  task->release = true;
  WaitDone(task);
  EXPECT_EQ(task->runs.load(), 1);
  task->Run();
  WaitDone(task);
  EXPECT_EQ(task->runs.load(), 2);
}

class ThrowingTask : public AsynTask {
 public:
  int m_Progress = 0;

 protected:
  void ThreadFunc() override {
    m_Progress = 1;
    throw std::runtime_error("disk full");
  }
};

// A throwing body is logged as an exception and still sets the done flag.
TEST(AsynTaskConcurrent, ThrowingBodyIsLoggedAndDone) {
  platform::Console::SetEcho(false);
  platform::ConsoleCapture capture;
  auto task = std::make_shared<ThrowingTask>();
  task->Run();
  WaitDone(task);
  EXPECT_EQ(task->m_Progress, 1);
  EXPECT_TRUE(capture.Contains("std::runtime_error: disk full"));
}

class BareTask : public AsynTask {};

// The base body is "Not Implement": logged, and the task is done again.
TEST(AsynTaskConcurrent, BaseBodyIsNotImplemented) {
  platform::Console::SetEcho(false);
  platform::ConsoleCapture capture;
  auto task = std::make_shared<BareTask>();
  task->Run();
  WaitDone(task);
  EXPECT_TRUE(capture.Contains("Not Implement"));
}

// An owner may drop a running task: the body finishes on its own reference.
TEST(AsynTaskConcurrent, OwnerDropsRunningTask) {
  auto task = std::make_shared<GatedTask>();
  std::weak_ptr<GatedTask> watch = task;
  task->Run();
  GatedTask* raw = task.get();
  task.reset();
  EXPECT_FALSE(watch.expired());
  raw->release = true;
  while (!watch.expired()) std::this_thread::yield();
}

// A task that is not owned by a shared pointer refuses to run instead of risking a
// dangling body.
TEST(AsynTaskConcurrent, RunNeedsSharedOwnership) {
  SumTask onStack(3);
  EXPECT_THROW(onStack.Run(), InvalidOperationException);
  EXPECT_TRUE(onStack.IsDone());
}

}  // namespace
}  // namespace fv

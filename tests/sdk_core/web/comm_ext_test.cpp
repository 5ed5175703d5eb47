#include "sdk_core/web/comm_ext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>
#include <string>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/thread_pool.h"
#include "platform/core/time.h"

namespace fv::QNSDK::Plugin {
namespace {

// Typed reads: same type as stored, conversions the runtime makes, and defaults for what
// is missing or null.
TEST(CommExtGet, ReadsAndConverts) {
  const CommExt::ObjectMap map{
      {"text42", std::string("42")}, {"int7", 7},           {"double2_5", 2.5},        {"double3_5", 3.5},
      {"null", std::any()},          {"flag", true},        {"textTrue", std::string(" true ")},
      {"big", 5000000000LL},         {"word", std::string("abc")},
  };
  EXPECT_EQ(CommExt::Get<int>(&map, "text42", -1), 42);
  EXPECT_EQ(CommExt::Get<int>(&map, "int7", -1), 7);
  EXPECT_EQ(CommExt::Get<long long>(&map, "int7", -1), 7);
  EXPECT_EQ(CommExt::Get<std::string>(&map, "int7", ""), "7");
  EXPECT_EQ(CommExt::Get<std::string>(&map, "flag", ""), "True");
  EXPECT_EQ(CommExt::Get<std::string>(&map, "double2_5", ""), "2.5");
  EXPECT_EQ(CommExt::Get<int>(&map, "double2_5", -1), 2);  // half to even
  EXPECT_EQ(CommExt::Get<int>(&map, "double3_5", -1), 4);
  EXPECT_DOUBLE_EQ(CommExt::Get<double>(&map, "text42", 0), 42.0);
  EXPECT_TRUE(CommExt::Get<bool>(&map, "textTrue", false));
  EXPECT_TRUE(CommExt::Get<bool>(&map, "int7", false));
  EXPECT_EQ(std::any_cast<int>(CommExt::Get<std::any>(&map, "int7", std::any())), 7);

  // Defaults: missing key, null value, null key, null map.
  EXPECT_EQ(CommExt::Get<int>(&map, "absent", -1), -1);
  EXPECT_EQ(CommExt::Get<int>(&map, "null", -1), -1);
  EXPECT_EQ(CommExt::Get<int>(&map, std::nullopt, -1), -1);
  EXPECT_EQ(CommExt::Get<int>(nullptr, "int7", -1), -1);

  // Impossible conversions throw to the caller.
  EXPECT_THROW(CommExt::Get<int>(&map, "word", -1), FormatException);
  EXPECT_THROW(CommExt::Get<bool>(&map, "word", false), FormatException);
  EXPECT_THROW(CommExt::Get<int>(&map, "big", -1), std::overflow_error);
  const CommExt::ObjectMap negative{{"n", -1}};
  EXPECT_THROW(CommExt::Get<unsigned>(&negative, "n", 0u), std::overflow_error);
  const CommExt::ObjectMap odd{{"vector", std::vector<int>{1}}};
  EXPECT_THROW(CommExt::Get<int>(&odd, "vector", -1), InvalidCastException);
}

class CheckTimeoutTest : public ::testing::Test {
 protected:
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }
  platform::Runtime runtime;
};

// No time at all has run out already.
TEST_F(CheckTimeoutTest, ZeroSecondsIsTimedOutAtOnce) {
  std::promise<void> ran;
  Task<bool> task = CommExt::CheckTimeout([&] { ran.set_value(); }, 0);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_TRUE(task.Result());
  ran.get_future().wait();
}

// A proc that returns before the time is up wins, also one that throws.
TEST_F(CheckTimeoutTest, ProcFirstIsFalse) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws);
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    Task<bool> task = CommExt::CheckTimeout(
        [&] {
          ran.set_value();
          if (throws) throw std::runtime_error("proc failed");
        },
        100);
    done.wait();
    // Zero-length frames: the pool thread may be descheduled between `ran` and its return on
    // a busy machine, and the time limit must not run out on the frame clock meanwhile.
    while (!task.IsCompleted()) {
      std::this_thread::yield();
      runtime.Step(0.0);
    }
    EXPECT_FALSE(task.Result());
    EXPECT_LT(platform::Time::realtimeSinceStartup(), 100.0);
  }
}

// A proc still running when the time is up loses, on the frame clock; it is not stopped.
TEST_F(CheckTimeoutTest, TimerFirstIsTrue) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  Task<bool> task = CommExt::CheckTimeout(
      [released, &finished] {
        released.wait();
        finished = true;
      },
      2);
  Step(60);  // one virtual second
  EXPECT_FALSE(task.IsCompleted());
  Step(61);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_TRUE(task.Result());
  EXPECT_FALSE(finished);
  release.set_value();
  platform::ThreadPool::Shared().WaitIdle();
  EXPECT_TRUE(finished);
}

// A task completes once; continuations run in order, at completion or at once afterwards,
// and a throwing one does not keep the next from running.
TEST(SdkTask, CompletesOnce) {
  platform::Console::SetEcho(false);
  platform::ConsoleCapture capture;
  TaskCompletionSource<int> source;
  Task<int> task = source.task();
  std::vector<int> seen;
  task.ContinueWith([&](const Task<int>& t) { seen.push_back(t.Result()); });
  task.ContinueWith([](const Task<int>&) { throw std::runtime_error("continuation failed"); });
  task.ContinueWith([&](const Task<int>& t) { seen.push_back(t.Result() + 1); });
  EXPECT_THROW(task.Result(), std::logic_error);
  EXPECT_TRUE(source.TrySetResult(5));
  EXPECT_FALSE(source.TrySetResult(6));
  EXPECT_FALSE(source.TrySetCanceled());
  task.ContinueWith([&](const Task<int>& t) { seen.push_back(t.Result() + 2); });
  EXPECT_EQ(seen, (std::vector<int>{5, 6, 7}));
  EXPECT_TRUE(capture.Contains("continuation failed"));

  TaskCompletionSource<int> cancelled;
  cancelled.TrySetCanceled();
  EXPECT_TRUE(cancelled.task().IsCanceled());
  EXPECT_THROW(cancelled.task().Result(), TaskCanceledException);
  TaskCompletionSource<int> faulted;
  faulted.TrySetException(std::make_exception_ptr(std::runtime_error("bad")));
  EXPECT_TRUE(faulted.task().IsFaulted());
  EXPECT_THROW(faulted.task().Result(), std::runtime_error);
  platform::Console::SetEcho(true);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

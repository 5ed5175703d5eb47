#include "platform/native/native_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/native_sdk_host.h"

namespace fv::platform {
namespace {

class NativeThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { Console::SetEcho(false); }
  void TearDown() override {
    NativeSdkHost::Shutdown();
    EXPECT_EQ(NativeSdkHost::ThreadCount(), 0);
  }
};

// Jobs run in posting order, and Drain returns only after every earlier post ran. The
// jobs write without a lock: Drain is what makes their writes visible here.
TEST_F(NativeThreadTest, RunsJobsInOrderAndDrainWaitsForThem) {
  auto thread = NativeSdkHost::CreateThread("sdk");
  std::vector<int> seen;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(thread->Post([&seen, i] { seen.push_back(i); }));
  thread->Drain();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);

  // A job posted by a job runs after it, on the same thread; DrainAll waits for it too
  // when it was posted before the drain began.
  bool onThread = false;
  ASSERT_TRUE(thread->Post([&, thread] {
    ASSERT_TRUE(thread->Post([&, thread] { onThread = thread->IsCurrent(); }));
  }));
  thread->Drain();
  thread->Drain();
  EXPECT_TRUE(onThread);
  EXPECT_FALSE(thread->IsCurrent());
}

// A throwing job is logged and counted, and the next job still runs.
TEST_F(NativeThreadTest, ThrowingJobIsCountedAndTheNextRuns) {
  ConsoleCapture capture;
  auto thread = NativeSdkHost::CreateThread("ads");
  bool after = false;
  ASSERT_TRUE(thread->Post([] { throw std::runtime_error("listener broke"); }));
  ASSERT_TRUE(thread->Post([] { throw 7; }));
  ASSERT_TRUE(thread->Post([&] { after = true; }));
  NativeSdkHost::DrainAll();
  EXPECT_TRUE(after);
  EXPECT_EQ(thread->escapedExceptions(), 2);
  EXPECT_EQ(NativeSdkHost::EscapedExceptions(), 2);
  EXPECT_TRUE(capture.Contains("NativeThread ads: job failed: listener broke"));
  EXPECT_TRUE(capture.Contains("NativeThread ads: job failed: unknown exception"));
  const auto errors = capture.Messages(LogType::Exception);
  EXPECT_EQ(errors.size(), 2u);
}

// Shutdown runs what is queued, joins every thread, forgets them, and refuses later posts;
// a job's captured state is released on the thread before Shutdown returns.
TEST_F(NativeThreadTest, ShutdownRunsQueuedWorkJoinsAndRefusesPosts) {
  auto first = NativeSdkHost::CreateThread("first");
  auto second = NativeSdkHost::CreateThread("second");
  EXPECT_EQ(NativeSdkHost::ThreadCount(), 2);
  std::atomic<int> ran{0};  // both threads count
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> watch = token;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(first->Post([&, token] {
      ++ran;
      // Posts onto a thread that is already refusing fail; none is lost silently.
      if (!second->Post([&ran] { ++ran; })) ++ran;
    }));
  }
  token.reset();

  NativeSdkHost::Shutdown();
  EXPECT_EQ(ran.load(), 100);
  EXPECT_EQ(NativeSdkHost::ThreadCount(), 0);
  EXPECT_TRUE(first->joined());
  EXPECT_TRUE(second->joined());
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(first->accepting());
  EXPECT_FALSE(first->Post([&] { ++ran; }));
  first->Drain();  // nothing waits on a joined thread
  EXPECT_EQ(ran.load(), 100);

  // A thread made after Shutdown belongs to a fresh set.
  auto fresh = NativeSdkHost::CreateThread("fresh");
  EXPECT_EQ(NativeSdkHost::ThreadCount(), 1);
  EXPECT_TRUE(fresh->Post([&] { ++ran; }));
  NativeSdkHost::Shutdown();
  EXPECT_EQ(ran.load(), 101);
}

// Drain and Join from the thread's own job would wait on themselves: they refuse instead.
TEST_F(NativeThreadTest, DrainAndJoinFromOwnJobAreRefused) {
  ConsoleCapture capture;
  auto thread = NativeSdkHost::CreateThread("self");
  ASSERT_TRUE(thread->Post([thread] {
    thread->Drain();
    thread->Join();
  }));
  thread->Drain();
  EXPECT_TRUE(capture.Contains("NativeThread self: Drain from its own job would never return"));
  EXPECT_TRUE(capture.Contains("NativeThread self: Join from its own job would never return"));
  EXPECT_TRUE(thread->accepting());
}

// A thread owned by hand (not the host) joins in its destructor after running its queue.
TEST(NativeThread, DestructorRunsQueueAndJoins) {
  int ran = 0;
  {
    NativeThread thread("owned");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(thread.Post([&ran] { ++ran; }));
  }
  EXPECT_EQ(ran, 10);
}

}  // namespace
}  // namespace fv::platform

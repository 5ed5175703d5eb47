// Push messages come on the platform's own threads while the main thread replaces the
// handlers; every message reaches one handler, old or new, exactly once, and what the handler
// posts runs on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/main_thread_dispatcher.h"
#include "platform_services/outside/crash_push.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

class PushConcurrentTest : public test::ServicesFixture {};

TEST_F(PushConcurrentTest, EveryMessageOnceToTheOldOrTheNewHandler) {
  constexpr int kPerThread = 300;
  constexpr int kThreads = 2;
  FakeCrashPushPlatform platform(platform::SimulationMode::Scripted);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> delivered(kPerThread * kThreads, 0);  // main thread only
  std::atomic<int> offMain{0};
  std::atomic<int> handled{0};
  auto install = [&] {
    platform.SetPushHandlers([](const std::string&) {}, [&](const PushMessage& message) {
      handled.fetch_add(1);
      const int id = std::stoi(message.messageId);
      platform::MainThreadDispatcher::Post([&, id] {
        if (std::this_thread::get_id() != mainThread) offMain.fetch_add(1);
        ++delivered[static_cast<std::size_t>(id)];
      });
    });
  };
  install();
  for (int i = 0; i < kPerThread; ++i) {
    for (int t = 0; t < kThreads; ++t) {
      PushMessage message{std::to_string(t * kPerThread + i), std::nullopt, {}};
      ASSERT_TRUE(platform.SendPush(std::move(message), t == 0 ? "push-a" : "push-b"));
    }
  }
  // Replaced while the push threads deliver, and again between frames.
  for (int replaced = 0; replaced < 50; ++replaced) install();
  for (int frame = 0; frame < 3; ++frame) {
    install();
    Step();
  }
  EXPECT_EQ(handled.load(), kPerThread * kThreads);
  EXPECT_EQ(offMain.load(), 0);
  for (std::size_t id = 0; id < delivered.size(); ++id) {
    ASSERT_EQ(delivered[id], 1) << "message " << id;
  }
}

}  // namespace
}  // namespace fv::services

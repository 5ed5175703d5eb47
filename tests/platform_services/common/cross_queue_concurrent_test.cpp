// Three SDK threads post into the SDK core's action queue, the main-thread dispatcher and
// named messages while the main thread steps frames and replaces the callback they deliver
// to. Every delivery arrives once, on the main thread, at the callback the SDK thread read:
// the old one or the new one, whole, alive until its call returns.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/main_thread.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/scene_object.h"
#include "platform/core/send_message.h"
#include "platform_services/common/callback_slot.h"
#include "sdk_core/loom/loom_util.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

constexpr int kThreads = 3;
constexpr int kPerThread = 300;
enum Route { kLoom, kDispatcher, kMessage, kRoutes };

struct Delivery {
  int route;
  int id;
  int generation;  // of the callback that got it
  bool onMain;
};

using Deliver = void(int route, int id);

class Receiver : public platform::Component {
 public:
  explicit Receiver(std::function<void(int id)> onMessage) : m_OnMessage(std::move(onMessage)) {}
  bool OnMessage(std::string_view method, std::string_view text) override {
    if (method != "OnSdkAnswer") return false;
    m_OnMessage(std::stoi(std::string(text)));
    return true;
  }
  std::unique_ptr<Component> Clone() const override { return nullptr; }

 private:
  std::function<void(int)> m_OnMessage;
};

class CrossQueueTest : public test::ServicesFixture {
 protected:
  // Frames run while the SDK threads work, as under the real clock.
  CrossQueueTest() : ServicesFixture(platform::RuntimeOptions{.holdLimitSeconds = 0}) {}
};

TEST_F(CrossQueueTest, EveryDeliveryOnceOnTheMainThreadToTheOldOrNewCallback) {
  std::vector<Delivery> deliveries;  // main thread only
  CallbackSlot<Deliver> slot;
  int generations = 0;
  auto install = [&] {
    const int generation = ++generations;
    slot.Set([&deliveries, generation](int route, int id) {
      deliveries.push_back({route, id, generation, platform::MainThread::IsCurrent()});
    });
  };
  install();

  // Named messages carry text, not a callable: the receiver reads the slot on delivery.
  platform::SceneObject* object = platform::SceneObject::Create("SdkAnswers");
  object->AddComponent<Receiver>([&slot](int id) { slot.Invoke(kMessage, id); });

  std::atomic<int> sent{0};
  for (int t = 0; t < kThreads; ++t) {
    auto thread = platform::NativeSdkHost::CreateThread("sdk" + std::to_string(t));
    ASSERT_TRUE(thread->Post([t, &slot, &sent] {
      for (int i = 0; i < kPerThread; ++i) {
        const int id = t * kPerThread + i;
        // What the thread read now is what the delivery calls, however late it runs.
        std::shared_ptr<const CallbackSlot<Deliver>::Function> callback = slot.Get();
        QNSDK::Util::LoomUtil::QueueOnMainThread([callback, id] { (*callback)(kLoom, id); });
        platform::MainThreadDispatcher::Post([callback, id] { (*callback)(kDispatcher, id); });
        platform::SendMessage("SdkAnswers", "OnSdkAnswer", std::to_string(id));
        ++sent;
        if (i % 50 == 0) std::this_thread::yield();
      }
    }));
  }

  constexpr int kTotal = kThreads * kPerThread * kRoutes;
  for (int frame = 0; frame < 200000 && static_cast<int>(deliveries.size()) < kTotal; ++frame) {
    if (frame % 3 == 0) install();  // replaced while the threads read it
    Step();
  }
  platform::NativeSdkHost::DrainAll();
  Step(2);

  ASSERT_EQ(sent.load(), kThreads * kPerThread);
  ASSERT_EQ(deliveries.size(), static_cast<std::size_t>(kTotal));
  std::set<std::pair<int, int>> seen;
  for (const Delivery& delivery : deliveries) {
    EXPECT_TRUE(delivery.onMain);
    EXPECT_GE(delivery.generation, 1);
    EXPECT_LE(delivery.generation, generations);
    EXPECT_TRUE(seen.insert({delivery.route, delivery.id}).second) << delivery.route << "/" << delivery.id;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kTotal));
  platform::Object::DestroyImmediate(object);
}

}  // namespace
}  // namespace fv::services

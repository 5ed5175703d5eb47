#include "platform/core/send_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform {
namespace {

struct Delivered {
  std::string object, method, text;
  bool onMain;
};

class NamedMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Claim();
    Console::SetEcho(false);
    NamedMessages::SetReceiver([this](const std::string& object, const std::string& method, const std::string& text) {
      if (object == "Missing") return false;
      if (method == "Throw") throw std::runtime_error("receiver failed");
      m_Delivered.push_back(Delivered{object, method, text, MainThread::IsCurrent()});
      return true;
    });
    NamedMessages::Deliver();
    m_Delivered.clear();
  }
  void TearDown() override { NamedMessages::SetReceiver({}); }

  std::vector<Delivered> m_Delivered;  // main thread only
};

// A message sent on any thread waits for the next frame step and arrives on the main thread.
TEST_F(NamedMessagesTest, DeliveredOnTheMainThreadInTheNextFrame) {
  SendMessage("NIMBO", "OnInit", "{\"ok\":true}");
  std::thread([] { SendMessage("NIMBO", "OnAd", "loaded"); }).join();
  EXPECT_TRUE(m_Delivered.empty()) << "never delivered inside SendMessage";
  EXPECT_EQ(NamedMessages::pendingCount(), 2u);
  FrameHooks::Run(FramePhase::EarlyUpdate);
  ASSERT_EQ(m_Delivered.size(), 2u);
  EXPECT_EQ(m_Delivered[0].method, "OnInit");
  EXPECT_EQ(m_Delivered[0].text, "{\"ok\":true}");
  EXPECT_EQ(m_Delivered[1].text, "loaded");
  EXPECT_TRUE(m_Delivered[0].onMain && m_Delivered[1].onMain);
}

// Messages from several threads each arrive exactly once, in order per sender.
TEST_F(NamedMessagesTest, ManySendersExactlyOnceInOrderPerSender) {
  constexpr int kSenders = 5;
  constexpr int kEach = 400;
  std::atomic<int> sendersLeft{kSenders};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kEach; ++i) SendMessage("Bridge" + std::to_string(s), "OnResult", std::to_string(i));
      sendersLeft.fetch_sub(1);
    });
  }
  while (sendersLeft.load() > 0) NamedMessages::Deliver();
  for (std::thread& t : senders) t.join();
  NamedMessages::Deliver();

  std::vector<int> next(kSenders, 0);
  for (const Delivered& d : m_Delivered) {
    const int s = std::stoi(d.object.substr(6));
    ASSERT_EQ(d.text, std::to_string(next[static_cast<std::size_t>(s)])) << d.object;
    ++next[static_cast<std::size_t>(s)];
  }
  for (int count : next) EXPECT_EQ(count, kEach);
}

// A missing object is a warning and a throwing receiver an exception line; the messages
// after them still arrive.
TEST_F(NamedMessagesTest, FailuresAreLoggedAndDeliveryGoesOn) {
  ConsoleCapture capture;
  SendMessage("Missing", "OnX", "1");
  SendMessage("Obj", "Throw", "2");
  SendMessage("Obj", "OnY", "3");
  EXPECT_EQ(NamedMessages::Deliver(), 3u);
  ASSERT_EQ(m_Delivered.size(), 1u);
  EXPECT_EQ(m_Delivered[0].text, "3");
  EXPECT_TRUE(capture.Contains("SendMessage: object Missing not found!"));
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 1u);
  EXPECT_TRUE(capture.Contains("receiver failed"));
}

}  // namespace
}  // namespace fv::platform

namespace fv::platform {
namespace {

class NamedMessagesToSceneObjects : public test::CoreTest {};

// Messages sent from another thread reach the named object's components on the main thread
// during the next frame; a missing object and an unhandled method are warnings.
TEST_F(NamedMessagesToSceneObjects, DeliveredToComponentsInTheNextFrame) {
  SceneObject* bridge = SceneObject::Create("VAZUzirMessageBridge");
  bridge->AddComponent<test::Recorder>(&log, "bridge");
  Frame();
  TakeLog();

  std::thread([] {
    SendMessage("VAZUzirMessageBridge", "Ping", "{\"code\":0}");
    SendMessage("Nowhere", "Ping", "x");
    SendMessage("VAZUzirMessageBridge", "Unknown", "y");
  }).join();
  EXPECT_TRUE(TakeLog().empty());
  Frame();
  const test::Log got = TakeLog();
  ASSERT_GE(got.size(), 2u);
  const std::vector<std::string> messages(got.begin(), got.begin() + 2);
  EXPECT_EQ(messages, (std::vector<std::string>{"bridge.OnMessage(Ping,{\"code\":0})", "bridge.OnMessage(Unknown,y)"}));
  EXPECT_TRUE(capture.Contains("SendMessage: object Nowhere not found!"));
  EXPECT_TRUE(capture.Contains("SendMessage Unknown has no receiver!"));
}

}  // namespace
}  // namespace fv::platform

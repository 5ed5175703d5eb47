#include "platform/core/send_message.h"

#include <exception>
#include <mutex>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"

namespace fv::platform {

namespace {

struct Message {
  std::string objectName;
  std::string method;
  std::string text;
};

struct MessageQueue {
  std::mutex lock;               // guards `queued`
  std::vector<Message> queued;
  std::vector<Message> running;  // main thread only; kept to reuse its storage
  bool delivering = false;       // main thread only
  NamedMessages::Receiver receiver;  // main thread only
};

MessageQueue& Queue() {
  static MessageQueue queue;
  return queue;
}

// Until scene objects are wired in, delivery finds no object.
bool DeliverToSceneObject(const std::string&, const std::string&, const std::string&) { return false; }

void DeliverLogged(const NamedMessages::Receiver& receiver, const Message& m) {
  try {
    const bool found = receiver ? receiver(m.objectName, m.method, m.text)
                                : DeliverToSceneObject(m.objectName, m.method, m.text);
    if (!found) Console::Warning("SendMessage: object " + m.objectName + " not found!");
  } catch (const std::exception& e) {
    Console::Exception("SendMessage " + m.objectName + "." + m.method + " failed: " + e.what());
  } catch (...) {
    Console::Exception("SendMessage " + m.objectName + "." + m.method + " failed: unknown exception");
  }
}

// Registered while the program starts (main thread, before any frame).
const int g_DeliverHook = FrameHooks::Add(FramePhase::EarlyUpdate, [] { NamedMessages::Deliver(); });

}  // namespace

void SendMessage(std::string_view objectName, std::string_view method, std::string_view text) {
  Message m{std::string(objectName), std::string(method), std::string(text)};
  MessageQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.queued.push_back(std::move(m));
}

void NamedMessages::SetReceiver(Receiver receiver) { Queue().receiver = std::move(receiver); }

std::size_t NamedMessages::Deliver() {
  (void)g_DeliverHook;
  MessageQueue& q = Queue();
  if (q.delivering) return 0;  // a receiver that delivers: the outer call owns `running`
  {
    std::lock_guard<std::mutex> guard(q.lock);
    if (q.queued.empty()) return 0;
    q.running.swap(q.queued);
  }
  q.delivering = true;
  for (const Message& m : q.running) DeliverLogged(q.receiver, m);
  q.delivering = false;
  const std::size_t delivered = q.running.size();
  q.running.clear();
  return delivered;
}

std::size_t NamedMessages::pendingCount() {
  MessageQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.lock);
  return q.queued.size();
}

}  // namespace fv::platform

#include "platform/core/send_message.h"

#include <exception>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread_queue_private.h"

namespace fv::platform {

namespace {

struct Message {
  std::string objectName;
  std::string method;
  std::string text;
};

detail::MainThreadQueue<Message>& Queue() {
  static detail::MainThreadQueue<Message> queue;
  return queue;
}

NamedMessages::Receiver& CustomReceiver() {  // main thread only
  static NamedMessages::Receiver receiver;
  return receiver;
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
  Queue().Push(Message{std::string(objectName), std::string(method), std::string(text)});
}

void NamedMessages::SetReceiver(Receiver receiver) { CustomReceiver() = std::move(receiver); }

std::size_t NamedMessages::Deliver() {
  (void)g_DeliverHook;
  return Queue().Drain([](const Message& m) { DeliverLogged(CustomReceiver(), m); });
}

std::size_t NamedMessages::pendingCount() { return Queue().pending(); }

}  // namespace fv::platform

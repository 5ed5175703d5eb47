/*
 * Carries named messages from the sending thread to the main thread. Sending only copies the
 * strings into a shared queue; a frame hook registered at start-up drains it and passes each
 * message to the custom receiver or, without one, to the scene object lookup. Errors are turned
 * into console lines per message, inside the drain callback.
 */
#include "platform/core/send_message.h"

#include <exception>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread_queue_private.h"
#include "platform/core/scene_object.h"

namespace fv::platform {

namespace {

// Owns its text, because the sender's string views may be dead by the time the message is
// delivered.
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

bool DeliverToSceneObject(const std::string& objectName, const std::string& method, const std::string& text) {
  SceneObject* object = SceneObject::Find(objectName);
  if (!object) return false;
  // An unhandled message still returns true, since the object exists; returning false would add a
  // wrong "not found" warning in DeliverLogged.
  if (!object->SendMessage(method, text)) Console::Warning("SendMessage " + method + " has no receiver!");
  return true;
}

void DeliverLogged(const NamedMessages::Receiver& receiver, const Message& m) {
  try {
    // An empty std::function tests false, which selects the scene objects.
    const bool found = receiver ? receiver(m.objectName, m.method, m.text)
                                : DeliverToSceneObject(m.objectName, m.method, m.text);
    if (!found) Console::Warning("SendMessage: object " + m.objectName + " not found!");
  } catch (const std::exception& e) {
    // Caught here, around a single message, so the exception does not leave the drain callback and
    // cut off the messages behind it.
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

#pragma once
// Named messages: `SendMessage(objectName, method, text)` asks the scene object called
// `objectName` to handle `method` with one text argument, the way native SDK code talks to
// the game. Callable from any thread; always queued, and delivered on the main thread in
// the next frame step (FramePhase::EarlyUpdate) in the order sent, through
// `SceneObject::Find(objectName)` and `SceneObject::SendMessage(method, text)`.
// A missing object ("SendMessage: object <name> not found!") or a message no component
// handles ("SendMessage <method> has no receiver!") is written as a warning; a receiver that
// throws is written as an exception line and the following messages are delivered.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace fv::platform {

// Any thread.
void SendMessage(std::string_view objectName, std::string_view method, std::string_view text);

class NamedMessages {
 public:
  // Delivers one message; returns false when no object of that name exists.
  using Receiver = std::function<bool(const std::string& objectName, const std::string& method,
                                      const std::string& text)>;

  // Main thread. Replaces the delivery to scene objects (tests, tools); an empty receiver
  // restores it.
  static void SetReceiver(Receiver receiver);

  // Main thread. Delivers the messages sent before the call; the frame hook calls it.
  // Returns how many were delivered (found or not).
  static std::size_t Deliver();
  // Any thread. Messages sent and not yet delivered.
  static std::size_t pendingCount();
};

}  // namespace fv::platform

#pragma once
// Interface helpers on scene objects for SDK screens. Main thread.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace fv::platform {
class CanvasGroup;
}

namespace fv::QNSDK::Plugin::Utils {

class UIExtension {
 public:
  // Activates or deactivates the object of `go`.
  static void SetActive(platform::Component& go, bool b);
  // Activates or deactivates the object of `go`'s parent; nothing for a root object.
  static void SetParentActive(platform::Component& go, bool b);
  // Alpha 1 or 0; interactable and blocking pointer ray casts exactly when `visible`; the
  // objects stay active.
  static void SetVisible(platform::CanvasGroup& canvasGroup, bool visible);
  // Destroys the object of every child, last child first, by deferred destruction (gone at
  // the end of the frame).
  static void DestroyAll(platform::Transform& transform);
  // The same, destroyed at once.
  static void DestroyAllIm(platform::Transform& transform);
};

}  // namespace fv::QNSDK::Plugin::Utils

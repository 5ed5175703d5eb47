#pragma once
// Interface helpers on scene objects for SDK screens. Main thread.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace fv::QNSDK::Plugin::Utils {

class UIExtension {
 public:
  // Activates or deactivates the object of `go`.
  static void SetActive(platform::Component& go, bool b);
  // Activates or deactivates the object of `go`'s parent; nothing for a root object.
  static void SetParentActive(platform::Component& go, bool b);
  // Alpha 1 or 0; interactable and blocking pointer ray casts exactly when `visible`; the
  // objects stay active. For any canvas group type with the engine's three setters (the
  // engine layer has no canvas group of its own yet).
  template <class CanvasGroup>
  static void SetVisible(CanvasGroup& canvasGroup, bool visible) {
    canvasGroup.set_alpha(visible ? 1.0f : 0.0f);
    canvasGroup.set_interactable(visible);
    canvasGroup.set_blocksRaycasts(visible);
  }
  // Destroys the object of every child, last child first, by deferred destruction (gone at
  // the end of the frame).
  static void DestroyAll(platform::Transform& transform);
  // The same, destroyed at once.
  static void DestroyAllIm(platform::Transform& transform);
};

}  // namespace fv::QNSDK::Plugin::Utils

#include "sdk_core/util/ui_extension.h"

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"

namespace fv::QNSDK::Plugin::Utils {

void UIExtension::SetActive(platform::Component& go, bool b) { go.sceneObject().SetActive(b); }

void UIExtension::SetParentActive(platform::Component& go, bool b) {
  if (platform::Transform* parent = go.transform().parent()) parent->sceneObject().SetActive(b);
}

void UIExtension::SetVisible(platform::CanvasGroup& canvasGroup, bool visible) {
  canvasGroup.set_alpha(visible ? 1.0f : 0.0f);
  canvasGroup.set_interactable(visible);
  canvasGroup.set_blocksRaycasts(visible);
}

void UIExtension::DestroyAll(platform::Transform& transform) {
  for (std::size_t i = transform.childCount(); i-- > 0;) {
    platform::Object::Destroy(&transform.GetChild(i)->sceneObject());
  }
}

void UIExtension::DestroyAllIm(platform::Transform& transform) {
  // Children leave the list as they go, so the index always names the current last one.
  for (std::size_t i = transform.childCount(); i-- > 0;) {
    if (i < transform.childCount()) platform::Object::DestroyImmediate(&transform.GetChild(i)->sceneObject());
  }
}

}  // namespace fv::QNSDK::Plugin::Utils

/*
 * Binds a list cell to the record it shows and passes fill and shown requests on to callbacks.
 * Init supplies the key and callbacks, so it has to come before UpdateInfo and ShowInfo; the
 * record arrives separately through set_ItemRect.
 */
#include "presentation/scroll/scroll_list_item.h"

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace fv::CorvinaGame::UI {

std::string ScrollListItemRect::ToString() const {
  return fmt::format("index:{}, x:{}, y:{}, w:{}, h:{}, order:{}", index, rect.x, rect.y, rect.width, rect.height,
                     order);
}

// The members missing from this list, the record and both callbacks, start empty. The dirty flag
// is copied as a value, without a call that changes the object's active state.
ScrollListItem::ScrollListItem(const ScrollListItem& other)
    : Component(other),
      tempIndex(other.tempIndex),
      rectTransform(other.rectTransform),
      key(other.key),
      hidePosition(other.hidePosition),
      Showed(false),
      m_Dirty(other.m_Dirty) {}

void ScrollListItem::TakeRect() { rectTransform = &platform::RectTransform::Of(sceneObject()); }

void ScrollListItem::Awake() {
  TakeRect();
  rectTransform->set_anchorMin({0, 1});
  rectTransform->set_anchorMax({0, 1});
  rectTransform->set_pivot({0, 1});
  hidePosition = {1000000.0f, 1000000.0f};
}

void ScrollListItem::Update() { tempIndex = m_ItemRect ? m_ItemRect->index : -1; }

void ScrollListItem::Init(int cellKey, platform::Transform* parent, int layer, ListTwoDelegate onUpdate,
                          ListTwoDelegate showInfo) {
  TakeRect();
  sceneObject().set_layer(layer);
  platform::Transform& t = sceneObject().transform();
  t.SetParent(parent, false);
  t.set_localRotation(platform::Quaternion::identity());
  t.set_localScale(platform::Vector3::one());
  onUpdateDataHandler = std::move(onUpdate);
  showInfoCallback = std::move(showInfo);
  key = cellKey;
}

void ScrollListItem::UpdateInfo(int index) {
  std::string error;
  // A cell created for key 2 that now shows key 7 calls the handler with (2, 7).
  if (!TryCall(onUpdateDataHandler, error, key, index)) throw ScrollCallbackError(error);
}

void ScrollListItem::ShowInfo(int index) {
  std::string error;
  if (!TryCall(showInfoCallback, error, key, index)) throw ScrollCallbackError(error);
}

void ScrollListItem::Destroy() { platform::Object::Destroy(&sceneObject()); }

void ScrollListItem::set_Dirty(bool dirty) {
  // Only a change touches the object: clearing a flag that is already clear does not activate it.
  if (dirty != m_Dirty) sceneObject().SetActive(!dirty);
  m_Dirty = dirty;
}

void ScrollListItem::set_ItemRect(ScrollListItemRectPtr rect) {
  m_ItemRect = std::move(rect);
  // Tests the member, since the parameter is empty after the move. Setting a new record does not
  // itself move the cell.
  if (!m_ItemRect) sceneObject().transform().set_position({hidePosition.x, hidePosition.y, 0.0f});
}

void ScrollListItem::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(rectTransform);
}

}  // namespace fv::CorvinaGame::UI

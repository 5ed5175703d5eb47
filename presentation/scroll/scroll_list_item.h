#pragma once
// The cell of the recycling list and the rectangle record of one data entry.
//
// `ScrollListItemRect` is a plain record (list-space rectangle, key, position). The list
// builds all records of one data state in one block and hands them out as shared handles
// into it: the map, the overlap lists, the cells and the scripts hold the same record, a
// cell shows "the very record" (compared by identity), and a record a script keeps after
// the list rebuilt stays valid, merely unused.
//
// `ScrollListItem` sits on every cell object the list's create callback makes. It remembers
// the record it shows (none while free, parked at `hidePosition` in world space), forwards
// the fill and shown callbacks with its own creation key, and refreshes `tempIndex` every
// frame. Main thread only.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/component.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/ui/rect_transform.h"
#include "presentation/scroll/scroll_delegates.h"

namespace fv::CorvinaGame::UI {

struct ScrollListItemRect {
  platform::Rect rect;
  int index = 0;  // the key
  int order = 0;  // the position

  ScrollListItemRect() = default;
  ScrollListItemRect(float x, float y, float width, float height, int index, int order)
      : rect(x, y, width, height), index(index), order(order) {}
  void Init(float x, float y, float width, float height, int key, int position) {
    *this = ScrollListItemRect(x, y, width, height, key, position);
  }
  // Interiors meet; touching edges do not count.
  bool Overlaps(const ScrollListItemRect& other) const { return rect.Overlaps(other.rect); }
  // "index:{0}, x:{1}, y:{2}, w:{3}, h:{4}, order:{5}".
  std::string ToString() const;
};

using ScrollListItemRectPtr = std::shared_ptr<ScrollListItemRect>;

// Thrown by `UpdateInfo` / `ShowInfo` when the callback failed (the failure was already
// reported); the list's render pass catches it.
class ScrollCallbackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScrollListItem : public platform::Component {
 public:
  int tempIndex = 0;                              // key shown, -1 while free; refreshed every frame
  platform::Ref<platform::RectTransform> rectTransform;
  int key = 0;                                    // the key the cell was created for
  ListTwoDelegate onUpdateDataHandler;
  ListTwoDelegate showInfoCallback;
  platform::Vector2 hidePosition{1000000.0f, 1000000.0f};
  bool Showed = false;                            // the shown callback ran for this binding

  ScrollListItem() = default;
  // A copy keeps the settings; it shows nothing and has no callbacks.
  ScrollListItem(const ScrollListItem& other);

  // Takes its rectangle again, moves to `layer`, re-parents under `parent` (local pose
  // kept, rotation identity, scale one) and stores the callbacks and `key`.
  virtual void Init(int cellKey, platform::Transform* parent, int layer, ListTwoDelegate onUpdate,
                    ListTwoDelegate showInfo);
  // onUpdateDataHandler(key, index) / showInfoCallback(key, index) when set; a failing
  // callback throws ScrollCallbackError after it was reported.
  virtual void UpdateInfo(int index);
  virtual void ShowInfo(int index);
  // Destroys the cell's object (at the end of the frame).
  virtual void Destroy();

  bool Dirty() const { return m_Dirty; }
  // A change deactivates the object when set, activates it when cleared.
  void set_Dirty(bool dirty);
  const ScrollListItemRectPtr& ItemRect() const { return m_ItemRect; }
  // None also parks the cell at (hidePosition.x, hidePosition.y, 0) in world space.
  void set_ItemRect(ScrollListItemRectPtr rect);

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ScrollListItem>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void TakeRect();

  ScrollListItemRectPtr m_ItemRect;
  bool m_Dirty = false;
};

}  // namespace fv::CorvinaGame::UI

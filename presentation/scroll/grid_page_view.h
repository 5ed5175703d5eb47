#pragma once
// `GridPageView`: a horizontal strip of swipeable pages. It sits on an object with the
// toolkit's `ScrollRect` and a child "List" that holds the pages. It makes only a few page
// objects (`showPageCount`, named "page0", "page1", ... for good), moves a page that leaves
// the strip on one side to the other side while the user drags, snaps to whole pages when
// the drag ends (0.4 s), reports the page that comes to the front, and removes a page with
// a short slide (0.3 s) of the pages behind it.
//
// Drag begin and end reach it as the event system's drag handlers; everything else comes
// from the scripts. Recycling and the selected-page check run in the late phase while
// `isRolling`. Numbers given to the scripts are 1-based; `curPageIndex` (the page shown
// by the first page object) is 0-based. A page count of 0 or less makes no page; a page
// width of 0 or less leaves a drag end to stop the movement only. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "presentation/scroll/scroll_delegates.h"

namespace fv::CorvinaGame::UI {

class GridPageView : public platform::Component, public platform::IBeginDragHandler, public platform::IEndDragHandler {
 public:
  platform::Vector2 spacingSize;  // added to the item size to give the page size
  platform::Ref<platform::RectTransform> scrollRectTransform;  // the view
  bool isHorizontal = false;
  int _pageCount = 0;
  float itemWidth = 0.0f, itemHeight = 0.0f;
  platform::Ref<platform::RectTransform> contentRectTf;  // the child "List"
  std::vector<platform::Ref<platform::SceneObject>> pageList;  // page objects in strip order
  int curPageIndex = 0;
  platform::Ref<platform::ScrollRect> scrollRect;
  platform::Vector2 pageSize;
  int showPageCount = 2;
  float bottom = 0.0f, top = 0.0f, left = 0.0f, right = 0.0f;  // recycling borders, view space
  platform::Vector2 firstPagePos;
  int dragSelectIndex = 0;
  int lastDragSelectIndex = -1;
  GridPageReturnDelegate createItemCallback;
  GridPageTwoDelegate updateInfoCallback;
  GridPageTwoDelegate onSelectCallback;
  GridPageOneDelegate onDeleteCallback;
  bool isRolling = false;

  static constexpr float kSnapSeconds = 0.4f;
  static constexpr float kRemoveSeconds = 0.3f;

  GridPageView() = default;
  // A copy keeps the settings and its references; pages and callbacks start empty.
  GridPageView(const GridPageView& other);

  int pageCount() const { return _pageCount; }
  void set_pageCount(int count) { _pageCount = count; }
  int CurPageIndex() const { return curPageIndex; }
  void set_CurPageIndex(int index) { curPageIndex = index; }

  // Starts the view with `itemCount` pages showing the 1-based page `targetIndex`; an item
  // size of -1 (or, for the width, any size of 0 or less) stands for the page size.
  virtual void InitList(int itemCount, GridPageReturnDelegate createCallback, GridPageTwoDelegate updateInfo,
                        GridPageTwoDelegate onSelCbk, GridPageOneDelegate delCbk, int targetIndex, bool fullScreen,
                        float itemSizeW, float itemSizeH);
  void OnBeginDrag(platform::PointerEventData& eventData) override;
  void OnEndDrag(platform::PointerEventData& eventData) override;
  // Jumps to the 0-based page (clamped).
  void rollPosByPage(int page);
  // Removes the page object of that name; an unknown name does nothing.
  void RemoveItem(const std::string& itemName);
  // Destroys every page object and clears the callbacks.
  void Destroy();

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GridPageView>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Fields: "spacingSize" ([x, y]).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  bool Initialise();
  void LoadPages();
  void Recycle();
  void SelectPage();
  platform::Vector3 InView(const platform::SceneObject& page) const;
};

}  // namespace fv::CorvinaGame::UI

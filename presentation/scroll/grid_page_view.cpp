/*
 * Shows a horizontal strip of pages with only a few page objects, which are moved from one end to
 * the other and refilled as the strip scrolls. InitList sizes the strip, places it at the wanted
 * page and creates the objects through the caller's callbacks. While isRolling is set, LateUpdate
 * recycles at most one object per frame and then reports a changed selection; the tween that ends
 * a drag clears the flag. pageList is kept in strip order, and curPageIndex is the zero-based page
 * its front object was loaded with, while updateInfoCallback receives page numbers counted from 1.
 */
#include "presentation/scroll/grid_page_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "app/logging/x_debug.h"
#include "app/scenes/game_util.h"
#include "platform/core/scene_object.h"
#include "platform/render/component_fields.h"
#include "platform/tween/tween.h"

namespace fv::CorvinaGame::UI {

using platform::RectTransform;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// Copies only the spacing and the references. Pages, callbacks and counters stay at their
// defaults, because the page objects belong to the source and Destroy on the copy would otherwise
// destroy them. A copy needs its own InitList.
GridPageView::GridPageView(const GridPageView& other)
    : Component(other),
      spacingSize(other.spacingSize),
      scrollRectTransform(other.scrollRectTransform),
      contentRectTf(other.contentRectTf),
      scrollRect(other.scrollRect) {}

// Only the child "List" is required. The scroll rectangle may be missing and is tested wherever it
// is used.
bool GridPageView::Initialise() {
  scrollRectTransform = &RectTransform::Of(sceneObject());
  SceneObject* list = sceneObject().FindChild("List");
  contentRectTf = list ? &RectTransform::Of(*list) : nullptr;
  scrollRect = GetComponent<platform::ScrollRect>();
  if (!contentRectTf) {
    XDebug::LogError("GridPageView: no child \"List\" below '" + sceneObject().name() + "'; nothing is built");
    return false;
  }
  return true;
}

void GridPageView::InitList(int itemCount, GridPageReturnDelegate createCallback, GridPageTwoDelegate updateInfo,
                            GridPageTwoDelegate onSelCbk, GridPageOneDelegate delCbk, int targetIndex,
                            bool fullScreen, float itemSizeW, float itemSizeH) {
  if (!Initialise()) return;
  // Must come before the callbacks are stored, since Destroy clears them along with the old pages.
  // It follows Initialise, so a view without its "List" child keeps what it had.
  Destroy();
  createItemCallback = std::move(createCallback);
  updateInfoCallback = std::move(updateInfo);
  if (onSelCbk) onSelectCallback = std::move(onSelCbk);
  if (delCbk) onDeleteCallback = std::move(delCbk);
  _pageCount = itemCount;
  isHorizontal = true;

  if (fullScreen) {
    SceneObject* canvas = SceneObject::Find("Canvas");
    const auto* rt = canvas ? dynamic_cast<const RectTransform*>(&canvas->transform()) : nullptr;
    if (!rt) {
      XDebug::LogError("GridPageView.InitList: a full-screen view needs an object \"Canvas\" with a rectangle");
      return;
    }
    pageSize = rt->rect().size();
  } else {
    // One page is an item plus its spacing: a width of 300 with a spacing of 10 makes steps of
    // 310.
    pageSize = Vector2(spacingSize.x + itemSizeW, spacingSize.y + itemSizeH);
  }
  const int pages = std::max(0, _pageCount);
  if (!(itemSizeW > 0.0f)) {
    // -1 (or any size that cannot tile a page) stands for the page width.
    showPageCount = std::min(2, pages);
    itemSizeW = pageSize.x;
  } else {
    // One page in view and one entering at least; the rest of the strip is recycled.
    const double fit = std::floor(static_cast<double>(pageSize.x) / itemSizeW) + 1.0;
    // Clamped as a double before the cast, because converting a value beyond the int range is
    // undefined. A page width of 1000 with items of 300 gives floor(3.33) + 1 = 4 objects; a page
    // of 310 gives 2. The next line keeps the number from exceeding the pages that exist.
    const double count = std::isfinite(fit) ? std::clamp(fit, 2.0, static_cast<double>(INT_MAX)) : 2.0;
    showPageCount = std::min(pages, static_cast<int>(count));
  }
  if (itemSizeH == -1.0f) itemSizeH = pageSize.y;

  scrollRectTransform->set_sizeDelta(pageSize);
  itemWidth = itemSizeW;
  itemHeight = itemSizeH;
  if (scrollRect) {
    scrollRect->set_horizontal(true);
    scrollRect->set_vertical(false);
  }
  contentRectTf->set_localPosition(Vector3(0, 0, 0));
  firstPagePos = Vector2(0, 0);
  contentRectTf->set_sizeDelta(Vector2(pageSize.x * static_cast<float>(pages), pageSize.y));

  // targetIndex counts from 1 and page positions from 0. A target of 0 becomes -1 and is clamped
  // to the first page.
  rollPosByPage(targetIndex - 1);
  // Taken before LoadPages, which may move curPageIndex back to fill the strip's end. The snap in
  // OnEndDrag needs the page actually in view, not the first one loaded.
  dragSelectIndex = curPageIndex;
  LoadPages();
  SelectPage();
}

// Moves the content and not the pages: page 2 at a width of 300 puts the content at x = -600,
// while firstPagePos.x becomes 600 within it.
void GridPageView::rollPosByPage(int page) {
  if (scrollRect) scrollRect->StopMovement();
  // No pages: page 0 (an inverted clamp would give -1).
  page = _pageCount > 0 ? std::clamp(page, 0, _pageCount - 1) : 0;
  curPageIndex = page;
  firstPagePos.x = pageSize.x * static_cast<float>(page);
  if (RectTransform* content = contentRectTf.Get()) {
    const Vector3 lp = content->localPosition();
    content->set_localPosition({-pageSize.x * static_cast<float>(page), lp.y, lp.z});
  }
}

void GridPageView::LoadPages() {
  RectTransform* content = contentRectTf.Get();
  if (!content) return;
  // A snap still running would go on moving the content away from the position just set.
  platform::Tweens::Kill(content);
  const int c = curPageIndex;
  const int s = showPageCount;
  // Near the end there are not enough pages after the current one to fill all objects, so loading
  // starts earlier. With 10 pages, 3 objects and page 9 wanted, a is 2: loading starts at page 7
  // and firstPagePos moves back two widths, while the content stays on page 9.
  if (c > 0 && c + s - 1 > _pageCount - 1) {
    const int a = c + s - _pageCount;
    curPageIndex = c - a;
    if (curPageIndex < 0) {
      curPageIndex = 0;
      firstPagePos = Vector2(0, 0);
    } else if (s == _pageCount) {
      firstPagePos = Vector2(0, 0);
    } else {
      firstPagePos.x -= pageSize.x * static_cast<float>(a);
    }
  }
  const Vector2 pivot = scrollRectTransform ? scrollRectTransform->pivot() : Vector2(0.5f, 0.5f);
  for (int i = 0; i < s; ++i) {
    const std::string name = "page" + std::to_string(i);
    SceneObject* page = nullptr;
    std::string error;
    // A failed creation is logged and skipped, so pageList can end up shorter than showPageCount.
    if (!TryCreate(createItemCallback, name, page, error) || !page) {
      XDebug::LogError("GridPageView: the create callback gave no page object for \"" + name + "\"" +
                       (error.empty() ? "" : ": " + error));
      continue;
    }
    RectTransform& rt = RectTransform::Of(*page);
    rt.set_sizeDelta({itemWidth, itemHeight});
    rt.SetParent(content, false);
    rt.set_pivot(pivot);
    rt.set_localScale(Vector3::one());
    page->set_name(name);
    pageList.emplace_back(page);
    updateInfoCallback(name, curPageIndex + i + 1);
  }
  // The limits are in the view's own coordinates. With 3 objects of width 300 an object is
  // recycled below -300 or above 600.
  left = -pageSize.x;
  right = pageSize.x * static_cast<float>(s - 1);
  top = pageSize.y;
  bottom = -pageSize.y * static_cast<float>(s - 1);
  for (std::size_t k = 0; k < pageList.size(); ++k) {
    if (SceneObject* page = pageList[k].Get()) {
      page->transform().set_localPosition({firstPagePos.x + pageSize.x * static_cast<float>(k), 0, 0});
    }
  }
}

// Converts to the view's coordinates, so the result includes how far the content has scrolled and
// can be compared with left and right.
Vector3 GridPageView::InView(const SceneObject& page) const {
  const RectTransform* view = scrollRectTransform.Get();
  const Vector3 world = page.transform().position();
  return view ? view->InverseTransformPoint(world) : world;
}

void GridPageView::OnBeginDrag(platform::PointerEventData& eventData) {
  (void)eventData;
  // Switches on the work in LateUpdate; it stays on after the finger lifts, until the snap tween
  // ends.
  isRolling = true;
}

void GridPageView::LateUpdate() {
  if (!isRolling) return;
  // Recycling comes first because SelectPage works with positions in pageList, which Recycle may
  // reorder.
  Recycle();
  SelectPage();
}

// Moves one object at most and returns at once, since the erase and insert change the list being
// walked. Further objects wait for the next frames.
void GridPageView::Recycle() {
  const float width = pageSize.x;
  for (std::size_t k = 0; k < pageList.size(); ++k) {
    SceneObject* page = pageList[k].Get();
    if (!page) continue;
    const Vector3 v = InView(*page);
    // The page limit stops recycling once the last page is loaded: with 10 pages and 3 objects,
    // curPageIndex goes no higher than 7.
    if (v.x < left && curPageIndex < _pageCount - showPageCount) {
      SceneObject* lastPage = pageList.back().Get();
      const float lastX = lastPage ? lastPage->transform().localPosition().x : 0.0f;
      const Vector3 lp = page->transform().localPosition();
      pageList.erase(pageList.begin() + static_cast<std::ptrdiff_t>(k));
      page->transform().set_localPosition({lastX + width, lp.y, 0});
      pageList.emplace_back(page);
      const int old = curPageIndex;
      curPageIndex += 1;
      // With curPageIndex at 2 and 3 objects, pages 3, 4 and 5 were loaded, so the moved object
      // becomes page 2 + 3 + 1 = 6.
      updateInfoCallback(page->name(), old + showPageCount + 1);
      return;
    }
    if (v.x > right && curPageIndex > 0) {
      SceneObject* firstPage = pageList.front().Get();
      const float firstX = firstPage ? firstPage->transform().localPosition().x : 0.0f;
      const Vector3 lp = page->transform().localPosition();
      pageList.erase(pageList.begin() + static_cast<std::ptrdiff_t>(k));
      page->transform().set_localPosition({firstX - width, lp.y, 0});
      pageList.insert(pageList.begin(), Ref<SceneObject>(page));
      const int old = curPageIndex;
      curPageIndex -= 1;
      // The old zero-based index of the front page equals the one-based number of the page before
      // it: from 3, where page 4 was in front, the new front is page 3.
      updateInfoCallback(page->name(), old);
      return;
    }
  }
}

void GridPageView::SelectPage() {
  int sel = lastDragSelectIndex;
  for (std::size_t k = 0; k < pageList.size(); ++k) {
    SceneObject* page = pageList[k].Get();
    if (!page) continue;
    // The half-page shift decides when the selection changes. With a width of 300 and left at
    // -300, an object counts until its x in the view falls below -150; the first match in strip
    // order wins.
    const float x = InView(*page).x - pageSize.x * 0.5f;
    if (x >= left && x <= right) {
      sel = static_cast<int>(k);
      break;
    }
  }
  // The callback runs only when the selection changes. Destroy sets the stored value to -1, so a
  // page found after a new InitList is reported even if it has the same place.
  if (sel == lastDragSelectIndex) return;
  lastDragSelectIndex = sel;
  if (sel >= 0 && onSelectCallback && sel < static_cast<int>(pageList.size())) {
    if (SceneObject* page = pageList[static_cast<std::size_t>(sel)].Get()) onSelectCallback(page->name(), sel + 1);
  }
}

void GridPageView::OnEndDrag(platform::PointerEventData& eventData) {
  (void)eventData;
  // Ends the scroll rectangle's own motion, which would otherwise compete with the snap tween over
  // the content's position.
  if (scrollRect) scrollRect->StopMovement();
  RectTransform* content = contentRectTf.Get();
  const float width = pageSize.x;
  if (!content || !(width > 0.0f)) return;
  const int s = dragSelectIndex;
  // The resting position of the page selected before the drag. A drag of up to half a page returns
  // to it.
  float target = -width * static_cast<float>(s);
  const float c = content->localPosition().x;
  const float e = std::fabs(c - target);
  // Whole pages, halves to the even one (the engine's rounding).
  auto pages = [&] { return static_cast<int>(std::nearbyint(e / width)); };
  if (c < target) {
    if (c < target - width * 0.5f) {
      // With a width of 300 and page 2 selected, the target is -600. Content released at -1000 is
      // 400 away, which rounds to one page, so page 3 is selected and the target becomes -900.01.
      int f = pages();
      dragSelectIndex = s + f;
      if (dragSelectIndex > _pageCount - 1) {
        dragSelectIndex = _pageCount - 1;
        // The step is cut to the pages that remain: from page 3 of 5, a drag worth 3 pages moves
        // only 1, to page 4.
        f = _pageCount - s - 1;
      }
      target = target - width * static_cast<float>(f) - 0.01f;
    }
  } else if (c > target) {
    if (c > target + width * 0.5f) {
      const int f = pages();
      dragSelectIndex = std::max(0, s - f);
      // When the drag reaches beyond the first page, the step is s itself, which brings the target
      // back to the start of the strip.
      target = target + width * static_cast<float>(s - f < 0 ? s : f) + 0.01f;
    }
  } else {
    return;  // already there: no tween, still rolling
  }
  // isRolling stays set during the tween so that pages are recycled while the content slides. The
  // callback holds a Ref and does nothing if the view has gone by then.
  GameUtil::DoLocalMoveX(content, target, kSnapSeconds, [self = Ref<GridPageView>(this)] {
    if (GridPageView* view = self.Get()) view->isRolling = false;
  });
}

void GridPageView::RemoveItem(const std::string& itemName) {
  auto it = std::find_if(pageList.begin(), pageList.end(),
                         [&](const Ref<SceneObject>& p) { return p && p->name() == itemName; });
  if (it == pageList.end()) return;
  const int i = static_cast<int>(it - pageList.begin());
  const int n = _pageCount;
  const int s = lastDragSelectIndex;
  // The pointer is taken out first because the erase invalidates the iterator.
  SceneObject* removed = it->Get();
  pageList.erase(it);
  platform::Object::Destroy(removed);
  _pageCount -= 1;

  struct Counts {
    int started = 0;
    int completed = 0;
  };
  // The counters outlive this call: each tween's copy of done shares them, and only the tween that
  // completes the count selects a page and ends the rolling.
  auto counts = std::make_shared<Counts>();
  Ref<GridPageView> self(this);
  auto done = [self, counts] {
    counts->completed += 1;
    GridPageView* view = self.Get();
    if (!view || counts->completed != counts->started) return;
    view->SelectPage();
    view->isRolling = false;
  };
  auto slide = [&] {
    // After the erase, the places from i on hold the pages that stood behind the removed one, and
    // each slides to the position of its new place.
    for (std::size_t k = static_cast<std::size_t>(i); k < pageList.size(); ++k) {
      SceneObject* page = pageList[k].Get();
      if (!page) continue;
      counts->started += 1;
      GameUtil::DoLocalMoveX(&page->transform(), firstPagePos.x + pageSize.x * static_cast<float>(k), kRemoveSeconds,
                             done);
    }
  };
  auto moveContent = [&] {
    RectTransform* content = contentRectTf.Get();
    if (!content) return;
    // With place 2 selected and a width of 300, the content goes to -300, one page back. When the
    // selected page itself was removed, the selection is already -1 here and i is used instead.
    const int j = lastDragSelectIndex > 0 ? lastDragSelectIndex : i;
    counts->started += 1;
    GameUtil::DoLocalMoveX(content, pageSize.x * static_cast<float>(1 - j), kRemoveSeconds, done);
  };
  if (i == s) {
    // Forgetting the selection makes the final SelectPage report the page that takes the removed
    // one's place, even when that place has the same number.
    lastDragSelectIndex = -1;
    isRolling = true;
    if (i < n - 1) slide();
    if (i == n - 1) moveContent();
  } else if (i < s) {
    // A page before the selected one is gone, so the later pages and the content shift together
    // and the selected page stays in view.
    isRolling = true;
    slide();
    moveContent();
  } else if (i < n - 1) {
    // The removed page lay behind the selected one: only the pages after it close up, and the
    // content stays.
    isRolling = true;
    slide();
  }
  onDeleteCallback(itemName);
}

// Gives up the pages, the callbacks and the selection, but keeps the sizes, the page count and the
// references.
void GridPageView::Destroy() {
  for (const Ref<SceneObject>& page : pageList) platform::Object::Destroy(page.Get());
  pageList.clear();
  createItemCallback = {};
  updateInfoCallback = {};
  onSelectCallback = {};
  onDeleteCallback = {};
  lastDragSelectIndex = -1;
}

void GridPageView::OnDestroy() { Destroy(); }

void GridPageView::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(scrollRectTransform, contentRectTf, scrollRect, pageList);
}

bool GridPageView::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  // Spacing is the only value content can set; item sizes, page count and callbacks come through
  // InitList.
  return f::CheckNames(fields, {"spacingSize"}, "GridPageView", error) &&
         f::Read(fields, "GridPageView", "spacingSize", spacingSize, error);
}

}  // namespace fv::CorvinaGame::UI

/*
 * Shows a long list through a small pool of cells: each key has a layout record, and a render pass
 * binds pooled cells to the records that overlap the view. Changes to the keys are followed by
 * RebuildRects and then UpdateContentSize, which derive the records, the container's size and the
 * two masks. UpdateRender moves the masks with the container, frees cells that left the view and
 * reuses them for entries coming in. Cells and overlap lists point into a shared block of records
 * that is replaced as a whole, not edited, when the keys change. Scrolling just moves the
 * container, from a routine on the engine's delay host.
 */
#include "presentation/scroll/scroll_list_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "app/extensions/extensions.h"
#include "app/logging/x_debug.h"
#include "engine/core/engine_system.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/render/component_fields.h"

namespace fv::CorvinaGame::UI {

using platform::RectTransform;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {
float Along(const Vector2& v, bool vertical) { return vertical ? v.y : v.x; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Keys, records, callbacks and the m_Initialised flag are not carried over and start at their
// defaults. A copy therefore finds its container again in Initialise and has no entries until its
// own InitList.
ScrollListRenderer::ScrollListRenderer(const ScrollListRenderer& other)
    : Component(other),
      spacingSize(other.spacingSize),
      multipleCount(other.multipleCount),
      scrollRect(other.scrollRect),
      scrollRectTransform(other.scrollRectTransform),
      rectTransformContainer(other.rectTransformContainer),
      itemCount(other.itemCount),
      containerSizeEx(other.containerSizeEx),
      itemList(other.itemList),
      itemDefaultDelta(other.itemDefaultDelta),
      rendererItemMaxNum(other.rendererItemMaxNum),
      originalPosition(other.originalPosition),
      moveGo(other.moveGo),
      startItem(other.startItem),
      moveCellItems(other.moveCellItems) {}

void ScrollListRenderer::Awake() { Initialise(); }

// Runs once. The public entry points call it as well as Awake, so a script may use the list before
// Awake has run.
void ScrollListRenderer::Initialise() {
  if (m_Initialised) return;
  m_Initialised = true;
  scrollRectTransform = &RectTransform::Of(sceneObject());
  SceneObject* list = sceneObject().FindChild("List");
  if (!list) {
    list = SceneObject::Create("List");
    list->transform().SetParent(&sceneObject().transform(), false);
    RectTransform& rt = RectTransform::Of(*list);
    // Anchors and pivot in the top left corner make cell positions count right and down from
    // there, which the negative row offsets rely on. An existing "List" child keeps its own
    // settings.
    rt.set_anchorMin({0, 1});
    rt.set_anchorMax({0, 1});
    rt.set_pivot({0, 1});
    rt.set_anchoredPosition({0, 0});
    const Vector3 lp = rt.localPosition();
    rt.set_localPosition({lp.x, lp.y, 0.0f});
    rectTransformContainer = &rt;
  } else {
    rectTransformContainer = &RectTransform::Of(*list);
  }
  originalPosition = rectTransformContainer->anchoredPosition();
  scrollRect = GetComponent<platform::ScrollRect>();
  if (scrollRect) scrollRect->set_content(rectTransformContainer.Get());
}

// Without a ScrollRect the list counts as horizontal.
bool ScrollListRenderer::IsVertical() const { return scrollRect && scrollRect->vertical(); }

int ScrollListRenderer::Columns() const {
  // The result is used as a divisor, so a count below 1 must not get through. The error is logged
  // once, not on each pass.
  if (multipleCount >= 1) return multipleCount;
  if (!m_ReportedColumns) {
    m_ReportedColumns = true;
    XDebug::LogError("ScrollListRenderer: multipleCount " + std::to_string(multipleCount) +
                     " is not supported; 1 is used");
  }
  return 1;
}

void ScrollListRenderer::LateUpdate() {
  if (enbleUpdate) UpdateRender();
}

void ScrollListRenderer::OnDestroy() { Destroy(false); }

ScrollListItemRectPtr ScrollListRenderer::RectAt(int position) const {
  if (!rendererRectDic || position < 0 || position >= static_cast<int>(rendererRectDic->size())) return nullptr;
  // The pointer shares ownership of the whole block, so the record stays valid for its holder
  // after RebuildRects has put a new block in place.
  return ScrollListItemRectPtr(rendererRectDic, &(*rendererRectDic)[static_cast<std::size_t>(position)]);
}

// Keys and positions part company once an entry is removed: with keys 1, 2, 4, 5 the position of
// key 4 is 2. Returns -1 for a key not in the list.
int ScrollListRenderer::PositionOf(int key) const {
  auto it = std::find(indexList.begin(), indexList.end(), key);
  return it == indexList.end() ? -1 : static_cast<int>(it - indexList.begin());
}

ScrollListItem* ScrollListRenderer::CellShowingKey(int key) const {
  for (const Ref<ScrollListItem>& ref : itemList) {
    ScrollListItem* cell = ref.Get();
    if (cell && cell->ItemRect() && cell->ItemRect()->index == key) return cell;
  }
  return nullptr;
}

// ---- data ---------------------------------------------------------------------------------

void ScrollListRenderer::InitList(int count, ListReturnDelegate createCallback, ListTwoDelegate updateInfo,
                                  ListOneDelegate remove, int targetIndex, float moveDuration,
                                  ListTwoDelegate showInfo) {
  itemCount = count;
  Initialise();
  // Must come before the new callbacks are stored, as it clears the old ones. If a create callback
  // was still set, the start position goes back to zero; after an earlier Destroy(false) it is
  // empty and the stored start position is kept.
  Destroy(static_cast<bool>(createItemCallback));
  createItemCallback = std::move(createCallback);
  updateInfoCallback = std::move(updateInfo);
  removeCallback = std::move(remove);
  showInfoCallback = std::move(showInfo);
  if (RectTransform* container = rectTransformContainer.Get()) container->set_anchoredPosition(originalPosition);
  // An empty list stops here with enbleUpdate still false, so LateUpdate does no passes for it.
  if (itemCount <= 0) return;
  indexList.reserve(static_cast<std::size_t>(itemCount));
  for (int key = 1; key <= itemCount; ++key) indexList.push_back(key);
  // Cells come first, because RebuildRects takes its sizes from them, and UpdateContentSize in
  // turn adds up the records.
  OnShowListItem(itemCount, 0);
  RebuildRects();
  UpdateContentSize();
  enbleUpdate = true;
  if (targetIndex >= 1 && targetIndex <= itemCount) MoveTargetItemByIndex(targetIndex, moveDuration, {});
}

void ScrollListRenderer::AddItem(int addCount) {
  Initialise();
  if (!enbleUpdate) XDebug::LogInfo("Need to initialize the scroll list first!");
  if (addCount <= 0) return;
  // New keys follow the last key, not the count: 1, 3, 4, 5 plus two gives 6 and 7. The wide type
  // keeps the bound test below from overflowing, and a refused call changes nothing.
  const long long next = indexList.empty() ? 1LL : static_cast<long long>(indexList.back()) + 1;
  if (next + addCount - 1 > INT_MAX) {
    XDebug::LogError("ScrollListRenderer.AddItem: " + std::to_string(addCount) + " more keys would pass the largest key");
    return;
  }
  indexList.reserve(indexList.size() + static_cast<std::size_t>(addCount));
  for (int i = 0; i < addCount; ++i) indexList.push_back(static_cast<int>(next) + i);
  // Starts at the pool's size, so cells are made just for what the pool still lacks. With 6 cells,
  // a limit of 8 and 20 keys, positions 6 and 7 get one.
  OnShowListItem(static_cast<int>(indexList.size()), static_cast<int>(itemList.size()));
  RebuildRects();
  UpdateContentSize();
  // The cells still refer to records of the replaced block; unbound, they are filled again from
  // the new one in the next pass.
  OnRestList();
}

void ScrollListRenderer::RemoveItem(int index) {
  Initialise();
  auto it = std::find(indexList.begin(), indexList.end(), index);
  // An unknown key changes nothing, and the remove callback is not called.
  if (it == indexList.end()) return;
  XDebug::LogInfo(" Remove scrollRect list item, the index = " + std::to_string(index));
  indexList.erase(it);
  // Counted before the rebuild, so the removed entry is included. With 5 records and 5 cells the
  // bound cell goes; with 20 records and 8 cells the pool keeps its size.
  const std::size_t records = rendererRectDic ? rendererRectDic->size() : 0;
  for (auto cell = itemList.begin(); cell != itemList.end(); ++cell) {
    ScrollListItem* item = cell->Get();
    if (!item || !item->ItemRect() || item->ItemRect()->index != index) continue;
    // A list no longer than its pool gives the cell up with the entry.
    if (records == itemList.size()) {
      item->Destroy();
      itemList.erase(cell);
    }
    // The erase above leaves the iterator invalid, so the loop has to end here.
    break;
  }
  RebuildRects();
  UpdateContentSize();
  OnRestList();
  // Called last, when keys, records and container size agree again, so the script sees a list in
  // order.
  removeCallback(index);
}

void ScrollListRenderer::OnRestList() {
  for (const Ref<ScrollListItem>& ref : itemList) {
    if (ScrollListItem* cell = ref.Get()) cell->set_ItemRect(nullptr);
  }
}

void ScrollListRenderer::OnShowListItem(int count, int startIndex) {
  Initialise();
  const bool vertical = IsVertical();
  const int last = std::min(count, static_cast<int>(indexList.size()));
  // The limit is read anew on each round and grows inside the loop: the first cell made gives the
  // size from which the number needed is worked out.
  for (int p = std::max(0, startIndex); p < last && p < rendererItemMaxNum; ++p) {
    const int key = indexList[static_cast<std::size_t>(p)];
    SceneObject* object = nullptr;
    std::string error;
    // A failure ends the loop; cells made before it stay in the pool.
    if (!TryCreate(createItemCallback, key, object, error)) {
      XDebug::LogError("ScrollListRenderer: the create callback failed for key " + std::to_string(key) + ": " + error);
      return;
    }
    ScrollListItem* item = object ? object->GetComponent<ScrollListItem>() : nullptr;
    if (!item) {
      XDebug::LogError("ScrollListRenderer: the create callback gave no object with a ScrollListItem for key " +
                       std::to_string(key));
      return;
    }
    item->Init(key, rectTransformContainer.Get(), sceneObject().layer(), updateInfoCallback, showInfoCallback);
    UpdateChildTransformPosition(item, p);
    // The size of the cell made last serves as the size of entries that have no pool cell at their
    // position.
    itemDefaultDelta = item->rectTransform ? item->rectTransform->sizeDelta() : Vector2();
    // One row more than the view holds; worked in double so no count can overflow.
    const double view = scrollRectTransform ? Along(scrollRectTransform->sizeDelta(), vertical) : 0.0;
    const double cell = static_cast<double>(Along(itemDefaultDelta, vertical)) + Along(spacingSize, vertical);
    double rows = 0.0;
    if (view > 0.0) {
      if (cell > 0.0) {
        rows = std::ceil(view / cell);
      } else {
        XDebug::LogWarning("ScrollListRenderer: a cell of no length along the list; one row is made");
      }
    }
    if (!std::isfinite(rows)) rows = 0.0;
    // A view of 500 with cells of 100 and spacing 10 gives ceil(500 / 110) = 5 rows, plus one for
    // a row cut at both edges; with 2 columns that is 12 cells. The limit is not lowered here.
    const double limit = std::min(static_cast<double>(INT_MAX), static_cast<double>(Columns()) * (rows + 1.0));
    rendererItemMaxNum = std::max(rendererItemMaxNum, static_cast<int>(limit));
    itemList.emplace_back(item);
  }
}

// Takes the position in the list, not the key. With 3 columns, position 7 is column 1, row 2. In a
// vertical list rows run down; in a horizontal one they run right and the columns run down.
void ScrollListRenderer::UpdateChildTransformPosition(ScrollListItem* item, int order) const {
  RectTransform* rt = item ? item->rectTransform.Get() : nullptr;
  if (!rt) return;
  const int columns = Columns();
  const Vector2 size = rt->sizeDelta();
  const int col = order % columns;
  const int row = order / columns;
  const float c = static_cast<float>(col), r = static_cast<float>(row);
  const Vector2 slot = IsVertical() ? Vector2(c * (size.x + spacingSize.x), -r * (size.y + spacingSize.y))
                                    : Vector2(r * (size.x + spacingSize.x), -c * (size.y + spacingSize.y));
  rt->set_anchoredPosition(slot);
  const Vector3 lp = rt->localPosition();
  if (lp.z != 0.0f) rt->set_localPosition({lp.x, lp.y, 0.0f});
}

void ScrollListRenderer::RebuildRects() {
  const bool vertical = IsVertical();
  const int columns = Columns();
  const std::size_t n = indexList.size();
  const Vector2 v = scrollRectTransform ? scrollRectTransform->anchoredPosition() : Vector2();
  // A new block: records a cell or a script still holds keep the old one alive.
  auto block = std::make_shared<std::vector<ScrollListItemRect>>(n);
  for (std::size_t p = 0; p < n; ++p) {
    Vector2 size = itemDefaultDelta;
    // The size comes from the cell at the same place in the pool, whatever entry it shows at the
    // moment.
    if (p < itemList.size()) {
      if (ScrollListItem* cell = itemList[p].Get(); cell && cell->rectTransform) size = cell->rectTransform->sizeDelta();
    }
    // The spacing is part of the record, so neighbouring records touch and the sums in
    // UpdateContentSize include it.
    const float w = size.x + spacingSize.x, h = size.y + spacingSize.y;
    const int position = static_cast<int>(p);
    const float col = static_cast<float>(position % columns), row = static_cast<float>(position / columns);
    ScrollListItemRect& record = (*block)[p];
    if (vertical) {
      // A rect's y is its lower edge. With height 100 and spacing 10, row 2 gets y = -220 - 100 =
      // -320 and reaches up to -210.
      record = ScrollListItemRect(v.x + col * w, -row * h - itemDefaultDelta.y, w, h, indexList[p], position);
    } else {
      // Horizontal records are mirrored: with width 100 and spacing 10, the cell of row 2 sits at
      // x 220 but its record runs from -320 to -210. UpdateRender places the mask in the same
      // mirrored space, so the two must change together.
      record = ScrollListItemRect(-row * w - itemDefaultDelta.x, v.y + col * h, w, h, indexList[p], position);
    }
  }
  rendererRectDic = std::move(block);
}

void ScrollListRenderer::UpdateContentSize() {
  RectTransform* container = rectTransformContainer.Get();
  if (!container || !rendererRectDic) return;
  const bool vertical = IsVertical();
  const std::size_t columns = static_cast<std::size_t>(Columns());
  const std::vector<ScrollListItemRect>& records = *rendererRectDic;
  float widest = 0.0f;
  for (const ScrollListItemRect& r : records) widest = std::max(widest, vertical ? r.rect.width : r.rect.height);
  const float across = widest * static_cast<float>(columns);
  float along = 0.0f;
  // The first record of a row gives the row's length. Seven records in 3 columns start rows at 0,
  // 3 and 6; with lengths of 110 that makes 330.
  for (std::size_t first = 0; first < records.size(); first += columns) {
    along += vertical ? records[first].rect.height : records[first].rect.width;
  }
  container->set_sizeDelta(containerSizeEx + (vertical ? Vector2(across, along) : Vector2(along, across)));
  const Vector2 v = scrollRectTransform ? scrollRectTransform->anchoredPosition() : Vector2();
  const Vector2 view = scrollRectTransform ? scrollRectTransform->sizeDelta() : Vector2();
  const Vector2 content = container->sizeDelta();
  if (vertical) {
    maskRect = platform::Rect(v.x, v.y, content.x, view.y);
    // The show area is smaller than the view: 500 high with cells of 100 gives 320. UpdateRender
    // starts it 90 above the view's lower edge, which leaves 90 at the top as well.
    showMaskRect = platform::Rect(v.x, v.y, content.x, view.y - 2 * itemDefaultDelta.y + 20);
  } else {
    maskRect = platform::Rect(v.x, v.y, view.x, content.y);
    showMaskRect = platform::Rect(v.x, v.y, view.x - 2 * itemDefaultDelta.x + 20, content.y);
  }
}

// ---- the render pass ------------------------------------------------------------------------

void ScrollListRenderer::ReportCallbackFailure(const std::string& error) const {
  std::string path;
  // Building the path may itself throw; the callback's error is then logged without a path rather
  // than lost.
  try {
    path = ObjectExtensions::GetHierachyPath(const_cast<SceneObject*>(&sceneObject()));
  } catch (const std::exception&) {
    path.clear();
  }
  XDebug::LogException(fmt::format("{0} {1}", path, error));
}

// Can be called at any time; with nothing moved, bound cells stay as they are and are not filled
// again. Cells are freed before others are bound, so one leaving the view can serve an entry that
// enters it in the same pass.
void ScrollListRenderer::UpdateRender() {
  RectTransform* container = rectTransformContainer.Get();
  if (!container || !scrollRectTransform) return;
  const bool vertical = IsVertical();
  const Vector2 a = container->anchoredPosition();
  const Vector2 view = scrollRectTransform->sizeDelta();
  if (vertical) {
    // The view in the records' space: scrolled up by 220 with a view of 500, it spans -720 to
    // -220.
    maskRect.y = -view.y - a.y;
    showMaskRect.y = maskRect.y + itemDefaultDelta.y - 10;
  } else {
    maskRect.x = a.x - view.x;
    showMaskRect.x = maskRect.x + itemDefaultDelta.x - 10;
  }

  // 1. The records in view, in position order.
  inOverlapsList.clear();
  inShowOverlapsList.clear();
  // The overlap lists hold bare pointers into this block. A script callback below may add or
  // remove entries and so replace rendererRectDic; this second owner keeps the pointers valid
  // until the next pass.
  m_PassBlock = rendererRectDic;
  if (m_PassBlock) {
    const platform::Rect mask = maskRect, show = showMaskRect;
    if (showInfoCallback) {
      for (ScrollListItemRect& r : *m_PassBlock) {
        if (r.rect.Overlaps(mask)) inOverlapsList.push_back(&r);
        if (r.rect.Overlaps(show)) inShowOverlapsList.push_back(&r);
      }
    } else {
      for (ScrollListItemRect& r : *m_PassBlock) {
        if (r.rect.Overlaps(mask)) inOverlapsList.push_back(&r);
      }
    }
  }

  // 2. Free the cells whose record left the view.
  auto holds = [](const std::vector<ScrollListItemRect*>& list, const ScrollListItemRect* r) {
    return r && std::find(list.begin(), list.end(), r) != list.end();
  };
  for (const Ref<ScrollListItem>& ref : itemList) {
    ScrollListItem* cell = ref.Get();
    if (!cell) continue;
    // Compared by address, so a cell bound to a record of an older block is freed even when its
    // key is still in view, and is then filled again in step 3.
    if (!holds(inOverlapsList, cell->ItemRect().get())) {
      cell->set_ItemRect(nullptr);
      if (cell->Dirty()) cell->set_Dirty(false);
    }
    // A cell just freed has no record and fails this test too. Clearing the flag lets ShowInfo run
    // again when an entry comes back into the show area.
    if (!holds(inShowOverlapsList, cell->ItemRect().get())) cell->Showed = false;
  }

  // 3. Bind free cells to the records no cell shows.
  try {
    for (ScrollListItemRect* r : inOverlapsList) {
      if (CellShowingKey(r->index)) continue;
      ScrollListItem* free = nullptr;
      for (const Ref<ScrollListItem>& ref : itemList) {
        ScrollListItem* cell = ref.Get();
        if (cell && !cell->ItemRect()) {
          free = cell;
          break;
        }
      }
      if (!free) {
        XDebug::LogError("The number of initialized render items is too small");
        // The records left over stay without a cell in this pass; the next one tries them again.
        break;
      }
      // Bound before the script is called: if the callback throws, the key already counts as shown
      // and the next pass does not call it again. The other records of this pass wait until then.
      free->set_ItemRect(ScrollListItemRectPtr(m_PassBlock, r));
      if (!free->Dirty()) free->UpdateInfo(r->index);
      UpdateChildTransformPosition(free, r->order);
    }
  } catch (const std::exception& e) {
    ReportCallbackFailure(e.what());
  } catch (...) {
    ReportCallbackFailure("unknown exception");
  }

  // 4. Tell the script which bound cells reached the show area.
  try {
    for (ScrollListItemRect* r : inShowOverlapsList) {
      ScrollListItem* cell = CellShowingKey(r->index);
      if (!cell || cell->Showed) continue;
      cell->ShowInfo(r->index);
      // Set after the call, so a callback that throws is tried again in the next pass.
      cell->Showed = true;
    }
  } catch (const std::exception& e) {
    ReportCallbackFailure(e.what());
  } catch (...) {
    ReportCallbackFailure("unknown exception");
  }
}

// Looks among the records of the last pass, so it is as current as that pass. With inCludeSelf any
// overlap with the view is enough, otherwise the whole record must be inside. The comparisons are
// strict: with rows of 100, no spacing and a 500 view scrolled to 200, row 3 (300 to 400) is
// inside, while row 2 (200 to 300) touches the edge and is not.
bool ScrollListRenderer::OnListRang(int index, bool inCludeSelf) const {
  const ScrollListItemRect* found = nullptr;
  for (const ScrollListItemRect* r : inOverlapsList) {
    if (r->index == index) {
      found = r;
      break;
    }
  }
  const RectTransform* container = rectTransformContainer.Get();
  if (!found || !container || !scrollRectTransform) return false;
  const float yMin = found->rect.yMin(), yMax = found->rect.yMax();
  const float ay = container->anchoredPosition().y;
  const float vh = scrollRectTransform->sizeDelta().y;
  if (inCludeSelf) return ay < -yMin && -yMax < ay + vh;
  return ay < -yMax && -yMin < ay + vh;
}

// Destroys the cells and drops keys, records and the pointers into them together.
// rendererItemMaxNum keeps its value, so a following InitList starts from the limit already
// reached.
void ScrollListRenderer::Destroy(bool isReset) {
  enbleUpdate = false;
  indexList.clear();
  for (const Ref<ScrollListItem>& ref : itemList) {
    if (ScrollListItem* cell = ref.Get()) cell->Destroy();
  }
  itemList.clear();
  rendererRectDic.reset();
  m_PassBlock.reset();
  inOverlapsList.clear();
  inShowOverlapsList.clear();
  createItemCallback = {};
  updateInfoCallback = {};
  removeCallback = {};
  if (isReset) originalPosition = Vector2(0, 0);
}

// ---- scrolling ----------------------------------------------------------------------------

void ScrollListRenderer::MoveTargetItemByIndex(int index, float duration, ListDelegate cb) {
  Initialise();
  // Against a duration that is not a number, or infinite, the elapsed time would never count as
  // enough and the routine would not end.
  if (!std::isfinite(duration)) duration = 0.0f;
  RectTransform* container = rectTransformContainer.Get();
  const bool vertical = IsVertical();
  const float length = rendererRectDic && !rendererRectDic->empty()
                           ? (vertical ? (*rendererRectDic)[0].rect.height : (*rendererRectDic)[0].rect.width)
                           : 0.0f;
  // Written as a negation so that a length that is not a number is caught too. The callback still
  // runs, so a script waiting for it goes on.
  if (!container || !scrollRectTransform || !(length > 0.0f)) {
    cb();
    return;
  }
  const int columns = Columns();
  const Vector2 view = scrollRectTransform->sizeDelta();
  const double rowsPerPage = std::floor(static_cast<double>(Along(view, vertical)) / length);
  const double perPage = rowsPerPage > 0.0 ? std::min(static_cast<double>(INT_MAX), columns * rowsPerPage) : 0.0;
  const int page = static_cast<int>(perPage);
  const int keys = static_cast<int>(indexList.size());
  // Start of the last page, in keys. A view of 500 with rows of 110 holds 4 rows; 2 columns make a
  // page of 8, and 20 keys give 16. A view shorter than one row gives 0, a key the list never
  // hands out, so the call ends below without scrolling.
  const int lastPageStart = page == 0 ? 0 : (keys / page) * page;
  const int k = std::clamp(index, 0, lastPageStart);
  const int p = PositionOf(k);
  if (p < 0) {
    cb();
    return;
  }
  const Vector2 from = container->anchoredPosition();
  const Vector2 content = container->sizeDelta();
  const float row = static_cast<float>(p / columns);
  Vector2 to;
  if (vertical) {
    // Up to the last page's start the key's row goes to the top, but not beyond the end of the
    // content; later keys go straight to the end. With the numbers above, key 10 is at position 9,
    // row 4, and scrolls to 440, while key 18 scrolls to the end.
    to = Vector2(from.x, index <= lastPageStart ? std::min(content.y - view.y, length * row) : content.y - view.y);
  } else {
    to = Vector2(index <= lastPageStart ? -length * row : -(content.x - view.x), from.y);
  }
  StartScroll(to, duration, std::move(cb));
}

void ScrollListRenderer::MoveTargetItemByIndex_dk(int index, float duration, ListDelegate cb) {
  Initialise();
  if (!std::isfinite(duration)) duration = 0.0f;
  RectTransform* container = rectTransformContainer.Get();
  const bool vertical = IsVertical();
  const int p = PositionOf(index);
  // Content that fits the view has nowhere to scroll, so just the callback runs, as it does for a
  // key not in the list.
  if (!container || !scrollRectTransform || !rendererRectDic || rendererRectDic->empty() || p < 0 ||
      Along(container->sizeDelta(), vertical) <= Along(scrollRectTransform->sizeDelta(), vertical)) {
    cb();
    return;
  }
  const platform::Rect first = (*rendererRectDic)[0].rect;
  const float row = static_cast<float>(p / Columns());
  const Vector2 from = container->anchoredPosition();
  const Vector2 content = container->sizeDelta();
  const Vector2 view = scrollRectTransform->sizeDelta();
  // Works from the key's own row without the page step. In one column of 20 rows of 110 with a
  // view of 500, key 19 asks for 1980 and is held at 2200 - 500 = 1700. Horizontal offsets are
  // negative, hence max in place of min.
  const Vector2 to = vertical ? Vector2(from.x, std::min(first.height * row, content.y - view.y))
                              : Vector2(std::max(-first.width * row, view.x - content.x), from.y);
  StartScroll(to, duration, std::move(cb));
}

// Needs a container, which both callers have tested. The routine runs on the engine's host, so it
// does not depend on this list being active; without a usable host the move is made at once and
// still calls back.
void ScrollListRenderer::StartScroll(const Vector2& to, float duration, ListDelegate cb) {
  RectTransform* container = rectTransformContainer.Get();
  const EngineSystem* engine = EngineSystem::Instance();
  platform::Component* host = engine ? engine->Delay() : nullptr;
  if (!host || !host->isActiveAndEnabled()) {
    XDebug::LogError("ScrollListRenderer: no engine host to scroll on; the list jumps");
    container->set_anchoredPosition(to);
    UpdateRender();
    cb();
    return;
  }
  // A scroll already running is left to finish (both call back).
  moveCoroutine = host->StartCoroutine(ScrollRoutine(Ref<ScrollListRenderer>(this), Ref<RectTransform>(container),
                                                     container->anchoredPosition(), to, duration, std::move(cb)));
}

platform::Routine ScrollListRenderer::ScrollRoutine(Ref<ScrollListRenderer> self, Ref<RectTransform> container,
                                                    Vector2 from, Vector2 to, float duration, ListDelegate cb) {
  float elapsed = 0.0f;
  for (;;) {
    co_await platform::WaitForEndOfFrame{};
    RectTransform* c = container.Get();
    // With the container gone the routine ends without a callback. With just the list gone, the
    // container still reaches its end and the callback runs.
    if (!c) co_return;
    elapsed += platform::Time::deltaTime();
    // A duration of zero or less ends on the first frame, so the division below never sees zero.
    if (elapsed >= duration) {
      c->set_anchoredPosition(to);
      // The final position is rendered before the callback, so the script finds the cells of the
      // new place bound. Steps before the end leave rendering to LateUpdate.
      if (ScrollListRenderer* list = self.Get()) list->UpdateRender();
      cb();
      co_return;
    }
    c->set_anchoredPosition(from + (to - from) * Clamp01(elapsed / duration));
  }
}

// ---- content and copies -----------------------------------------------------------------------

void ScrollListRenderer::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  // The same references that the copy constructor takes over, so the two lists belong together.
  fields(scrollRect, scrollRectTransform, rectTransformContainer, itemList, moveGo, startItem, moveCellItems);
}

bool ScrollListRenderer::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "ScrollListRenderer";
  // The chain stops at the first failure; values read before it may already be stored in the
  // component.
  return f::CheckNames(fields, {"spacingSize", "multipleCount", "containerSizeEx"}, kType, error) &&
         f::Read(fields, kType, "spacingSize", spacingSize, error) &&
         f::Read(fields, kType, "multipleCount", multipleCount, error) &&
         f::Read(fields, kType, "containerSizeEx", containerSizeEx, error);
}

}  // namespace fv::CorvinaGame::UI

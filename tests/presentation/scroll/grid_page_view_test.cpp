// The paging view: page objects and their numbers, snapping after drags injected through
// the event system, removal with its counted slides.

#include "presentation/scroll/grid_page_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/input.h"
#include "tests/presentation/scroll/scroll_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::UI::GridPageView;
using platform::Input;
using platform::SceneObject;
using platform::TouchPhase;
using Calls = std::vector<std::pair<std::string, int>>;

class GridPageViewTest : public ScrollFixture {
 protected:
  GridPageView* MakePager() {
    pagerObject = SceneObject::Create("Pager");
    pagerObject->SetParent(canvas);
    platform::RectTransform& rt = platform::RectTransform::Of(*pagerObject);
    rt.set_localScale(Vector3::one());
    rt.set_sizeDelta({400, 300});
    rt.set_anchoredPosition({0, 0});
    pagerObject->AddComponent<platform::Image>();
    SceneObject* content = SceneObject::Create("List");
    content->SetParent(pagerObject);
    platform::RectTransform::Of(*content).set_localScale(Vector3::one());
    pagerScroll = pagerObject->AddComponent<platform::ScrollRect>();
    pagerScroll->set_content(&platform::RectTransform::Of(*content));
    pagerScroll->set_movementType(platform::ScrollRect::MovementType::Unrestricted);
    pagerScroll->set_inertia(false);
    pager = pagerObject->AddComponent<GridPageView>();
    return pager;
  }
  void InitPages(int count, int target, float itemW = 400, float itemH = 300, bool fullScreen = false) {
    pager->InitList(
        count,
        [](const std::string& name) {
          SceneObject* page = SceneObject::Create("made for " + name);
          return page;
        },
        [this](const std::string& name, int number) {
          updates.emplace_back(name, number);
          shown[name] = number;
        },
        [this](const std::string& name, int index) { selects.emplace_back(name, index); },
        [this](const std::string& name) {
          deletes.push_back(name);
          deletedWhileRolling = pager->isRolling;
        },
        target, fullScreen, itemW, itemH);
  }
  float ContentX() const { return pager->contentRectTf->localPosition().x; }
  // The pages the page objects show, in strip order.
  std::vector<int> Shown() const {
    std::vector<int> v;
    for (const auto& p : pager->pageList) v.push_back(shown.at(p->name()));
    return v;
  }
  // A finger drag along x through the event system: press, a 15 px step that starts the
  // drag, then `dx` in steps of at most 100 px, one a frame, then release.
  void DragX(float dx) {
    Vector2 at(960, 540);
    const float sign = dx < 0 ? -1.0f : 1.0f;
    Input::QueueTouch(0, TouchPhase::Began, at);
    Step();
    at.x += 15 * sign;
    Input::QueueTouch(0, TouchPhase::Moved, at);
    Step();
    for (float left = std::fabs(dx); left > 0; left -= 100) {
      at.x += sign * std::min(100.0f, left);
      Input::QueueTouch(0, TouchPhase::Moved, at);
      Step();
    }
    Input::QueueTouch(0, TouchPhase::Ended, at);
    Step();
  }

  SceneObject* pagerObject = nullptr;
  platform::ScrollRect* pagerScroll = nullptr;
  GridPageView* pager = nullptr;
  Calls updates, selects;
  std::map<std::string, int> shown;
  std::vector<std::string> deletes;
  bool deletedWhileRolling = false;
};

// Five full-screen pages aimed at the fifth: two page objects, moved back one page so they
// show pages 4 and 5.
TEST_F(GridPageViewTest, FivePagesAimedAtTheLast) {
  MakePager();
  const float width = dynamic_cast<platform::RectTransform&>(canvas->transform()).rect().width;
  InitPages(5, 5, -1, -1, true);
  EXPECT_EQ(pager->showPageCount, 2);
  EXPECT_EQ(pager->curPageIndex, 3);
  EXPECT_FLOAT_EQ(pager->firstPagePos.x, 3 * width);
  EXPECT_EQ(updates, (Calls{{"page0", 4}, {"page1", 5}}));
  EXPECT_EQ(selects, (Calls{{"page1", 2}}));
  EXPECT_FLOAT_EQ(ContentX(), -4 * width);
  EXPECT_EQ(pager->pageList[0]->parent(), &pager->contentRectTf->sceneObject());
}

TEST_F(GridPageViewTest, PageObjectCounts) {
  const struct {
    int pages;
    float itemW;
    float spacingX;
    int objects;
  } rows[] = {{1, 400, 0, 1}, {5, 400, 0, 2}, {5, 100, 200, 4}, {9, 0, 0, 2}, {0, 400, 0, 0}, {-3, 400, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pages * 1000 + static_cast<int>(row.itemW));
    MakePager();
    pager->spacingSize = {row.spacingX, 0};
    InitPages(row.pages, 1, row.itemW);
    EXPECT_EQ(pager->showPageCount, row.objects);
    EXPECT_EQ(static_cast<int>(pager->pageList.size()), row.objects);
    EXPECT_EQ(pager->curPageIndex, 0);
    platform::Object::DestroyImmediate(pagerObject);
  }
}

// Drags end on whole pages: under half a page snaps back, 2.6 pages go on 3, never past the
// last; the page objects show the pages around the one in front.
TEST_F(GridPageViewTest, DragsSnapToWholePages) {
  const struct {
    float pages;
    int select;
    float x;
  } rows[] = {{-0.4f, 0, 0}, {-2.6f, 3, -1200.01f}, {-12.0f, 9, -3600.01f}, {0.6f, 0, 0.01f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pages);
    MakePager();
    InitPages(10, 1);
    DragX(row.pages * 400);
    EXPECT_TRUE(pager->isRolling);
    EXPECT_EQ(pager->dragSelectIndex, row.select);
    Step(2);  // 0.4 s
    EXPECT_FALSE(pager->isRolling);
    EXPECT_FLOAT_EQ(ContentX(), row.x);
    const int front = pager->curPageIndex;
    EXPECT_EQ(Shown(), (std::vector<int>{front + 1, front + 2}));
    EXPECT_LE(front, row.select);
    EXPECT_GE(front + 1, row.select);
    platform::Object::DestroyImmediate(pagerObject);
  }
}

// A drag end exactly on the snap position starts no tween and leaves the view rolling.
TEST_F(GridPageViewTest, ADragEndOnTheSnapPositionStaysRolling) {
  MakePager();
  InitPages(10, 3);
  platform::PointerEventData e;
  pager->OnBeginDrag(e);
  const int tweens = platform::Tweens::ActiveCount();
  pager->OnEndDrag(e);
  EXPECT_EQ(platform::Tweens::ActiveCount(), tweens);
  Step(4);
  EXPECT_TRUE(pager->isRolling);
  EXPECT_FLOAT_EQ(ContentX(), -800);
}

// Removal: which pages slide, whether the content moves, how many tweens run, and the
// delete callback at once (before the tweens end).
TEST_F(GridPageViewTest, RemovalCases) {
  const struct {
    const char* what;
    int pages;
    int target;
    float contentX;  // moved to before the removal (0: not moved)
    const char* removed;
    int tweens;
    bool rolling;
  } rows[] = {
      {"the selected page, not the last", 5, 1, 0, "page0", 1, true},
      {"the selected page, the last object", 2, 2, 0, "page1", 1, true},
      {"before the selected page", 5, 1, -400, "page0", 2, true},
      {"after the selected page, the last", 2, 1, 0, "page1", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    MakePager();
    deletes.clear();
    selects.clear();
    InitPages(row.pages, row.target);
    if (row.contentX != 0) {
      platform::PointerEventData e;
      pager->OnBeginDrag(e);
      pager->contentRectTf->set_localPosition({row.contentX, 0, 0});
      Step();
      pager->isRolling = false;
    }
    const int before = platform::Tweens::ActiveCount();
    pager->RemoveItem(row.removed);
    EXPECT_EQ(platform::Tweens::ActiveCount() - before, row.tweens);
    EXPECT_EQ(deletes, std::vector<std::string>{row.removed});
    EXPECT_EQ(deletedWhileRolling, row.rolling);
    EXPECT_EQ(pager->pageCount(), row.pages - 1);
    Step(2);  // 0.3 s
    EXPECT_FALSE(pager->isRolling);
    platform::Object::DestroyImmediate(pagerObject);
  }
  // The selected page as the last object: the content goes to page width × (1 − 1).
  MakePager();
  InitPages(2, 2);
  EXPECT_FLOAT_EQ(ContentX(), -400);
  selects.clear();
  pager->RemoveItem("page1");
  Step(2);
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_EQ(selects, (Calls{{"page0", 1}}));
  pager->RemoveItem("nothing");
  EXPECT_EQ(deletes.back(), "page1");
}

TEST_F(GridPageViewTest, FullScreenWithoutACanvasBuildsNothing) {
  MakePager();
  canvas->set_name("Root");
  InitPages(3, 1, -1, -1, true);
  EXPECT_TRUE(pager->pageList.empty());
  EXPECT_TRUE(console.Contains("a full-screen view needs an object \"Canvas\""));
  // A page width of nothing: a drag end only stops the movement.
  platform::PointerEventData e;
  pager->OnEndDrag(e);
}

}  // namespace
}  // namespace fv::test

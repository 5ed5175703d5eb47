// The recycling list's layout, pool, binding, data changes and scrolling, on the virtual
// clock with native callbacks.

#include "presentation/scroll/scroll_list_renderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/presentation/scroll/scroll_fixture.h"

namespace fv::test {
namespace {

using platform::LogType;
using platform::Rect;
using platform::SceneObject;
using Keys = std::vector<int>;

class ScrollListTest : public ScrollFixture {};

// The layout example: two columns of (100, 50) cells with (10, 5) spacing in a (300, 200)
// view, 7 entries.
TEST_F(ScrollListTest, LayoutOfTwoColumns) {
  MakeList({.view = {300, 200}, .cell = {100, 50}, .spacing = {10, 5}, .columns = 2});
  list->containerSizeEx = {7, 3};
  Init(7);
  // 2 × (⌈200 / 55⌉ + 1) = 10, but never more cells than entries.
  EXPECT_EQ(list->rendererItemMaxNum, 10);
  EXPECT_EQ(list->itemList.size(), 7u);
  EXPECT_EQ(created, Range(1, 7));
  const struct {
    int position;
    Rect rect;
  } rows[] = {{0, {0, -50, 110, 55}}, {1, {110, -50, 110, 55}}, {2, {0, -105, 110, 55}}, {6, {0, -215, 110, 55}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    ASSERT_NE(list->RectAt(row.position), nullptr);
    EXPECT_EQ(list->RectAt(row.position)->rect, row.rect);
    EXPECT_EQ(list->RectAt(row.position)->order, row.position);
    EXPECT_EQ(list->RectAt(row.position)->index, row.position + 1);
  }
  EXPECT_EQ(list->itemList[3]->rectTransform->anchoredPosition(), Vector2(110, -55));
  EXPECT_EQ(Content().sizeDelta(), Vector2(227, 223));
  EXPECT_FLOAT_EQ(list->showMaskRect.height, 120);
  EXPECT_EQ(list->RectAt(2)->ToString(), "index:3, x:0, y:-105, w:110, h:55, order:2");
  // Every entry fits: the first pass binds all of them, each once.
  Step();
  EXPECT_EQ(BoundKeys(), Range(1, 7));
  EXPECT_EQ(TakeFilledKeys(), Range(1, 7));
  EXPECT_EQ(list->itemList[6]->rectTransform->anchoredPosition(), Vector2(0, -165));
  // The show area (-160..-40) holds the first three rows; each is told once per binding.
  std::vector<int> shown;
  for (const auto& call : shows) shown.push_back(call.second);
  EXPECT_EQ(shown, Range(1, 6));
  Step();
  EXPECT_EQ(shows.size(), 6u);
  EXPECT_TRUE(CellShowing(6)->Showed);
  EXPECT_FALSE(CellShowing(7)->Showed);
}

// The pool holds one row more than the view, never more cells than entries; removing an
// entry destroys its cell only when the pool is as long as the list.
TEST_F(ScrollListTest, PoolSizeAndRemovalInShortAndLongLists) {
  const struct {
    int entries;
    std::size_t pool;
    std::size_t poolAfterRemoval;
  } rows[] = {{3, 3, 2}, {30, 11, 11}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entries);
    MakeList({.view = {300, 600}, .cell = {300, 60}});
    created.clear();
    removed.clear();
    Init(row.entries);
    EXPECT_EQ(list->itemList.size(), row.pool);
    Step();
    SceneObject* cellOfTwo = &CellShowing(2)->sceneObject();
    console.Clear();
    list->RemoveItem(2);
    EXPECT_EQ(list->itemList.size(), row.poolAfterRemoval);
    EXPECT_EQ(removed, Keys{2});
    EXPECT_TRUE(console.Contains(" Remove scrollRect list item, the index = 2"));
    EXPECT_EQ(cellOfTwo->IsDestroyPending(), row.pool != row.poolAfterRemoval);
    // Every cell is free until the next pass binds the visible ones again.
    EXPECT_EQ(BoundKeys(), Keys{});
    Step();
    EXPECT_EQ(BoundKeys().front(), 1);
    EXPECT_EQ(BoundKeys()[1], 3);
    platform::Object::DestroyImmediate(listObject);
  }
}

// After a removal the keys have a gap; AddItem goes on after the last remaining key and
// tops up the pool.
TEST_F(ScrollListTest, KeysAfterRemovalAndAdding) {
  const struct {
    int entries;
    std::vector<int> removals;
    int added;
    Keys keys;
  } rows[] = {
      {3, {2}, 2, {1, 3, 4, 5}},
      {3, {3}, 1, {1, 2, 3}},
      {3, {1, 2, 3}, 2, {1, 2}},
      {4, {9}, 1, {1, 2, 3, 4, 5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entries * 100 + row.added);
    MakeList({});
    Init(row.entries);
    Step();
    for (int key : row.removals) list->RemoveItem(key);
    list->AddItem(row.added);
    EXPECT_EQ(list->indexList, row.keys);
    EXPECT_EQ(list->itemList.size(), row.keys.size());
    Step();
    EXPECT_EQ(BoundKeys(), row.keys);
    platform::Object::DestroyImmediate(listObject);
  }
}

// A cell marked dirty keeps its binding and stays hidden while in view; once its entry
// leaves the view it is freed and shown again.
TEST_F(ScrollListTest, DirtyCellsStayHiddenUntilTheyLeaveTheView) {
  MakeList({});
  Init(30);
  Step();
  EXPECT_EQ(BoundKeys(), Range(1, 10));
  fills.clear();
  CorvinaGame::UI::ScrollListItem* first = CellShowing(1);
  first->set_Dirty(true);
  EXPECT_FALSE(first->sceneObject().activeSelf());
  Step();
  EXPECT_EQ(CellShowing(1), first);
  EXPECT_FALSE(first->sceneObject().activeSelf());
  EXPECT_EQ(TakeFilledKeys(), Keys{});
  Content().set_anchoredPosition({0, 120});  // two rows on
  Step();
  EXPECT_EQ(BoundKeys(), Range(3, 12));
  EXPECT_FALSE(first->Dirty());
  EXPECT_TRUE(first->sceneObject().activeSelf());
  EXPECT_EQ(TakeFilledKeys(), (Keys{11, 12}));
  // The freed cell was taken again at once (it is the first free one in pool order).
  EXPECT_NE(first->ItemRect(), nullptr);
}

// Scrolling to an entry: keys above the last page start clamp to it and scroll to the end;
// the routine interpolates on the frame time, ends exactly on its goal, and calls back once.
TEST_F(ScrollListTest, ScrollToAnEntryClampsToTheLastPage) {
  // 25 entries of 60 in a view of 600: 10 per page, the last page starts at key 20; the
  // content is 1500 high, so its end is at 900.
  const struct {
    int index;
    float y;
  } rows[] = {{5, 240}, {11, 600}, {20, 900}, {23, 900}, {99, 900}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    MakeList({});
    Init(25);
    int calls = 0;
    list->MoveTargetItemByIndex(row.index, 1.0f, [&] { ++calls; });
    std::vector<float> ys;
    for (int i = 0; i < 4; ++i) {
      Step();
      ys.push_back(Content().anchoredPosition().y);
    }
    EXPECT_EQ(ys, (std::vector<float>{row.y * 0.25f, row.y * 0.5f, row.y * 0.75f, row.y}));
    EXPECT_EQ(calls, 1);
    Step(2);
    EXPECT_EQ(calls, 1);
    platform::Object::DestroyImmediate(listObject);
  }
}

// Keys start at 1: a target of 0 never scrolls; a missing key calls back at once.
TEST_F(ScrollListTest, ScrollTargetsThatAreNoKeys) {
  MakeList({});
  Init(25, 0, 1.0f);
  Step(5);
  EXPECT_EQ(Content().anchoredPosition(), Vector2(0, 0));
  list->RemoveItem(20);
  int calls = 0;
  list->MoveTargetItemByIndex(23, 1.0f, [&] { ++calls; });  // clamps to 20, which is gone
  EXPECT_EQ(calls, 1);
  list->MoveTargetItemByIndex_dk(20, 1.0f, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  list->MoveTargetItemByIndex_dk(21, 1.0f, [&] { ++calls; });  // row 19 → min(1140, 840)
  Step(4);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Content().anchoredPosition().y, 840);
}

// A second scroll does not stop the first: both run and both call back.
TEST_F(ScrollListTest, TwoScrollsBothCallBack) {
  MakeList({});
  Init(25);
  std::vector<int> calls;
  list->MoveTargetItemByIndex(5, 0.5f, [&] { calls.push_back(5); });
  list->MoveTargetItemByIndex(11, 1.0f, [&] { calls.push_back(11); });
  Step(4);
  EXPECT_EQ(calls, (Keys{5, 11}));
  EXPECT_EQ(Content().anchoredPosition().y, 600);
}

// The scroll routine lives on the engine host: it goes on with the list object inactive and
// ends without a word once the content is gone.
TEST_F(ScrollListTest, TheScrollRoutineOutlivesTheListsActivityButNotItsContent) {
  MakeList({});
  Init(25);
  int calls = 0;
  list->MoveTargetItemByIndex(11, 1.0f, [&] { ++calls; });
  listObject->SetActive(false);
  Step(4);
  EXPECT_EQ(calls, 1);
  listObject->SetActive(true);
  list->MoveTargetItemByIndex(5, 1.0f, [&] { ++calls; });
  Step();
  console.Clear();
  platform::Object::DestroyImmediate(&Content().sceneObject());
  Step(4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(console.Messages(LogType::Error), std::vector<std::string>{});
}

// A horizontal list lays rows out along x and tests the view along x.
TEST_F(ScrollListTest, HorizontalLists) {
  MakeList({.vertical = false, .view = {500, 200}, .cell = {100, 200}});
  Init(20);
  EXPECT_EQ(list->rendererItemMaxNum, 6);
  EXPECT_EQ(list->RectAt(1)->rect, Rect(-200, 0, 100, 200));
  EXPECT_EQ(Content().sizeDelta(), Vector2(2000, 200));
  Step();
  EXPECT_EQ(BoundKeys(), Range(1, 5));
  list->MoveTargetItemByIndex(7, 0.0f, {});
  Step();
  EXPECT_EQ(Content().anchoredPosition().x, -600);
}

// Bad counts, sizes, callbacks and durations get their rule or an error line; nothing
// crashes.
TEST_F(ScrollListTest, GuardRows) {
  {
    SCOPED_TRACE("multipleCount below 1 counts as 1, with one error line");
    MakeList({});
    list->multipleCount = 0;
    Init(30);
    Step(3);
    EXPECT_EQ(list->rendererItemMaxNum, 11);
    EXPECT_EQ(BoundKeys(), Range(1, 10));
    EXPECT_EQ(console.Messages(LogType::Error),
              std::vector<std::string>{"ScrollListRenderer: multipleCount 0 is not supported; 1 is used"});
    platform::Object::DestroyImmediate(listObject);
  }
  {
    SCOPED_TRACE("a cell of no length makes one row, with a warning");
    console.Clear();
    MakeList({.cell = {300, 0}});
    Init(30);
    EXPECT_EQ(list->itemList.size(), 1u);
    EXPECT_TRUE(console.Contains("a cell of no length along the list; one row is made"));
    Step();
    platform::Object::DestroyImmediate(listObject);
  }
  {
    SCOPED_TRACE("a view of no length makes one row");
    MakeList({.view = {300, 0}, .columns = 3});
    Init(30);
    EXPECT_EQ(list->itemList.size(), 3u);
    platform::Object::DestroyImmediate(listObject);
  }
  {
    SCOPED_TRACE("InitList(0) leaves an inert list; AddItem still adds and makes cells");
    console.Clear();
    created.clear();
    fills.clear();
    MakeList({});
    Init(0);
    EXPECT_FALSE(list->enbleUpdate);
    list->AddItem(3);
    EXPECT_TRUE(console.Contains("Need to initialize the scroll list first!"));
    EXPECT_EQ(list->indexList, (Keys{1, 2, 3}));
    EXPECT_EQ(created, (Keys{1, 2, 3}));
    Step(2);
    EXPECT_EQ(BoundKeys(), Keys{});
    EXPECT_TRUE(fills.empty());
    platform::Object::DestroyImmediate(listObject);
  }
  const struct {
    const char* what;
    CorvinaGame::UI::ListReturnDelegate create;
    const char* line;
  } creates[] = {
      {"nothing", [](int) -> SceneObject* { return nullptr; },
       "ScrollListRenderer: the create callback gave no object with a ScrollListItem for key 1"},
      {"no cell", [](int) { return SceneObject::Create("plain"); },
       "ScrollListRenderer: the create callback gave no object with a ScrollListItem for key 1"},
      {"a throw", [](int) -> SceneObject* { throw std::runtime_error("no prefab"); },
       "ScrollListRenderer: the create callback failed for key 1: no prefab"},
  };
  for (const auto& row : creates) {
    SCOPED_TRACE(row.what);
    console.Clear();
    MakeList({});
    list->InitList(5, row.create, Fill(), {}, 0, 0, {});
    EXPECT_EQ(list->itemList.size(), 0u);
    EXPECT_EQ(console.Messages(LogType::Error), std::vector<std::string>{row.line});
    // Without a cell the records have no size: nothing is in view, nothing to bind.
    Step();
    EXPECT_EQ(BoundKeys(), Keys{});
    platform::Object::DestroyImmediate(listObject);
  }
  {
    SCOPED_TRACE("scrolling an empty list, a NaN duration, an unknown removal, a key overflow");
    MakeList({});
    int calls = 0;
    list->MoveTargetItemByIndex(3, 1.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    Init(25);
    list->MoveTargetItemByIndex(11, std::numeric_limits<float>::quiet_NaN(), [&] { ++calls; });
    Step();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Content().anchoredPosition().y, 600);
    console.Clear();
    list->RemoveItem(77);
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(console.Lines().empty());
    list->AddItem(INT_MAX);
    EXPECT_EQ(list->indexList.size(), 25u);
    EXPECT_EQ(console.Messages(LogType::Error).size(), 1u);
  }
}

// Cells: the Dirty and ItemRect rules, the per-frame key, the re-parenting Init.
TEST_F(ScrollListTest, CellRules) {
  SceneObject* parent = SceneObject::Create("Parent");
  SceneObject* o = SceneObject::Create("Cell");
  auto* cell = o->AddComponent<CorvinaGame::UI::ScrollListItem>();
  EXPECT_EQ(cell->rectTransform->pivot(), Vector2(0, 1));
  o->transform().set_localScale({2, 2, 2});
  o->transform().set_localPosition({5, 6, 7});
  std::vector<std::pair<int, int>> calls;
  cell->Init(9, &parent->transform(), 5, [&](int k, int i) { calls.emplace_back(k, i); }, {});
  EXPECT_EQ(o->parent(), parent);
  EXPECT_EQ(o->layer(), 5);
  EXPECT_EQ(o->transform().localScale(), Vector3::one());
  EXPECT_EQ(o->transform().localPosition(), Vector3(5, 6, 7));
  cell->UpdateInfo(4);
  cell->ShowInfo(4);  // no shown callback: nothing
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{9, 4}}));
  cell->set_ItemRect(std::make_shared<CorvinaGame::UI::ScrollListItemRect>(0, 0, 1, 1, 12, 0));
  Step();
  EXPECT_EQ(cell->tempIndex, 12);
  cell->set_ItemRect(nullptr);
  EXPECT_EQ(o->transform().position(), Vector3(1000000, 1000000, 0));
  Step();
  EXPECT_EQ(cell->tempIndex, -1);
  cell->set_Dirty(true);
  cell->set_Dirty(true);
  EXPECT_FALSE(o->activeSelf());
  cell->set_Dirty(false);
  EXPECT_TRUE(o->activeSelf());
  // Overlap needs interiors to meet.
  const CorvinaGame::UI::ScrollListItemRect a(0, 0, 10, 10, 1, 0), b(10, 0, 10, 10, 2, 1), c(9, 9, 10, 10, 3, 2);
  EXPECT_FALSE(a.Overlaps(b));
  EXPECT_TRUE(a.Overlaps(c));
}

}  // namespace
}  // namespace fv::test

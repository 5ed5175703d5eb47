// The recycling list as a game script drives it: a 1,000-entry list built from Lua, dragged
// through the event system over 60 frames on the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/lua/lua_env.h"
#include "presentation/scroll/grid_page_view.h"
#include "presentation/scroll/scroll_components.h"
#include "presentation/scroll/scroll_view_item_seeker.h"
#include "tests/presentation/scroll/scroll_fixture.h"

namespace fv::test {
namespace {

using platform::Input;
using platform::LogType;
using platform::SceneObject;
using platform::TouchPhase;

class ScrollListLuaTest : public ScrollFixture {
 protected:
  void SetUp() override {
    ScrollFixture::SetUp();
    platform::RegisterUiComponentTypes();
    RegisterScrollComponents();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindScrollComponents(*env);
  }
  void TearDown() override {
    env.reset();
    ScrollFixture::TearDown();
  }
  void Run(std::string_view code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  std::string Eval(std::string_view expression) {
    Run("r = tostring(" + std::string(expression) + ")");
    return env->GetGlobal<std::string>("r").value_or("?");
  }
  std::unique_ptr<platform::LuaEnv> env;
};

// The script's own view of the list: the keys bound in the cells under the content, the
// keys whose rows overlap the view (600 high, rows of 60), the fills since the last check.
constexpr std::string_view kScript = R"(
list = SceneObject.Find('Canvas/Scroll'):GetComponent('CorvinaGame.UI.ScrollListRenderer')
created, filled, failKey, prevBound = 0, {}, nil, {}
list:InitList(1000, function(key)
  created = created + 1
  local go = SceneObject.Create('cell' .. key)
  local item = go:AddComponent('ScrollListItem')
  item.rectTransform.sizeDelta = Vector2(300, 60)
  return go
end, function(cellKey, key)
  if key == failKey then failKey = nil error('no icon for ' .. key) end
  filled[#filled + 1] = key
end)

function Bound()
  local content, bound, maxKey = list.rectTransformContainer, {}, 0
  for i = 0, content.childCount - 1 do
    local item = content:GetChild(i).sceneObject:GetComponent('CorvinaGame.UI.ScrollListItem')
    local r = item.ItemRect
    if r then
      if bound[r.index] then return nil, 'key ' .. r.index .. ' bound twice' end
      bound[r.index] = true
      if r.index > maxKey then maxKey = r.index end
    else
      local p = item.transform.position
      if p.x ~= 1000000 or p.y ~= 1000000 or p.z ~= 0 then return nil, 'a free cell is not parked' end
    end
  end
  return bound, maxKey
end

function Keys(set)
  local keys = {}
  for k in pairs(set) do keys[#keys + 1] = k end
  table.sort(keys)
  return table.concat(keys, ',')
end

function Check()
  local bound, err = Bound()
  if not bound then return err end
  local ay, expect = list.rectTransformContainer.anchoredPosition.y, {}
  for k = 1, 1000 do
    local y = -(k - 1) * 60 - 60
    if y + 60 > -600 - ay and y < -ay then expect[k] = true end
  end
  if Keys(bound) ~= Keys(expect) then return 'bound ' .. Keys(bound) .. ' in view ' .. Keys(expect) end
  local newly, fills = {}, {}
  for k in pairs(bound) do if not prevBound[k] then newly[k] = true end end
  for _, k in ipairs(filled) do fills[k] = true end
  local n = 0
  for _ in pairs(newly) do n = n + 1 end
  if Keys(fills) ~= Keys(newly) or #filled ~= n then
    return 'filled ' .. table.concat(filled, ',') .. ' newly bound ' .. Keys(newly)
  end
  prevBound, filled = bound, {}
  return 'ok'
end

function Resync()
  prevBound, filled = Bound(), {}
end
)";

// Each frame the bound keys are exactly those in view, fills come only for newly bound
// cells, free cells are parked, and only pool-size cells were ever made. A fill that raises
// writes "<list path> <error>" and the next frame goes on.
TEST_F(ScrollListLuaTest, AThousandEntriesDraggedOverSixtyFrames) {
  MakeList({.view = {300, 600}, .cell = {300, 60}});
  Run(kScript);
  Step();
  ASSERT_EQ(Eval("Check()"), "ok");
  EXPECT_EQ(Eval("Keys(Bound())"), "1,2,3,4,5,6,7,8,9,10");

  const Vector2 start(960, 540);
  Input::QueueTouch(0, TouchPhase::Began, start);
  Step();
  ASSERT_EQ(Eval("Check()"), "ok");
  Vector2 at = start;
  bool failed = false;
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    at.y += frame < 40 ? 45.0f : -30.0f;  // up the list, then part of the way back
    if (frame == 20) Run("failKey = select(2, Bound()) + 1");
    Input::QueueTouch(0, TouchPhase::Moved, at);
    Step();
    if (!failed && Eval("failKey") == "nil" && frame >= 20) {
      failed = true;
      EXPECT_TRUE(console.Contains("Canvas/Scroll test:")) << "the list's line";
      EXPECT_FALSE(console.Messages(LogType::Error).empty());
      Run("Resync()");
      continue;
    }
    ASSERT_EQ(Eval("Check()"), "ok");
  }
  Input::QueueTouch(0, TouchPhase::Ended, at);
  Step();
  EXPECT_EQ(Eval("Check()"), "ok");
  EXPECT_TRUE(failed);
  EXPECT_GT(Content().anchoredPosition().y, 900);
  EXPECT_EQ(Eval("created"), "11");
  EXPECT_EQ(list->itemList.size(), 11u);
}

// The rest of the script surface: fields, records, cells, scrolling with a callback,
// removal and adding, the move sequence's trivial case.
TEST_F(ScrollListLuaTest, ScriptSurface) {
  MakeList({.view = {300, 600}, .cell = {300, 60}});
  Run(kScript);
  Step();
  Run(R"(
    assert(list.multipleCount == 1 and list.itemCount == 1000)
    list.spacingSize = Vector2(0, 0)
    list.containerSizeEx = Vector2(0, 40)
    assert(list.scrollRect.vertical and list.scrollRectTransform.sizeDelta.y == 600)
    local r = CorvinaGame.UI.ScrollListItemRect(0, -60, 300, 60, 2, 1)
    assert(r:ToString() == 'index:2, x:0, y:-60, w:300, h:60, order:1', r:ToString())
    local s = CorvinaGame.UI.ScrollListItemRect.New()
    s:Init(0, -100, 300, 60, 3, 2)
    assert(r:Overlaps(s) and s.index == 3 and s.rect.height == 60)
    assert(list:OnListRang(3, false) and not list:OnListRang(500, true))
    done = false
    list:MoveTargetItemByIndex(101, 0.5, function() done = true end)
    removedKey = nil
  )");
  Step(3);
  EXPECT_EQ(Eval("done"), "true");
  EXPECT_EQ(Content().anchoredPosition().y, 6000);
  Run(R"(
    local item = list.rectTransformContainer:GetChild(0).sceneObject:GetComponent('CorvinaGame.UI.ScrollListItem')
    item.Dirty = true
    assert(not item.sceneObject.activeSelf and item.Dirty)
    item.Dirty = false
    local key = item.ItemRect.index
    assert(item.tempIndex == key, item.tempIndex)
    item:UpdateInfo(key)
    list:RemoveItem(1000)
    list:AddItem(2)
    assert(list.itemCount == 1000)
    moved = 0
    list:MoveItemToIndex(7, 7, SceneObject.Create('Mover'), function() moved = moved + 1 end)
    assert(moved == 1)
  )");
  EXPECT_EQ(list->indexList.back(), 1001);
  Run("list:Destroy(true)");
  EXPECT_TRUE(list->indexList.empty());
  EXPECT_EQ(list->originalPosition, Vector2(0, 0));
}

// A paging view driven from Lua: callbacks, a drag through the event system, the front
// page, a removal, a jump and the clean-up.
TEST_F(ScrollListLuaTest, PagingViewFromLua) {
  SceneObject* pagerObject = SceneObject::Create("Pager");
  pagerObject->SetParent(canvas);
  platform::RectTransform& rt = platform::RectTransform::Of(*pagerObject);
  rt.set_localScale(Vector3::one());
  rt.set_sizeDelta({400, 300});
  pagerObject->AddComponent<platform::Image>();
  SceneObject* content = SceneObject::Create("List");
  content->SetParent(pagerObject);
  platform::RectTransform::Of(*content).set_localScale(Vector3::one());
  auto* scrollRect = pagerObject->AddComponent<platform::ScrollRect>();
  scrollRect->set_content(&platform::RectTransform::Of(*content));
  scrollRect->set_movementType(platform::ScrollRect::MovementType::Unrestricted);
  scrollRect->set_inertia(false);
  RegisterScrollComponents();
  Run(R"(
    pager = SceneObject.Find('Canvas/Pager'):AddComponent('GridPageView')
    log = {}
    local function add(text) log[#log + 1] = text end
    pager:InitList(4, function(name) return SceneObject.Create('made') end,
      function(name, page) add(name .. '=' .. page) end,
      function(name, index) add('select ' .. name .. ' ' .. index) end,
      function(name) add('delete ' .. name) end, 2, false, 400, 300)
    assert(pager.CurPageIndex == 1)
  )");
  EXPECT_EQ(Eval("table.concat(log, ',')"), "page0=2,page1=3,select page0 1");
  // Half a page and a quarter towards later pages: one page on, the strip recycled.
  Vector2 at(960, 540);
  Input::QueueTouch(0, TouchPhase::Began, at);
  Step();
  for (float dx : {-15.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f}) {
    at.x += dx;
    Input::QueueTouch(0, TouchPhase::Moved, at);
    Step();
  }
  Input::QueueTouch(0, TouchPhase::Ended, at);
  Step(3);
  EXPECT_EQ(Eval("pager.CurPageIndex"), "2");
  // The front object changes twice: page1 comes to the front, then the strip recycles page0
  // to its end and page1 is first in the list.
  EXPECT_EQ(Eval("table.concat(log, ',')"),
            "page0=2,page1=3,select page0 1,select page1 2,page0=4,select page1 1");
  EXPECT_NEAR(content->transform().localPosition().x, -800.01f, 1e-3);
  Run(R"(
    pager:RemoveItem('page1')
    assert(log[#log] == 'delete page1')
    pager:rollPosByPage(0)
    assert(pager.CurPageIndex == 0)
    pager.spacingSize = Vector2(4, 0)
    assert(pager.scrollRectTransform.sizeDelta.x == 400)
    pager:Destroy()
  )");
  EXPECT_TRUE(dynamic_cast<CorvinaGame::UI::GridPageView*>(pagerObject->GetComponentAt(3))->pageList.empty());
}

// The seeker set up and started from Lua: the item comes to rest under the marker.
TEST_F(ScrollListLuaTest, SeekerFromLua) {
  SceneObject* view = SceneObject::Create("View");
  view->SetParent(canvas);
  platform::RectTransform::Of(*view).set_sizeDelta({400, 300});
  auto* scrollRect = view->AddComponent<platform::ScrollRect>();
  scrollRect->set_horizontal(false);
  scrollRect->set_movementType(platform::ScrollRect::MovementType::Unrestricted);
  SceneObject* content = SceneObject::Create("Content");
  content->SetParent(view);
  platform::RectTransform& c = platform::RectTransform::Of(*content);
  c.set_sizeDelta({400, 1200});
  c.set_anchorMin({0.5f, 1});
  c.set_anchorMax({0.5f, 1});
  c.set_pivot({0.5f, 1});
  c.set_anchoredPosition({0, 0});
  scrollRect->set_content(&c);
  SceneObject* item = SceneObject::Create("Item");
  item->SetParent(content);
  platform::RectTransform& i = platform::RectTransform::Of(*item);
  i.set_sizeDelta({400, 100});
  i.set_anchoredPosition({0, 0});  // the middle of the content: no clamp
  SceneObject* marker = SceneObject::Create("Marker");
  marker->SetParent(view);
  platform::RectTransform::Of(*marker).set_sizeDelta({400, 300});
  RegisterScrollComponents();
  Run(R"(
    local view = SceneObject.Find('Canvas/View')
    local seeker = view:AddComponent('ScrollViewItemSeeker')
    seeker.scrollRect = view:GetComponent('ScrollRect')
    seeker.viewPointTransform = view:FindChild('Marker').transform
    seeker.contentTransform = view:FindChild('Content').transform
    seeker:TweenCenterOnItem(view:FindChild('Content/Item').transform)
  )");
  Step(4);
  const Vector3 centre = view->transform().InverseTransformPoint(ScrollViewItemSeeker::CentreInWorld(i));
  EXPECT_NEAR(centre.y, 0, 1e-3);
  EXPECT_TRUE(console.Contains("Item Anchor Pos In Scroll: "));
}

}  // namespace
}  // namespace fv::test

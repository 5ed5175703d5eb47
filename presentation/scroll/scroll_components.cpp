/*
 * Makes the scroll components usable from two sides: the component factory can create them by type
 * name, and Lua scripts can reach their methods and fields through bound classes. Where a script
 * call does not fit a C++ signature directly, a small lambda adapts it, for instance by moving
 * callbacks on, hiding an already reported failure or standing in for an absent event object.
 */
#include "presentation/scroll/scroll_components.h"

#include <memory>
#include <string>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "presentation/scroll/grid_page_view.h"
#include "presentation/scroll/scroll_list_item.h"
#include "presentation/scroll/scroll_list_renderer.h"
#include "presentation/scroll/scroll_view_item_seeker.h"

namespace fv {

using CorvinaGame::UI::GridPageOneDelegate;
using CorvinaGame::UI::GridPageReturnDelegate;
using CorvinaGame::UI::GridPageTwoDelegate;
using CorvinaGame::UI::GridPageView;
using CorvinaGame::UI::ListDelegate;
using CorvinaGame::UI::ListOneDelegate;
using CorvinaGame::UI::ListReturnDelegate;
using CorvinaGame::UI::ListTwoDelegate;
using CorvinaGame::UI::ScrollCallbackError;
using CorvinaGame::UI::ScrollListItem;
using CorvinaGame::UI::ScrollListItemRect;
using CorvinaGame::UI::ScrollListItemRectPtr;
using CorvinaGame::UI::ScrollListRenderer;

// Each string is the key the factory files the type under, independent of the C++ class name.
// Renaming a class must leave its string alone, or existing content no longer finds it.
void RegisterScrollComponents() {
  platform::ComponentFactory::Register<ScrollListRenderer>("ScrollListRenderer");
  platform::ComponentFactory::Register<ScrollListItem>("ScrollListItem");
  platform::ComponentFactory::Register<GridPageView>("GridPageView");
  platform::ComponentFactory::Register<ScrollViewItemSeeker>("ScrollViewItemSeeker");
}

// The values in a LuaDefaults list line up with the last parameters of a call, so their number and
// order must follow the signature.
void BindScrollComponents(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  using platform::LuaDefaults;

  // Records are bound as shared handles because cells hold them through shared_ptr too: a record
  // lives until its last holder, script or C++, lets go. With all six arguments defaulted, an
  // empty constructor call gives a zero rectangle with index 0 and order 0.
  LuaClass<ScrollListItemRect>(env, "CorvinaGame.UI.ScrollListItemRect", platform::LuaKind::Shared)
      .Constructor([](float x, float y, float w, float h, int index, int order) {
        return std::make_shared<ScrollListItemRect>(x, y, w, h, index, order);
      }, LuaDefaults(0.0f, 0.0f, 0.0f, 0.0f, 0, 0))
      .Method("Init", &ScrollListItemRect::Init)
      .Method("Overlaps", [](const ScrollListItemRect& self, const ScrollListItemRectPtr& other) {
        // An empty handle overlaps nothing; the test comes first because the comparison
        // dereferences it.
        return other && self.Overlaps(*other);
      })
      .Method("ToString", &ScrollListItemRect::ToString)
      .ToString([](const ScrollListItemRect& r) { return r.ToString(); })
      .Field("rect", &ScrollListItemRect::rect)
      .Field("index", &ScrollListItemRect::index)
      .Field("order", &ScrollListItemRect::order);

  // A fill or shown callback that fails was reported by its delegate; a script calling it
  // straight goes on.
  auto quietly = [](void (ScrollListItem::*call)(int)) {
    // The call goes through a member pointer, so an override in a derived cell still runs. Only
    // ScrollCallbackError is swallowed; any other exception leaves the wrapper, and C++ code
    // calling the methods directly still gets the error.
    return [call](ScrollListItem& item, int index) {
      try {
        (item.*call)(index);
      } catch (const ScrollCallbackError&) {
      }
    };
  };
  // Scripts can read `key` but not set it, since Init stores it and both callbacks receive it as
  // their first argument. ItemRect goes through its setter because assigning an empty handle must
  // also park the cell.
  LuaClass<ScrollListItem>(env, "CorvinaGame.UI.ScrollListItem")
      .Base<Component>()
      .Method("Init",
              [](ScrollListItem& item, int key, platform::Transform* parent, int layer, ListTwoDelegate onUpdate,
                 ListTwoDelegate showInfo) { item.Init(key, parent, layer, std::move(onUpdate), std::move(showInfo)); },
              LuaDefaults(ListTwoDelegate()))
      .Method("UpdateInfo", quietly(&ScrollListItem::UpdateInfo))
      .Method("ShowInfo", quietly(&ScrollListItem::ShowInfo))
      .Method("Destroy", [](ScrollListItem& item) { item.Destroy(); })
      .Property("Dirty", &ScrollListItem::Dirty, &ScrollListItem::set_Dirty)
      .Field("Showed", &ScrollListItem::Showed)
      .Property("ItemRect", [](const ScrollListItem& item) { return item.ItemRect(); },
                [](ScrollListItem& item, ScrollListItemRectPtr rect) { item.set_ItemRect(std::move(rect)); })
      .Field("tempIndex", &ScrollListItem::tempIndex)
      .Field("rectTransform", &ScrollListItem::rectTransform)
      .ReadOnlyField("key", &ScrollListItem::key);

  using R = ScrollListRenderer;
  // A script that passes InitList only count, create and update gets no remove callback, target
  // index 0, move duration 0 and no shown callback.
  LuaClass<R>(env, "CorvinaGame.UI.ScrollListRenderer")
      .Base<Component>()
      .Method("InitList",
              [](R& list, int count, ListReturnDelegate create, ListTwoDelegate update, ListOneDelegate remove,
                 int targetIndex, float moveDuration, ListTwoDelegate showInfo) {
                list.InitList(count, std::move(create), std::move(update), std::move(remove), targetIndex,
                              moveDuration, std::move(showInfo));
              },
              LuaDefaults(ListOneDelegate(), 0, 0.0f, ListTwoDelegate()))
      .Method("AddItem", [](R& list, int count) { list.AddItem(count); })
      .Method("RemoveItem", [](R& list, int key) { list.RemoveItem(key); })
      .Method("OnListRang", &R::OnListRang)
      .Method("UpdateChildTransformPosition",
              [](const R& list, ScrollListItem* item, int order) { list.UpdateChildTransformPosition(item, order); })
      .Method("MoveTargetItemByIndex",
              [](R& list, int index, float duration, ListDelegate cb) { list.MoveTargetItemByIndex(index, duration, std::move(cb)); },
              LuaDefaults(ListDelegate()))
      .Method("MoveTargetItemByIndex_dk",
              [](R& list, int index, float duration, ListDelegate cb) {
                list.MoveTargetItemByIndex_dk(index, duration, std::move(cb));
              },
              LuaDefaults(ListDelegate()))
      .Method("MoveItemToIndex",
              [](R& list, int index, int targetIndex, platform::SceneObject* go, ListDelegate complete, int maxListCount,
                 ListDelegate start) {
                // maxListCount sits between the two callbacks, so a script that wants `start` must
                // also pass values for `complete` and maxListCount.
                list.MoveItemToIndex(index, targetIndex, go, std::move(complete), maxListCount, std::move(start));
              },
              LuaDefaults(ListDelegate(), 0, ListDelegate()))
      .Method("Destroy", [](R& list, bool isReset) { list.Destroy(isReset); }, LuaDefaults(false))
      .Field("spacingSize", &R::spacingSize)
      .Field("multipleCount", &R::multipleCount)
      .Field("scrollRect", &R::scrollRect)
      .Field("scrollRectTransform", &R::scrollRectTransform)
      .Field("rectTransformContainer", &R::rectTransformContainer)
      .Field("itemCount", &R::itemCount)
      .Field("containerSizeEx", &R::containerSizeEx);

  using G = GridPageView;
  // InitList with three arguments gets no select or delete callback, starts on page 1 (the first,
  // as numbers are 1-based), is not full screen and has -1 for both item sizes.
  LuaClass<G>(env, "CorvinaGame.UI.GridPageView")
      .Base<Component>()
      .Method("InitList",
              [](G& view, int count, GridPageReturnDelegate create, GridPageTwoDelegate update,
                 GridPageTwoDelegate onSelect, GridPageOneDelegate onDelete, int targetIndex, bool fullScreen,
                 float itemSizeW, float itemSizeH) {
                view.InitList(count, std::move(create), std::move(update), std::move(onSelect), std::move(onDelete),
                              targetIndex, fullScreen, itemSizeW, itemSizeH);
              },
              LuaDefaults(GridPageTwoDelegate(), GridPageOneDelegate(), 1, false, -1.0f, -1.0f))
      .Method("OnBeginDrag",
              [](G& view, platform::PointerEventData* e) {
                // The handler takes a reference, so a call without an event gets a default-made
                // one instead of dereferencing null. It is a local, gone once the handler returns.
                platform::PointerEventData none;
                view.OnBeginDrag(e ? *e : none);
              })
      .Method("OnEndDrag",
              [](G& view, platform::PointerEventData* e) {
                platform::PointerEventData none;
                view.OnEndDrag(e ? *e : none);
              })
      .Method("rollPosByPage", &G::rollPosByPage)
      .Method("RemoveItem", &G::RemoveItem)
      .Method("Destroy", [](G& view) { view.Destroy(); })
      .Property("CurPageIndex", &G::CurPageIndex, &G::set_CurPageIndex)
      .Field("spacingSize", &G::spacingSize)
      .Field("scrollRectTransform", &G::scrollRectTransform);

  // Unlike the other script classes bound here, this one has no CorvinaGame.UI prefix; scripts
  // reach it by exactly this string.
  LuaClass<ScrollViewItemSeeker>(env, "ScrollViewItemSeeker")
      .Base<Component>()
      .Method("TweenCenterOnItem", &ScrollViewItemSeeker::TweenCenterOnItem)
      .Field("scrollRect", &ScrollViewItemSeeker::scrollRect)
      .Field("viewPointTransform", &ScrollViewItemSeeker::viewPointTransform)
      .Field("contentTransform", &ScrollViewItemSeeker::contentTransform);
}

}  // namespace fv

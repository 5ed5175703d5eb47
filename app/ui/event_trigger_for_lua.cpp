/*
 * Runs the toolkit trigger's configured entries and then an optional script callback for five
 * pointer events, and exposes the class to Lua. Each of the five overrides hands `After` a
 * function for the base handling, its own callback field and the live event. The Lua methods call
 * the same virtual handlers, so an event raised by a script takes the same path as one from the
 * event system.
 */
#include "app/ui/event_trigger_for_lua.h"

#include <exception>
#include <string>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv::CorvinaGame {

using platform::PointerEventData;

void EventTriggerForLua::After(void (*base)(platform::EventTrigger&, PointerEventData&),
                               const PointerEventDelegate& callback, PointerEventData& e) {
  // Only exceptions derived from `std::exception` are logged and absorbed; a throw of another type
  // leaves `After` before the callback runs.
  try {
    base(*this, e);
  } catch (const std::exception& ex) {
    platform::Console::Exception(std::string("EventTriggerForLua: ") + ex.what());
  }
  if (!callback) return;
  // Script failures are written by the delegate itself; the event goes on.
  auto record = std::make_shared<PointerEventData>(e);
  callback(record);
  // The copy was taken after `base` ran, so writing the whole record back also keeps what the
  // entries changed.
  e = *record;
}

void EventTriggerForLua::OnPointerDown(PointerEventData& e) {
  // The qualified call bypasses virtual dispatch; a plain `t.OnPointerDown(d)` would land in this
  // override again and recurse without end. The lambda captures nothing, which lets it convert to
  // the function pointer `After` takes.
  After([](platform::EventTrigger& t, PointerEventData& d) { t.EventTrigger::OnPointerDown(d); }, onPointerDown, e);
}
void EventTriggerForLua::OnBeginDrag(PointerEventData& e) { After([](platform::EventTrigger& t, PointerEventData& d) { t.EventTrigger::OnBeginDrag(d); }, onBeginDrag, e); }
void EventTriggerForLua::OnDrag(PointerEventData& e) { After([](platform::EventTrigger& t, PointerEventData& d) { t.EventTrigger::OnDrag(d); }, onDrag, e); }
void EventTriggerForLua::OnEndDrag(PointerEventData& e) { After([](platform::EventTrigger& t, PointerEventData& d) { t.EventTrigger::OnEndDrag(d); }, onEndDrag, e); }
void EventTriggerForLua::OnDrop(PointerEventData& e) { After([](platform::EventTrigger& t, PointerEventData& d) { t.EventTrigger::OnDrop(d); }, onDrop, e); }

void EventTriggerForLua::RegisterComponentType() {
  platform::ComponentFactory::Register<EventTriggerForLua>("EventTriggerForLua");
}

void EventTriggerForLua::Bind(platform::LuaEnv& env) {
  using platform::BaseEventData;
  using platform::EventTrigger;
  using E = EventTriggerForLua;
  // Takes the event as a pointer and ignores a null one. The call through `method` is virtual:
  // `OnDrag` from a script runs the entries and then `onDrag`.
  auto handler = [](auto method) {
    return [method](E& t, PointerEventData* e) {
      if (e) (t.*method)(*e);
    };
  };
  // The same guard for handlers that take `BaseEventData`; `OnMove` has a third event type, hence
  // its own lambda below.
  auto baseHandler = [](auto method) {
    return [method](E& t, BaseEventData* e) {
      if (e) (t.*method)(*e);
    };
  };
  platform::LuaClass<E>(env, "EventTriggerForLua")
      .Base<EventTrigger>()
      .Field("onDrag", &E::onDrag)
      .Field("onBeginDrag", &E::onBeginDrag)
      .Field("onEndDrag", &E::onEndDrag)
      .Field("onDrop", &E::onDrop)
      .Field("onPointerDown", &E::onPointerDown)
      .Method("OnPointerEnter", handler(&E::OnPointerEnter))
      .Method("OnPointerExit", handler(&E::OnPointerExit))
      .Method("OnPointerDown", handler(&E::OnPointerDown))
      .Method("OnPointerUp", handler(&E::OnPointerUp))
      .Method("OnPointerClick", handler(&E::OnPointerClick))
      .Method("OnInitializePotentialDrag", handler(&E::OnInitializePotentialDrag))
      .Method("OnBeginDrag", handler(&E::OnBeginDrag))
      .Method("OnDrag", handler(&E::OnDrag))
      .Method("OnEndDrag", handler(&E::OnEndDrag))
      .Method("OnDrop", handler(&E::OnDrop))
      .Method("OnScroll", handler(&E::OnScroll))
      .Method("OnUpdateSelected", baseHandler(&E::OnUpdateSelected))
      .Method("OnSelect", baseHandler(&E::OnSelect))
      .Method("OnSubmit", baseHandler(&E::OnSubmit))
      .Method("OnDeselect", baseHandler(&E::OnDeselect))
      .Method("OnCancel", baseHandler(&E::OnCancel))
      .Method("OnMove", [](E& t, platform::AxisEventData* e) {
        if (e) t.OnMove(*e);
      });
}

}  // namespace fv::CorvinaGame

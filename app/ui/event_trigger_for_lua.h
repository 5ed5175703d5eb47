#pragma once
// The interface event trigger scripts put on interface objects to hear pointer events in
// Lua: the toolkit's event trigger (its configured entries keep working) plus five script
// callbacks. For begin drag, drag, end drag, drop and pointer down the entries run first,
// then the callback, each on its own (a failing entry does not keep the callback from
// running). The callback gets the event record as a copy shared with the script; what the
// script changes in it (`Use()`, fields) is written back to the event system's live record
// when the callback returns, so the script acts on the live event without holding a pointer
// that would dangle once the event is over. Content places it under the type name
// "EventTriggerForLua" with the trigger's fields. Main thread only.

#include <memory>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/ui/event_system.h"

namespace fv {

namespace platform {
class LuaEnv;
}

namespace CorvinaGame {

class EventTriggerForLua : public platform::EventTrigger {
 public:
  using PointerEventDelegate = platform::Action<std::shared_ptr<platform::PointerEventData>>;

  PointerEventDelegate onDrag;
  PointerEventDelegate onBeginDrag;
  PointerEventDelegate onEndDrag;
  PointerEventDelegate onDrop;
  PointerEventDelegate onPointerDown;

  void OnPointerDown(platform::PointerEventData& e) override;
  void OnBeginDrag(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;
  void OnEndDrag(platform::PointerEventData& e) override;
  void OnDrop(platform::PointerEventData& e) override;

  // Hands the event to the first object under the pointer that is not the event's current
  // raycast object, as handler kind H; nothing without hits or an event system.
  template <class H, class F>
  static void PassEvent(platform::PointerEventData& eventData, F&& handler) {
    platform::EventSystem* system = platform::EventSystem::current();
    if (!system) return;
    std::vector<platform::RaycastResult> hits;
    system->RaycastAll(eventData, hits);
    platform::SceneObject* current = eventData.pointerCurrentRaycast.sceneObject.Get();
    for (const platform::RaycastResult& hit : hits) {
      platform::SceneObject* target = hit.sceneObject.Get();
      if (!target || target == current) continue;
      platform::ExecuteEvents::Execute<H>(target, [&](H& h) { handler(h, eventData); });
      return;
    }
  }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<EventTriggerForLua>(); }

  static void RegisterComponentType();
  static void Bind(platform::LuaEnv& env);

 private:
  // `base` runs the trigger's own handling (not this class's override).
  void After(void (*base)(platform::EventTrigger&, platform::PointerEventData&), const PointerEventDelegate& callback,
             platform::PointerEventData& e);
};

}  // namespace CorvinaGame
}  // namespace fv

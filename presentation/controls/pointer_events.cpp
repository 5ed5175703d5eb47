/*
 * Routes pointer events from the event system to callback slots that native code or scripts fill
 * in. Most handlers test their slot and call it, and the classes differ in the state kept between
 * events: a drag flag suppresses clicks, a coroutine times long presses, and a sideways threshold
 * decides who owns a drag. That state depends on the order of events, with down before up and
 * begin before drag before end. Registration makes the components creatable by name, and the
 * binding exposes the same slots to Lua.
 */
#include "presentation/controls/pointer_events.h"

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/lua/lua_script_mgr.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/widgets.h"

namespace fv {

using platform::PointerEventData;
using platform::SceneObject;

namespace CorvinaGame {

namespace {
// Accepts either a scene object or a component attached to one. A null pointer fails both casts
// and gives null, as does a component that isn't attached, so callers need just one test.
SceneObject* Resolve(platform::Object* obj) {
  if (auto* object = dynamic_cast<SceneObject*>(obj)) return object;
  if (auto* component = dynamic_cast<platform::Component*>(obj)) {
    if (component->attached()) return &component->sceneObject();
  }
  return nullptr;
}
}  // namespace

void UIEventListener::InvalidArgument() {
  platform::Console::Error(std::string(kInvalidArgument) + LuaScriptMgr::Instance()->Traceback());
}

UIEventListener* UIEventListener::Get(platform::Object* obj, bool takeBtn) {
  SceneObject* object = Resolve(obj);
  if (!object) {
    InvalidArgument();
    return nullptr;
  }
  // One listener per object is reused, so repeated calls to Get, and GetButton on an object
  // without a button, share the same callback slots.
  auto* listener = object->GetComponent<UIEventListener>();
  if (!listener) listener = object->AddComponent<UIEventListener>();
  if (takeBtn) {
    // The lambda is stored in the button's event and can outlive the listener, so it holds a weak
    // reference and looks it up at click time. Reading onClick that late also lets the caller
    // assign it after Get returns.
    const platform::Ref<UIEventListener> weak(listener);
    for (platform::Button* button : object->GetComponentsInChildren<platform::Button>(true)) {
      // Each button gets an event of its own, which replaces whatever listeners its old event had.
      auto event = std::make_shared<platform::Button::ButtonClickedEvent>();
      event->AddListener([weak] {
        UIEventListener* l = weak.Get();
        if (l && l->onClick) l->onClick(&l->sceneObject());
      });
      button->set_onClick(std::move(event));
    }
  }
  return listener;
}

void UIEventListener::GetButton(platform::Object* obj, platform::ACTION callback) {
  SceneObject* object = Resolve(obj);
  if (!object) {
    InvalidArgument();
    return;
  }
  if (auto* button = object->GetComponent<platform::Button>()) {
    auto event = std::make_shared<platform::Button::ButtonClickedEvent>();
    event->AddListener(callback);
    button->set_onClick(std::move(event));
    return;
  }
  // Passing false leaves the buttons further down the hierarchy with their own click events. The
  // assignment below replaces any earlier onClick of the listener.
  if (UIEventListener* listener = Get(object, false)) {
    listener->onClick = [callback](SceneObject*) { callback(); };
  }
}

void UIEventListener::OnPointerClick(PointerEventData& e) {
  // A click that arrives while a drag is marked is dropped, and the event is then left without the
  // Reset as well. The mark is cleared by OnEndDrag, or by enabling or disabling the component.
  if (!isEnabled || m_Draging) return;
  if (onClick) onClick(&sceneObject());
  e.Reset();
}

void UIEventListener::OnPointerDown(PointerEventData& e) {
  if (onDown) onDown(&sceneObject());
  e.Reset();
}

void UIEventListener::OnPointerUp(PointerEventData& e) {
  if (onUp) onUp(&sceneObject());
  e.Reset();
}

void UIEventListener::OnPointerEnter(PointerEventData& e) {
  if (onEnter) onEnter(&sceneObject());
  e.Reset();
}

void UIEventListener::OnPointerExit(PointerEventData& e) {
  if (onExit) onExit(&sceneObject());
  e.Reset();
}

void UIEventListener::OnBeginDrag(PointerEventData& e) {
  // The mark is set before the callback so that isDraging() is already true inside it. With none
  // of the three drag slots filled it stays false, so a press that wanders a little still counts
  // as a click.
  if (onBeginDrag) {
    m_Draging = true;
    onBeginDrag(e);
  } else if (onDrag || onEndDrag) {
    m_Draging = true;
  }
}

void UIEventListener::OnDrag(PointerEventData& e) {
  if (onDrag) onDrag(e);
  e.Reset();
}

void UIEventListener::OnEndDrag(PointerEventData& e) {
  // Cleared first, so onEndDrag already sees isDraging() as false and a callback that is empty
  // can't leave clicks blocked.
  m_Draging = false;
  if (onEndDrag) onEndDrag(e);
  e.Reset();
}

}  // namespace CorvinaGame

// ---- UILongPress -------------------------------------------------------------------------------

platform::Routine UILongPress::PressRoutine(PointerEventData press) {
  // The press is a by-value parameter, so it lives in the coroutine frame after OnPointerDown has
  // returned. With startTime 1.0 and internalTime 0.5, a press held for 2.2 seconds calls
  // onLongPress at about 1.0, 1.5 and 2.0. A press released before 1.0 finds m_IsDown false here
  // and never enters the loop.
  co_await platform::WaitForSeconds(startTime);
  if (m_IsLongPress) co_return;  // another press's routine is repeating
  while (m_IsDown) {
    // Set before the callback, so isLongPress() is true from the first repeat on.
    m_IsLongPress = true;
    if (onLongPress) onLongPress(press);
    co_await platform::WaitForSeconds(internalTime);
  }
  // Reached at the first wake after the release, not at the release itself. In the 2.2 second
  // example that is about 2.5, which leaves the flag standing for the click that follows the
  // release.
  m_IsLongPress = false;
}

void UILongPress::OnPointerDown(PointerEventData& e) {
  m_IsDown = true;
  if (onPointerDown) onPointerDown(e);
  // The long press counts from the latest press.
  if (m_Press) StopCoroutine(m_Press);
  m_Press = StartCoroutine(PressRoutine(e));
}

// Clearing m_IsDown ends the repeat loop at its next wake. m_IsLongPress is deliberately left
// alone because OnPointerClick still has to read it. onLongPressEnd runs only if a repeat had
// begun, so a 0.6 second press with the default times doesn't raise it.
void UILongPress::OnPointerUp(PointerEventData& e) {
  m_IsDown = false;
  if (onPointerUp) onPointerUp(e);
  if (m_IsLongPress && onLongPressEnd) onLongPressEnd();
}

void UILongPress::OnPointerClick(PointerEventData& e) {
  // The click that closes a long press is used up here, and clearing the flag lets the next short
  // click through.
  if (m_IsLongPress) {
    m_IsLongPress = false;
    return;
  }
  if (onPointerClick) onPointerClick(e);
}

bool UILongPress::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // The checks run left to right and stop at the first failure, so internalTime may already be
  // stored when startTime is rejected.
  return platform::CheckFieldNames(fields, {"internalTime", "startTime"}, "UILongPress", error) &&
         platform::ReadOptional(fields, "internalTime", "UILongPress", internalTime, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "startTime", "UILongPress", startTime, platform::ReadFloat, error);
}

// ---- DragAndRaycast ----------------------------------------------------------------------------

void DragAndRaycast::Start() { rayCamera = platform::Camera::main(); }

void DragAndRaycast::OnDrag(PointerEventData& e) {
  platform::Camera* camera = rayCamera.Get();
  if (layerMask < 0 || layerMask > 31) {
    // A shift by a layer number outside the mask's 32 bits means nothing.
    if (!m_WarnedLayer) {
      platform::Console::Warning("DragAndRaycast: layerMask " + std::to_string(layerMask) +
                                 " is no layer number (0..31); nothing is ray cast");
      m_WarnedLayer = true;
    }
    // The drag is still reported, with no hit, so a bad layer number costs the ray cast but not
    // the dragging itself.
    if (onDrag) onDrag(e, nullptr);
    return;
  }
  platform::Transform* hitTransform = nullptr;
  // Without a camera, ray and hit keep their values from the last cast and the callback gets a
  // null transform.
  if (camera) {
    ray = camera->ScreenPointToRay(platform::Vector3(e.position.x, e.position.y, 0));
    // Emptied before the cast so that a miss doesn't leave the previous target in the public
    // field.
    hit = platform::RaycastHit{};
    // layerMask is a layer number despite its name, and the shift turns it into the mask: 8
    // becomes 256, and the default 0 becomes 1, which selects layer 0 alone.
    if (platform::Physics::Raycast(ray, hit, platform::Physics::Infinity, 1 << layerMask)) {
      hitTransform = hit.transform();
    }
  }
  if (onDrag) onDrag(e, hitTransform);
}

void DragAndRaycast::OnBeginDrag(PointerEventData& e) {
  if (onBeginDrag) onBeginDrag(e);
}
void DragAndRaycast::OnEndDrag(PointerEventData& e) {
  if (onEndDrag) onEndDrag(e);
}
void DragAndRaycast::OnPointerDown(PointerEventData& e) {
  if (onPointerDown) onPointerDown(e);
}
void DragAndRaycast::OnPointerUp(PointerEventData& e) {
  if (onPointerUp) onPointerUp(e);
}
void DragAndRaycast::OnPointerClick(PointerEventData& e) {
  if (onPointerClick) onPointerClick(e);
}
void DragAndRaycast::OnPointerExit(PointerEventData& e) {
  if (onPointerExit) onPointerExit(e);
}

bool DragAndRaycast::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"layerMask"}, "DragAndRaycast", error) &&
         platform::ReadOptional(fields, "layerMask", "DragAndRaycast", layerMask, platform::ReadInt, error);
}

void DragAndRaycast::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  // rayCamera is the one Ref field this class declares, and it is handed over after the base
  // class's own.
  fields(rayCamera);
}

// ---- DragableInScrollRect ----------------------------------------------------------------------

void DragableInScrollRect::Awake() {
  // A scroll view assigned beforehand wins over the path from the fields. The path is tried below
  // this object first and then globally. A child that matches but has no ScrollRect ends the
  // search with the warning, without trying the global lookup.
  if (!scrollRect && !m_ScrollRectPath.empty()) {
    SceneObject* target = sceneObject().FindChild(m_ScrollRectPath);
    if (!target) target = SceneObject::Find(m_ScrollRectPath);
    if (target) scrollRect = target->GetComponent<platform::ScrollRect>();
    if (!scrollRect) {
      platform::Console::Warning("DragableInScrollRect.scrollRect: no scroll view at '" + m_ScrollRectPath + "'");
    }
  }
}

void DragableInScrollRect::OnBeginDrag(PointerEventData& e) {
  // The direction isn't known yet at this point, so the scroll view gets the start of the drag
  // first and OnDrag may take it over later.
  if (platform::ScrollRect* s = scrollRect.Get()) s->OnBeginDrag(e);
  if (onScrollBeginDrag) onScrollBeginDrag(e);
}

void DragableInScrollRect::OnDrag(PointerEventData& e) {
  if (m_StartDrag) {
    if (onDrag) onDrag(e);
    return;
  }
  // Measured from where the press began, not from the last event, so slow movement adds up. From a
  // press at x = 100, a pointer at 130 still scrolls, while 131 or 69 switches to dragging the
  // item out. Vertical distance plays no part.
  const float sideways = e.position.x - e.pressPosition.x;
  if (sideways > kSidewaysPixels || sideways < -kSidewaysPixels) {
    // The event that crosses the threshold raises onBeginDrag alone; onDrag starts with the next
    // one. The switch holds until OnEndDrag, even if the pointer moves back.
    m_StartDrag = true;
    if (onBeginDrag) onBeginDrag(e);
    return;
  }
  if (platform::ScrollRect* s = scrollRect.Get()) s->OnDrag(e);
}

void DragableInScrollRect::OnEndDrag(PointerEventData& e) {
  if (m_StartDrag) {
    // The callback runs before the flag is cleared, so startDrag() is still true inside onEndDrag.
    if (onEndDrag) onEndDrag(e);
    m_StartDrag = false;
    return;
  }
  if (platform::ScrollRect* s = scrollRect.Get()) s->OnEndDrag(e);
}

void DragableInScrollRect::OnPointerDown(PointerEventData& e) {
  if (onPointerDown) onPointerDown(e);
}
void DragableInScrollRect::OnPointerUp(PointerEventData& e) {
  if (onPointerUp) onPointerUp(e);
}
void DragableInScrollRect::OnPointerExit(PointerEventData& e) {
  if (onPointerExit) onPointerExit(e);
}

bool DragableInScrollRect::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"scrollRect"}, "DragableInScrollRect", error) &&
         platform::ReadOptional(fields, "scrollRect", "DragableInScrollRect", m_ScrollRectPath, platform::ReadString,
                                error);
}

void DragableInScrollRect::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(scrollRect);
}

// ---- UIPointerClickPassThrough -----------------------------------------------------------------

void UIPointerClickPassThrough::OnPointerClick(PointerEventData& e) {
  platform::EventSystem* system = platform::EventSystem::current();
  if (!system) return;
  std::vector<platform::RaycastResult> results;
  system->RaycastAll(e, results);
  for (const platform::RaycastResult& r : results) {
    // A result may refer to an object that no longer exists, so it is resolved and tested before
    // use.
    SceneObject* object = r.sceneObject.Get();
    if (!object) continue;
    // Objects without a button are passed over, so a plain image in front doesn't stop the search.
    // The return afterwards makes sure that one click reaches one button.
    if (auto* button = object->GetComponent<platform::Button>()) {
      button->OnPointerClick(e);
      return;
    }
  }
}

// ---- registration ------------------------------------------------------------------------------

void RegisterPointerEventComponents() {
  using platform::ComponentFactory;
  // The string is the name the factory creates the type by, so it has to match the name used in
  // content.
  ComponentFactory::Register<CorvinaGame::UIEventListener>("UIEventListener");
  ComponentFactory::Register<UILongPress>("UILongPress");
  ComponentFactory::Register<DragAndRaycast>("DragAndRaycast");
  ComponentFactory::Register<DragableInScrollRect>("DragableInScrollRect");
  ComponentFactory::Register<UIPointerClickPassThrough>("UIPointerClickPassThrough");
  ComponentFactory::Register<VisibilityListener>("VisibilityListener");
}

void BindPointerEvents(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  using CorvinaGame::UIEventListener;
  // Get is bound as lambdas because a function pointer carries no default argument; the
  // one-parameter form supplies false for takeBtn.
  LuaClass<UIEventListener>(env, "CorvinaGame.UIEventListener")
      .Base<Component>()
      .Function("Get", [](platform::Object* obj, bool takeBtn) { return UIEventListener::Get(obj, takeBtn); })
      .Function("Get", [](platform::Object* obj) { return UIEventListener::Get(obj, false); })
      .Function("Get", [](std::any, bool) -> UIEventListener* {
        // The std::any forms take arguments that aren't platform objects, so a wrong call from a
        // script ends in the logged error and a null result.
        UIEventListener::InvalidArgument();
        return nullptr;
      })
      .Function("Get", [](std::any) -> UIEventListener* {
        UIEventListener::InvalidArgument();
        return nullptr;
      })
      .Function("GetButton", &UIEventListener::GetButton)
      .Function("GetButton", [](std::any, platform::ACTION) { UIEventListener::InvalidArgument(); })
      .Field("onClick", &UIEventListener::onClick)
      .Field("onDown", &UIEventListener::onDown)
      .Field("onUp", &UIEventListener::onUp)
      .Field("onEnter", &UIEventListener::onEnter)
      .Field("onExit", &UIEventListener::onExit)
      .Field("onBeginDrag", &UIEventListener::onBeginDrag)
      .Field("onDrag", &UIEventListener::onDrag)
      .Field("onEndDrag", &UIEventListener::onEndDrag)
      .Field("parameter", &UIEventListener::parameter)
      .Field("isEnabled", &UIEventListener::isEnabled);
  LuaClass<UILongPress>(env, "UILongPress")
      .Base<Component>()
      .Field("onLongPressEnd", &UILongPress::onLongPressEnd)
      .Field("onLongPress", &UILongPress::onLongPress)
      .Field("onPointerClick", &UILongPress::onPointerClick)
      .Field("onPointerDown", &UILongPress::onPointerDown)
      .Field("onPointerUp", &UILongPress::onPointerUp)
      .Field("internalTime", &UILongPress::internalTime)
      .Field("startTime", &UILongPress::startTime);
  // Scripts can write layerMask at any time, which is why its range is checked in OnDrag and not
  // when fields are applied.
  LuaClass<DragAndRaycast>(env, "DragAndRaycast")
      .Base<Component>()
      .Field("onDrag", &DragAndRaycast::onDrag)
      .Field("onBeginDrag", &DragAndRaycast::onBeginDrag)
      .Field("onEndDrag", &DragAndRaycast::onEndDrag)
      .Field("onPointerDown", &DragAndRaycast::onPointerDown)
      .Field("onPointerUp", &DragAndRaycast::onPointerUp)
      .Field("onPointerClick", &DragAndRaycast::onPointerClick)
      .Field("onPointerExit", &DragAndRaycast::onPointerExit)
      .Field("rayCamera", &DragAndRaycast::rayCamera)
      .Field("hitName", &DragAndRaycast::hitName)
      .Field("layerMask", &DragAndRaycast::layerMask);
  // startDrag is bound through its const getter, so scripts can read the state but not change it.
  LuaClass<DragableInScrollRect>(env, "DragableInScrollRect")
      .Base<Component>()
      .Field("scrollRect", &DragableInScrollRect::scrollRect)
      .Field("onDrag", &DragableInScrollRect::onDrag)
      .Field("onBeginDrag", &DragableInScrollRect::onBeginDrag)
      .Field("onEndDrag", &DragableInScrollRect::onEndDrag)
      .Field("onPointerDown", &DragableInScrollRect::onPointerDown)
      .Field("onPointerUp", &DragableInScrollRect::onPointerUp)
      .Field("onPointerExit", &DragableInScrollRect::onPointerExit)
      .Field("onScrollBeginDrag", &DragableInScrollRect::onScrollBeginDrag)
      .Property("startDrag", &DragableInScrollRect::startDrag);
  LuaClass<UIPointerClickPassThrough>(env, "UIPointerClickPassThrough").Base<Component>();
  // The Add methods and the two events feed the same callback lists, which OnDestroy empties.
  LuaClass<VisibilityListener>(env, "VisibilityListener")
      .Base<Component>()
      .Method("AddVisibleListener", &VisibilityListener::AddVisibleListener)
      .Method("AddInvisibleListener", &VisibilityListener::AddInvisibleListener)
      .Event("onVisible", &VisibilityListener::onVisible)
      .Event("onInvisible", &VisibilityListener::onInvisible);
}

}  // namespace fv

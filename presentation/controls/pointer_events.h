#pragma once
// Components that turn the interface toolkit's pointer events into script callbacks:
// `UIEventListener` (click, down, up, enter, exit and drag; can take over the buttons below
// it), `UILongPress` (a repeating long press that swallows the click after it),
// `DragAndRaycast` (an interface drag cast into the scene), `DragableInScrollRect` (an item
// of a scroll view dragged out sideways), `UIPointerClickPassThrough` (a click handed to the
// first button under the pointer) and `VisibilityListener` (a renderer seen or unseen).
//
// Script callbacks receive the pointer event as a copy: scripts read it, the native handler
// keeps the event's used mark. Main thread only.

#include <any>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/physics/physics.h"
#include "platform/render/ray.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"

namespace fv::platform {
class Camera;
class LuaEnv;
class ScrollRect;
class Transform;
}  // namespace fv::platform

namespace fv {

using ACTION_POINTER_EVENTDATA = platform::Action<const platform::PointerEventData&>;
using PointerEventDelegate = platform::Action<const platform::PointerEventData&>;
using PointerEventAndRayHitDelegate = platform::Action<const platform::PointerEventData&, platform::Transform*>;
using VoidDelegate = platform::Action<>;

namespace CorvinaGame {

class UIEventListener : public platform::Component,
                        public platform::IPointerClickHandler,
                        public platform::IPointerDownHandler,
                        public platform::IPointerUpHandler,
                        public platform::IPointerEnterHandler,
                        public platform::IPointerExitHandler,
                        public platform::IBeginDragHandler,
                        public platform::IDragHandler,
                        public platform::IEndDragHandler,
                        public platform::IMoveHandler {
 public:
  static constexpr const char* kInvalidArgument = "Invalid argument!!!!!\n";

  // The listener of `obj` (a scene object or a component of one), added when missing. With
  // `takeBtn` every button below it (inactive ones and its own included) gets a fresh click
  // event that calls this listener's `onClick`. Anything else logs an error with the script
  // traceback and gives null.
  static UIEventListener* Get(platform::Object* obj, bool takeBtn = false);
  // The object's button calls `callback` when clicked (earlier listeners dropped); without a
  // button the listener's `onClick` does.
  static void GetButton(platform::Object* obj, platform::ACTION callback);
  // The error of a wrong argument to the two above (what scripts see for a non-object).
  static void InvalidArgument();

  void OnPointerClick(platform::PointerEventData& e) override;
  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void OnPointerEnter(platform::PointerEventData& e) override;
  void OnPointerExit(platform::PointerEventData& e) override;
  void OnBeginDrag(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;
  void OnEndDrag(platform::PointerEventData& e) override;
  void OnMove(platform::AxisEventData&) override {}

  platform::ACTION_SCENEOBJECT onClick, onDown, onUp, onEnter, onExit;
  ACTION_POINTER_EVENTDATA onBeginDrag, onDrag, onEndDrag;
  platform::LuaRef parameter;  // the scripts' free slot
  bool isEnabled = true;
  bool isDraging() const { return m_Draging; }

 protected:
  void OnEnable() override { m_Draging = false; }
  void OnDisable() override { m_Draging = false; }

 private:
  bool m_Draging = false;
};

}  // namespace CorvinaGame

class UILongPress : public platform::Component,
                    public platform::IPointerDownHandler,
                    public platform::IPointerUpHandler,
                    public platform::IPointerClickHandler {
 public:
  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void OnPointerClick(platform::PointerEventData& e) override;

  VoidDelegate onLongPressEnd;
  PointerEventDelegate onLongPress, onPointerClick, onPointerDown, onPointerUp;
  float internalTime = 0.5f;  // repeat interval, seconds
  float startTime = 1.0f;     // delay before the first long press
  bool isDown() const { return m_IsDown; }
  bool isLongPress() const { return m_IsLongPress; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 private:
  platform::Routine PressRoutine(platform::PointerEventData press);
  bool m_IsDown = false;
  bool m_IsLongPress = false;
  platform::Coroutine m_Press;
};

class DragAndRaycast : public platform::Component,
                       public platform::IDragHandler,
                       public platform::IBeginDragHandler,
                       public platform::IEndDragHandler,
                       public platform::IPointerDownHandler,
                       public platform::IPointerUpHandler,
                       public platform::IPointerClickHandler,
                       public platform::IPointerExitHandler {
 public:
  void OnDrag(platform::PointerEventData& e) override;
  void OnBeginDrag(platform::PointerEventData& e) override;
  void OnEndDrag(platform::PointerEventData& e) override;
  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void OnPointerClick(platform::PointerEventData& e) override;
  void OnPointerExit(platform::PointerEventData& e) override;

  PointerEventAndRayHitDelegate onDrag;
  PointerEventDelegate onBeginDrag, onEndDrag, onPointerDown, onPointerUp, onPointerClick, onPointerExit;
  platform::Ref<platform::Camera> rayCamera;
  platform::Ray ray;
  platform::RaycastHit hit;
  std::string hitName;
  int layerMask = 0;  // the number of the one layer the ray tests, 0..31

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;

 private:
  bool m_WarnedLayer = false;
};

class DragableInScrollRect : public platform::Component,
                             public platform::IBeginDragHandler,
                             public platform::IDragHandler,
                             public platform::IEndDragHandler,
                             public platform::IPointerDownHandler,
                             public platform::IPointerUpHandler,
                             public platform::IPointerExitHandler {
 public:
  static constexpr float kSidewaysPixels = 30.0f;

  void OnBeginDrag(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;
  void OnEndDrag(platform::PointerEventData& e) override;
  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void OnPointerExit(platform::PointerEventData& e) override;

  platform::Ref<platform::ScrollRect> scrollRect;
  PointerEventDelegate onDrag, onBeginDrag, onEndDrag, onPointerDown, onPointerUp, onPointerExit, onScrollBeginDrag;
  bool startDrag() const { return m_StartDrag; }

  // Fields: "scrollRect" (path of the scroll view's object, from this object).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  bool m_StartDrag = false;
  std::string m_ScrollRectPath;
};

class UIPointerClickPassThrough : public platform::Component, public platform::IPointerClickHandler {
 public:
  void OnPointerClick(platform::PointerEventData& e) override;
};

class VisibilityListener : public platform::Component, public platform::RenderEvents {
 public:
  void AddVisibleListener(platform::ACTION callback) { onVisible.Add(std::move(callback)); }
  void AddInvisibleListener(platform::ACTION callback) { onInvisible.Add(std::move(callback)); }
  void OnBecameVisible() override { onVisible.Raise(); }
  void OnBecameInvisible() override { onInvisible.Raise(); }

  platform::MulticastAction<> onInvisible, onVisible;

 protected:
  void OnDestroy() override {
    onInvisible.Clear();
    onVisible.Clear();
  }
};

void RegisterPointerEventComponents();
void BindPointerEvents(platform::LuaEnv& env);

}  // namespace fv

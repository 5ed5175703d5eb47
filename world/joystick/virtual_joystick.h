#pragma once
// A floating on-screen joystick for the mini-games. A touch anywhere in the joystick's area
// puts the background under the finger (kept inside the area), the handle follows the finger
// within a ring, and listeners get a unit direction while the finger is farther than the dead
// zone from the background's centre, and a stop notice otherwise and on release.
//
// `VirtualJoystick` is the input half (pointer down, up and drag on its rectangle);
// `VirtualJoystickAppearance` the visual half (background, handle, fading). Positions are in
// the interface's world space, which for the screen-space canvas holding the joystick is
// screen pixels. The allowed range of the background is computed at the first touch and kept;
// on an axis where the area is narrower than the background the centre takes the middle of
// that range. Without an appearance the joystick steers from the pointer (one warning).
// Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/ui/event_system.h"

namespace fv::platform {
class CanvasGroup;
class LuaEnv;
class RectTransform;
}  // namespace fv::platform

namespace fv::VirtualJoystick {

class VirtualJoystickAppearance;

class VirtualJoystick : public platform::Component,
                        public platform::IPointerDownHandler,
                        public platform::IPointerUpHandler,
                        public platform::IDragHandler {
 public:
  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;
  // The appearance's handle position; the last pointer position without an appearance.
  platform::Vector2 HandlePos() const;

  platform::MulticastAction<platform::Vector2, platform::Vector2> PointerDownEvent;  // bgPos, pointerPos
  platform::MulticastAction<platform::Vector2> DragEvent;
  platform::MulticastAction<> PointerUpEvent;
  platform::MulticastAction<platform::Vector2> SetDirEvent;
  platform::MulticastAction<> StopSetDirEvent;

  platform::Ref<platform::RectTransform> _bgRectTrans;
  platform::Ref<VirtualJoystickAppearance> _virtualJoystickAppearance;
  int _limitRangeOffset = 0;
  float _stopSetDirDistance = 10.0f;
  platform::Vector2 _minPos;
  platform::Vector2 _maxPos;
  bool _hasInited = false;
  platform::Vector2 _bgPos;

  void Awake() override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Fields: "_bgRectTrans", "_virtualJoystickAppearance" (paths below this object; "" is this
  // object), "_limitRangeOffset", "_stopSetDirDistance".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override;

 private:
  void SetDir(const platform::Vector2& handle, const platform::Vector2& bg);
  std::string m_BgPath, m_AppearancePath;
  bool m_HasAppearancePath = false;
  platform::Vector2 m_Pointer;
  bool m_Warned = false;
};

class VirtualJoystickAppearance : public platform::Component {
 public:
  platform::Vector2 BgPos() const;
  platform::Vector2 HandlePos() const;

  platform::Ref<VirtualJoystick> _virtualJoystick;
  platform::Ref<platform::RectTransform> _bgRectTrans;
  platform::Ref<platform::RectTransform> _handleRectTrans;
  platform::Ref<platform::CanvasGroup> _canvasGroup;
  float _hideAlpha = 0.2f;
  platform::Vector2 _bgDefaultPos;
  float _handleAndBgMaxDistance = 120.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Fields: "_virtualJoystick", "_bgRectTrans", "_handleRectTrans", "_canvasGroup" (paths below
  // this object; "" is this object), "_hideAlpha", "_handleAndBgMaxDistance".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override;

 private:
  void OnPointerDown(platform::Vector2 bgPos, platform::Vector2 p);
  void OnDrag(platform::Vector2 p);
  void OnSetDir(platform::Vector2 dir);
  void OnStopSetDir() {}
  void OnPointerUp();
  void PlaceHandle(platform::Vector2 p);
  void Hide();
  void Show();
  void ResetPositions();

  std::string m_JoystickPath, m_BgPath, m_HandlePath, m_GroupPath;
  bool m_Subscribed = false;
  // Kept so that the same delegates are removed again.
  platform::Action<platform::Vector2, platform::Vector2> m_Down;
  platform::Action<platform::Vector2> m_SetDir, m_Drag;
  platform::Action<> m_StopDir, m_Up;
};

void BindVirtualJoystick(platform::LuaEnv& env);
void RegisterVirtualJoystick();

}  // namespace fv::VirtualJoystick

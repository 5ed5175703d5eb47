/*
 * An on-screen stick split into two components. VirtualJoystick turns pointer input into events:
 * press, drag, release, a unit direction, or a stop. VirtualJoystickAppearance subscribes to them,
 * moves the background and handle, and shows or hides the group. On a press the joystick reads the
 * handle's position back from the appearance, so the press event has to be raised before the
 * direction is worked out. ApplyFields stores the paths from content, and Awake turns them into
 * references once the scene objects can be looked up.
 */
#include "world/joystick/virtual_joystick.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv::VirtualJoystick {

using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

// The allowed range on one axis; the middle when the area is narrower than the background.
float ClampAxis(float v, float lo, float hi) {
  // std::clamp is undefined when lo is above hi. Limits of 150 and 50 give 100.
  if (lo > hi) return (lo + hi) * 0.5f;
  return std::clamp(v, lo, hi);
}

// An empty path means the object itself. The result can be null, so callers test it.
SceneObject* At(SceneObject& self, const std::string& path) { return path.empty() ? &self : self.FindChild(path); }

// A missing key is a success that leaves `out` alone. `given` lets the caller tell a missing key
// from an empty path, which is a valid way to name the object itself.
bool ReadPath(const nlohmann::json& fields, const char* key, const char* type, std::string& out, bool* given,
              std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  if (given) *given = true;
  return platform::ReadString(*it, std::string(type) + "." + key, out, error);
}

}  // namespace

// ---- VirtualJoystick ------------------------------------------------------------------------

Vector2 VirtualJoystick::HandlePos() const {
  // The appearance's handle is already held within its reach; without an appearance the raw
  // pointer stands in.
  if (VirtualJoystickAppearance* a = _virtualJoystickAppearance.Get()) return a->HandlePos();
  return m_Pointer;
}

void VirtualJoystick::OnPointerDown(platform::PointerEventData& e) {
  const Vector2 p = e.position;
  m_Pointer = p;
  // The range is measured at the first press and then kept, so later changes to the area's size or
  // the offset have no effect. The background's width serves both axes, halved as an integer:
  // width 201 with offset 20 gives r = 120, and a 1000 by 600 area then allows x from 120 to 880
  // and y from 120 to 480.
  if (!_hasInited) {
    const int w = _bgRectTrans ? static_cast<int>(_bgRectTrans->rect().width) : 0;
    const float r = static_cast<float>(_limitRangeOffset + w / 2);
    const platform::Rect area = platform::RectTransform::Of(sceneObject()).rect();
    _minPos = Vector2(r, r);
    _maxPos = Vector2(area.width - r, area.height - r);
    _hasInited = true;
  }
  _bgPos = Vector2(ClampAxis(p.x, _minPos.x, _maxPos.x), ClampAxis(p.y, _minPos.y, _maxPos.y));
  // Must come before SetDir below: the appearance moves its background and handle in this event,
  // and HandlePos reads the result.
  PointerDownEvent.Raise(_bgPos, p);
  if (!_virtualJoystickAppearance && !m_Warned) {
    m_Warned = true;
    platform::Console::Warning("VirtualJoystick on " + sceneObject().name() +
                               ": no appearance; steering from the pointer");
  }
  // A press outside the allowed range can steer at once. With a minimum x of 120, a press at 40
  // puts the background at 120 and the handle to its left.
  SetDir(HandlePos(), _bgPos);
}

void VirtualJoystick::OnDrag(platform::PointerEventData& e) {
  m_Pointer = e.position;
  DragEvent.Raise(e.position);
  // Uses the pointer itself, not the limited handle. Both lie on the same line from the centre, so
  // the direction agrees, but the stop distance is compared with the pointer's full distance.
  SetDir(e.position, _bgPos);
}

void VirtualJoystick::OnPointerUp(platform::PointerEventData&) {
  PointerUpEvent.Raise();
  // Raised on every release, so a listener that moves something halts even if the last drag left a
  // direction set.
  StopSetDirEvent.Raise();
}

// Reports direction only, never strength. Handle (130, 140) and background (100, 100) are 50
// apart, which gives (0.6, 0.8). A distance exactly equal to the limit counts as a stop.
void VirtualJoystick::SetDir(const Vector2& handle, const Vector2& bg) {
  if (Vector2::Distance(handle, bg) > _stopSetDirDistance) {
    SetDirEvent.Raise((handle - bg).normalized());
  } else {
    StopSetDirEvent.Raise();
  }
}

// A reference that is already set wins over its path. An empty background path means no
// background, and the range then rests on the offset alone. An empty appearance path that was
// given means this same object.
void VirtualJoystick::Awake() {
  if (!_bgRectTrans && !m_BgPath.empty()) {
    if (SceneObject* o = At(sceneObject(), m_BgPath)) _bgRectTrans = &platform::RectTransform::Of(*o);
  }
  if (!_virtualJoystickAppearance && m_HasAppearancePath) {
    if (SceneObject* o = At(sceneObject(), m_AppearancePath)) {
      _virtualJoystickAppearance = o->GetComponent<VirtualJoystickAppearance>();
    }
  }
}

void VirtualJoystick::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(_bgRectTrans, _virtualJoystickAppearance);
}

// Null fields are accepted and keep the defaults. Names are checked before any value is read, and
// the chain stops at the first failure, so members read before it keep their new values.
bool VirtualJoystick::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (fields.is_null()) return true;
  const char* t = "VirtualJoystick.VirtualJoystick";
  return platform::CheckFieldNames(
             fields, {"_bgRectTrans", "_virtualJoystickAppearance", "_limitRangeOffset", "_stopSetDirDistance"}, t,
             error) &&
         ReadPath(fields, "_bgRectTrans", t, m_BgPath, nullptr, error) &&
         ReadPath(fields, "_virtualJoystickAppearance", t, m_AppearancePath, &m_HasAppearancePath, error) &&
         platform::ReadOptional(fields, "_limitRangeOffset", t, _limitRangeOffset, platform::ReadInt, error) &&
         platform::ReadOptional(fields, "_stopSetDirDistance", t, _stopSetDirDistance, platform::ReadFloat, error);
}

// Fields are copied by hand, so a new setting must be added here too. Event listeners, the
// measured range and the warning flag are left out: the copy has no listeners and measures its
// range at its own first press.
std::unique_ptr<platform::Component> VirtualJoystick::Clone() const {
  auto c = std::make_unique<VirtualJoystick>();
  c->_bgRectTrans = _bgRectTrans;
  c->_virtualJoystickAppearance = _virtualJoystickAppearance;
  c->_limitRangeOffset = _limitRangeOffset;
  c->_stopSetDirDistance = _stopSetDirDistance;
  c->m_BgPath = m_BgPath;
  c->m_AppearancePath = m_AppearancePath;
  c->m_HasAppearancePath = m_HasAppearancePath;
  return c;
}

// ---- VirtualJoystickAppearance --------------------------------------------------------------

Vector2 VirtualJoystickAppearance::BgPos() const { return _bgRectTrans ? XY(_bgRectTrans->position()) : Vector2(); }
Vector2 VirtualJoystickAppearance::HandlePos() const {
  return _handleRectTrans ? XY(_handleRectTrans->position()) : Vector2();
}

void VirtualJoystickAppearance::Awake() {
  SceneObject& self = sceneObject();
  // The joystick and group paths are used even when empty, which then means this object. The
  // background and handle stay unset when their paths are empty.
  if (!_virtualJoystick) {
    if (SceneObject* o = At(self, m_JoystickPath)) _virtualJoystick = o->GetComponent<VirtualJoystick>();
  }
  if (!_bgRectTrans && !m_BgPath.empty()) {
    if (SceneObject* o = At(self, m_BgPath)) _bgRectTrans = &platform::RectTransform::Of(*o);
  }
  if (!_handleRectTrans && !m_HandlePath.empty()) {
    if (SceneObject* o = At(self, m_HandlePath)) _handleRectTrans = &platform::RectTransform::Of(*o);
  }
  if (!_canvasGroup) {
    if (SceneObject* o = At(self, m_GroupPath)) _canvasGroup = o->GetComponent<platform::CanvasGroup>();
  }
}

// Can run again each time the component is enabled; m_Subscribed stops a second subscription.
// Without a joystick the stick is still hidden and reset, and the flag stays false, so the next
// enable tries again.
void VirtualJoystickAppearance::OnEnable() {
  if (m_Subscribed) return;
  VirtualJoystick* joystick = _virtualJoystick.Get();
  if (joystick) {
    const platform::Rect area = platform::RectTransform::Of(joystick->sceneObject()).rect();
    // The resting place is the middle of the joystick's area: 1000 by 600 gives (500, 300).
    _bgDefaultPos = Vector2(area.width * 0.5f, area.height * 0.5f);
  }
  Hide();
  ResetPositions();
  if (!joystick) return;
  m_Subscribed = true;
  // The handlers capture a Ref and test it instead of holding `this`, so an event raised after the
  // component is gone does nothing.
  Ref<VirtualJoystickAppearance> self(this);
  m_Down = [self](Vector2 bg, Vector2 p) {
    if (self) self->OnPointerDown(bg, p);
  };
  m_SetDir = [self](Vector2 d) {
    if (self) self->OnSetDir(d);
  };
  m_StopDir = [self] {
    if (self) self->OnStopSetDir();
  };
  m_Drag = [self](Vector2 p) {
    if (self) self->OnDrag(p);
  };
  m_Up = [self] {
    if (self) self->OnPointerUp();
  };
  // The delegates added are the ones kept in members, because OnDestroy needs the same ones to
  // remove them.
  joystick->PointerDownEvent.Add(m_Down);
  joystick->SetDirEvent.Add(m_SetDir);
  joystick->StopSetDirEvent.Add(m_StopDir);
  joystick->DragEvent.Add(m_Drag);
  joystick->PointerUpEvent.Add(m_Up);
}

void VirtualJoystickAppearance::OnDestroy() {
  VirtualJoystick* joystick = _virtualJoystick.Get();
  // If the joystick went first, there is nothing left to unsubscribe from.
  if (!m_Subscribed || !joystick) return;
  joystick->PointerDownEvent.Remove(m_Down);
  joystick->SetDirEvent.Remove(m_SetDir);
  joystick->StopSetDirEvent.Remove(m_StopDir);
  joystick->DragEvent.Remove(m_Drag);
  joystick->PointerUpEvent.Remove(m_Up);
  m_Subscribed = false;
}

void VirtualJoystickAppearance::OnPointerDown(Vector2 bgPos, Vector2 p) {
  // The background moves first, since PlaceHandle measures the handle's reach from its position.
  if (_bgRectTrans) _bgRectTrans->set_position(Vector3(bgPos.x, bgPos.y, 0));
  PlaceHandle(p);
  Show();
}

void VirtualJoystickAppearance::OnDrag(Vector2 p) { PlaceHandle(p); }

void VirtualJoystickAppearance::OnSetDir(Vector2) {
  // Brings the stick back if a direction arrives while it is hidden. The exact comparison matches
  // only the alpha that Hide sets, so a group at another alpha is left as it is.
  if (_canvasGroup && _canvasGroup->alpha() == _hideAlpha) Show();
}

void VirtualJoystickAppearance::OnPointerUp() {
  Hide();
  ResetPositions();
}

void VirtualJoystickAppearance::PlaceHandle(Vector2 p) {
  const Vector2 c = BgPos();
  // Pulls a far pointer back along the line to the centre. With centre (100, 100) and a reach of
  // 50, the pointer (160, 180) is 100 away and the handle goes to (130, 140).
  if (Vector2::Distance(p, c) > _handleAndBgMaxDistance) p = c + (p - c).normalized() * _handleAndBgMaxDistance;
  if (_handleRectTrans) _handleRectTrans->set_position(Vector3(p.x, p.y, 0));
}

void VirtualJoystickAppearance::Hide() {
  if (_canvasGroup) _canvasGroup->set_alpha(_hideAlpha);
}
void VirtualJoystickAppearance::Show() {
  if (_canvasGroup) _canvasGroup->set_alpha(1.0f);
}

void VirtualJoystickAppearance::ResetPositions() {
  if (_bgRectTrans) _bgRectTrans->set_position(Vector3(_bgDefaultPos.x, _bgDefaultPos.y, 0));
  // Set in local space, so the handle returns to its parent's origin wherever the parent now is.
  if (_handleRectTrans) _handleRectTrans->set_localPosition(Vector3(0, 0, 0));
}

void VirtualJoystickAppearance::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(_virtualJoystick, _bgRectTrans, _handleRectTrans, _canvasGroup);
}

bool VirtualJoystickAppearance::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (fields.is_null()) return true;
  const char* t = "VirtualJoystick.VirtualJoystickAppearance";
  return platform::CheckFieldNames(fields,
                                   {"_virtualJoystick", "_bgRectTrans", "_handleRectTrans", "_canvasGroup",
                                    "_hideAlpha", "_handleAndBgMaxDistance"},
                                   t, error) &&
         ReadPath(fields, "_virtualJoystick", t, m_JoystickPath, nullptr, error) &&
         ReadPath(fields, "_bgRectTrans", t, m_BgPath, nullptr, error) &&
         ReadPath(fields, "_handleRectTrans", t, m_HandlePath, nullptr, error) &&
         ReadPath(fields, "_canvasGroup", t, m_GroupPath, nullptr, error) &&
         platform::ReadOptional(fields, "_hideAlpha", t, _hideAlpha, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "_handleAndBgMaxDistance", t, _handleAndBgMaxDistance, platform::ReadFloat,
                                error);
}

// The subscription flag and delegates are not copied. A copied flag would make the new component's
// OnEnable return early, and it would never hear its joystick.
std::unique_ptr<platform::Component> VirtualJoystickAppearance::Clone() const {
  auto c = std::make_unique<VirtualJoystickAppearance>();
  c->_virtualJoystick = _virtualJoystick;
  c->_bgRectTrans = _bgRectTrans;
  c->_handleRectTrans = _handleRectTrans;
  c->_canvasGroup = _canvasGroup;
  c->_hideAlpha = _hideAlpha;
  c->_handleAndBgMaxDistance = _handleAndBgMaxDistance;
  c->m_JoystickPath = m_JoystickPath;
  c->m_BgPath = m_BgPath;
  c->m_HandlePath = m_HandlePath;
  c->m_GroupPath = m_GroupPath;
  return c;
}

// ---- scripts and content --------------------------------------------------------------------

void BindVirtualJoystick(platform::LuaEnv& env) {
  using platform::LuaClass;
  LuaClass<VirtualJoystick>(env, "VirtualJoystick.VirtualJoystick")
      .Base<platform::Component>()
      .Event("PointerDownEvent", &VirtualJoystick::PointerDownEvent)
      .Event("DragEvent", &VirtualJoystick::DragEvent)
      .Event("PointerUpEvent", &VirtualJoystick::PointerUpEvent)
      .Event("SetDirEvent", &VirtualJoystick::SetDirEvent)
      .Event("StopSetDirEvent", &VirtualJoystick::StopSetDirEvent)
      .Property("HandlePos", &VirtualJoystick::HandlePos);
  LuaClass<VirtualJoystickAppearance>(env, "VirtualJoystick.VirtualJoystickAppearance")
      .Base<platform::Component>()
      .Property("BgPos", &VirtualJoystickAppearance::BgPos)
      .Property("HandlePos", &VirtualJoystickAppearance::HandlePos);
}

// The factory names match the script class names bound above and the prefixes that ApplyFields
// passes for its errors, so a rename has to be made in all three places.
void RegisterVirtualJoystick() {
  platform::ComponentFactory::Register<VirtualJoystick>("VirtualJoystick.VirtualJoystick");
  platform::ComponentFactory::Register<VirtualJoystickAppearance>("VirtualJoystick.VirtualJoystickAppearance");
}

}  // namespace fv::VirtualJoystick

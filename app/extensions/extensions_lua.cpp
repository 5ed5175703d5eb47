/*
 * Registers the scene graph helpers of extensions.h with a Lua environment, grouped by the
 * receiver a script calls them on: object, scene object, transform, component or vector. Most
 * entries forward straight to a static C++ function. Functions templated on a component type can't
 * be bound that way, so their script versions take a LuaTypeArg at run time, and ComponentOn and
 * GetOrAdd do the lookup or creation by name. LuaStack<LuaTypeArg> turns the script argument into
 * that name, and has to be specialised before BindExtensions instantiates bindings that use it.
 */
#include "app/extensions/extensions_lua.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "platform/assets/component_factory.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_extension.h"
#include "platform/lua/lua_scene_objects.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace fv {
namespace CorvinaGame {
// A component type as scripts name it: a class table (`Button`) or its name ("Button").
struct LuaTypeArg {
  // The bare class name; both script forms end up here, so code past the argument conversion
  // needn't know which one was passed.
  std::string name;
};
}  // namespace CorvinaGame

namespace platform {
// Reopens namespace platform because a specialisation must be declared in a namespace that
// encloses its primary template. Is and Get accept the same two forms and must stay in step: a
// form added to one alone would pass the test and then fail to convert, or never be offered for
// conversion.
template <>
struct LuaStack<CorvinaGame::LuaTypeArg> {
  static std::string_view Name() { return "type"; }
  // Compares lua_type instead of calling lua_isstring, which is also true for numbers; a number is
  // therefore not taken as a type name.
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || ClassName(L, i) != nullptr; }
  // Converts the argument at stack index `i`; `argn` and `fn` serve only the error message.
  static CorvinaGame::LuaTypeArg Get(lua_State* L, int i, int argn, const char* fn) {
    if (lua_type(L, i) == LUA_TSTRING) return {lua_tostring(L, i)};
    // Copies the name out of the class record, so the result doesn't depend on the pointer
    // ClassName returned.
    if (const std::string* name = ClassName(L, i)) return {*name};
    // There is no value to return past this point, so Get relies on LuaArgError not returning.
    LuaArgError(L, i, argn, fn, "class or class name");
  }

 private:
  // The class whose class table is at `i`, by the record its metatable's __index carries.
  static const std::string* ClassName(lua_State* L, int i) {
    // Rejects other values before the scan, which costs one registry read per bound class until a
    // match. `i` must be an absolute index: the loop pushes a value, after which a negative index
    // would refer to a different slot.
    if (lua_type(L, i) != LUA_TTABLE) return nullptr;
    for (const auto& cls : LuaRuntime::Of(L).classes) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, cls->staticsRef);
      // Raw equality tests table identity and runs no __eq metamethod, so a script table with the
      // same contents as a class table doesn't match.
      const bool same = lua_rawequal(L, -1, i) != 0;
      // Pops before the early return as well as before the next round, leaving the stack as it was
      // found on every path.
      lua_pop(L, 1);
      if (same) return &cls->name;
    }
    return nullptr;
  }
};
}  // namespace platform

namespace CorvinaGame {
namespace {

using platform::Component;
using platform::LuaDefaults;
using platform::Object;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

// Accepts a null object so that callers can pass a failed path or ancestor search straight in; the
// script then gets null instead of an error.
Component* ComponentOn(lua_State* L, SceneObject* go, const LuaTypeArg& type) {
  return go ? platform::FindComponentByScriptName(L, *go, type.name) : nullptr;
}

// Run-time counterpart of SceneObjectExtension::GetOrAddComponent<T>, for a type known only by
// name. The name is used twice: first to search the object, then to ask the component factory for
// a new instance. Only the second step can throw here, so an unusable name raises an error, while
// a missing or destroyed object just gives null.
Component* GetOrAdd(lua_State* L, SceneObject* go, const LuaTypeArg& type) {
  if (!go || go->IsDestroyed()) return nullptr;
  // Searching first makes repeated calls return the component already there instead of stacking
  // duplicates.
  if (Component* found = ComponentOn(L, go, type)) return found;
  std::string error;
  // The empty JSON object means no property values are supplied for the new component.
  std::unique_ptr<Component> made = platform::ComponentFactory::Create(type.name, nlohmann::json::object(), error);
  // Thrown before anything is attached, so a failed call leaves the object's components unchanged.
  // The message quotes the requested name followed by the factory's own text.
  if (!made) throw std::invalid_argument("GetOrAddComponent(\"" + type.name + "\"): " + error);
  // Ownership moves into AddComponent; the script side receives only a plain pointer.
  return go->AddComponent(std::move(made));
}

}  // namespace

// Functions are bound by address where the signature allows it. A lambda stands in where the name
// is overloaded and an address would be ambiguous, where a string_view parameter is received as a
// std::string, or where the Lua state is needed.
void BindExtensions(platform::LuaEnv& env) {
  // Overloads share one script name and differ in argument count or type: SetLocalPosition takes a
  // Vector2, a Vector3, two numbers or three. The two-number forms of SetLocalPosition and
  // SetLocalScale leave z alone.
  platform::LuaExtensions<Object>(env)
      .Method("GetTransform", &ObjectExtensions::GetTransform)
      .Method("GetSceneObject", &ObjectExtensions::GetSceneObject)
      .Method("SetActive", &ObjectExtensions::SetActive)
      .Method("GetHierachyPath", &ObjectExtensions::GetHierachyPath)
      .Method("FindComponentInChildren",
              [](Object* o, lua_State* L, const std::string& path, const LuaTypeArg& type) {
                // A path that leads nowhere gives a null object, which ComponentOn passes on as
                // null.
                return ComponentOn(L, ObjectExtensions::FindSceneObject(o, path), type);
              })
      .Method("SetParent", &ObjectExtensions::SetParent)
      .Method("FindSceneObject", [](Object* o, const std::string& path) { return ObjectExtensions::FindSceneObject(o, path); })
      .Method("SetAnchoredPosition", [](Object* o, const Vector2& p) { ObjectExtensions::SetAnchoredPosition(o, p); })
      .Method("SetAnchoredPosition", [](Object* o, float x, float y) { ObjectExtensions::SetAnchoredPosition(o, x, y); })
      .Method("SetLocalEulerAngle", &ObjectExtensions::SetLocalEulerAngle)
      .Method("SetEulerAngle", &ObjectExtensions::SetEulerAngle)
      .Method("SetLocalEulerAngleZ", &ObjectExtensions::SetLocalEulerAngleZ)
      .Method("SetLocalPosition", [](Object* o, float x, float y, float z) { ObjectExtensions::SetLocalPosition(o, x, y, z); })
      .Method("SetLocalPosition", [](Object* o, const Vector3& p) { ObjectExtensions::SetLocalPosition(o, p); })
      .Method("SetLocalPosition", [](Object* o, const Vector2& p) { ObjectExtensions::SetLocalPosition(o, p); })
      .Method("SetLocalPosition", [](Object* o, float x, float y) { ObjectExtensions::SetLocalPosition(o, x, y); })
      .Method("GetLocalPosition", &ObjectExtensions::GetLocalPosition)
      .Method("SetPosition", [](Object* o, const Vector3& p) { ObjectExtensions::SetPosition(o, p); })
      .Method("SetPosition", [](Object* o, float x, float y, float z) { ObjectExtensions::SetPosition(o, x, y, z); })
      .Method("GetPosition", &ObjectExtensions::GetPosition)
      .Method("SetLocalScale", [](Object* o, const Vector3& s) { ObjectExtensions::SetLocalScale(o, s); })
      .Method("SetLocalScale", [](Object* o, float x, float y, float z) { ObjectExtensions::SetLocalScale(o, x, y, z); })
      .Method("SetLocalScale", [](Object* o, float x, float y) { ObjectExtensions::SetLocalScale(o, x, y); })
      .Method("GetLocalScale", &ObjectExtensions::GetLocalScale)
      .Method("GetVisible", &ObjectExtensions::GetVisible)
      .Method("DoFade", [](Object* o, float to, float duration) { return platform::Tween(ObjectExtensions::DoFade(o, to, duration)); })
      .Method("GetParent", &SceneObjectExtensions::GetParent);

  // Default arguments aren't part of a function pointer or lambda type, so LuaDefaults restates
  // them for the trailing parameters. A default changed in extensions.h has to be changed here
  // too, or scripts and C++ callers will behave differently. FindInDeep and FindDeep are separate
  // searches: the first returns a transform, the second a scene object.
  platform::LuaExtensions<SceneObject>(env)
      .Method("OnButtonClick", &SceneObjectExtension::OnButtonClick)
      .Method("FindInDeep", [](SceneObject* go, const std::string& name) { return SceneObjectExtension::FindInDeep(go, name); })
      .Method("GetOrAddComponent", [](SceneObject* go, lua_State* L, const LuaTypeArg& type) { return GetOrAdd(L, go, type); })
      .Method("SetParentAlign", &SceneObjectExtension::SetParentAlign)
      .Method("SetParentRect", &SceneObjectExtension::SetParentRect)
      .Method("FindComponentInParentChild",
              [](SceneObject* go, lua_State* L, const std::string& childName, const LuaTypeArg& type, int findTimes) {
                // transform() can't be called on a null object, so null is passed along instead.
                // The climb starts at the object's own transform: with findTimes 2, the child is
                // looked up below the grandparent.
                Transform* up = TransformExtension::FindComponentInParentRecursion(
                    go ? &go->transform() : nullptr, findTimes);
                return ComponentOn(L, TransformExtension::FindSceneObject(up, childName), type);
              })
      .Method("SetTimeOut", &SceneObjectExtension::SetTimeOut)
      .Method("InvokeRepeating", &SceneObjectExtension::InvokeRepeating)
      .Method("CancelRepeating", &SceneObjectExtension::CancelRepeating)
      .Method("LuaStopAllCoroutines", &SceneObjectExtension::LuaStopAllCoroutines)
      .Method("GetChild", [](SceneObject* go, const std::string& path) { return SceneObjectExtensions::GetChild(go, path); })
      .Method("FindSceneObjectWithLog",
              [](SceneObject* go, const std::string& path) { return SceneObjectExtensions::FindSceneObjectWithLog(go, path); })
      .Method("FindDeep",
              [](SceneObject* go, const std::string& name, bool inactive) { return SceneObjectExtensions::FindDeep(go, name, inactive); },
              LuaDefaults(false))
      .Method("FindDeepNoCase",
              [](SceneObject* go, const std::string& name, bool inactive) {
                // Both names are lower-cased, so "closebtn" finds "CloseBtn".
                return SceneObjectExtensions::FindDeepNoCase(go, name, inactive);
              },
              LuaDefaults(false))
      .Method("FindDeepNoCaseContain",
              [](SceneObject* go, const std::string& text, bool inactive) {
                // The first match in search order wins, starting with the object itself: searching
                // "btn" from an object named "BtnPanel" returns that panel, not a button inside
                // it.
                return SceneObjectExtensions::FindDeepNoCaseContain(go, text, inactive);
              },
              LuaDefaults(false))
      .Method("FindDeepWithLog",
              [](SceneObject* go, const std::string& name, bool inactive) {
                return SceneObjectExtensions::FindDeepWithLog(go, name, inactive);
              },
              LuaDefaults(false))
      .Method("AttachToParent", &SceneObjectExtensions::AttachToParent)
      .Method("AttachToParentAt", &SceneObjectExtensions::AttachToParentAt)
      .Method("LookAt", &SceneObjectExtensions::LookAt, LuaDefaults(Vector3::up()))
      .Method("SetEulerAngleX", &SceneObjectExtensions::SetEulerAngleX)
      .Method("SetEulerAngleY", &SceneObjectExtensions::SetEulerAngleY)
      .Method("SetEulerAngleZ", &SceneObjectExtensions::SetEulerAngleZ)
      .Method("SetRotation", &SceneObjectExtensions::SetRotation)
      .Method("HasChild", &SceneObjectExtensions::HasChild)
      .Method("GetOrCreateChild",
              [](SceneObject* go, const std::string& name) { return SceneObjectExtensions::GetOrCreateChild(go, name); })
      .Method("ResetLocal", &SceneObjectExtensions::ResetLocal, LuaDefaults(static_cast<SceneObject*>(nullptr)))
      .Method("IsIdentity", &SceneObjectExtensions::IsIdentity)
      .Method("IsChildNameUnique", &SceneObjectExtensions::IsChildNameUnique)
      .Method("RemoveAllChildren", [](SceneObject* go) { SceneObjectExtensions::RemoveAllChildren(go); })
      .Method("SetLayerRecursively", [](SceneObject* go, int layer) { SceneObjectExtensions::SetLayerRecursively(go, layer); })
      .Method("SetLayerRecursively",
              [](SceneObject* go, const std::string& name) { SceneObjectExtensions::SetLayerRecursively(go, name); })
      .Method("SetRenderLayer", [](SceneObject* go, const std::string& name) { SceneObjectExtensions::SetRenderLayer(go, name); })
      .Method("SetCaption", [](SceneObject* go, const std::string& text) { SceneObjectExtensions::SetCaption(go, text); })
      .Method("PlayAnim",
              [](SceneObject* go, const std::string& name, float crossFade, bool force) {
                // With `force` left false, repeating the call while the state is in mid-play
                // doesn't restart it.
                SceneObjectAnimatorExtension::PlayAnim(go, name, crossFade, force);
              },
              LuaDefaults(0.0f, false))
      .Method("GetCurAnimLength", &SceneObjectAnimatorExtension::GetCurAnimLength)
      .Method("SetTrigger", [](SceneObject* go, const std::string& name) { SceneObjectAnimatorExtension::SetTrigger(go, name); })
      .Method("SetInt",
              [](SceneObject* go, const std::string& name, int v) { SceneObjectAnimatorExtension::SetInt(go, name, v); })
      .Method("SetFloat",
              [](SceneObject* go, const std::string& name, float v) { SceneObjectAnimatorExtension::SetFloat(go, name, v); })
      .Method("SetBool",
              [](SceneObject* go, const std::string& name, bool v) { SceneObjectAnimatorExtension::SetBool(go, name, v); });
  // FindInScene has no receiver, so it is a function on the SceneObject class table rather than an
  // extension method.
  platform::LuaClass<SceneObject>(env, "SceneObject")
      .Function("FindInScene",
                [](const std::string& scene, const std::string& name, bool inactive) {
                  return SceneObjectExtensions::FindInScene(scene, name, inactive);
                },
                LuaDefaults(false));

  // GetAllChild is bound twice: without a flag it includes inactive children, the opposite of the
  // FindDeep family's default. RemoveAllChildren here runs the TransformExtensions version, which
  // deactivates children before destroying them, while the same name on a scene object detaches
  // them first.
  platform::LuaExtensions<Transform>(env)
      .Method("FindInDeep", [](Transform* t, const std::string& name) { return TransformExtension::FindInDeep(t, name); })
      .Method("ClearInDeep", [](Transform* t, const std::string& name) { TransformExtension::ClearInDeep(t, name); })
      .Method("FindComponentInParentRecursion", &TransformExtension::FindComponentInParentRecursion)
      .Method("FindComponentInParentChild",
              [](Transform* t, lua_State* L, const std::string& childName, const LuaTypeArg& type, int findTimes) {
                Transform* up = TransformExtension::FindComponentInParentRecursion(t, findTimes);
                return ComponentOn(L, TransformExtension::FindSceneObject(up, childName), type);
              })
      .Method("SetSizeDelta", &TransformExtension::SetSizeDelta)
      .Method("SetSizeDeltaWith", &TransformExtension::SetSizeDeltaWith)
      .Method("SetSizeDeltaHeight", &TransformExtension::SetSizeDeltaHeight)
      .Method("ClearAllChildren", &TransformExtension::ClearAllChildren)
      .Method("GetAllChild", [](Transform* t) { return TransformExtensions::GetAllChild(t, true); })
      .Method("GetAllChild", [](Transform* t, bool inactive) { return TransformExtensions::GetAllChild(t, inactive); })
      .Method("GetFullPath", &TransformExtensions::GetFullPath)
      .Method("GetHierachyPathIn", &TransformExtensions::GetHierachyPathIn)
      .Method("RemoveAllChildren", [](Transform* t) { TransformExtensions::RemoveAllChildren(t); });

  platform::LuaExtensions<Component>(env).Method(
      "GetOrAddComponent", [](Component* c, lua_State* L, const LuaTypeArg& type) {
        // attached() is tested first because sceneObject() yields a reference and can't express
        // "none"; a detached component therefore gives null.
        return GetOrAdd(L, c && c->attached() ? &c->sceneObject() : nullptr, type);
      });

  // These return new values and leave the receiver unchanged. For example, Flat on (1, 5, 2) with
  // y 0 has d = -5 and gives (-4, 0, 7). FlatDistance brings both points to height 0 first, so
  // those two points are 0 apart.
  platform::LuaExtensions<Vector3>(env)
      .Method("XZ", [](const Vector3& v) { return Vector3Extensions::XZ(v); })
      .Method("Flat", [](const Vector3& p, float y) { return Vector3Extensions::Flat(p, y); })
      .Method("FlatDistance", [](const Vector3& p, const Vector3& v) { return Vector3Extensions::FlatDistance(p, v); })
      .Method("AppendAdd", [](const Vector3& p, const Vector3& v) { return Vector3Extensions::AppendAdd(p, v); })
      .Method("AppendAdd",
              [](const Vector3& p, float x, float y, float z) { return Vector3Extensions::AppendAdd(p, x, y, z); })
      .Method("AppendScale",
              [](const Vector3& p, float x, float y, float z) { return Vector3Extensions::AppendScale(p, x, y, z); });

  // The bounds may come reversed: InRange(10, 0, 5) is true, since 5 lies between 0 and 10.
  platform::LuaClass<MathUtil>(env, "MathUtil").Function("InRange", &MathUtil::InRange);
  // The lambda asks for the instance on every call, so nothing is looked up or held while binding.
  platform::LuaClass<ObjectManager>(env, "ObjectManager")
      .Base<Component>()
      .Function("Instance", [] { return ObjectManager::Instance(); });
}

}  // namespace CorvinaGame
}  // namespace fv

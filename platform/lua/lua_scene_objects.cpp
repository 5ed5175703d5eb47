#include "platform/lua/lua_scene_objects.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_runtime.h"

namespace fv::platform {

Routine LuaRoutine::Take() {
  if (!m_Routine) throw std::logic_error("this routine was started before; a routine starts once");
  return std::move(m_Routine);
}

namespace {

// Whether scripts know the component's class, or one of its bases, by `name`. There is no
// reflection: a component is found by name only when its own class is registered.
bool IsNamed(lua_State* L, const Component& component, std::string_view name) {
  const LuaRuntime& rt = LuaRuntime::Of(L);
  auto it = rt.classByType.find(std::type_index(typeid(component)));
  if (it == rt.classByType.end()) return false;
  for (const LuaClassInfo* cls = it->second; cls; cls = cls->parent) {
    if (cls->name == name) return true;
  }
  return false;
}

Component* ComponentNamed(lua_State* L, const SceneObject& object, std::string_view name) {
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    Component* c = object.GetComponentAt(i);
    if (IsNamed(L, *c, name)) return c;
  }
  return nullptr;
}

std::vector<Component*> ComponentsNamed(lua_State* L, const SceneObject& object, std::string_view name) {
  std::vector<Component*> out;
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    Component* c = object.GetComponentAt(i);
    if (IsNamed(L, *c, name)) out.push_back(c);
  }
  return out;
}

// This object, then its children depth first; inactive objects only when asked (as
// `SceneObject::GetComponentInChildren`).
Component* ComponentNamedInChildren(lua_State* L, const SceneObject& object, std::string_view name,
                                    bool includeInactive) {
  if (!includeInactive && !object.activeInHierarchy()) return nullptr;
  if (Component* c = ComponentNamed(L, object, name)) return c;
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    if (Component* c = ComponentNamedInChildren(L, *object.GetChild(i), name, includeInactive)) return c;
  }
  return nullptr;
}

std::shared_ptr<Coroutine> Start(Component& component, const std::shared_ptr<LuaRoutine>& routine) {
  if (!routine) throw std::invalid_argument("StartCoroutine needs a routine");
  Coroutine started = component.StartCoroutine(routine->Take());
  return started ? std::make_shared<Coroutine>(std::move(started)) : nullptr;
}

void Destroy(Object* object, float delay) { Object::Destroy(object, delay); }

}  // namespace

Component* FindComponentByScriptName(lua_State* L, const SceneObject& object, std::string_view name) {
  return ComponentNamed(L, object, name);
}

void BindSceneObjects(LuaEnv& env) {
  LuaClass<Object>(env, "Object").Function("Destroy", &Destroy, LuaDefaults(0.0f));

  LuaClass<LuaRoutine>(env, "Routine").Property("started", &LuaRoutine::started);
  LuaClass<Coroutine>(env, "Coroutine").Property("isRunning", &Coroutine::isRunning);

  LuaClass<Component>(env, "Component")
      .Property("sceneObject", [](const Component& c) { return &c.sceneObject(); })
      .Property("transform", [](const Component& c) { return &c.transform(); })
      .Property("enabled", &Component::enabled, &Component::set_enabled)
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Method("GetComponent", [](const Component& c, lua_State* L, const std::string& type) {
        return ComponentNamed(L, c.sceneObject(), type);
      })
      .Method("StartCoroutine", &Start)
      .Method("StopCoroutine", [](Component& c, const std::shared_ptr<Coroutine>& co) {
        if (co) c.StopCoroutine(*co);
      })
      .Method("StopAllCoroutines", &Component::StopAllCoroutines);

  LuaClass<Transform>(env, "Transform")
      .Base<Component>()
      .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p, true); })
      .Method("SetParent", [](Transform& t, Transform* p, bool worldPositionStays) {
        return t.SetParent(p, worldPositionStays);
      }, LuaDefaults(true))
      .Property("childCount", &Transform::childCount)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); })
      .Property("root", &Transform::root)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Property("localPosition", [](const Transform& t) { return t.localPosition(); },
                [](Transform& t, const Vector3& v) { t.set_localPosition(v); })
      .Property("position", [](const Transform& t) { return t.position(); },
                [](Transform& t, const Vector3& v) { t.set_position(v); })
      .Property("localScale", [](const Transform& t) { return t.localScale(); },
                [](Transform& t, const Vector3& v) { t.set_localScale(v); })
      .Property("localRotation", [](const Transform& t) { return t.localRotation(); },
                [](Transform& t, const Quaternion& q) { t.set_localRotation(q); })
      .Property("rotation", [](const Transform& t) { return t.rotation(); },
                [](Transform& t, const Quaternion& q) { t.set_rotation(q); })
      .Property("localEulerAngles", [](const Transform& t) { return t.localEulerAngles(); },
                [](Transform& t, const Vector3& v) { t.set_localEulerAngles(v); });

  LuaClass<Scene>(env, "Scene")
      .Property("isLoaded", &Scene::isLoaded)
      .Property("rootCount", &Scene::rootCount)
      .Method("GetRootObjects", &Scene::GetRootObjects)
      .Function("GetActiveScene", [] { return SceneManager::GetActiveScene(); })
      .Function("GetSceneByName", [](const std::string& name) { return SceneManager::GetSceneByName(name); });

  LuaClass<SceneObject>(env, "SceneObject")
      .Function("Find", [](const std::string& nameOrPath) { return SceneObject::Find(nameOrPath); })
      .Function("Destroy", &Destroy, LuaDefaults(0.0f))
      .Property("tag", [](const SceneObject& o) { return o.tag(); },
                [](SceneObject& o, std::string tag) { o.set_tag(std::move(tag)); })
      .Property("layer", &SceneObject::layer, &SceneObject::set_layer)
      .Property("activeSelf", &SceneObject::activeSelf)
      .Property("activeInHierarchy", &SceneObject::activeInHierarchy)
      .Method("SetActive", &SceneObject::SetActive)
      .Property("transform", [](const SceneObject& o) { return &o.transform(); })
      .Property("parent", &SceneObject::parent)
      .Method("SetParent", &SceneObject::SetParent)
      .Property("childCount", &SceneObject::childCount)
      .Method("GetChild", &SceneObject::GetChild)
      .Method("FindChild", [](const SceneObject& o, const std::string& path) { return o.FindChild(path); })
      .Method("GetPath", &SceneObject::GetPath)
      .Property("scene", &SceneObject::scene)
      .Method("GetComponent", [](const SceneObject& o, lua_State* L, const std::string& type) {
        return ComponentNamed(L, o, type);
      })
      .Method("GetComponents", [](const SceneObject& o, lua_State* L, const std::string& type) {
        return ComponentsNamed(L, o, type);
      })
      .Method("GetComponentInChildren", [](const SceneObject& o, lua_State* L, const std::string& type) {
        return ComponentNamedInChildren(L, o, type, false);
      })
      .Method("GetComponentInChildren",
              [](const SceneObject& o, lua_State* L, const std::string& type, bool includeInactive) {
                return ComponentNamedInChildren(L, o, type, includeInactive);
              });
}

}  // namespace fv::platform

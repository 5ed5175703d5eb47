#pragma once
// Base of scene-singleton components (the path finder's result processor): one instance
// looked up in the loaded scenes, or made when the scene has none.
//
// `Instance` (under the per-type lock, on every call): while no live instance is held, it
// takes the first active T in the loaded scenes. When there is more than one it writes the
// error "[Singleton] Something went really wrong  - there should never be more than 1
// singleton! Reopening the scene might fix it." and returns the one found (later calls
// return it silently). When there is none it makes "(singleton) <full type name>" holding a
// new T, kept across scene changes, and writes an info line saying so; when there is
// exactly one it writes "[Singleton] Using instance already created: <object name>". Every
// call that did not return early clears the instance's hide flags. Main thread only.

#include <mutex>
#include <string>

#include "engine/core/scene_search.h"
#include "engine/core/type_name.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace fv {

template <class T>
class MonoSingleton : public platform::Component {
 public:
  static T* Instance() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (!_instance) {
      const std::vector<T*> found = FindActiveComponents<T>(2);
      if (!found.empty()) _instance = found.front();
      if (found.size() > 1) {
        platform::Console::Error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
            "Reopening the scene might fix it.");
        return found.front();
      }
      if (found.empty()) {
        platform::SceneObject* holder = platform::SceneObject::Create();
        T* made = holder->AddComponent<T>();
        holder->set_name("(singleton) " + FullTypeName<T>());
        platform::SceneObject::DontDestroyOnLoad(holder);
        _instance = made;
        platform::Console::Info("[Singleton] An instance of " + FullTypeName<T>() +
                                " is needed in the scene, so '" + holder->name() +
                                " (SceneObject)' was created with DontDestroyOnLoad.");
      } else {
        platform::Console::Info("[Singleton] Using instance already created: " +
                                found.front()->sceneObject().name());
      }
    }
    T* instance = _instance.Get();
    if (instance != nullptr) instance->set_hideFlags(platform::HideFlags::None);
    return instance;
  }

 protected:
  MonoSingleton() = default;

 private:
  static inline platform::Ref<T> _instance;
  static inline std::recursive_mutex _lock;
};

}  // namespace fv

#pragma once
// Base of engine components with one shared instance (platform delegates, mini-game
// managers):
//
//   class FacebookDelegate : public Singleton<FacebookDelegate> { ... };
//   FacebookDelegate::Instance()->Login();
//
// `Instance` returns the live instance; when there is none it takes the first active T in
// the loaded scenes, else makes a scene object "(singleton) <full type name>" holding a new
// T, kept across scene changes. So an instance made on first use survives scene changes,
// one found in a scene lives with that scene, and the first use after it is gone finds or
// makes another.
//
// Once the application quits (the runtime was asked to quit, or the instance received
// `OnApplicationQuit`), the instance is never made again, for the rest of the process:
// `Instance` writes the warning "[Singleton] Instance <name> already destroyed on
// application quit.Won't create again - returning null." and returns null. Destroying the
// instance is not quitting: the next use finds or makes another. Each T has its own
// instance, lock and flag. Main thread only.

#include <mutex>
#include <string>

#include "engine/core/scene_search.h"
#include "engine/core/type_name.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv {

template <class T>
class Singleton : public platform::Component {
 public:
  static T* Instance() {
    if (!applicationIsQuitting) {
      const platform::Runtime* runtime = platform::Runtime::Current();
      applicationIsQuitting = runtime != nullptr && runtime->quitRequested();
    }
    if (applicationIsQuitting) {
      platform::Console::Warning("[Singleton] Instance " + FullTypeName<T>() +
                                 " already destroyed on application quit.Won't create again - returning null.");
      return nullptr;
    }
    if (T* live = _instance.Get()) return live;
    // Recursive, as the engine's monitor is: a T whose `Awake` asks again must not deadlock.
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (T* live = _instance.Get()) return live;
    const std::vector<T*> found = FindActiveComponents<T>(1);
    if (!found.empty()) {
      _instance = found.front();
      return found.front();
    }
    platform::SceneObject* holder = platform::SceneObject::Create();
    T* made = holder->AddComponent<T>();
    holder->set_name("(singleton) " + FullTypeName<T>());
    platform::SceneObject::DontDestroyOnLoad(holder);
    _instance = made;
    return made;
  }

  // Whether the application quit while this type was in use.
  static bool IsApplicationQuitting() { return applicationIsQuitting; }

 protected:
  Singleton() = default;
  void OnApplicationQuit() override { applicationIsQuitting = true; }

 private:
  static inline platform::Ref<T> _instance;
  static inline std::recursive_mutex _lock;
  static inline bool applicationIsQuitting = false;
};

}  // namespace fv

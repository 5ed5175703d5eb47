#pragma once
// Base of process-wide plain-object singletons (the service hub, the Lua VM owner, the
// configuration manager, the map's input and camera managers):
//
//   class ConfigManager : public SingletonNotMono<ConfigManager> { ... };
//   ConfigManager::Instance()->IsOpened("Ad", false);
//
// `Instance` makes the object on first use with T's parameterless constructor (which may be
// private if T befriends `SingletonNotMono<T>`); concurrent first calls make exactly one, and
// a constructor that throws reaches the caller with nothing stored. Once made, `Instance`
// takes the per-type lock shared only, so callers do not serialise one another. (Handing
// out a counted reference is what needs the lock: the object may be forgotten at any
// moment by `Destroy` on another thread.)
//
// Ownership: the base holds one shared reference and every caller gets another, so
// `Destroy` (which forgets the instance; the next `Instance` makes a new one) never leaves a
// holder with a dangling object. The old object goes away with its last holder.
//
// Threads: `Instance` and `Destroy` may be called from any thread. What T does with itself
// is T's business.

#include <memory>
#include <mutex>
#include <shared_mutex>

namespace fv {

template <class T>
class SingletonNotMono {
 public:
  virtual ~SingletonNotMono() = default;

  static std::shared_ptr<T> Instance() {
    {
      std::shared_lock<std::shared_mutex> reading(lockObj);
      if (_instance) return _instance;
    }
    std::unique_lock<std::shared_mutex> writing(lockObj);
    if (!_instance) _instance = std::shared_ptr<T>(new T());
    return _instance;
  }

  // Forgets the instance when it is this object, so that a holder of an older instance
  // cannot drop a newer one. Overrides release their own resources and call the base.
  virtual void Destroy() {
    std::shared_ptr<T> forgotten;  // released after the lock, in case T's destructor asks again
    std::unique_lock<std::shared_mutex> writing(lockObj);
    if (_instance.get() == static_cast<T*>(this)) forgotten = std::move(_instance);
  }

 protected:
  SingletonNotMono() = default;
  SingletonNotMono(const SingletonNotMono&) = delete;
  SingletonNotMono& operator=(const SingletonNotMono&) = delete;

 private:
  static inline std::shared_ptr<T> _instance;  // guarded by lockObj
  static inline std::shared_mutex lockObj;    // exclusive to create or forget, shared to read
};

}  // namespace fv

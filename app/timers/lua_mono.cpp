/*
 * Lets a script drive a component: the engine's lifecycle methods forward to callback fields the
 * script may set, and timers call back with the component's scene object. StartDelayCallback and
 * StartRepeatCallback use the shared Scheduler, while DelayCallback is a coroutine that does
 * without it. Timers hold a Ref to the object and test it before each call, since the object may
 * be destroyed while they wait. Only repeating timers are listed in repeatTimers, and OnDestroy
 * cancels those.
 */
#include "app/timers/lua_mono.h"

#include <algorithm>
#include <utility>

#include "app/timers/scheduler.h"
#include "app/driver/script_call_private.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_scene_objects.h"

namespace fv {

namespace {
platform::Routine CallWithObjectAfter(platform::Ref<platform::SceneObject> target, float delay,
                                      LuaMono::ACTION_SCENEOBJECT callback) {
  co_await platform::WaitForSeconds(delay);
  if (callback && target) callback(target.Get());
}
}  // namespace

// Gives the timer's id, or 0 without a scheduler. The id is not listed in repeatTimers, so
// StopRepeatCallback does not cancel it; once the object is gone the timer fires without calling
// the script.
int LuaMono::StartDelayCallback(float delay, ACTION_SCENEOBJECT callback) {
  Scheduler* scheduler = Scheduler::Shared();
  if (!scheduler) return 0;
  platform::Ref<platform::SceneObject> target(&sceneObject());
  return scheduler->AddTimeout(
      [target, callback = std::move(callback)](float) {
        if (target && !app_detail::CallChecked<platform::SceneObject*>(callback, target.Get())) {
          // A failed script call is passed on to the scheduler as an exception.
          throw app_detail::CallbackFailed();
        }
      },
      delay, false);
}

int LuaMono::StartRepeatCallback(float delay, float interval, ACTION_SCENEOBJECT callback) {
  Scheduler* scheduler = Scheduler::Shared();
  if (!scheduler) return 0;
  platform::Ref<platform::SceneObject> target(&sceneObject());
  platform::Ref<Scheduler> owner(scheduler);
  // The id is known only after the timer exists; the callback reads it from a shared cell.
  auto self = std::make_shared<int>(0);
  const int timer = scheduler->AddRepeat(
      [target, owner, self, callback = std::move(callback)](float) {
        if (!target) {
          // With its object gone the timer cancels itself, using the id from the shared cell. The
          // scheduler is held by Ref as well and tested first.
          if (owner) owner->CancelTimeout(*self);
          return;
        }
        if (!app_detail::CallChecked<platform::SceneObject*>(callback, target.Get())) {
          throw app_detail::CallbackFailed();
        }
      },
      delay, interval);
  *self = timer;
  repeatTimers.push_back(timer);
  return timer;
}

// An id of 0 stops every repeating timer of this component. Other ids count only if this component
// started them, so a script cannot stop another component's timer here.
void LuaMono::StopRepeatCallback(int id) {
  Scheduler* scheduler = Scheduler::Shared();
  if (id == 0) {
    if (scheduler) {
      for (int timer : repeatTimers) scheduler->CancelTimeout(timer);
    }
    repeatTimers.clear();
    return;
  }
  auto it = std::find(repeatTimers.begin(), repeatTimers.end(), id);
  if (it == repeatTimers.end()) return;
  if (scheduler) scheduler->CancelTimeout(id);
  repeatTimers.erase(it);
}

platform::Routine LuaMono::DelayCallback(float delay, ACTION_SCENEOBJECT callback) {
  return CallWithObjectAfter(platform::Ref<platform::SceneObject>(&sceneObject()), delay, std::move(callback));
}

void LuaMono::Start() {
  if (startCallback) startCallback();
}

void LuaMono::Update() {
  if (updateCallback) updateCallback();
}

void LuaMono::FixedUpdate() {
  if (fixedUpdateCallback) fixedUpdateCallback();
}

void LuaMono::OnDestroy() {
  if (onDestroyCallback) onDestroyCallback();
  // Runs after the script's callback, so repeating timers started in that callback are cancelled
  // too.
  StopRepeatCallback(0);
}

void LuaMono::Bind(platform::LuaEnv& env) {
  platform::LuaClass<LuaMono>(env, "LuaMono")
      .Base<platform::Component>()
      .Field("startCallback", &LuaMono::startCallback)
      .Field("updateCallback", &LuaMono::updateCallback)
      .Field("onDestroyCallback", &LuaMono::onDestroyCallback)
      .Field("fixedUpdateCallback", &LuaMono::fixedUpdateCallback)
      .Method("StartDelayCallback", &LuaMono::StartDelayCallback)
      .Method("StartRepeatCallback", &LuaMono::StartRepeatCallback)
      .Method("StopRepeatCallback", &LuaMono::StopRepeatCallback)
      // The script starts it where it likes: mono:StartCoroutine(mono:DelayCallback(1, fn)).
      .Method("DelayCallback", [](LuaMono& mono, float delay, ACTION_SCENEOBJECT callback) {
        return platform::LuaRoutine::Make(mono.DelayCallback(delay, std::move(callback)));
      });
}

}  // namespace fv

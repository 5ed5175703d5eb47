#include "app/timers/scheduler.h"

#include <utility>

#include "app/driver/script_call_private.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

Scheduler::Schedule::Schedule(int id_, ACTION_FLOAT callback, float interval_, float startDelay_, bool isRepeat_,
                              bool unscale_)
    : isRepeat(isRepeat_),
      startDelay(startDelay_),
      interval(interval_),
      startDelayPassed(!isRepeat_),
      finishCallback(std::move(callback)),
      id(id_),
      unscale(unscale_) {}

void Scheduler::Schedule::Execute(float dt) {
  // A copy, so that a callback replacing or dropping this timer's callback cannot pull the
  // running function out from under itself.
  const ACTION_FLOAT callback = finishCallback;
  if (!app_detail::CallChecked(callback, dt)) canceled = true;
}

int Scheduler::AddTimeout(ACTION_FLOAT callback, float delay, bool unscale) {
  const int newId = NewId();
  schedules.emplace_back(newId, std::move(callback), delay, 0.0f, false, unscale);
  return newId;
}

int Scheduler::AddRepeat(ACTION_FLOAT callback, float startDelay, float interval) {
  const int newId = NewId();
  schedules.emplace_back(newId, std::move(callback), interval, startDelay, true, false);
  return newId;
}

void Scheduler::CancelTimeout(int timerId) {
  for (Schedule& s : schedules) {
    if (s.id == timerId) {
      s.canceled = true;
      return;
    }
  }
}

void Scheduler::Clear() {
  if (!m_InPass) {
    schedules.clear();
    return;
  }
  // The running pass holds an iterator to its next timer; marking keeps that valid, and the
  // walk removes the marked timers as it reaches them.
  for (Schedule& s : schedules) s.canceled = true;
}

int Scheduler::NewId() { return ++id; }

void Scheduler::SetLogCallbackExtrasHandler(LogCallbackExtraHandler handler) {
  if (handler) _LogCallbackExtraHandler = std::move(handler);
}

Scheduler* Scheduler::Shared() { return s_Shared.Get(); }
void Scheduler::SetShared(Scheduler* scheduler) { s_Shared = scheduler; }

void Scheduler::Update() {
  if (schedules.empty()) return;
  const float scaled = platform::Time::deltaTime();
  const float unscaled = platform::Time::unscaledDeltaTime();
  m_InPass = true;
  // Only this walk erases during a pass; callbacks only append and mark, so the remembered
  // successor stays valid.
  for (auto it = schedules.begin(); it != schedules.end();) {
    const auto next = std::next(it);
    Schedule& s = *it;
    if (s.canceled) {
      schedules.erase(it);
      it = next;
      continue;
    }
    s.passedTime += s.unscale ? unscaled : scaled;
    if (!s.startDelayPassed) {
      if (s.passedTime >= s.startDelay) {
        s.startDelayPassed = true;
        s.passedTime = 0.0f;
        s.Execute(0.0f);
      }
    } else if (s.passedTime >= s.interval) {
      s.Execute(s.passedTime);
      s.passedTime -= s.interval;
      if (!s.isRepeat) schedules.erase(it);
    }
    it = next;
  }
  m_InPass = false;
}

void Scheduler::Bind(platform::LuaEnv& env) {
  platform::LuaClass<Scheduler>(env, "Scheduler")
      .Method("AddTimeout", &Scheduler::AddTimeout, platform::LuaDefaults(false))
      .Method("AddRepeat", &Scheduler::AddRepeat)
      .Method("CancelTimeout", &Scheduler::CancelTimeout)
      .Method("Clear", &Scheduler::Clear)
      .Method("NewId", &Scheduler::NewId)
      .Method("SetLogCallbackExtrasHandler", &Scheduler::SetLogCallbackExtrasHandler);
}

}  // namespace fv

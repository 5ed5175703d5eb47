#include "app/timers/scheduler.h"

#include <utility>

#include "app/driver/script_call_private.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

Scheduler::Schedule::Schedule(int id_, ACTION_FLOAT callback, float interval_, float startDelay_, bool isRepeat_,
                              bool unscale_)
    : interval(interval_),
      startDelay(startDelay_),
      id(id_),
      unscale(unscale_),
      startDelayPassed(!isRepeat_),
      isRepeat(isRepeat_),
      finishCallback(std::move(callback)) {}

void Scheduler::Schedule::Execute(float dt) {
  if (!app_detail::CallChecked(finishCallback, dt)) canceled = true;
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
  // The running pass walks the vector by position; marking keeps the positions, and the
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
  // Callbacks only append and mark, never erase; the walk reads slot `read`, keeps a timer by
  // moving it down to `write`, and drops one by leaving it behind. A callback may append and
  // so move the vector: the timer is read again by position after each call. The callbacks
  // themselves live behind the delegate's shared target, so a move never pulls a running one
  // out from under itself.
  // The call may move the vector, so the failure is marked by position, not through `this`.
  const auto call = [this](std::size_t at, float dt) {
    if (!app_detail::CallChecked(schedules[at].finishCallback, dt)) schedules[at].canceled = true;
  };
  std::size_t write = 0;
  std::size_t read = 0;
  std::size_t count = schedules.size();
  Schedule* data = schedules.data();
  m_Dropped = 0;
  while (read < count) {
    // Native callbacks live in their delegates' targets, one heap block each: ask for a
    // later one while this timer is handled.
    if (read + 4 < count) __builtin_prefetch(data[read + 4].finishCallback.Native());
    Schedule* s = &data[read];
    bool keep = true;
    bool called = false;
    // A timer appended while the walk is on the last one is first visited next frame.
    const bool last = read + 1 == count;
    if (s->canceled) {
      keep = false;
    } else {
      s->passedTime += s->unscale ? unscaled : scaled;
      if (!s->startDelayPassed) {
        if (s->passedTime >= s->startDelay) {
          s->startDelayPassed = true;
          s->passedTime = 0.0f;
          call(read, 0.0f);
          called = true;
        }
      } else if (s->passedTime >= s->interval) {
        call(read, s->passedTime);
        called = true;
        s = &schedules[read];
        s->passedTime -= s->interval;
        if (!s->isRepeat) keep = false;
      }
    }
    if (called) {
      data = schedules.data();
      s = &data[read];
      if (!last) count = schedules.size();
    }
    if (keep) {
      if (write != read) data[write] = std::move(*s);
      ++write;
    } else {
      ++m_Dropped;
    }
    ++read;
  }
  // Timers the walk did not reach (appended on its last step) follow the kept ones.
  schedules.erase(schedules.begin() + static_cast<std::ptrdiff_t>(write),
                  schedules.begin() + static_cast<std::ptrdiff_t>(read));
  m_Dropped = 0;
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

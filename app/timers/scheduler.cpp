#include "app/timers/scheduler.h"

#include <algorithm>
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
  return Add(std::move(callback), delay, 0.0f, false, unscale);
}

int Scheduler::AddRepeat(ACTION_FLOAT callback, float startDelay, float interval) {
  return Add(std::move(callback), startDelay, interval, true, false);
}

int Scheduler::Add(ACTION_FLOAT callback, float threshold, float interval, bool repeat, bool unscale) {
  if (m_Free.empty()) {
    const auto first = static_cast<std::uint32_t>(m_Chunks.size() * kChunk);
    m_Chunks.push_back(std::make_unique<Chunk>());
    m_Free.reserve(m_Chunks.size() * kChunk);
    for (std::uint32_t i = kChunk; i > 0; --i) m_Free.push_back(first + i - 1);
  }
  const std::uint32_t slot = m_Free.back();
  Timer t{};
  // Room for the record first: a failed allocation leaves the slot free and the callback
  // unused.
  if (m_Timers.size() == m_Timers.capacity()) m_Timers.reserve(std::max<std::size_t>(16, m_Timers.size() * 2));
  m_Free.pop_back();
  Callable& fn = FnAt(slot);
  if (callback.TakeNative(fn)) {
    t.call = &fn;
  } else {
    // A shared native target stays where it is (its copies share its state); scripts and
    // empty callbacks take the delegate's own call.
    t.call = callback ? callback.Native() : nullptr;
    DelegateAt(slot) = std::move(callback);
  }
  m_Chunks[slot >> kChunkBits]->interval[slot & (kChunk - 1)] = interval;
  t.passedTime = 0.0f;
  t.threshold = threshold;
  t.id = NewId();
  t.slot = slot;
  t.unscale = unscale;
  t.pending = repeat;
  t.repeat = repeat;
  m_Timers.push_back(t);
  ++m_Adds;
  return t.id;
}

void Scheduler::Release(std::uint32_t slot) {
  Callable fn = std::move(FnAt(slot));
  FnAt(slot) = nullptr;
  ACTION_FLOAT delegate = std::move(DelegateAt(slot));
  DelegateAt(slot) = nullptr;
  m_Free.push_back(slot);  // within the capacity reserved for every slot
}

void Scheduler::CancelTimeout(int timerId) {
  // Ids ascend along the vector; during a pass the gap between the walk's write and read
  // positions holds stale copies, so the two live ranges are searched apart.
  const auto find = [&](std::size_t from, std::size_t to) {
    const auto first = m_Timers.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = m_Timers.begin() + static_cast<std::ptrdiff_t>(to);
    const auto it = std::lower_bound(first, last, timerId, [](const Timer& t, int v) { return t.id < v; });
    if (it == last || it->id != timerId) return false;
    it->canceled = true;
    return true;
  };
  if (m_InPass && find(0, m_Write)) return;
  find(m_InPass ? m_Read : 0, m_Timers.size());
}

void Scheduler::Clear() {
  if (!m_InPass) {
    // Callables are destroyed after the list is empty; one that adds a timer as it goes
    // keeps that timer.
    std::vector<Timer> gone;
    gone.swap(m_Timers);
    for (const Timer& t : gone) Release(t.slot);
    return;
  }
  // The running pass walks the vector by position; marking keeps the positions, and the
  // walk removes the marked timers as it reaches them.
  for (Timer& t : m_Timers) t.canceled = true;
}

int Scheduler::NewId() { return ++id; }

void Scheduler::SetLogCallbackExtrasHandler(LogCallbackExtraHandler handler) {
  if (handler) _LogCallbackExtraHandler = std::move(handler);
}

Scheduler* Scheduler::Shared() { return s_Shared.Get(); }
void Scheduler::SetShared(Scheduler* scheduler) { s_Shared = scheduler; }

void Scheduler::Update() {
  if (m_Timers.empty()) return;
  const float scaled = platform::Time::deltaTime();
  const float unscaled = platform::Time::unscaledDeltaTime();
  m_InPass = true;
  // Callbacks only append and mark, never erase; the walk reads slot `read`, keeps a timer by
  // copying it down to `write`, and drops one by leaving it behind. A callback (or a dropped
  // callable's destructor) may append and so move the vector: the walk reads it again when
  // the count of additions changed.
  std::size_t write = 0;
  std::size_t read = 0;
  std::size_t count = m_Timers.size();
  Timer* data = m_Timers.data();
  m_Dropped = 0;
  for (; read < count; ++read) {
    Timer* t = &data[read];
    if (t->canceled) {
      ++m_Dropped;
      m_Write = write;
      m_Read = read + 1;
      const std::uint64_t adds = m_Adds;
      Release(t->slot);
      if (m_Adds != adds) {
        data = m_Timers.data();
        if (read + 1 < count) count = m_Timers.size();
      }
      continue;
    }
    t->passedTime += t->unscale ? unscaled : scaled;
    if (t->passedTime >= t->threshold) {
      // A timer appended while the walk is on the last one is first visited next frame.
      const bool last = read + 1 == count;
      const std::uint64_t adds = m_Adds;
      m_Write = write;
      m_Read = read;
      const bool first = t->pending;
      float arg = t->passedTime;
      if (first) {
        t->pending = false;
        t->passedTime = 0.0f;
        t->threshold = m_Chunks[t->slot >> kChunkBits]->interval[t->slot & (kChunk - 1)];
        arg = 0.0f;
      }
      bool ok = true;
      // The callable sits in a chunk (or a shared target) that never moves, so the call may
      // add timers.
      if (const Callable* fn = t->call) {
        try {
          (*fn)(arg);
        } catch (...) {
          ok = false;
        }
      } else {
        ok = app_detail::CallChecked(DelegateAt(t->slot), arg);
      }
      if (m_Adds != adds) {
        data = m_Timers.data();
        if (!last) count = m_Timers.size();
      }
      t = &data[read];
      if (!ok) t->canceled = true;
      if (!first) {
        t->passedTime -= t->threshold;
        if (!t->repeat) {
          ++m_Dropped;
          m_Write = write;
          m_Read = read + 1;
          const std::uint64_t before = m_Adds;
          Release(t->slot);
          if (m_Adds != before) {
            data = m_Timers.data();
            if (!last) count = m_Timers.size();
          }
          continue;
        }
      }
    }
    if (write != read) data[write] = *t;
    ++write;
  }
  // Timers the walk did not reach (appended on its last step) follow the kept ones.
  m_Timers.erase(m_Timers.begin() + static_cast<std::ptrdiff_t>(write),
                 m_Timers.begin() + static_cast<std::ptrdiff_t>(read));
  m_Dropped = 0;
  m_Write = 0;
  m_Read = 0;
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

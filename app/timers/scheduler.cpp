#include "app/timers/scheduler.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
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
    if (m_Chunks.size() * kChunk >= (std::size_t{1} << (32 - kFlagBits))) throw std::length_error("too many timers");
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
  t.bits = slot << kFlagBits | (unscale ? kUnscale : 0u) | (repeat ? kPending | kRepeat : 0u);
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
    it->bits |= kCanceled;
    return true;
  };
  if (m_InPass && find(0, m_WriteAt / sizeof(Timer))) return;
  find(m_InPass ? m_ReadAt / sizeof(Timer) : 0, m_Timers.size());
}

void Scheduler::Clear() {
  if (!m_InPass) {
    // Callables are destroyed after the list is empty; one that adds a timer as it goes
    // keeps that timer.
    std::vector<Timer> gone;
    gone.swap(m_Timers);
    for (const Timer& t : gone) Release(t.Slot());
    return;
  }
  // The running pass walks the vector by position; marking keeps the positions, and the
  // walk removes the marked timers as it reaches them.
  for (Timer& t : m_Timers) t.bits |= kCanceled;
}

int Scheduler::NewId() { return ++id; }

void Scheduler::SetLogCallbackExtrasHandler(LogCallbackExtraHandler handler) {
  if (handler) _LogCallbackExtraHandler = std::move(handler);
}

Scheduler* Scheduler::Shared() { return s_Shared.Get(); }
void Scheduler::SetShared(Scheduler* scheduler) { s_Shared = scheduler; }

void Scheduler::Update() {
  if (m_Timers.empty()) return;
  // Indexed by a timer's unscale bit.
  const float dt[2] = {platform::Time::deltaTime(), platform::Time::unscaledDeltaTime()};
  m_InPass = true;
  m_Dropped = 0;
  m_WriteAt = 0;
  m_ReadAt = 0;
  // Callbacks only append and mark, never erase; the walk reads at `rd`, keeps a timer by
  // copying it down to `wr` (once something was dropped), and drops one by leaving it behind.
  // Positions are byte offsets from `base`, so a callback that appends (and moves the
  // vector) costs the walk only a new base. They are published for CancelTimeout only once
  // there is a gap; before that the list is whole and it searches all of it.
  char* base = reinterpret_cast<char*>(m_Timers.data());
  const auto at = [&](std::size_t off) { return reinterpret_cast<Timer*>(base + off); };
  std::size_t rd = 0;
  std::size_t wr = 0;
  std::size_t end = m_Timers.size() * sizeof(Timer);
  std::uint64_t adds = 0;
  // A timer appended while the walk is on the last one is first visited next frame.
  const auto rebase = [&](bool last) {
    if (m_Adds == adds) [[likely]] return;
    base = reinterpret_cast<char*>(m_Timers.data());
    if (!last) end = m_Timers.size() * sizeof(Timer);
  };
  // Until the first drop the list has no gap: that walk neither copies nor publishes.
  const auto walk = [&](auto gapTag) {
    constexpr bool kGap = decltype(gapTag)::value;
    while (rd != end) {
      Timer* r = at(rd);
      const unsigned f = r->Flags();
      if (!(f & kCanceled)) [[likely]] {
        const float p = r->passedTime + dt[f & kUnscale];
        if (p < r->threshold) {
          r->passedTime = p;
          if (kGap) *at(wr) = *r;
          wr += sizeof(Timer);
          rd += sizeof(Timer);
          continue;
        }
        // Due. The record is settled before the call (the callback cannot see it): a
        // repeating timer keeps the excess, a one-shot is marked done.
        float arg = p;
        if ((f & (kPending | kRepeat)) == kRepeat) [[likely]] {
          r->passedTime = p - r->threshold;
        } else if (f & kPending) {
          r->bits &= ~kPending;
          r->passedTime = 0.0f;
          r->threshold = m_Chunks[r->Slot() >> kChunkBits]->interval[r->Slot() & (kChunk - 1)];
          arg = 0.0f;
        } else {
          r->bits |= kCanceled;
        }
        if (kGap) {
          m_WriteAt = wr;
          m_ReadAt = rd;
        }
        const bool last = rd + sizeof(Timer) == end;
        adds = m_Adds;
        bool ok = true;
        // The callable sits in a chunk (or a shared target) that never moves, so the call
        // may add timers.
        if (const Callable* fn = r->call) [[likely]] {
          try {
            (*fn)(arg);
          } catch (...) {
            ok = false;
          }
        } else {
          ok = app_detail::CallChecked(DelegateAt(r->Slot()), arg);
        }
        rebase(last);
        if (!ok) [[unlikely]] at(rd)->bits |= kCanceled;
        // A repeating timer stays, cancelled or not (a cancelled one goes at the next pass).
        if (f & kRepeat) [[likely]] {
          if (kGap) *at(wr) = *at(rd);
          wr += sizeof(Timer);
          rd += sizeof(Timer);
          continue;
        }
      }
      // A cancelled timer, or a one-shot that ran.
      ++m_Dropped;
      m_WriteAt = wr;
      m_ReadAt = rd + sizeof(Timer);
      const bool last = rd + sizeof(Timer) == end;
      adds = m_Adds;
      Release(at(rd)->Slot());
      rebase(last);
      rd += sizeof(Timer);
      if (!kGap) return;
    }
  };
  walk(std::false_type{});
  walk(std::true_type{});
  // Timers the walk did not reach (appended on its last step) follow the kept ones.
  const auto first = m_Timers.begin();
  m_Timers.erase(first + static_cast<std::ptrdiff_t>(wr / sizeof(Timer)),
                 first + static_cast<std::ptrdiff_t>(rd / sizeof(Timer)));
  m_Dropped = 0;
  m_WriteAt = 0;
  m_ReadAt = 0;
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

// Counts every heap allocation made through the global operator new, to prove that a frame
// in steady state allocates nothing. This folder is its own test executable, because the
// replaced operators apply to the whole program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/async_operation.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace {
std::atomic<long> g_Allocations{0};

void* Allocate(std::size_t size) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::size_t alignment) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace fv::platform {
namespace {

class Ticker : public Component {
 public:
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
  void LateUpdate() override { ++ticks; }
  void FixedUpdate() override { ++ticks; }
};

class Pending : public AsyncOperation {};

Routine EveryFrame(int& counter) {
  for (;;) {
    co_await nullptr;
    ++counter;
  }
}

Routine Timed(int& counter) {
  for (;;) {
    co_await WaitForSeconds(0.05f);
    co_await WaitForSecondsRealtime(0.03f);
    co_await WaitForEndOfFrame{};
    ++counter;
  }
}

Routine Conditional(int& counter, const int& frame) {
  for (;;) {
    co_await WaitUntil([&] { return frame % 3 == 0; });
    co_await WaitWhile([&] { return frame % 3 == 0; });
    ++counter;
  }
}

Routine Nested(int& counter) {
  for (;;) {
    co_await nullptr;
    ++counter;
  }
}

Routine Outer(int& counter, std::shared_ptr<Pending> op) {
  co_await Nested(counter);  // never ends: the nested routine runs inside this one
  co_await op;
}

// Once objects, routines, hooks and operations exist, running frames allocates nothing.
TEST(FrameAllocation, SteadyStateFramesAllocateNothing) {
  Console::SetEcho(false);
  Runtime runtime;
  int counter = 0;
  int frame = 0;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = SceneObject::Create("o");
    tickers.push_back(o->AddComponent<Ticker>());
    o->AddComponent<Ticker>()->StartCoroutine(EveryFrame(counter));
    Routines::Start(Timed(counter));
    Routines::Start(Conditional(counter, frame));
  }
  auto op = std::make_shared<Pending>();
  AsyncOperation::Track(op);
  Routines::Start(Outer(counter, op));
  int hookCalls = 0;
  for (FramePhase phase : {FramePhase::BeginFrame, FramePhase::EarlyUpdate, FramePhase::AsyncOperations,
                           FramePhase::PostLateUpdate, FramePhase::EndOfFrame}) {
    FrameHooks::Add(phase, [&hookCalls] { ++hookCalls; });
  }
  for (int i = 0; i < 10; ++i, ++frame) runtime.Step(0.02);  // warm up: first Start, vectors grown

  const long before = g_Allocations.load();
  for (int i = 0; i < 200; ++i, ++frame) runtime.Step(0.02);
  const long during = g_Allocations.load() - before;

  EXPECT_EQ(during, 0);
  EXPECT_GT(counter, 200 * 500);
  EXPECT_EQ(hookCalls, 210 * 5);
  EXPECT_EQ(tickers.front()->ticks, 2 + 209 * 3);  // no fixed step before Start in frame 1
}

}  // namespace
}  // namespace fv::platform

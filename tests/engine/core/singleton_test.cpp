#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/containers/class_obj_pool_without_key.h"
#include "engine/tasks/count_down.h"
#include "engine/core/singleton_not_mono.h"

namespace fv {
namespace {

class Hub : public SingletonNotMono<Hub> {
 public:
  int value = 0;
};

// Twice gives the same object; after `Destroy` a new one, while old holders keep theirs.
TEST(SingletonNotMono, DestroyForgetsWithoutDangling) {
  const std::shared_ptr<Hub> first = Hub::Instance();
  first->value = 7;
  EXPECT_EQ(Hub::Instance(), first);
  first->Destroy();
  const std::shared_ptr<Hub> second = Hub::Instance();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->value, 0);
  EXPECT_EQ(first->value, 7);  // still alive for its holder
  // An old instance's `Destroy` does not drop the newer one.
  first->Destroy();
  EXPECT_EQ(Hub::Instance(), second);
  second->Destroy();
}

class Flaky : public SingletonNotMono<Flaky> {
 public:
  static inline int failuresLeft = 1;
  Flaky() {
    if (failuresLeft-- > 0) throw std::runtime_error("no device");
  }
};

// A throwing constructor reaches the caller and stores nothing; the next call tries again.
TEST(SingletonNotMono, ConstructorFailureReachesCaller) {
  EXPECT_THROW(Flaky::Instance(), std::runtime_error);
  const auto made = Flaky::Instance();
  EXPECT_TRUE(made);
  EXPECT_EQ(Flaky::Instance(), made);
}

class Voice : public IClassObjWithoutKey {
 public:
  int recycled = 0;
  int cleared = 0;
  void Recycle() override { ++recycled; }
  void Clear() override { ++cleared; }
};

// Recycling one object twice queues it once: two gets give it and then a new object.
TEST(ClassObjPoolWithoutKey, RecycleTwiceKeepsOneCopy) {
  ClassObjPoolWithoutKey<Voice> pool;
  const auto voice = pool.GetObj();
  pool.RecycleCloneObj(voice);
  pool.RecycleCloneObj(voice);
  EXPECT_EQ(voice->recycled, 2);
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(pool.GetObj(), voice);
  const auto fresh = pool.GetObj();
  EXPECT_NE(fresh, voice);
}

// Idle objects come back oldest first; `Clear` clears idle objects only.
TEST(ClassObjPoolWithoutKey, FifoAndClear) {
  ClassObjPoolWithoutKey<Voice> pool;
  const auto a = pool.GetObj();
  const auto b = pool.GetObj();
  const auto out = pool.GetObj();
  pool.RecycleCloneObj(a);
  pool.RecycleCloneObj(b);
  EXPECT_EQ(pool.GetObj(), a);
  pool.RecycleCloneObj(a);
  pool.Clear();
  EXPECT_EQ(a->cleared, 1);
  EXPECT_EQ(b->cleared, 1);
  EXPECT_EQ(out->cleared, 0);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

// Oldest first across the ring's wrap and its growth: recycling and taking in turns, with
// more idle objects than the ring first holds, keeps the order and never repeats one.
TEST(ClassObjPoolWithoutKey, FifoAcrossWrapAndGrowth) {
  ClassObjPoolWithoutKey<Voice> pool;
  std::vector<std::shared_ptr<Voice>> voices;
  for (int i = 0; i < 30; ++i) voices.push_back(pool.GetObj());
  std::deque<std::shared_ptr<Voice>> expected;
  std::size_t next = 0;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 5 && next < voices.size(); ++i) {  // five in, two out: the ring wraps and grows
      pool.RecycleCloneObj(voices[next]);
      expected.push_back(voices[next++]);
    }
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(pool.GetObj(), expected.front());
      expected.pop_front();
    }
    ASSERT_EQ(pool.IdleCount(), expected.size());
  }
  pool.RecycleCloneObj(expected.front());  // already idle: not queued twice
  EXPECT_EQ(pool.IdleCount(), expected.size());
  while (!expected.empty()) {
    EXPECT_EQ(pool.GetObj(), expected.front());
    expected.pop_front();
  }
  EXPECT_EQ(pool.IdleCount(), 0u);
}

// Made with 2: nothing on the first `Done`, the callback on the second and on a third;
// made with 0, the first `Done` calls it.
TEST(CountDown, CallsWheneverTheCountReachesZero) {
  int calls = 0;
  const auto two = CountDown::Create(2, [&] { ++calls; });
  two->Done();
  EXPECT_EQ(calls, 0);
  two->Done();
  EXPECT_EQ(calls, 1);
  two->Done();
  EXPECT_EQ(calls, 2);
  int zeroCalls = 0;
  CountDown zero(0, [&] { ++zeroCalls; });
  zero.Done();
  EXPECT_EQ(zeroCalls, 1);
  CountDown none(1, nullptr);
  none.Done();  // no callback: nothing to call, no failure
}

}  // namespace
}  // namespace fv

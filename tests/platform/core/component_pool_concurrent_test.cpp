// Components may be made off the main thread (a loader building them unattached) and handed
// over: the component pool serves several threads at once, each component keeping its own
// bytes, while the main thread makes, steps and destroys its own.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "tests/platform/core/sized_components.h"

namespace fv::platform::test {
namespace {

constexpr int kThreads = 4;
constexpr int kTurns = 200;

// Each worker makes every size in turns, frees half of what it made as it goes and keeps
// the rest for the main thread; it reports the components it found damaged.
void Work(unsigned char seed, std::vector<std::unique_ptr<Patterned>>& kept, int& damaged) {
  std::vector<std::unique_ptr<Patterned>> mine;
  for (int turn = 0; turn < kTurns; ++turn) {
    for (const SizedKind& kind : SizedKinds()) mine.push_back(kind.make(static_cast<unsigned char>(seed + turn)));
    for (std::size_t i = turn % 2; i < mine.size(); i += 2) {
      if (mine[i] && !mine[i]->Intact()) ++damaged;
      mine[i].reset();
    }
    for (auto& c : mine) {
      if (c) kept.push_back(std::move(c));
    }
    mine.clear();
  }
}

TEST(ComponentPoolConcurrentTest, ThreadsMakeAndFreeComponentsWhileTheMainThreadRunsFrames) {
  Console::SetEcho(false);
  Runtime runtime;
  std::vector<std::vector<std::unique_ptr<Patterned>>> kept(kThreads);
  std::vector<int> damaged(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(Work, static_cast<unsigned char>(t * 37), std::ref(kept[t]), std::ref(damaged[t]));
  }
  // Meanwhile the main thread's own components come and go.
  std::vector<Ref<Component>> own;
  for (int turn = 0; turn < 50; ++turn) {
    for (const SizedKind& kind : SizedKinds()) {
      own.emplace_back(SceneObject::Create("main")->AddComponent(kind.make(static_cast<unsigned char>(turn))));
    }
    if (turn % 2 == 1) {
      for (std::size_t i = 0; i < own.size(); i += 3) Object::Destroy(own[i].Get());
    }
    runtime.Step(0.02);
  }
  for (auto& thread : threads) thread.join();

  std::vector<const Patterned*> all;
  SceneObject* holder = SceneObject::Create("handed over");
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(damaged[t], 0);
    for (auto& c : kept[t]) {
      EXPECT_TRUE(c->Intact());
      all.push_back(c.get());
      holder->AddComponent(std::move(c));
    }
  }
  for (const Ref<Component>& c : own) {
    if (c) all.push_back(static_cast<const Patterned*>(c.Get()));
  }
  EXPECT_TRUE(Disjoint(all));
  runtime.Step(0.02);
  for (const Patterned* c : all) {
    EXPECT_TRUE(c->Intact());
  }
}

}  // namespace
}  // namespace fv::platform::test

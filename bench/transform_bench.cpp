// World values of a transform at the bottom of a chain of parents, worked out on demand,
// against the limit of a precomputed world matrix (what a cache would hand back) and the
// plain product of the chain's glm matrices.

#include <benchmark/benchmark.h>

#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace {

using namespace fv::platform;

// A chain of `depth` objects, each offset, turned and scaled a little; returns the deepest.
Transform* MakeChain(int depth) {
  Transform* parent = nullptr;
  for (int i = 0; i < depth; ++i) {
    Transform& t = SceneObject::Create("link")->transform();
    if (parent) t.SetParent(parent, false);
    t.set_localPosition({1.0f, 0.5f, -0.25f});
    t.set_localEulerAngles({3.0f * i, 7.0f, -5.0f});
    t.set_localScale({1.01f, 0.99f, 1.0f});
    parent = &t;
  }
  return parent;
}

void BM_TransformPosition(benchmark::State& state) {
  Runtime runtime;
  const Transform* leaf = MakeChain(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(leaf->position());
}
BENCHMARK(BM_TransformPosition)->Arg(1)->Arg(4)->Arg(16);

void BM_TransformRotation(benchmark::State& state) {
  Runtime runtime;
  const Transform* leaf = MakeChain(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(leaf->rotation());
}
BENCHMARK(BM_TransformRotation)->Arg(1)->Arg(4)->Arg(16);

void BM_TransformInverseTransformPoint(benchmark::State& state) {
  Runtime runtime;
  const Transform* leaf = MakeChain(static_cast<int>(state.range(0)));
  const Vector3 p(1, 2, 3);
  for (auto _ : state) benchmark::DoNotOptimize(leaf->InverseTransformPoint(p));
}
BENCHMARK(BM_TransformInverseTransformPoint)->Arg(1)->Arg(4)->Arg(16);

// The worst case for kept values: the root moves before every read of the leaf, so the
// whole chain is marked stale and rebuilt each time.
void BM_TransformMoveRootReadLeaf(benchmark::State& state) {
  Runtime runtime;
  const Transform* leaf = MakeChain(static_cast<int>(state.range(0)));
  Transform* root = leaf->root();
  float x = 0.0f;
  for (auto _ : state) {
    root->set_localPosition({x += 0.001f, 0.0f, 0.0f});
    benchmark::DoNotOptimize(leaf->position());
  }
}
BENCHMARK(BM_TransformMoveRootReadLeaf)->Arg(1)->Arg(4)->Arg(16);

// The limit: a cached world matrix applied to the origin.
void BM_CachedMatrixPosition(benchmark::State& state) {
  Runtime runtime;
  const Matrix4x4 world = MakeChain(static_cast<int>(state.range(0)))->localToWorldMatrix();
  for (auto _ : state) {
    benchmark::DoNotOptimize(world);
    benchmark::DoNotOptimize(world.MultiplyPoint3x4(Vector3::zero()));
  }
}
BENCHMARK(BM_CachedMatrixPosition)->Arg(1)->Arg(4)->Arg(16);

// The peer: rebuilding the world matrix from the chain's glm matrices each time.
void BM_GlmChainProduct(benchmark::State& state) {
  Runtime runtime;
  std::vector<glm::mat4> chain;
  for (const Transform* t = MakeChain(static_cast<int>(state.range(0))); t; t = t->parent()) {
    chain.push_back(Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()).ToGlm());
  }
  for (auto _ : state) {
    glm::mat4 m(1.0f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * *it;
    benchmark::DoNotOptimize(m[3]);
  }
}
BENCHMARK(BM_GlmChainProduct)->Arg(1)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();

// Physics ray queries over 1k, 10k and 100k boxes, against the peer of a brute-force loop of
// ray-box slab tests over the same boxes (nearest hit, same answers). Counts the heap
// allocations made by the queries themselves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "tests/platform/core/alloc/counting_allocator.h"

// Every allocation through the global operators is counted (this bench is its own program).
namespace {

using namespace fv::platform;

struct Box {
  Vector3 min;
  Vector3 max;
};

// `n` unit-ish boxes at a constant density in a cube, and 256 rays from inside it.
struct Scene {
  explicit Scene(int n) {
    Console::SetEcho(false);
    RandomSource random(12345);
    const float side = 4.0f * std::cbrt(static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
      const Vector3 p{random.Range(0.0f, side), random.Range(0.0f, side), random.Range(0.0f, side)};
      const Vector3 s{random.Range(0.5f, 1.5f), random.Range(0.5f, 1.5f), random.Range(0.5f, 1.5f)};
      SceneObject* o = SceneObject::Create("box");
      o->transform().set_position(p);
      o->AddComponent<BoxCollider>()->set_size(s);
      boxes.push_back({p - s * 0.5f, p + s * 0.5f});
    }
    for (int i = 0; i < 256; ++i) {
      const Vector3 origin{random.Range(0.0f, side), random.Range(0.0f, side), random.Range(0.0f, side)};
      const Vector3 dir{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
      rays.emplace_back(origin, dir);
    }
    Physics::SyncTransforms();
  }
  Runtime runtime;
  std::vector<Box> boxes;
  std::vector<Ray> rays;
};

// The peer: every box's slab test, keeping the nearest entry in front of the origin.
float BruteForce(const std::vector<Box>& boxes, const Ray& ray) {
  float best = std::numeric_limits<float>::infinity();
  const Vector3 inv{1.0f / ray.direction.x, 1.0f / ray.direction.y, 1.0f / ray.direction.z};
  for (const Box& b : boxes) {
    float t0 = 0.0f;
    float t1 = best;
    for (int a = 0; a < 3; ++a) {
      float n = (b.min[a] - ray.origin[a]) * inv[a];
      float f = (b.max[a] - ray.origin[a]) * inv[a];
      if (n > f) std::swap(n, f);
      t0 = std::max(t0, n);
      t1 = std::min(t1, f);
    }
    // Starting inside a box is not a hit (as for the query).
    const bool inside = ray.origin.x > b.min.x && ray.origin.x < b.max.x && ray.origin.y > b.min.y &&
                        ray.origin.y < b.max.y && ray.origin.z > b.min.z && ray.origin.z < b.max.z;
    if (t0 <= t1 && t0 > 0.0f && !inside) best = t0;
  }
  return best;
}

void BM_PhysicsRaycast(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  RaycastHit hit;
  Physics::Raycast(scene.rays[0], hit);  // warms the query buffers
  const long before = fv::platform::test::AllocationCount();
  long long queries = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Physics::Raycast(scene.rays[i++ & 255], hit));
    ++queries;
  }
  state.counters["allocs/query"] = static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(queries);
}
BENCHMARK(BM_PhysicsRaycast)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PhysicsRaycastNonAlloc(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  RaycastHit hits[16];
  Physics::RaycastNonAlloc(scene.rays[0], hits);
  const long before = fv::platform::test::AllocationCount();
  long long queries = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Physics::RaycastNonAlloc(scene.rays[i++ & 255], hits));
    ++queries;
  }
  state.counters["allocs/query"] = static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(queries);
}
BENCHMARK(BM_PhysicsRaycastNonAlloc)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_BruteForceRayBoxes(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  // The two agree on the nearest distance for every ray.
  int disagreements = 0;
  for (const Ray& ray : scene.rays) {
    RaycastHit hit;
    const bool any = Physics::Raycast(ray, hit);
    const float peer = BruteForce(scene.boxes, ray);
    if (any != std::isfinite(peer) || (any && std::fabs(hit.distance - peer) > 1e-3f)) ++disagreements;
  }
  state.counters["disagreements"] = disagreements;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(BruteForce(scene.boxes, scene.rays[i++ & 255]));
}
BENCHMARK(BM_BruteForceRayBoxes)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();

// One frame of the recording renderer: 2,000 mesh renderers seen by two cameras (each sees
// most of them: culling, the opaque sort, marking, visibility) and 100 particle systems
// stepping, against a plain loop of the same frustum tests over precomputed boxes and the same
// particle updates over plain arrays. Aim: within 2x, no allocation per frame once steady.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/camera_pass.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "tests/platform/core/alloc/counting_allocator.h"

// Every allocation through the global operators is counted (this bench is its own program).
namespace {

using namespace fv::platform;

constexpr int kRenderers = 2000;
constexpr int kSystems = 100;
constexpr float kStep = 1.0f / 60.0f;

struct Scene {
  Scene() {
    Console::SetEcho(false);
    Screen::SetResolution(1920, 1080);
    Mesh* cube = Asset::Adopt(std::make_unique<Mesh>("cube"));
    cube->set_vertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    auto material = std::make_shared<Material>(ShaderRegistry::Register("Bench/Opaque"));
    // A 50 x 40 field of boxes on the ground, two cameras looking down on it from either side.
    for (int i = 0; i < kRenderers; ++i) {
      SceneObject* o = SceneObject::Create("box");
      o->transform().set_position({static_cast<float>(i % 50) * 2.0f - 50.0f, 0.0f,
                                   static_cast<float>(i / 50) * 2.0f});
      o->AddComponent<MeshFilter>()->set_sharedMesh(cube);
      o->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
    }
    for (int c = 0; c < 2; ++c) {
      SceneObject* o = SceneObject::Create("cam");
      o->transform().set_position({c == 0 ? -20.0f : 20.0f, 60.0f, -30.0f});
      o->transform().set_eulerAngles({50.0f, 0.0f, 0.0f});
      o->AddComponent<Camera>()->set_fieldOfView(90.0f);
    }
    for (int i = 0; i < kSystems; ++i) {
      SceneObject* o = SceneObject::Create("fx");
      o->transform().set_position({static_cast<float>(i), 1.0f, 0.0f});
      o->AddComponent<ParticleSystem>();  // 10 per second, 5 s each: 50 alive when steady
    }
    runtime.Step();
    for (int i = 0; i < 400; ++i) Frame();  // steady: particle buffers full, scratch lists grown
  }
  void Frame() {
    ParticleSystem::StepAll(kStep);
    CameraPass::RunFrame();
  }
  Runtime runtime;
};

void BM_RenderFrame(benchmark::State& state) {
  Scene scene;
  int drawn = 0;
  for (auto* c : Camera::allCameras()) drawn += static_cast<int>(c->drawnRenderers().size());
  const long before = fv::platform::test::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    scene.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["drawn"] = drawn;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// The same with one object moving every frame: the other renderers see that something moved
// and check their own transform's stamp; the moved one takes its box again, and its camera
// order is repaired from last frame's.
void BM_RenderFrameSomethingMoves(benchmark::State& state) {
  Scene scene;
  Transform& mover = Renderer::all().front()->transform();
  const long before = fv::platform::test::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    mover.set_position({-50.0f, 0.0f, static_cast<float>(frames % 2) * 0.01f});
    scene.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(fv::platform::test::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_RenderFrameSomethingMoves)->Unit(benchmark::kMicrosecond);

// The peer: the same two frustum tests per box over boxes computed once, and the same
// particle ageing, moving and emission over plain arrays.
void BM_PlainLoopPeer(benchmark::State& state) {
  Scene scene;
  std::vector<Bounds> boxes;
  for (Renderer* r : Renderer::all()) boxes.push_back(r->bounds());
  std::vector<std::array<Plane, 6>> planes;
  for (Camera* c : Camera::allCameras()) planes.push_back(GeometryUtility::CalculateFrustumPlanes(*c));
  struct P {
    Vector3 position, velocity;
    float life;
  };
  std::vector<std::vector<P>> systems(kSystems);
  std::vector<float> carry(kSystems, 0.0f);
  for (auto& s : systems) s.reserve(1000);
  for (int f = 0; f < 400; ++f) {
    for (int i = 0; i < kSystems; ++i) {
      carry[i] += 10.0f * kStep;
      while (carry[i] >= 1.0f) {
        carry[i] -= 1.0f;
        systems[i].push_back({{0, 1, 0}, {0, 5, 0}, 5.0f});
      }
    }
  }
  int seen = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSystems; ++i) {
      auto& s = systems[i];
      std::size_t kept = 0;
      for (std::size_t k = 0; k < s.size(); ++k) {
        P p = s[k];
        p.life -= kStep;
        if (p.life <= 0.0f) continue;
        p.position = p.position + p.velocity * kStep;
        s[kept++] = p;
      }
      s.resize(kept);
      carry[i] += 10.0f * kStep;
      const int due = static_cast<int>(std::floor(carry[i] + 1e-4f));
      carry[i] -= static_cast<float>(due);
      for (int d = 0; d < due && s.size() < 1000; ++d) s.push_back({{0, 1, 0}, {0, 5, 0}, 5.0f});
    }
    seen = 0;
    for (const auto& p : planes) {
      for (const Bounds& b : boxes) seen += GeometryUtility::TestPlanesAABB(p, b) ? 1 : 0;
    }
    benchmark::DoNotOptimize(seen);
  }
  state.counters["drawn"] = seen;
}
BENCHMARK(BM_PlainLoopPeer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

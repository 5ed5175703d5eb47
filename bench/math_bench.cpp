// Math values against glm, their peer: rotating points, multiplying and inverting matrices
// over the same inputs. The value types should cost what glm costs.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"

namespace {

using fv::platform::Matrix4x4;
using fv::platform::Quaternion;
using fv::platform::Vector3;

// Each timed iteration covers this many operations, so a row's time per iteration is divided by
// 1024 (1023 for the products) to get the cost of one.
constexpr int kCount = 1024;

// The seed is fixed, so both sides of a comparison, and repeated runs of one build, work on the
// same numbers. Element i of matrices is built from element i of the other two lists.
struct Inputs {
  std::vector<Quaternion> rotations;
  std::vector<Vector3> points;
  std::vector<Matrix4x4> matrices;
  Inputs() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), coord(-10.0f, 10.0f), scale(0.5f, 2.0f);
    for (int i = 0; i < kCount; ++i) {
      // The order in which the three angle(rng) arguments are evaluated is unspecified in C++, so
      // another compiler may produce different inputs from the same seed.
      rotations.push_back(Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
      points.emplace_back(coord(rng), coord(rng), coord(rng));
      // Scales start at 0.5, never 0, so the matrices stay invertible for the inverse benchmarks:
      // the scale part's determinant lies between 0.125 and 8.
      matrices.push_back(Matrix4x4::TRS(points.back(), rotations.back(), {scale(rng), scale(rng), scale(rng)}));
    }
  }
};

// Built on the first call. Callers fetch it before their timing loop, so the setup is not
// measured.
const Inputs& GetInputs() {
  static const Inputs inputs;
  return inputs;
}

void BM_RotatePoint_Quaternion(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(in.rotations[i] * in.points[i]);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RotatePoint_Quaternion);

void BM_RotatePoint_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  std::vector<glm::quat> q;
  std::vector<glm::vec3> p;
  // Converting ahead of the loop keeps ToGlm out of the measured time; the loop then touches glm
  // types only.
  for (int i = 0; i < kCount; ++i) {
    q.push_back(in.rotations[i].ToGlm());
    p.push_back(in.points[i].ToGlm());
  }
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(q[i] * p[i]);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RotatePoint_Glm);

void BM_MatrixProduct_Matrix4x4(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    // Multiplies neighbours, 0 by 1 up to 1022 by 1023. That makes kCount - 1 products, which is
    // why the item count below is one short of kCount.
    for (int i = 0; i + 1 < kCount; ++i) benchmark::DoNotOptimize(in.matrices[i] * in.matrices[i + 1]);
  }
  state.SetItemsProcessed(state.iterations() * (kCount - 1));
}
BENCHMARK(BM_MatrixProduct_Matrix4x4);

void BM_MatrixProduct_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  std::vector<glm::mat4> m;
  for (const Matrix4x4& x : in.matrices) m.push_back(x.ToGlm());
  for (auto _ : state) {
    for (int i = 0; i + 1 < kCount; ++i) benchmark::DoNotOptimize(m[i] * m[i + 1]);
  }
  state.SetItemsProcessed(state.iterations() * (kCount - 1));
}
BENCHMARK(BM_MatrixProduct_Glm);

void BM_MatrixInverse_Matrix4x4(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(in.matrices[i].inverse());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MatrixInverse_Matrix4x4);

void BM_MatrixInverse_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  std::vector<glm::mat4> m;
  for (const Matrix4x4& x : in.matrices) m.push_back(x.ToGlm());
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(glm::inverse(m[i]));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MatrixInverse_Glm);

void BM_EulerRoundTrip_Quaternion(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(Quaternion::Euler(in.rotations[i].eulerAngles()));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EulerRoundTrip_Quaternion);

void BM_EulerRoundTrip_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  std::vector<glm::quat> q;
  for (const Quaternion& x : in.rotations) q.push_back(x.ToGlm());
  for (auto _ : state) {
    // glm works in radians in both directions here, whereas Quaternion::Euler is fed angles in the
    // -180 to 180 range.
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(glm::quat(glm::eulerAngles(q[i])));
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EulerRoundTrip_Glm);

}  // namespace

BENCHMARK_MAIN();

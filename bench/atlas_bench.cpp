// The run-time atlas: its packer under churn against a shelf packer (the peer) and the area
// limit, and whole packs through agents (draws into the recording renderer included).
//
// Churn: a 2048 atlas, textures of 16 to 256 pixels a side (seeded), inserted until 70 % of
// the atlas area is live, then removed and inserted around that fill; 100,000 operations.
// Counters: "fill_at_first_refusal" (live area over atlas area when a request first failed;
// the area limit is 1), "refusals" (requests that failed), "live_fill" (at the end).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "presentation/atlas/greedy_packer.h"
#include "presentation/atlas/sub_texture_agent.h"
#include "presentation/atlas/texture_atlas.h"

namespace {

using fv::RuntimeTextureAtlas::GreedyPacker;
using fv::RuntimeTextureAtlas::RectInt;

constexpr int kSide = 2048;
constexpr int kMargin = 2;
constexpr int kOperations = 100000;
constexpr double kTargetFill = 0.70;

// The peer: shelves of fixed height opened bottom up; each keeps its free spans (merged when
// neighbours free), so freed room is reused by anything that fits the shelf.
class ShelfPacker {
 public:
  RectInt Insert(int w, int h) {
    w += 2 * kMargin;
    h += 2 * kMargin;
    for (Shelf& s : m_Shelves) {
      if (s.height < h || s.height > h + h / 2) continue;  // keep shelves from wasting height
      for (auto it = s.free.begin(); it != s.free.end(); ++it) {
        if (it->second < w) continue;
        RectInt r{it->first, s.y, w, h};
        it->first += w;
        it->second -= w;
        if (it->second == 0) s.free.erase(it);
        return r;
      }
    }
    if (m_Top + h > kSide) return {-1, -1, -1, -1};
    m_Shelves.push_back(Shelf{m_Top, h, {{w, kSide - w}}});
    m_Top += h;
    return {0, m_Shelves.back().y, w, h};
  }
  void Remove(const RectInt& r) {
    for (Shelf& s : m_Shelves) {
      if (s.y != r.y) continue;
      auto it = std::lower_bound(s.free.begin(), s.free.end(), std::pair<int, int>{r.x, 0});
      it = s.free.insert(it, {r.x, r.width});
      // Merge with the right, then the left neighbour.
      if (auto next = it + 1; next != s.free.end() && it->first + it->second == next->first) {
        it->second += next->second;
        s.free.erase(next);
      }
      if (it != s.free.begin()) {
        auto prev = it - 1;
        if (prev->first + prev->second == it->first) {
          prev->second += it->second;
          s.free.erase(it);
        }
      }
      return;
    }
  }

 private:
  struct Shelf {
    int y;
    int height;
    std::vector<std::pair<int, int>> free;  // (x, width), sorted by x
  };
  std::vector<Shelf> m_Shelves;
  int m_Top = 0;
};

// The same request stream for both packers.
template <class Packer, class RemoveFn>
void Churn(benchmark::State& state, RemoveFn remove) {
  double firstRefusal = 0, liveFill = 0;
  long refusals = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Packer packer = [] {
      if constexpr (std::is_same_v<Packer, GreedyPacker>) {
        return GreedyPacker(kSide, kSide, kMargin);
      } else {
        return Packer();
      }
    }();
    std::mt19937 rng(20261231);
    std::uniform_int_distribution<int> side(16, 256);
    struct Live {
      RectInt rect;
      long area;
    };
    std::vector<Live> live;
    live.reserve(4096);
    long liveArea = 0;
    firstRefusal = 0;
    refusals = 0;
    const double atlasArea = static_cast<double>(kSide) * kSide;
    state.ResumeTiming();
    for (int op = 0; op < kOperations; ++op) {
      if (static_cast<double>(liveArea) / atlasArea < kTargetFill || live.empty()) {
        const int w = side(rng), h = side(rng);
        const RectInt r = packer.Insert(w, h);
        if (r.x < 0) {
          if (firstRefusal == 0) firstRefusal = static_cast<double>(liveArea) / atlasArea;
          ++refusals;
          // A refused request frees one region so the stream keeps moving.
          if (!live.empty()) {
            std::uniform_int_distribution<std::size_t> pick(0, live.size() - 1);
            const std::size_t i = pick(rng);
            remove(packer, live[i].rect);
            liveArea -= live[i].area;
            live[i] = live.back();
            live.pop_back();
          }
          continue;
        }
        live.push_back({r, static_cast<long>(w) * h});
        liveArea += static_cast<long>(w) * h;
      } else {
        std::uniform_int_distribution<std::size_t> pick(0, live.size() - 1);
        const std::size_t i = pick(rng);
        remove(packer, live[i].rect);
        liveArea -= live[i].area;
        live[i] = live.back();
        live.pop_back();
      }
    }
    liveFill = static_cast<double>(liveArea) / atlasArea;
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
  state.counters["fill_at_first_refusal"] = firstRefusal;
  state.counters["refusals"] = static_cast<double>(refusals);
  state.counters["live_fill"] = liveFill;
  state.counters["area_limit"] = 1.0;
}

void BM_GreedyPackerChurn(benchmark::State& state) {
  // The greedy packer frees by the texture's rectangle (inside the margin).
  Churn<GreedyPacker>(state, [](GreedyPacker& p, const RectInt& r) {
    p.Remove(RectInt{r.x + kMargin, r.y + kMargin, r.width - 2 * kMargin, r.height - 2 * kMargin});
  });
}
BENCHMARK(BM_GreedyPackerChurn)->Unit(benchmark::kMillisecond);

void BM_ShelfPackerChurn(benchmark::State& state) {
  Churn<ShelfPacker>(state, [](ShelfPacker& p, const RectInt& r) { p.Remove(r); });
}
BENCHMARK(BM_ShelfPackerChurn)->Unit(benchmark::kMillisecond);

// Whole packs: N raw images each pack their own 64 × 64 texture into one atlas (two blits
// each into the recording renderer: the erase and the texture), then are destroyed, which
// frees every region.
void BM_PackTextureAndDestroyAgents(benchmark::State& state) {
  namespace p = fv::platform;
  p::Console::SetEcho(false);
  p::Runtime runtime;
  p::ShaderRegistry::Register(std::string(fv::RuntimeTextureAtlas::TextureUtil::kShaderName));
  const int n = static_cast<int>(state.range(0));
  std::vector<p::Texture2D*> textures;
  for (int i = 0; i < n; ++i) {
    textures.push_back(p::Asset::Adopt(std::make_unique<p::Texture2D>("t" + std::to_string(i), 64, 64)));
  }
  std::vector<p::SceneObject*> objects;
  for (auto _ : state) {
    objects.clear();
    for (int i = 0; i < n; ++i) {
      p::SceneObject* o = p::SceneObject::Create("Icon");
      o->AddComponent<p::RawImage>();
      auto* agent = o->AddComponent<fv::RuntimeTextureAtlas::RawImageAgent>();
      agent->PackTexture(textures[static_cast<std::size_t>(i)], "bench", 2048);
      objects.push_back(o);
    }
    for (p::SceneObject* o : objects) p::Object::DestroyImmediate(o);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["draws_logged"] = static_cast<double>(p::DrawLog::totalCount());
}
BENCHMARK(BM_PackTextureAndDestroyAgents)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

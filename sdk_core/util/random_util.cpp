#include "sdk_core/util/random_util.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/random.h"
#include "sdk_core/util/date_util.h"
#include "sdk_core/web/int32_text_private.h"

namespace fv::QNSDK::Plugin {
namespace {

std::atomic<std::int32_t> g_Seed{-1};

// Takes the seed of one draw and advances the shared one by 7 in a single atomic step.
// The seed stays within 31 bits, so a long run wraps instead of turning negative.
std::int32_t TakeSeed() {
  std::int32_t seed = g_Seed.load(std::memory_order_relaxed);
  for (;;) {
    std::int32_t use = seed;
    if (use < 0) use = static_cast<std::int32_t>(DateUtil::GetCurrentTimeStamp(true) % 10000000);
    std::int32_t next = static_cast<std::int32_t>((static_cast<std::uint32_t>(use) + 7u) & 0x7fffffffu);
    if (g_Seed.compare_exchange_weak(seed, next, std::memory_order_relaxed)) return use;
  }
}

std::int32_t Draw31(platform::RandomSource& source) { return static_cast<std::int32_t>(source.NextUInt() >> 1); }

// A value below `span` (at least 1). Spans within 31 bits take the generator's first draw,
// as `RandomInt` does; wider spans take 62 bits of two draws of the same generator.
std::uint64_t DrawBelow(std::uint64_t span) {
  platform::RandomSource source(TakeSeed());
  std::uint64_t v = static_cast<std::uint64_t>(Draw31(source));
  if (span <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}) return v % span;
  v = (v << 31) | static_cast<std::uint64_t>(Draw31(source));
  return v % span;
}

// `from + k` toward `to`, with k drawn below |to - from| (which is not 0).
std::int64_t StepToward(std::int64_t from, std::int64_t to) {
  if (to > from) return from + static_cast<std::int64_t>(DrawBelow(static_cast<std::uint64_t>(to - from)));
  return from - static_cast<std::int64_t>(DrawBelow(static_cast<std::uint64_t>(from - to)));
}

// A float bound in steps of 0.00001, cut toward zero, kept where differences cannot overflow.
std::int64_t Steps(float value) {
  constexpr double kLimit = 4.0e18;
  double steps = std::trunc(static_cast<double>(value) * 100000.0);
  if (steps > kLimit) steps = kLimit;
  if (steps < -kLimit) steps = -kLimit;
  return static_cast<std::int64_t>(steps);
}

}  // namespace

std::int32_t RandomUtil::RandomInt(std::int32_t max) {
  platform::RandomSource source(TakeSeed());
  std::int32_t v = Draw31(source);
  if (max == 0) return v;
  // v is never negative, so the remainder is below |max| and never negative either.
  return v % max;
}

std::int64_t RandomUtil::RandomBelow(std::int64_t bound) {
  if (bound < 1) throw std::out_of_range("RandomBelow: the bound is below 1");
  return static_cast<std::int64_t>(DrawBelow(static_cast<std::uint64_t>(bound)));
}

std::int32_t RandomUtil::Range(std::int32_t min, std::int32_t max) {
  if (min == max) return max;
  return static_cast<std::int32_t>(StepToward(min, max));
}

float RandomUtil::Range(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return max;
  std::int64_t a = Steps(min);
  std::int64_t b = Steps(max);
  if (a == b) return max;
  return static_cast<float>(static_cast<double>(StepToward(a, b)) / 100000.0);
}

int RandomUtil::RandomByWeightStr(std::optional<std::string_view> weightStr) {
  if (!weightStr || weightStr->empty()) return -1;
  std::vector<std::int32_t> weights;
  std::string_view rest = *weightStr;
  for (;;) {
    std::size_t comma = rest.find(',');
    weights.push_back(detail::ParseInt32(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // A 64-bit total: many large weights cannot wrap into a wrong or negative total.
  std::int64_t total = 0;
  for (std::int32_t w : weights) total += w;
  if (total <= 0) return -1;
  auto r = static_cast<std::int64_t>(DrawBelow(static_cast<std::uint64_t>(total)));
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (r < weights[i]) return static_cast<int>(i);
    r -= weights[i];
  }
  return -1;  // only reachable with negative weights
}

std::int32_t RandomUtil::randomSeed() { return g_Seed.load(std::memory_order_relaxed); }

void RandomUtil::set_randomSeed(std::int32_t seed) { g_Seed.store(seed, std::memory_order_relaxed); }

std::size_t RandomUtil::Index(std::size_t size, const char* operation) {
  if (size == 0) throw std::out_of_range(std::string(operation) + ": the list is empty");
  return static_cast<std::size_t>(DrawBelow(size));
}

}  // namespace fv::QNSDK::Plugin

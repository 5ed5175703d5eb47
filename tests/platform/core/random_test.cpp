#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace fv::platform {
namespace {

std::vector<std::uint32_t> Draws(RandomSource& source, int count) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(source.NextUInt());
  return out;
}

// The same seed gives the same sequence; a saved state resumes it exactly.
TEST(Random, SameSeedSameSequenceAndStateResumes) {
  RandomSource a(42), b(42), c(43);
  const auto first = Draws(a, 100);
  EXPECT_EQ(first, Draws(b, 100));
  EXPECT_NE(first, Draws(c, 100));

  const RandomState saved = a.state();
  const auto next = Draws(a, 10);
  a.set_state(saved);
  EXPECT_EQ(Draws(a, 10), next);

  // The static source follows the same rules.
  Random::InitState(7);
  const float v1 = Random::value();
  const int r1 = Random::Range(0, 1000);
  Random::InitState(7);
  EXPECT_EQ(Random::value(), v1);
  EXPECT_EQ(Random::Range(0, 1000), r1);
}

// A fixed seed gives fixed values on every machine (replays and saved games rely on it).
TEST(Random, SequenceIsPinnedForASeed) {
  RandomSource source(1);
  EXPECT_EQ(Draws(source, 3), (std::vector<std::uint32_t>{3690984874u, 2346916618u, 2899782266u}));
}

// Int ranges exclude max and reach every other value; floats stay inside, ends included.
TEST(Random, RangesStayInBounds) {
  RandomSource source(123);
  struct Row {
    int min, max, lowest, highest;
  };
  const Row rows[] = {{0, 10, 0, 9}, {-5, 5, -5, 4}, {3, 4, 3, 3}, {7, 7, 7, 7}, {10, 0, 1, 10},
                      {-2147483647 - 1, 2147483647, -2147483647 - 1, 2147483646}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << row.min << ", " << row.max << ")");
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = source.Range(row.min, row.max);
      ASSERT_GE(v, row.lowest);
      ASSERT_LE(v, row.highest);
      seen.insert(v);
    }
    if (static_cast<long long>(row.highest) - row.lowest < 20) {
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(row.highest - row.lowest + 1));
    }
  }
  for (int i = 0; i < 2000; ++i) {
    const float v = source.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float r = source.Range(2.5f, -1.0f);
    ASSERT_GE(r, -1.0f);
    ASSERT_LE(r, 2.5f);
  }
}

// Points fall inside the unit circle and reach all four quadrants; the same seed repeats them.
TEST(Random, InsideUnitCircleStaysInsideAndRepeats) {
  RandomSource a(9), b(9);
  int quadrants[4] = {};
  for (int i = 0; i < 1000; ++i) {
    const Vector2 p = a.insideUnitCircle();
    ASSERT_LE(p.sqrMagnitude(), 1.0f + 1e-5f);
    const Vector2 q = b.insideUnitCircle();
    ASSERT_EQ(p.x, q.x);
    ASSERT_EQ(p.y, q.y);
    ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
  }
  for (int count : quadrants) EXPECT_GT(count, 150);
}

// An all-zero state (which would only ever give zeros) is refused.
TEST(Random, ZeroStateIsReplaced) {
  RandomSource source;
  source.set_state(RandomState{});
  EXPECT_NE(source.state(), RandomState{});
  EXPECT_NE(source.NextUInt(), source.NextUInt());
}

}  // namespace
}  // namespace fv::platform

#include <gtest/gtest.h>

#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using test::Vector3Near;

// Contains takes the minimum edges and leaves out the maximum ones.
TEST(Rect, ContainsHalfOpen) {
  const Rect r(1, 2, 3, 4);
  struct Row {
    Vector2 p;
    bool inside;
  };
  const Row rows[] = {{{1, 2}, true},  {{3.9f, 5.9f}, true}, {{4, 3}, false},
                      {{2, 6}, false}, {{0.99f, 3}, false},  {{2.5f, 4}, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.p.ToString());
    EXPECT_EQ(r.Contains(row.p), row.inside);
  }
  // A rectangle of negative size contains only with allowInverse.
  const Rect inverted(4, 6, -3, -4);
  EXPECT_FALSE(inverted.Contains(Vector2(2, 3)));
  EXPECT_TRUE(inverted.Contains(Vector3(2, 3, 0), true));
}

// Overlaps needs the interiors to meet: touching edges do not count.
TEST(Rect, OverlapsInteriorsOnly) {
  const Rect a(0, 0, 10, 10);
  EXPECT_TRUE(a.Overlaps({5, 5, 10, 10}));
  EXPECT_FALSE(a.Overlaps({10, 0, 5, 5}));
  EXPECT_FALSE(a.Overlaps({0, -5, 5, 5}));
  EXPECT_TRUE(a.Overlaps({2, 2, 1, 1}));
  EXPECT_FALSE(a.Overlaps({15, 15, -10, -10}));
  EXPECT_TRUE(a.Overlaps({15, 15, -10, -10}, true));
}

// Edge setters keep the opposite edge; centre, min and max derive from position and size.
TEST(Rect, EdgesAndCentre) {
  Rect r(1, 2, 3, 4);
  EXPECT_EQ(r.xMax(), 4.0f);
  EXPECT_TRUE(r.center().Equals({2.5f, 4}));
  r.set_xMin(0);
  EXPECT_EQ(r.width, 4.0f);
  EXPECT_EQ(r.xMax(), 4.0f);
  r.set_yMax(10);
  EXPECT_EQ(r.height, 8.0f);
  r.set_center({0, 0});
  EXPECT_TRUE(r.min().Equals({-2, -4}));
  EXPECT_TRUE(r.max().Equals({2, 4}));
  EXPECT_TRUE(Rect::MinMaxRect(1, 1, 3, 4) == Rect(1, 1, 2, 3));
  EXPECT_TRUE(Rect::NormalizedToPoint({0, 0, 10, 20}, {0.5f, 2}).Equals({5, 20}));
  EXPECT_TRUE(Rect::PointToNormalized({0, 0, 10, 20}, {5, 5}).Equals({0.5f, 0.25f}));
  EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.00)");
}

// Bounds: size is twice the extents; Contains and Intersects include the faces; Encapsulate
// grows to take points and boxes in.
TEST(Bounds, BoxRules) {
  Bounds b({0, 0, 0}, {2, 4, 6});
  EXPECT_TRUE(b.extents.Equals({1, 2, 3}));
  EXPECT_TRUE(b.min().Equals({-1, -2, -3}));
  EXPECT_TRUE(b.Contains({1, 2, 3}));
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));
  EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  b.Encapsulate(Vector3(5, 0, 0));
  EXPECT_TRUE(b.min().Equals({-1, -2, -3}));
  EXPECT_TRUE(b.max().Equals({5, 2, 3}));
  EXPECT_TRUE(b.center.Equals({2, 0, 0}));
  b.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
  EXPECT_TRUE(Vector3Near(b.max(), {5, 10.5f, 3}));
  b.Expand(2);
  EXPECT_TRUE(Vector3Near(b.max(), {6, 11.5f, 4}));
  EXPECT_TRUE(Vector3Near(b.ClosestPoint({100, 0, 0}), {6, 0, 0}));
  EXPECT_NEAR(b.SqrDistance({8, 0, 0}), 4.0f, 1e-5f);
  EXPECT_EQ(b.SqrDistance(b.center), 0.0f);
  EXPECT_EQ(Bounds({1, 2, 3}, {2, 2, 2}).ToString(),
            "Center: (1.00, 2.00, 3.00), Extents: (1.00, 1.00, 1.00)");
}

// Colours: named values, clamped Lerp, bytes rounded from clamped floats, HSV both ways.
TEST(Color, ValuesAndConversions) {
  EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 4) == Color::white());
  EXPECT_TRUE(Color(1, 0, 0).a == 1.0f);
  EXPECT_TRUE(Color::clear().a == 0.0f);
  EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
  EXPECT_TRUE(Color32(Color(2, -1, 0.5f, 1)) == Color32(255, 0, 128, 255));
  EXPECT_TRUE(Color32(Color::yellow()) == Color32(255, 235, 4, 255));
  EXPECT_TRUE(static_cast<Color>(Color32(255, 0, 51, 255)) == Color(1, 0, 0.2f, 1));
  EXPECT_TRUE(Color32::Lerp({0, 0, 0, 0}, {200, 100, 50, 255}, 0.5f) == Color32(100, 50, 25, 127));
  float h = 0, s = 0, v = 0;
  Color::RGBToHSV(Color(0, 0.5f, 1), h, s, v);
  EXPECT_NEAR(h, 210.0f / 360.0f, 1e-5f);
  EXPECT_NEAR(s, 1.0f, 1e-6f);
  EXPECT_NEAR(v, 1.0f, 1e-6f);
  EXPECT_TRUE(Color::HSVToRGB(h, s, v) == Color(0, 0.5f, 1));
  EXPECT_TRUE(Color::HSVToRGB(1.0f / 3.0f, 1, 1) == Color::green());
  EXPECT_TRUE(Color::HSVToRGB(0, 0, 0.25f) == Color(0.25f, 0.25f, 0.25f));
  EXPECT_TRUE(Color::HSVToRGB(0, 1, 2, false) == Color::red());
  EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
  EXPECT_TRUE(Color::white() * 0.5f == Color(0.5f, 0.5f, 0.5f, 0.5f));
}

}  // namespace
}  // namespace fv::platform

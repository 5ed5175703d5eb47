// Animation curves: Hermite segments between keys, clamped ends, keys kept in time order.

#include "platform/math/hermite_curve.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace fv::platform {
namespace {

TEST(HermiteCurveTest, EvaluatesHermiteSegmentsAndHoldsTheEnds) {
  HermiteCurve curve;
  // Added out of order; the key at t = 1 is replaced by the second one at t = 1.
  curve.AddKey({2, 3, 2, 0});
  curve.AddKey({0, 0, 0, 0});
  curve.AddKey({1, 5, 0, 0});
  EXPECT_EQ(curve.AddKey({1, 1, 0, 0}), 1);
  ASSERT_EQ(curve.length(), 3);
  struct Case {
    float t, v;
  };
  for (const Case& c : {Case{-5, 0}, Case{0.25f, 0.15625f}, Case{0.5f, 0.5f}, Case{1.5f, 1.75f}, Case{2, 3},
                        Case{7, 3}}) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(curve.Evaluate(c.t), c.v, 1e-5f);
  }
  // Tangents equal to the slope make a straight line.
  const HermiteCurve line = HermiteCurve::Linear(1, 10, 3, 20);
  EXPECT_NEAR(line.Evaluate(1.5f), 12.5f, 1e-5f);
  EXPECT_FLOAT_EQ(HermiteCurve().Evaluate(1), 0);
  EXPECT_FLOAT_EQ(HermiteCurve({{4, 7, 0, 0}}).Evaluate(0), 7);
}

TEST(HermiteCurveTest, ReadsKeysFromJsonAndRefusesMalformedOnes) {
  HermiteCurve curve;
  std::string error;
  ASSERT_TRUE(HermiteCurve::FromJson(nlohmann::json::parse(R"({"keys": [{"time": 1, "value": 2, "outTangent": 1},
      {"time": 0, "value": 1}]})"),
                                       "c", curve, error))
      << error;
  EXPECT_EQ(curve.keys().front().time, 0);
  EXPECT_EQ(curve.keys().back().outTangent, 1);
  for (const char* bad : {R"([])", R"({"keys": 3})", R"({"keys": [{"value": 1}]})", R"({"keys": [5]})",
                          R"({"keys": [{"time": 0, "value": true}]})"}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(HermiteCurve::FromJson(nlohmann::json::parse(bad), "c", curve, error));
    EXPECT_NE(error.find("c"), std::string::npos);
  }
}

}  // namespace
}  // namespace fv::platform

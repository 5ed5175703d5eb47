/*
 * Turns raw progress t into eased progress with closed-form curves, one switch case per ease, plus
 * helpers for the bounce, elastic and flash shapes. EaseValue first normalises its input: t is
 * forced into 0..1 and an unset ease is replaced by the library default. Overshoot and period are
 * optional, NaN meaning "not given", and the back, elastic and flash families each fill in a
 * default of their own. A separate conversion turns a plain integer into an ease and falls back to
 * the unset value, which EaseValue then resolves.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/console.h"
#include "platform/tween/tween.h"

namespace fv::platform {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, each shifted to its own stretch of t. 7.5625 is 2.75 squared,
// so the first arc reaches 1 exactly at t = 1/2.75. For t = 0.5 the second arc applies: 0.5 -
// 0.5455 = -0.0455, whose square times 7.5625 is 0.0156, plus 0.75 gives 0.7656.
float BounceOut(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Elastic with amplitude a (at least 1) and period p.
float ElasticShift(float a, float p) { return a <= 1.0f ? p / 4.0f : p / (2.0f * kPi) * std::asin(1.0f / a); }

// A flash: the base curve plus `flashes` humps up to 1, shrinking (decay > 0) or growing
// (decay < 0) along the way. Ends at 0 and 1 like every ease.
float FlashOf(float base, float t, float overshoot, float period) {
  // Rounding to a whole number of flashes brings the sine below back to zero at t = 1, so the
  // curve lands on the base ease.
  const float flashes = std::max(1.0f, std::round(std::isnan(overshoot) ? 1.0f : overshoot));
  const float decay = std::clamp(std::isnan(period) ? 0.0f : period, -1.0f, 1.0f);
  // With decay 1 the weight falls from 1 to 0 over the run; with decay -1 it rises from 0 to 1;
  // with 0 it stays 1.
  const float weight = decay >= 0.0f ? 1.0f - decay * t : 1.0f + decay * (1.0f - t);
  // For 2 flashes the first peak is at t = 0.25, where the sine is 1 and an undecayed result is 1
  // whatever the base is.
  const float hump = std::abs(std::sin(kPi * flashes * t));
  return base + (1.0f - base) * hump * weight;
}
}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
  // NaN has to go first, because std::clamp compares and would let it through.
  if (std::isnan(t)) t = 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  if (ease == Ease::Unset) ease = Tweens::defaultEase == Ease::Unset ? Ease::OutQuad : Tweens::defaultEase;
  // Only the back eases use s. The elastic and flash cases read the raw overshoot, so that NaN
  // gives them a neutral 1 and not the back default.
  const float s = std::isnan(overshoot) ? Tweens::defaultOvershoot : overshoot;
  switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -2.0f * t * t + 4.0f * t - 1.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 1.0f - 0.5f * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1.0f;
      return u * u * u * u * u + 1.0f;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u * u * u + 1.0f;
    }
    // Without the test for 0 the curve would start at 2^-10, about 0.001. OutExpo has the same gap
    // at its other end.
    case Ease::InExpo: return t == 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo: return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f || t == 1.0f) return t;
      if (t < 0.5f) return 0.5f * std::exp2(10.0f * (2.0f * t - 1.0f));
      return 0.5f * (2.0f - std::exp2(-10.0f * (2.0f * t - 1.0f)));
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
      const float u = t - 1.0f;
      return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      const bool inOut = ease == Ease::InOutElastic;
      if (std::isnan(period)) period = Tweens::defaultPeriod;
      // Written as a negated comparison so that zero, negative and NaN periods all pick the
      // built-in one.
      const float p = !(period > 0.0f) ? (inOut ? 0.45f : 0.3f) : period;
      // An amplitude below 1 could not reach the end value, and its inverse would be outside the
      // domain of asin in ElasticShift.
      const float a = std::isnan(overshoot) ? 1.0f : std::max(1.0f, overshoot);
      const float shift = ElasticShift(a, p);
      if (ease == Ease::InElastic) {
        const float u = t - 1.0f;
        return -(a * std::exp2(10.0f * u) * std::sin((u - shift) * 2.0f * kPi / p));
      }
      if (ease == Ease::OutElastic) return a * std::exp2(-10.0f * t) * std::sin((t - shift) * 2.0f * kPi / p) + 1.0f;
      const float u = 2.0f * t - 1.0f;
      if (u < 0.0f) return -0.5f * a * std::exp2(10.0f * u) * std::sin((u - shift) * 2.0f * kPi / p);
      return 0.5f * a * std::exp2(-10.0f * u) * std::sin((u - shift) * 2.0f * kPi / p) + 1.0f;
    }
    // Dips below zero before rising: with s = 1.70158 and t = 0.5 this is 0.25 * (1.35079 -
    // 1.70158), about -0.088. Callers must accept results outside 0..1.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      const float k = s * 1.525f;
      float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (u * u * ((k + 1.0f) * u - k));
      u -= 2.0f;
      return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
    }
    case Ease::InBounce: return 1.0f - BounceOut(1.0f - t);
    case Ease::OutBounce: return BounceOut(t);
    case Ease::InOutBounce:
      // Each half is a bounce squeezed into half the time and height. At t = 0.25 it gives 0.5 *
      // (1 - 0.7656), about 0.117.
      return t < 0.5f ? 0.5f * (1.0f - BounceOut(1.0f - 2.0f * t)) : 0.5f * BounceOut(2.0f * t - 1.0f) + 0.5f;
    case Ease::Flash: return FlashOf(t, t, overshoot, period);
    case Ease::InFlash: return FlashOf(t * t, t, overshoot, period);
    case Ease::OutFlash: return FlashOf(-t * (t - 2.0f), t, overshoot, period);
    case Ease::InOutFlash:
      return FlashOf(t < 0.5f ? 2.0f * t * t : -2.0f * t * t + 4.0f * t - 1.0f, t, overshoot, period);
  }
  return t;
}

// The range test comes before the cast, so an unknown number never becomes an Ease. The Unset
// returned here leads to the default ease later.
Ease EaseFromNumber(int number) {
  if (number >= 0 && number < kEaseCount) return static_cast<Ease>(number);
  Console::Warning("Tween: unknown ease " + std::to_string(number) + "; using the default ease");
  return Ease::Unset;
}

}  // namespace fv::platform

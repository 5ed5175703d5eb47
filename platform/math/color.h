#pragma once
// Color: linear RGBA floats, nominally 0..1 (values outside are kept: HDR colours). The
// named colours and the grey weights are the engine's. Color32: the same in bytes 0..255.
// Plain values; any thread.

#include <cstdint>
#include <string>

#include "platform/math/mathf.h"
#include "platform/math/vector4.h"

namespace fv::platform {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
  // The engine converts implicitly to and from Vector4 (x = r .. w = a).
  constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}  // NOLINT
  constexpr operator Vector4() const { return {r, g, b, a}; }            // NOLINT

  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // Component by index (0 = r .. 3 = a); any other index throws std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);

  // Perceived brightness with the engine's weights.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  Color linear() const;
  Color gamma() const;

  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  // Hue, saturation and value, each 0..1.
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
  // Opaque colour from hue (wrapped into 0..1), saturation and value; with hdr false the
  // result is clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  // "RGBA(r, g, b, a)" with three decimals, the engine's default text form.
  std::string ToString() const;

  friend constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
  }
  friend constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
  }
  friend constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  friend constexpr Color operator*(const Color& x, float d) {
    return {x.r * d, x.g * d, x.b * d, x.a * d};
  }
  friend constexpr Color operator*(float d, const Color& x) { return x * d; }
  friend constexpr Color operator/(const Color& x, float d) {
    return {x.r / d, x.g / d, x.b / d, x.a / d};
  }
  // Approximate, as Vector4 compares.
  friend constexpr bool operator==(const Color& x, const Color& y) {
    return static_cast<Vector4>(x) == static_cast<Vector4>(y);
  }
};

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  // From a float colour: each channel clamped to 0..1, times 255, rounded to nearest.
  Color32(const Color& c);            // NOLINT(google-explicit-constructor)
  constexpr operator Color() const {  // NOLINT(google-explicit-constructor)
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  static Color32 Lerp(const Color32& x, const Color32& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  static Color32 LerpUnclamped(const Color32& x, const Color32& y, float t);

  // "RGBA(r, g, b, a)" with whole numbers.
  std::string ToString() const;

  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace fv::platform

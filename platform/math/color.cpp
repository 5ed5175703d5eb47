/*
 * Converts colours between linear and gamma light, RGB and HSV, floats and bytes, and to text. The
 * transfer curves, hue wrapping and rounding come from Mathf, and both index operators share one
 * table of member pointers. Bytes are rounded when made from floats but truncated when
 * interpolated.
 */
#include "platform/math/color.h"

#include <cstdio>
#include <stdexcept>

#include "platform/math/vector_ops_private.h"

namespace fv::platform {

namespace {
constexpr float Color::*kComponents[] = {&Color::r, &Color::g, &Color::b, &Color::a};
}  // namespace

float Color::operator[](int index) const {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Color index!");
}

float& Color::operator[](int index) {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Color index!");
}

Color Color::linear() const {
  // Only r, g and b go through the curve; alpha is copied unchanged.
  return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b),
          a};
}

Color Color::gamma() const {
  return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b),
          a};
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  const float maxC = rgb.maxColorComponent();
  const float minC = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  const float delta = maxC - minC;
  v = maxC;
  // Greys and black have no hue, and returning here keeps both divisions below away from zero.
  if (delta <= 0.0f || maxC <= 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = delta / maxC;
  float hue;
  if (maxC == rgb.r) {
    hue = (rgb.g - rgb.b) / delta;
  } else if (maxC == rgb.g) {
    hue = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    hue = 4.0f + (rgb.r - rgb.g) / delta;
  }
  hue /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps to
  // 0.917.
  if (hue < 0.0f) hue += 1.0f;
  h = hue;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out(v, v, v, 1.0f);
  if (s != 0.0f) {
    const float hue = Mathf::Repeat(h, 1.0f) * 6.0f;
    // Repeat can return exactly 1 for a tiny negative h, making hue 6. The cap then picks sector 5
    // with f = 1, where q equals p, so the colour matches that of hue 0.
    const int sector = Mathf::Min(static_cast<int>(Mathf::Floor(hue)), 5);
    const float f = hue - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
      case 0:
        out = {v, t, p, 1.0f};
        break;
      case 1:
        out = {q, v, p, 1.0f};
        break;
      case 2:
        out = {p, v, t, 1.0f};
        break;
      case 3:
        out = {p, q, v, 1.0f};
        break;
      case 4:
        out = {t, p, v, 1.0f};
        break;
      default:
        out = {v, p, q, 1.0f};
        break;
    }
  }
  if (!hdr) {
    out.r = Mathf::Clamp01(out.r);
    out.g = Mathf::Clamp01(out.g);
    out.b = Mathf::Clamp01(out.b);
  }
  return out;
}

std::string Color::ToString() const {
  char buffer[256];
  // The longest float prints 39 digits before the point, so four of them fit the buffer.
  std::snprintf(buffer, sizeof buffer, "RGBA(%.3f, %.3f, %.3f, %.3f)", static_cast<double>(r),
                static_cast<double>(g), static_cast<double>(b), static_cast<double>(a));
  return buffer;
}

namespace {
std::uint8_t ToByte(float channel) {
  // A channel of 0.5 gives 127.5, a tie, which goes to the even 128.
  return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f));
}
}  // namespace

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::LerpUnclamped(const Color32& x, const Color32& y, float t) {
  // Extrapolation wraps the way a byte cast does in the engine; keep it defined here.
  auto channel = [t](std::uint8_t from, std::uint8_t to) {
    // From 200 to 250 with t = 2 this is 300, and the mask leaves 44. The int cast drops the
    // fraction, so 0 to 255 at t = 0.5 gives 127.
    const float value = static_cast<float>(from) + static_cast<float>(to - from) * t;
    return static_cast<std::uint8_t>(
        static_cast<unsigned>(static_cast<int>(Mathf::Clamp(value, -1e9f, 1e9f))) & 0xFFu);
  };
  return {channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), channel(x.a, y.a)};
}

std::string Color32::ToString() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "RGBA(%u, %u, %u, %u)", unsigned{r}, unsigned{g},
                unsigned{b}, unsigned{a});
  return buffer;
}

}  // namespace fv::platform

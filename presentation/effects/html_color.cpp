/*
 * Turns a colour code or name into a platform colour by way of one packed number, 0xRRGGBBAA, so
 * both spellings share the same final conversion. A leading # commits the text to the hex branch:
 * a bad digit there fails at once and is not tried as a name.
 */
#include "presentation/effects/html_color.h"

#include <array>
#include <cctype>
#include <string>

namespace fv {

namespace {

struct Named {
  const char* name;
  unsigned rgba;
};

constexpr std::array<Named, 23> kNames{{
    {"red", 0xff0000ffu},      {"cyan", 0x00ffffffu},    {"blue", 0x0000ffffu},   {"darkblue", 0x0000a0ffu},
    {"lightblue", 0xadd8e6ffu}, {"purple", 0x800080ffu},  {"yellow", 0xffff00ffu}, {"lime", 0x00ff00ffu},
    {"fuchsia", 0xff00ffffu},  {"white", 0xffffffffu},   {"silver", 0xc0c0c0ffu}, {"grey", 0x808080ffu},
    {"gray", 0x808080ffu},     {"black", 0x000000ffu},   {"orange", 0xffa500ffu}, {"brown", 0xa52a2affu},
    {"maroon", 0x800000ffu},   {"green", 0x008000ffu},   {"olive", 0x808000ffu},  {"navy", 0x000080ffu},
    {"teal", 0x008080ffu},     {"aqua", 0x00ffffffu},    {"magenta", 0xff00ffffu},
}};

// Returns -1 for a character that is not a hex digit, which TryParse takes as a failed parse.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each byte is divided by 255, so 0x80 becomes about 0.502 and 0xff exactly 1.
platform::Color FromRgba(unsigned v) {
  return {static_cast<float>((v >> 24) & 0xffu) / 255.0f, static_cast<float>((v >> 16) & 0xffu) / 255.0f,
          static_cast<float>((v >> 8) & 0xffu) / 255.0f, static_cast<float>(v & 0xffu) / 255.0f};
}

}  // namespace

bool HtmlColor::TryParse(std::string_view text, platform::Color& out) {
  if (!text.empty() && text.front() == '#') {
    const std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8) return false;
    unsigned v = 0;
    for (char c : digits) {
      const int h = Hex(c);
      if (h < 0) return false;
      v = (v << 4) | static_cast<unsigned>(h);
    }
    // Six digits get an opaque alpha: #ff8000 reads as 0x00ff8000 and becomes 0xff8000ff.
    if (digits.size() == 6) v = (v << 8) | 0xffu;
    out = FromRgba(v);
    return true;
  }
  std::string lower(text);
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Named& n : kNames) {
    if (lower == n.name) {
      out = FromRgba(n.rgba);
      return true;
    }
  }
  return false;
}

}  // namespace fv

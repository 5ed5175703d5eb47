#include "sdk_core/types/obj_parser.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace fv::QNSDK::Plugin {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

const char* KindName(const nlohmann::ordered_json& json) { return json.type_name(); }

int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

void ObjParser::Mismatch(std::string_view expected, const Json& got) {
  throw std::invalid_argument("Invalid cast: expected " + std::string(expected) + ", got " + KindName(got));
}

void ObjParser::CheckDepth(int depth) {
  if (depth >= kMaxDepth) throw std::length_error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
}

std::int64_t ObjParser::IntegerFromText(std::string_view text) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || end != t.data() + t.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    throw FormatException("Input string was not in a correct format: \"" + std::string(text) + "\"");
  }
  if (ec == std::errc::result_out_of_range) {
    throw std::out_of_range("Value was either too large or too small for its integer member.");
  }
  return value;
}

double ObjParser::FloatFromText(std::string_view text) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || end != t.data() + t.size() || ec != std::errc()) {
    throw FormatException("Input string was not in a correct format: \"" + std::string(text) + "\"");
  }
  return value;
}

bool ObjParser::BoolFromText(std::string_view text) {
  const std::string_view t = Trim(text);
  auto equalsNoCase = [t](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
    }
    return true;
  };
  if (equalsNoCase("true")) return true;
  if (equalsNoCase("false")) return false;
  throw FormatException("String was not recognized as a valid Boolean: \"" + std::string(text) + "\"");
}

std::string ObjParser::NumberText(const Json& number) {
  if (number.is_number_float()) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), number.get<double>());
    return std::string(text.data(), written.ptr);
  }
  return number.dump();
}

ObjParser::Json ObjParser::FloatJson(double value, bool single) {
  if (!std::isfinite(value)) {
    // JSON has no such numbers; the text form reads back through the lenient reader.
    return Json(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
  }
  return Json(single ? platform::json_mapper_detail::FloatForJson(static_cast<float>(value)) : value);
}

std::string ObjParser::DateToIso(const DateTime& value) {
  char text[48];
  const int micros = static_cast<int>(((value.unixMicros() % 1000000) + 1000000) % 1000000);
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", value.Year(), value.Month(), value.Day(),
                             value.Hour(), value.Minute(), value.Second());
  if (micros != 0) length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%06d", micros);
  std::string iso(text, static_cast<std::size_t>(length));
  if (value.Kind() == DateTimeKind::Utc) {
    iso += 'Z';
  } else if (value.Kind() == DateTimeKind::Local) {
    const std::int64_t offsetSeconds = (value.unixMicros() - value.ToUniversalTime().unixMicros()) / 1000000;
    const std::int64_t minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    iso += zone;
  }
  return iso;
}

DateTime ObjParser::DateFromIso(std::string_view text) {
  const std::string_view t = Trim(text);
  auto fail = [&text]() -> DateTime {
    throw FormatException("String was not recognized as a valid DateTime: \"" + std::string(text) + "\"");
  };
  const int year = Digits(t, 0, 4), month = Digits(t, 5, 2), day = Digits(t, 8, 2);
  if (year < 0 || month < 0 || day < 0 || t[4] != '-' || t[7] != '-') return fail();
  int hour = 0, minute = 0, second = 0;
  std::int64_t micros = 0;
  std::size_t at = 10;
  if (at < t.size() && (t[at] == 'T' || t[at] == ' ')) {
    hour = Digits(t, at + 1, 2);
    minute = Digits(t, at + 4, 2);
    if (hour < 0 || minute < 0 || t[at + 3] != ':') return fail();
    at += 6;
    if (at < t.size() && t[at] == ':') {
      second = Digits(t, at + 1, 2);
      if (second < 0) return fail();
      at += 3;
      if (at < t.size() && t[at] == '.') {
        ++at;
        std::int64_t scale = 100000;
        const std::size_t start = at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
          if (scale > 0) micros += (t[at] - '0') * scale;
          scale /= 10;
          ++at;
        }
        if (at == start) return fail();
      }
    }
  }
  DateTime reading;
  try {
    reading = DateTime(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified);
  } catch (const std::out_of_range&) {
    return fail();
  }
  std::int64_t unix = reading.unixMicros() + micros;
  if (at == t.size()) return DateTime::FromUnixMicros(unix, DateTimeKind::Unspecified);
  if (t.substr(at) == "Z") return DateTime::FromUnixMicros(unix, DateTimeKind::Utc);
  if ((t[at] == '+' || t[at] == '-') && t.size() == at + 6 && t[at + 3] == ':') {
    const int oh = Digits(t, at + 1, 2), om = Digits(t, at + 4, 2);
    if (oh < 0 || om < 0) return fail();
    const std::int64_t offset = (static_cast<std::int64_t>(oh) * 60 + om) * 60 * 1000000;
    unix -= t[at] == '+' ? offset : -offset;
    return DateTime::FromUnixMicros(unix, DateTimeKind::Utc).ToLocalTime();
  }
  return fail();
}

}  // namespace fv::QNSDK::Plugin

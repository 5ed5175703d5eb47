#include "platform/serialization/json_object_mapper.h"

#include <array>

namespace fv::platform {

std::string JsonReadResult::Summary() const {
  std::string text;
  for (const std::string& problem : problems) {
    if (!text.empty()) text += "; ";
    text += problem;
  }
  return text;
}

namespace json_mapper_detail {

std::string MemberPath(std::string_view parent, std::string_view key) {
  std::string path(parent);
  if (!path.empty()) path += '.';
  path += key;
  return path;
}

std::string IndexPath(std::string_view parent, std::size_t index) {
  std::string path(parent);
  path += '[';
  path += std::to_string(index);
  path += ']';
  return path;
}

void Report(JsonReadResult& result, std::string_view path, std::string_view what) {
  std::string line(path.empty() ? std::string_view("(top)") : path);
  line += ": ";
  line += what;
  result.problems.push_back(std::move(line));
}

double FloatForJson(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double shortest = 0.0;
  std::from_chars(text.data(), written.ptr, shortest);
  return shortest;
}

}  // namespace json_mapper_detail

namespace {

template <class Json>
bool ParseWithDepthLimit(std::string_view text, Json& out, std::string& error) {
  // The parser itself is iterative; the limit protects the recursive walks after it.
  bool tooDeep = false;
  const typename Json::parser_callback_t limit = [&tooDeep](int depth, typename Json::parse_event_t event,
                                                            Json&) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (depth + 1 > JsonObjectMapper::kMaxDepth) tooDeep = true;
    }
    return !tooDeep;
  };
  try {
    out = Json::parse(text.begin(), text.end(), limit);
  } catch (const nlohmann::json::exception& e) {
    error = std::string("JSON: ") + e.what();
    return false;
  }
  if (tooDeep) {
    error = "JSON: nested deeper than " + std::to_string(JsonObjectMapper::kMaxDepth) + " levels";
    return false;
  }
  return true;
}

}  // namespace

bool JsonObjectMapper::ParseText(std::string_view text, nlohmann::json& out, std::string& error) {
  return ParseWithDepthLimit(text, out, error);
}

bool JsonObjectMapper::ParseText(std::string_view text, nlohmann::ordered_json& out, std::string& error) {
  return ParseWithDepthLimit(text, out, error);
}

}  // namespace fv::platform

/*
 * Holds the parts of the mapper that depend on no record type: parsing text, building the paths
 * and problem lines a read collects, and converting floats for writing. Both ParseText overloads
 * share one template that measures nesting before parsing, so text that is too deep never becomes
 * a tree.
 */
#include "platform/serialization/json_object_mapper.h"

#include <algorithm>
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

// Prints the fewest digits that identify the float, then parses them as a double; 32 characters
// hold the longest such form.
double FloatForJson(float value) {
  // Infinity and NaN have no decimal digits to shorten and pass through unchanged.
  if (!std::isfinite(value)) return static_cast<double>(value);
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double shortest = 0.0;
  std::from_chars(text.data(), written.ptr, shortest);
  return shortest;
}

}  // namespace json_mapper_detail

namespace {

// The deepest nesting of objects and arrays in `text` (strings skipped). A parser callback
// could count it too, but costs a call per value; one scan of the bytes is far cheaper.
int NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      // Stray closers can take this below zero; the parser refuses such text afterwards.
      --depth;
    }
  }
  return deepest;
}

template <class Json>
bool ParseWithDepthLimit(std::string_view text, Json& out, std::string& error, int maxDepth) {
  // A depth equal to the limit passes: "[[1]]" measures 2 and is accepted with maxDepth 2.
  if (NestingDepth(text) > maxDepth) {
    error = "JSON: nested deeper than " + std::to_string(maxDepth) + " levels";
    return false;
  }
  // A failed parse throws before the assignment, so the caller's tree stays as it was.
  try {
    out = Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    error = std::string("JSON: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace

bool JsonObjectMapper::ParseText(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
  return ParseWithDepthLimit(text, out, error, maxDepth);
}

bool JsonObjectMapper::ParseText(std::string_view text, nlohmann::ordered_json& out, std::string& error,
                                 int maxDepth) {
  return ParseWithDepthLimit(text, out, error, maxDepth);
}

}  // namespace fv::platform

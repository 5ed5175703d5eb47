#include "platform/assets/json_util.h"

namespace fv::platform {

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
  // The parser itself is iterative; the depth cap protects the recursive walks after it.
  int depth = 0;
  bool tooDeep = false;
  const nlohmann::json::parser_callback_t limit =
      [&depth, &tooDeep](int d, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start ||
            event == nlohmann::json::parse_event_t::array_start) {
          depth = d + 1;
          if (depth > kMaxJsonDepth) tooDeep = true;
        }
        return !tooDeep;
      };
  try {
    out = nlohmann::json::parse(text.begin(), text.end(), limit);
  } catch (const nlohmann::json::exception& e) {
    error = std::string("JSON: ") + e.what();
    return false;
  }
  if (tooDeep) {
    error = "JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  return true;
}

bool IsObjectWithOnly(const nlohmann::json& doc, const std::string& key, std::string& error) {
  if (!doc.is_object() || !doc.contains(key)) {
    error = "the document is not an object with \"" + key + "\"";
    return false;
  }
  for (const auto& item : doc.items()) {
    if (item.key() != key) {
      error = "unknown field \"" + item.key() + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace fv::platform

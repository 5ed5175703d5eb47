/*
 * Parses asset JSON under a fixed nesting cap and checks that a document has exactly one expected
 * top-level field.
 */
#include "platform/assets/json_util.h"

#include "platform/serialization/json_object_mapper.h"

namespace fv::platform {

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
  return JsonObjectMapper::ParseText(text, out, error, kMaxJsonDepth);
}

bool IsObjectWithOnly(const nlohmann::json& doc, const std::string& key, std::string& error) {
  if (!doc.is_object() || !doc.contains(key)) {
    error = "the document is not an object with \"" + key + "\"";
    return false;
  }
  // The key is known to be present here; {"roots": [], "x": 1} still fails, naming "x".
  for (const auto& item : doc.items()) {
    if (item.key() != key) {
      error = "unknown field \"" + item.key() + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace fv::platform

/*
 * Checks JSON values one at a time and converts them for the components' ApplyFields methods.
 * CheckFieldNames vets the whole object first, then a reader handles each value, usually through
 * ReadOptional, which passes the "Type.field" label used in the error. Readers write `out` only on
 * success and `error` only on failure, so a refused field keeps its previous value.
 */
#include "platform/ui/ui_fields.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace fv::platform {

bool CheckFieldNames(const nlohmann::json& fields, std::initializer_list<std::string_view> known,
                     std::string_view type, std::string& error) {
  // An empty object passes, but null or an array is refused here, before items() is walked.
  if (!fields.is_object()) {
    error = std::string(type) + " fields must be an object";
    return false;
  }
  for (const auto& item : fields.items()) {
    // The match is exact and case-sensitive, and the first unknown name ends the check.
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      error = std::string(type) + " has no field \"" + item.key() + "\"";
      return false;
    }
  }
  return true;
}

bool ReadVector2(const nlohmann::json& value, std::string_view what, Vector2& out, std::string& error) {
  // The type tests run before get<float>(), which throws on a value that isn't a number.
  if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
    const float x = value[0].get<float>();
    const float y = value[1].get<float>();
    // Tested after the conversion, because a number that fits a double, such as 1e39, is infinite
    // as a float.
    if (std::isfinite(x) && std::isfinite(y)) {
      out = Vector2(x, y);
      return true;
    }
  }
  error = std::string(what) + " must be two finite numbers";
  return false;
}

bool ReadColor(const nlohmann::json& value, std::string_view what, Color& out, std::string& error) {
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    // Alpha starts at 1, so [1, 0.5, 0] reads as opaque. Values outside 0..1 are accepted here.
    float c[4] = {1, 1, 1, 1};
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Once `ok` is false the && chain stops, so later elements are never converted.
      ok = ok && value[i].is_number() && std::isfinite(value[i].get<float>());
      if (ok) c[i] = value[i].get<float>();
    }
    if (ok) {
      out = Color(c[0], c[1], c[2], c[3]);
      return true;
    }
  }
  error = std::string(what) + " must be a colour [r, g, b] or [r, g, b, a]";
  return false;
}

bool ReadFloat(const nlohmann::json& value, std::string_view what, float& out, std::string& error) {
  if (value.is_number() && std::isfinite(value.get<float>())) {
    out = value.get<float>();
    return true;
  }
  error = std::string(what) + " must be a finite number";
  return false;
}

bool ReadInt(const nlohmann::json& value, std::string_view what, int& out, std::string& error) {
  // Goes by how the number is stored: 3 is accepted, while 3.0 is parsed as floating point and
  // refused.
  if (value.is_number_integer()) {
    out = value.get<int>();
    return true;
  }
  error = std::string(what) + " must be a whole number";
  return false;
}

bool ReadBool(const nlohmann::json& value, std::string_view what, bool& out, std::string& error) {
  // Numbers don't stand in for booleans: 0 and 1 are refused.
  if (value.is_boolean()) {
    out = value.get<bool>();
    return true;
  }
  error = std::string(what) + " must be true or false";
  return false;
}

bool ReadString(const nlohmann::json& value, std::string_view what, std::string& out, std::string& error) {
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  error = std::string(what) + " must be a text";
  return false;
}

}  // namespace fv::platform

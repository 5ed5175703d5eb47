#pragma once
// Reading interface components' content fields (docs/content-format.md): every reader
// refuses a malformed or non-finite value with an error naming the field.

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/color.h"
#include "platform/math/vector2.h"

namespace fv::platform {

// False with `error` set when `fields` has a name that is not in `known`: a misspelt field
// would otherwise be dropped without a word.
bool CheckFieldNames(const nlohmann::json& fields, std::initializer_list<std::string_view> known,
                     std::string_view type, std::string& error);
bool ReadVector2(const nlohmann::json& value, std::string_view what, Vector2& out, std::string& error);
// [r, g, b] or [r, g, b, a], 0..1.
bool ReadColor(const nlohmann::json& value, std::string_view what, Color& out, std::string& error);
bool ReadFloat(const nlohmann::json& value, std::string_view what, float& out, std::string& error);
bool ReadInt(const nlohmann::json& value, std::string_view what, int& out, std::string& error);
bool ReadBool(const nlohmann::json& value, std::string_view what, bool& out, std::string& error);
bool ReadString(const nlohmann::json& value, std::string_view what, std::string& out, std::string& error);

// Reads `fields[key]` into `out` with `read` when present; true when absent.
template <class T, class R>
bool ReadOptional(const nlohmann::json& fields, const char* key, std::string_view type, T& out, R read,
                  std::string& error);

}  // namespace fv::platform

#include <nlohmann/json.hpp>

namespace fv::platform {
template <class T, class R>
bool ReadOptional(const nlohmann::json& fields, const char* key, std::string_view type, T& out, R read,
                  std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  return read(*it, std::string(type) + "." + key, out, error);
}
}  // namespace fv::platform

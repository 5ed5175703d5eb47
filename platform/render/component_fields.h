#pragma once
// Reading component fields from content (docs/content-format.md) for the camera and the
// physics components: each reader leaves the value alone when the key is absent and fails
// with an error naming "<Type>.<field>" when the value has another form. Numbers must be
// finite: a NaN smuggled in through content is refused like one from a script.

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform::fields {

// False when `fields` is not an object or has a name outside `known`.
bool CheckNames(const nlohmann::json& fields, std::initializer_list<std::string_view> known, std::string_view type,
                std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, float& out, std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, int& out, std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, bool& out, std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Vector2& out, std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Vector3& out, std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Rect& out, std::string& error);
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, std::string& out, std::string& error);
// [r, g, b, a] (or [r, g, b] with alpha 1).
bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Color& out, std::string& error);

}  // namespace fv::platform::fields

/*
 * Turns a component's JSON fields into typed values, refusing bad input with a message that names
 * the type and the key. `CheckNames` vets the object as a whole, then one `Read` overload per
 * value type fetches a single key. An absent key counts as success and leaves `out` alone, so the
 * caller's default stands. On a refusal `out` is also unchanged, and `error` is written only then.
 * `Read` can't tell a misspelt key from an absent one, nor a non-object from an empty one, so
 * `CheckNames` has to run as well to catch these.
 */
#include "platform/render/component_fields.h"

#include <cmath>
#include <cstddef>

namespace fv::platform::fields {
namespace {

// Returns false in every case, so a reader can set the message and leave in one statement.
bool Fail(std::string_view type, const char* key, const char* what, std::string& error) {
  error = std::string(type) + "." + key + " must be " + what;
  return false;
}

// `count` finite numbers in an array.
bool Numbers(const nlohmann::json& v, std::size_t count, float* out) {
  if (!v.is_array() || v.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!v[i].is_number()) return false;
    const double d = v[i].get<double>();
    if (!std::isfinite(d)) return false;
    // Written before the later elements are checked, so a failure can leave `out` half filled;
    // callers pass a local array and copy it on success.
    out[i] = static_cast<float>(d);
  }
  return true;
}

}  // namespace

bool CheckNames(const nlohmann::json& fields, std::initializer_list<std::string_view> known, std::string_view type,
                std::string& error) {
  if (!fields.is_object()) {
    error = std::string(type) + " fields must be an object";
    return false;
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    bool found = false;
    // An empty object passes, as there is no name to look up.
    for (std::string_view k : known) found = found || k == it.key();
    if (!found) {
      error = std::string(type) + " has no field \"" + it.key() + "\"";
      return false;
    }
  }
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, float& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  // The type test comes first because `get<double>` throws on a value that is not a number. Whole
  // numbers are accepted too.
  if (!it->is_number() || !std::isfinite(it->get<double>())) return Fail(type, key, "a finite number", error);
  out = static_cast<float>(it->get<double>());
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, int& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  // Goes by how the number is stored: 3 passes, 3.0 is refused.
  if (!it->is_number_integer()) return Fail(type, key, "a whole number", error);
  const auto v = it->get<long long>();
  // The range joins signed and unsigned 32-bit, so a bit mask may be written either way.
  if (v < -2147483648LL || v > 4294967295LL) return Fail(type, key, "a 32-bit number", error);
  // Keeps the low 32 bits: 4294967295 and -1 both give -1, a mask with all bits set.
  out = static_cast<int>(static_cast<unsigned int>(v & 0xffffffffLL));
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, bool& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  // 0 and 1 are refused, not converted.
  if (!it->is_boolean()) return Fail(type, key, "true or false", error);
  out = it->get<bool>();
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Vector2& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  float v[2];
  if (!Numbers(*it, 2, v)) return Fail(type, key, "two finite numbers", error);
  out = {v[0], v[1]};
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Vector3& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  float v[3];
  if (!Numbers(*it, 3, v)) return Fail(type, key, "three finite numbers", error);
  out = {v[0], v[1], v[2]};
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Rect& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  float v[4];
  if (!Numbers(*it, 4, v)) return Fail(type, key, "four finite numbers [x, y, width, height]", error);
  out = Rect(v[0], v[1], v[2], v[3]);
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, std::string& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  if (!it->is_string()) return Fail(type, key, "a text", error);
  out = it->get<std::string>();
  return true;
}

bool Read(const nlohmann::json& fields, std::string_view type, const char* key, Color& out, std::string& error) {
  auto it = fields.find(key);
  if (it == fields.end()) return true;
  // The alpha of 1 survives when three numbers are given: [1, 0, 0] reads as (1, 0, 0, 1).
  float v[4] = {0, 0, 0, 1};
  if (!(it->is_array() && it->size() == 3 && Numbers(*it, 3, v)) && !Numbers(*it, 4, v)) {
    return Fail(type, key, "a colour [r, g, b, a]", error);
  }
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

}  // namespace fv::platform::fields

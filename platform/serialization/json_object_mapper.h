#pragma once
// The engine's JSON object mapper: records to and from JSON trees through their member
// descriptions (json_members.h).
//
// Reading follows the engine mapper's rules:
// - members are found by their key, exactly (case counts); keys the record does not
//   describe are ignored;
// - an absent member, or one whose value is null, keeps the value the record already has
//   (its default for a new record); a std::optional member is emptied by null;
// - enumerations are integers of their underlying type; the engine's value types are
//   objects {x, y, z}; lists are JSON arrays (a list member is replaced, not appended to);
//   string-keyed maps are JSON objects; records nest;
// - integers take JSON integers (or a float with no fraction) within their range, floats
//   any number, strings only strings, bools only bools; a value of another kind keeps the
//   member as it was and is reported.
// Every mismatch is reported as a problem naming the member's path ("PlatformData[1].Platform:
// expected an integer") and reading goes on, so one bad value never costs the rest.
// Nesting deeper than `kMaxDepth` is reported and not read.
//
// Writing gives an object of every member in description order (an ordered tree such as
// nlohmann::ordered_json keeps that order), enumerations as integers, floats as the shortest
// decimal that reads back the same float.
//
// `Json` is nlohmann::json or nlohmann::ordered_json. Any thread; no state.

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/serialization/container_traits.h"
#include "platform/serialization/json_members.h"

namespace fv::platform {

// What a read could not take, one line per member ("path: what was wrong").
struct JsonReadResult {
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
  // The problems joined with "; " (empty when none).
  std::string Summary() const;
};

namespace json_mapper_detail {

using container_traits::IsJsonTree;
using container_traits::IsOptional;
using container_traits::IsStringMap;
using container_traits::IsVector;

// "Parent.member", "Parent[3]", "member" at the top.
std::string MemberPath(std::string_view parent, std::string_view key);
std::string IndexPath(std::string_view parent, std::size_t index);
void Report(JsonReadResult& result, std::string_view path, std::string_view what);
// The float written as the double whose shortest text is the float's shortest text, so
// 0.1f is written "0.1", not "0.10000000149011612".
double FloatForJson(float value);

// `value` as a T. A value just beyond the largest T that rounds to it (the shortest text of
// the largest float reads back a little above it) is that largest T; beyond, false.
template <class T>
bool NarrowFloat(double value, T& out) {
  if constexpr (std::same_as<T, float>) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double kHalfUlp = 10141204801825835211973625643008.0;  // 2^103, half a step at the top
    if (std::isfinite(value) && std::abs(value) > kMax) {
      if (std::abs(value) >= kMax + kHalfUlp) return false;
      value = value > 0 ? kMax : -kMax;
    }
  }
  out = static_cast<T>(value);
  return true;
}

template <class T>
constexpr bool KeysAreUnique() {
  constexpr auto members = JsonMembersOf(std::type_identity<T>{});
  return std::apply(
      [](const auto&... member) {
        const std::string_view keys[] = {member.key...};
        const std::size_t count = sizeof...(member);
        for (std::size_t i = 0; i < count; ++i) {
          for (std::size_t j = i + 1; j < count; ++j) {
            if (keys[i] == keys[j]) return false;
          }
        }
        return true;
      },
      members);
}

template <class T>
concept Mappable =
    std::same_as<T, bool> || std::is_arithmetic_v<T> || std::is_enum_v<T> || std::same_as<T, std::string> ||
    IsVector<T>::value || IsOptional<T>::value || IsStringMap<T>::value || IsJsonTree<T>::value ||
    JsonDescribed<T>;

}  // namespace json_mapper_detail

class JsonObjectMapper {
 public:
  static constexpr int kMaxDepth = 64;

  // Reads `json` (an object for a record) into `out`, which keeps what the JSON does not set.
  template <class T, class Json>
  static JsonReadResult Read(const Json& json, T& out) {
    JsonReadResult result;
    ReadValue(json, out, std::string_view{}, 0, result);
    return result;
  }

  // Parses `text` and reads it into `out`. False with `error` when the text is not JSON or
  // any member was reported (`out` then holds what could be read).
  template <class T>
  static bool ReadText(std::string_view text, T& out, std::string& error) {
    nlohmann::ordered_json json;
    if (!ParseText(text, json, error)) return false;
    JsonReadResult result = Read(json, out);
    if (!result.ok()) {
      error = result.Summary();
      return false;
    }
    return true;
  }

  // The JSON tree of `value`.
  template <class Json = nlohmann::ordered_json, class T>
  static Json Write(const T& value) {
    return WriteValue<Json>(value);
  }
  // `Write` as text; `indent` < 0 writes one line.
  template <class T>
  static std::string WriteText(const T& value, int indent = -1) {
    return Write<nlohmann::ordered_json>(value).dump(indent);
  }

  // JSON text into a tree, refusing nesting deeper than `maxDepth` levels (the one nesting
  // check of every JSON text the system parses into a tree: the parser is iterative, the
  // limit protects the recursive walks after it).
  static bool ParseText(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = kMaxDepth);
  static bool ParseText(std::string_view text, nlohmann::ordered_json& out, std::string& error,
                        int maxDepth = kMaxDepth);

 private:
  template <class T, class Json>
  static void ReadValue(const Json& json, T& out, std::string_view path, int depth, JsonReadResult& result) {
    using namespace json_mapper_detail;
    static_assert(Mappable<T>, "the JSON object mapper cannot map this member type");
    if constexpr (IsJsonTree<T>::value) {
      out = T(json);
    } else if constexpr (std::same_as<T, bool>) {
      if (json.is_boolean()) {
        out = json.template get<bool>();
      } else {
        Report(result, path, "expected true or false");
      }
    } else if constexpr (std::is_enum_v<T>) {
      std::underlying_type_t<T> raw{};
      if (ReadInteger(json, raw)) {
        out = static_cast<T>(raw);
      } else {
        Report(result, path, "expected an integer (enumeration)");
      }
    } else if constexpr (std::is_integral_v<T>) {
      if (!ReadInteger(json, out)) Report(result, path, "expected an integer within range");
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!json.is_number()) {
        Report(result, path, "expected a number");
        return;
      }
      T narrowed{};
      if (!NarrowFloat(json.template get<double>(), narrowed)) {
        Report(result, path, "number out of range");
        return;
      }
      out = narrowed;
    } else if constexpr (std::same_as<T, std::string>) {
      if (json.is_string()) {
        out = json.template get<std::string>();
      } else {
        Report(result, path, "expected a string");
      }
    } else if constexpr (IsOptional<T>::value) {
      if (json.is_null()) {
        out.reset();
        return;
      }
      typename T::value_type value = out.value_or(typename T::value_type{});
      ReadValue(json, value, path, depth, result);
      out = std::move(value);
    } else if constexpr (IsVector<T>::value) {
      if (!json.is_array()) {
        Report(result, path, "expected a list");
        return;
      }
      if (depth >= kMaxDepth) {
        Report(result, path, "nested too deep");
        return;
      }
      T list;
      list.reserve(json.size());
      std::size_t index = 0;
      for (const auto& element : json) {
        typename T::value_type value{};
        if (!element.is_null()) ReadValue(element, value, IndexPath(path, index), depth + 1, result);
        list.push_back(std::move(value));
        ++index;
      }
      out = std::move(list);
    } else if constexpr (IsStringMap<T>::value) {
      if (!json.is_object()) {
        Report(result, path, "expected an object (map)");
        return;
      }
      if (depth >= kMaxDepth) {
        Report(result, path, "nested too deep");
        return;
      }
      T map;
      for (const auto& item : json.items()) {
        typename T::mapped_type value{};
        if (!item.value().is_null()) {
          ReadValue(item.value(), value, MemberPath(path, item.key()), depth + 1, result);
        }
        map.insert_or_assign(item.key(), std::move(value));
      }
      out = std::move(map);
    } else {
      static_assert(KeysAreUnique<T>(), "two members of a record share one JSON key");
      if (!json.is_object()) {
        Report(result, path, "expected an object");
        return;
      }
      if (depth >= kMaxDepth) {
        Report(result, path, "nested too deep");
        return;
      }
      ForEachJsonMember<T>([&](const auto& member) {
        using Member = std::remove_cvref_t<decltype(member)>;
        if constexpr (Member::kReadable) {
          const auto it = json.find(member.key);
          if (it == json.end()) return;
          if (it->is_null() && !IsOptional<typename Member::ValueType>::value &&
              !IsJsonTree<typename Member::ValueType>::value) {
            return;
          }
          const std::string memberPath = MemberPath(path, member.key);
          if constexpr (requires { member.pointer; }) {
            ReadValue(*it, out.*member.pointer, memberPath, depth + 1, result);
          } else {
            typename Member::ValueType value = member.Get(out);
            ReadValue(*it, value, memberPath, depth + 1, result);
            member.Set(out, std::move(value));
          }
        }
      });
    }
  }

  template <class I, class Json>
  static bool ReadInteger(const Json& json, I& out) {
    if (json.is_number_unsigned()) {
      const auto value = json.template get<std::uint64_t>();
      if (value > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
      out = static_cast<I>(value);
      return true;
    }
    if (json.is_number_integer()) {
      const auto value = json.template get<std::int64_t>();
      if (!std::in_range<I>(value)) return false;
      out = static_cast<I>(value);
      return true;
    }
    if (json.is_number_float()) {
      const double value = json.template get<double>();
      // Only whole numbers well inside 64 bits; a fraction is never cut silently.
      if (!(std::abs(value) < 9.0e15) || std::trunc(value) != value) return false;
      const auto whole = static_cast<std::int64_t>(value);
      if (!std::in_range<I>(whole)) return false;
      out = static_cast<I>(whole);
      return true;
    }
    return false;
  }

  template <class Json, class T>
  static Json WriteValue(const T& value) {
    using namespace json_mapper_detail;
    static_assert(Mappable<T>, "the JSON object mapper cannot map this member type");
    if constexpr (IsJsonTree<T>::value) {
      return Json(value);
    } else if constexpr (std::same_as<T, bool> || std::is_integral_v<T>) {
      return Json(value);
    } else if constexpr (std::is_enum_v<T>) {
      return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::same_as<T, float>) {
      return Json(FloatForJson(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      return Json(static_cast<double>(value));
    } else if constexpr (std::same_as<T, std::string>) {
      return Json(value);
    } else if constexpr (IsOptional<T>::value) {
      return value ? WriteValue<Json>(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
      Json list = Json::array();
      for (const auto& element : value) list.push_back(WriteValue<Json>(element));
      return list;
    } else if constexpr (IsStringMap<T>::value) {
      Json map = Json::object();
      for (const auto& [key, element] : value) map[key] = WriteValue<Json>(element);
      return map;
    } else {
      static_assert(KeysAreUnique<T>(), "two members of a record share one JSON key");
      Json object = Json::object();
      ForEachJsonMember<T>([&](const auto& member) {
        object[std::string(member.key)] = WriteValue<Json>(member.Get(value));
      });
      return object;
    }
  }
};

}  // namespace fv::platform

#pragma once
// ObjParser: typed objects to and from generic JSON trees (insertion-ordered), by the member
// descriptions of platform/serialization/json_members.h. The JSON key of a member is the key
// its description gives (a member renamed by its SDK's JSON field name is described under
// that name; one whose field name is empty under its own name in lower case).
//
// Reading fills a new T from a tree with the lenient conversions SDK replies need: texts to
// numbers and booleans, numbers to texts, whole numbers between widths. Absent members and
// null values keep the constructor's value. Writing gives an object of every member, in
// description order (read-only properties are left out). Values are written in an invariant
// form that reads back the same value: numbers as the shortest text that round-trips,
// enumerations as numbers, dates as ISO 8601 text, lists as arrays. Older texts that wrote
// enumerations, dates and 16-bit integers as (empty) maps of their members still read, as the
// type's default value.
//
// Failures throw: a text that is no number for a numeric member (FormatException), a number
// beyond its member (std::out_of_range), a value of a kind that does not convert
// (std::invalid_argument), nesting deeper than `kMaxDepth` (std::length_error). Callers that
// read stored data catch and log. Any thread; no state.

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/serialization/container_traits.h"
#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/util/date_util.h"
#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin {

class ObjParser {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr int kMaxDepth = 64;

  // The JSON text read into a tree: an object or an array gives the T read from it; null, a
  // scalar or unreadable text gives nullopt.
  template <class T>
  static std::optional<T> ParseObj(std::string_view json) {
    Json tree;
    std::string error;
    if (!platform::JsonObjectMapper::ParseText(json, tree, error)) return std::nullopt;
    if (!tree.is_object() && !tree.is_array()) return std::nullopt;
    T value{};
    Read(tree, value, 0);
    return value;
  }
  template <class T>
  static std::optional<T> ParseObj(const std::string& json) {
    return ParseObj<T>(std::string_view(json));
  }
  template <class T>
  static std::optional<T> ParseObj(const char* json) {
    return ParseObj<T>(std::string_view(json));
  }
  // The T read from a tree (any kind).
  template <class T>
  static T ParseObj(const Json& data) {
    T value{};
    if (!data.is_null()) Read(data, value, 0);
    return value;
  }

  // The tree of `obj`: an object of its members, or of its entries for a map.
  template <class T>
  static Json ToDic(const T& obj) {
    return Write(obj, 0);
  }
  // The text of `ToDic(obj)`.
  template <class T>
  static std::string ToJson(const T& obj) {
    return ToDic(obj).dump();
  }

  // ISO 8601 text of a date-time: "yyyy-MM-ddTHH:mm:ss[.ffffff]" and "Z" for UTC readings,
  // the local offset ("+01:00") for local ones.
  static std::string DateToIso(const DateTime& value);
  // Reads `DateToIso`'s forms (and the forms DateUtil::StringToDate reads); an offset gives a
  // local reading of that instant. Throws FormatException otherwise.
  static DateTime DateFromIso(std::string_view text);

 private:
  [[noreturn]] static void Mismatch(std::string_view expected, const Json& got);
  static void CheckDepth(int depth);
  // Texts read as numbers: white space around, a sign, digits (and for floats a fraction
  // and an exponent), in the invariant form.
  static std::int64_t IntegerFromText(std::string_view text);
  static double FloatFromText(std::string_view text);
  static bool BoolFromText(std::string_view text);
  static std::string NumberText(const Json& number);
  static Json FloatJson(double value, bool single);

  template <class I>
  static I CheckedInteger(long double value) {
    if (!(value >= static_cast<long double>(std::numeric_limits<I>::min()) &&
          value <= static_cast<long double>(std::numeric_limits<I>::max()))) {
      throw std::out_of_range("Value was either too large or too small for its integer member.");
    }
    return static_cast<I>(value);
  }

  template <class I>
  static I ReadInteger(const Json& json) {
    if (json.is_number_unsigned()) {
      const auto v = json.template get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        throw std::out_of_range("Value was either too large or too small for its integer member.");
      }
      return static_cast<I>(v);
    }
    if (json.is_number_integer()) {
      const auto v = json.template get<std::int64_t>();
      if (!std::in_range<I>(v)) {
        throw std::out_of_range("Value was either too large or too small for its integer member.");
      }
      return static_cast<I>(v);
    }
    // Fractions round to the nearest whole number, halves to even.
    if (json.is_number_float()) return CheckedInteger<I>(std::nearbyint(static_cast<long double>(json.template get<double>())));
    if (json.is_string()) {
      const std::int64_t v = IntegerFromText(json.template get_ref<const std::string&>());
      if (!std::in_range<I>(v)) {
        throw std::out_of_range("Value was either too large or too small for its integer member.");
      }
      return static_cast<I>(v);
    }
    if (json.is_boolean()) return static_cast<I>(json.template get<bool>() ? 1 : 0);
    Mismatch("an integer", json);
  }

  template <class T>
  static void Read(const Json& json, T& out, int depth) {
    if constexpr (platform::container_traits::IsJsonTree<T>::value) {
      out = T(json);
    } else if constexpr (platform::container_traits::IsOptional<T>::value) {
      if (json.is_null()) {
        out.reset();
        return;
      }
      typename T::value_type value{};
      Read(json, value, depth);
      out = std::move(value);
    } else if constexpr (std::same_as<T, bool>) {
      if (json.is_boolean()) {
        out = json.template get<bool>();
      } else if (json.is_number()) {
        out = json.template get<double>() != 0.0;
      } else if (json.is_string()) {
        out = BoolFromText(json.template get_ref<const std::string&>());
      } else {
        Mismatch("a boolean", json);
      }
    } else if constexpr (std::is_enum_v<T>) {
      // Older texts wrote enumerations as maps of their (no) members: the default value.
      if (json.is_object()) {
        out = T{};
      } else {
        out = static_cast<T>(ReadInteger<std::underlying_type_t<T>>(json));
      }
    } else if constexpr (std::is_integral_v<T>) {
      if (json.is_object() && json.empty()) {
        out = T{};  // the older map form of 16-bit integers
      } else {
        out = ReadInteger<T>(json);
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      double value = 0.0;
      if (json.is_number()) {
        value = json.template get<double>();
      } else if (json.is_string()) {
        value = FloatFromText(json.template get_ref<const std::string&>());
      } else if (json.is_boolean()) {
        value = json.template get<bool>() ? 1.0 : 0.0;
      } else {
        Mismatch("a number", json);
      }
      T narrowed{};
      if (!platform::json_mapper_detail::NarrowFloat(value, narrowed)) {
        throw std::out_of_range("Value was either too large or too small for its number member.");
      }
      out = narrowed;
    } else if constexpr (std::same_as<T, std::string>) {
      if (json.is_string()) {
        out = json.template get<std::string>();
      } else if (json.is_number()) {
        out = NumberText(json);
      } else if (json.is_boolean()) {
        out = json.template get<bool>() ? "True" : "False";
      } else {
        Mismatch("a text", json);
      }
    } else if constexpr (std::same_as<T, DateTime>) {
      if (json.is_string()) {
        out = DateFromIso(json.template get_ref<const std::string&>());
      } else if (json.is_object()) {
        out = DateTime{};  // the older map form
      } else {
        Mismatch("a date text", json);
      }
    } else if constexpr (platform::container_traits::IsVector<T>::value) {
      if (!json.is_array()) Mismatch("a list", json);
      CheckDepth(depth);
      T list;
      list.reserve(json.size());
      for (const Json& element : json) {
        typename T::value_type value{};
        if (!element.is_null()) Read(element, value, depth + 1);
        list.push_back(std::move(value));
      }
      out = std::move(list);
    } else if constexpr (platform::container_traits::IsMap<T>::value) {
      if (!json.is_object()) Mismatch("a map", json);
      CheckDepth(depth);
      T map;
      for (const auto& item : json.items()) {
        typename T::key_type key{};
        Read(Json(item.key()), key, depth + 1);
        typename T::mapped_type value{};
        if (!item.value().is_null()) Read(item.value(), value, depth + 1);
        // A key repeated after conversion fails, as adding it twice does.
        if (!map.emplace(std::move(key), std::move(value)).second) {
          throw std::invalid_argument("An item with the same key has already been added: " + item.key());
        }
      }
      out = std::move(map);
    } else {
      static_assert(platform::JsonDescribed<T>, "ObjParser cannot map this type");
      if (!json.is_object()) Mismatch("an object", json);
      CheckDepth(depth);
      platform::ForEachJsonMember<T>([&](const auto& member) {
        using Member = std::remove_cvref_t<decltype(member)>;
        if constexpr (Member::kReadable) {
          const auto it = json.find(member.key);
          if (it == json.end() || it->is_null()) return;
          typename Member::ValueType value = member.Get(out);
          Read(*it, value, depth + 1);
          member.Set(out, std::move(value));
        }
      });
    }
  }

  template <class T>
  static Json Write(const T& value, int depth) {
    if constexpr (platform::container_traits::IsJsonTree<T>::value) {
      return Json(value);
    } else if constexpr (platform::container_traits::IsOptional<T>::value) {
      return value ? Write(*value, depth) : Json(nullptr);
    } else if constexpr (std::same_as<T, bool> || std::is_integral_v<T>) {
      return Json(value);
    } else if constexpr (std::is_enum_v<T>) {
      return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      return FloatJson(static_cast<double>(value), std::same_as<T, float>);
    } else if constexpr (std::same_as<T, std::string>) {
      return Json(value);
    } else if constexpr (std::same_as<T, DateTime>) {
      return Json(DateToIso(value));
    } else if constexpr (platform::container_traits::IsVector<T>::value) {
      CheckDepth(depth);
      Json list = Json::array();
      for (const auto& element : value) list.push_back(Write(element, depth + 1));
      return list;
    } else if constexpr (platform::container_traits::IsMap<T>::value) {
      CheckDepth(depth);
      Json map = Json::object();
      for (const auto& [key, element] : value) {
        const Json keyJson = Write(key, depth + 1);
        map[keyJson.is_string() ? keyJson.template get<std::string>() : keyJson.dump()] = Write(element, depth + 1);
      }
      return map;
    } else {
      static_assert(platform::JsonDescribed<T>, "ObjParser cannot map this type");
      static_assert(platform::json_mapper_detail::KeysAreUnique<T>(), "two members share one JSON key");
      CheckDepth(depth);
      Json object = Json::object();
      platform::ForEachJsonMember<T>([&](const auto& member) {
        using Member = std::remove_cvref_t<decltype(member)>;
        if constexpr (Member::kReadable) object[std::string(member.key)] = Write(member.Get(value), depth + 1);
      });
      return object;
    }
  }
};

}  // namespace fv::QNSDK::Plugin

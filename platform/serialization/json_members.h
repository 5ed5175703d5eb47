#pragma once
// Compile-time member descriptions of record types: which members a record has in its JSON
// form, in declaration order, each with its JSON key. The JSON object mapper
// (json_object_mapper.h) reads and writes records through them.
//
// A record type is described by a function found by argument-dependent lookup, declared
// next to the type (in its namespace):
//
//   struct AppPlatformData { AppPlatform Platform{}; std::string AppID; };
//   constexpr auto JsonMembersOf(std::type_identity<AppPlatformData>) {
//     using fv::platform::JsonField;
//     return fv::platform::JsonMembers(JsonField("Platform", &AppPlatformData::Platform),
//                                      JsonField("AppID", &AppPlatformData::AppID));
//   }
//
// `JsonField` names a data member; `JsonProperty` a getter and a setter (member functions or
// callables taking the record), for values a record keeps behind accessors. A property
// without a setter is written but never read. Keys are the names as they stand in the JSON
// text (usually the member's own name, exactly).
//
// The engine's value types (Vector2, Vector3, Vector4, Quaternion as {x, y, z[, w]}, Color as
// {r, g, b, a}) are described here.

#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

namespace fv::platform {

template <class Owner, class T>
struct JsonFieldMember {
  using OwnerType = Owner;
  using ValueType = T;
  static constexpr bool kReadable = true;
  static constexpr bool kWritable = true;

  std::string_view key;
  T Owner::*pointer;

  const T& Get(const Owner& owner) const { return owner.*pointer; }
  void Set(Owner& owner, T&& value) const { owner.*pointer = std::move(value); }
};

// `Getter` is invocable with `const Owner&`; `Setter` with `Owner&` and the value, or is
// std::nullptr_t for a property that is only written out.
template <class Owner, class Getter, class Setter>
struct JsonPropertyMember {
  using OwnerType = Owner;
  using ValueType = std::remove_cvref_t<std::invoke_result_t<const Getter&, const Owner&>>;
  static constexpr bool kReadable = !std::is_same_v<Setter, std::nullptr_t>;
  static constexpr bool kWritable = true;

  std::string_view key;
  Getter getter;
  Setter setter;

  ValueType Get(const Owner& owner) const { return std::invoke(getter, owner); }
  void Set(Owner& owner, ValueType&& value) const
    requires(kReadable)
  {
    std::invoke(setter, owner, std::move(value));
  }
};

template <class Owner, class T>
constexpr JsonFieldMember<Owner, T> JsonField(std::string_view key, T Owner::*pointer) {
  return {key, pointer};
}

template <class Owner, class Getter, class Setter>
constexpr JsonPropertyMember<Owner, Getter, Setter> JsonProperty(std::string_view key, Getter getter,
                                                                 Setter setter) {
  return {key, getter, setter};
}

// A property that is written out only (no setter).
template <class Owner, class Getter>
constexpr JsonPropertyMember<Owner, Getter, std::nullptr_t> JsonReadOnlyProperty(std::string_view key,
                                                                                 Getter getter) {
  return {key, getter, nullptr};
}

// The description itself: the members in declaration order.
template <class... Members>
constexpr std::tuple<Members...> JsonMembers(Members... members) {
  return std::tuple<Members...>(members...);
}

// True for a type with a member description.
template <class T>
concept JsonDescribed = requires { JsonMembersOf(std::type_identity<T>{}); };

// Calls `visit(member)` for every member of T's description, in order.
template <JsonDescribed T, class Visit>
void ForEachJsonMember(Visit&& visit) {
  static constexpr auto kMembers = JsonMembersOf(std::type_identity<T>{});
  std::apply([&visit](const auto&... member) { (visit(member), ...); }, kMembers);
}

// The engine's value types.
constexpr auto JsonMembersOf(std::type_identity<Vector2>) {
  return JsonMembers(JsonField("x", &Vector2::x), JsonField("y", &Vector2::y));
}
constexpr auto JsonMembersOf(std::type_identity<Vector3>) {
  return JsonMembers(JsonField("x", &Vector3::x), JsonField("y", &Vector3::y), JsonField("z", &Vector3::z));
}
constexpr auto JsonMembersOf(std::type_identity<Vector4>) {
  return JsonMembers(JsonField("x", &Vector4::x), JsonField("y", &Vector4::y), JsonField("z", &Vector4::z),
                     JsonField("w", &Vector4::w));
}
constexpr auto JsonMembersOf(std::type_identity<Quaternion>) {
  return JsonMembers(JsonField("x", &Quaternion::x), JsonField("y", &Quaternion::y),
                     JsonField("z", &Quaternion::z), JsonField("w", &Quaternion::w));
}
constexpr auto JsonMembersOf(std::type_identity<Color>) {
  return JsonMembers(JsonField("r", &Color::r), JsonField("g", &Color::g), JsonField("b", &Color::b),
                     JsonField("a", &Color::a));
}

}  // namespace fv::platform

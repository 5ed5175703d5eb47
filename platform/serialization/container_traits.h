#pragma once
// What kind of container a member type is, for the mappers that walk member descriptions
// (the JSON object mapper and the SDK's ObjParser).

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace fv::platform::container_traits {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Any std::map.
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

// A std::map keyed by std::string.
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

// nlohmann::json or nlohmann::ordered_json (a member kept as a tree).
template <class T>
struct IsJsonTree : nlohmann::detail::is_basic_json<T> {};

}  // namespace fv::platform::container_traits

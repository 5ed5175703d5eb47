#pragma once
// Hash map keyed by text that enumerates its entries in insertion order: the script-facing
// maps hand their keys to scripts in the order they were loaded, and callers rely on it.
//
// Lookups are hashed (searchable with a `std::string_view`); iteration walks the entries in
// the order their keys were first inserted (replacing a value keeps the key's place). `erase`
// keeps the order of the others and costs O(n). Iteration hands out the entries themselves:
// change values through it, never keys (the index would no longer find them). Not
// synchronised.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/containers/string_key_map.h"

namespace fv {

template <class V>
class OrderedStringMap {
 public:
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedStringMap() = default;
  explicit OrderedStringMap(std::size_t capacity) { reserve(capacity); }
  // Entries in the given order; a repeated key keeps its first place and its last value.
  OrderedStringMap(std::initializer_list<std::pair<std::string, V>> entries) {
    reserve(entries.size());
    for (const auto& [key, value] : entries) insert_or_assign(key, value);
  }

  std::size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  void reserve(std::size_t n) {
    m_Entries.reserve(n);
    m_Index.reserve(n);
  }
  void clear() {
    m_Entries.clear();
    m_Index.clear();
  }

  bool contains(std::string_view key) const { return m_Index.find(key) != m_Index.end(); }

  // The value stored under `key`, or null.
  V* find(std::string_view key) {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
  }
  const V* find(std::string_view key) const {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
  }

  // Inserts at the end, or replaces the value in place; true when the key is new.
  template <class U>
  bool insert_or_assign(std::string_view key, U&& value) {
    if (V* v = find(key)) {
      *v = std::forward<U>(value);
      return false;
    }
    m_Index.emplace(std::string(key), m_Entries.size());
    m_Entries.emplace_back(std::string(key), std::forward<U>(value));
    return true;
  }

  // The value under `key`, inserting a default one at the end when absent.
  V& operator[](std::string_view key) {
    if (V* v = find(key)) return *v;
    m_Index.emplace(std::string(key), m_Entries.size());
    return m_Entries.emplace_back(std::string(key), V{}).second;
  }

  // True when the key was present.
  bool erase(std::string_view key) {
    auto it = m_Index.find(key);
    if (it == m_Index.end()) return false;
    const std::size_t at = it->second;
    m_Index.erase(it);
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < m_Entries.size(); ++i) m_Index.find(m_Entries[i].first)->second = i;
    return true;
  }

  iterator begin() { return m_Entries.begin(); }
  iterator end() { return m_Entries.end(); }
  const_iterator begin() const { return m_Entries.begin(); }
  const_iterator end() const { return m_Entries.end(); }

 private:
  std::vector<value_type> m_Entries;  // in insertion order
  StringKeyMap<std::size_t> m_Index;  // key -> position in m_Entries
};

}  // namespace fv

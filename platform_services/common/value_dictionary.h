#pragma once
// The facades' "map of text to value": unique text keys in insertion order, each holding a
// `BoxedValue`. Order is kept because the receiving services and the printed SDK lines show
// parameters in the order the caller gave them; replacing a key's value keeps its place,
// removing a key closes the gap.
//
// Lookups are linear: these maps hold a handful of event parameters, where a scan beats any
// index. Plain data, no locking.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform_services/common/boxed_value.h"

namespace fv::services {

class ValueDictionary {
 public:
  struct Entry {
    std::string key;
    BoxedValue value;
    bool operator==(const Entry& other) const = default;
  };

  ValueDictionary() = default;
  // Entries in the given order; a repeated key keeps its first place and its last value.
  ValueDictionary(std::initializer_list<Entry> entries);

  // Sets `key` to `value`: a new key goes last, an existing key keeps its place.
  void Set(std::string_view key, BoxedValue value);
  // Adds `key` last; false (and no change) when the key is already there.
  bool Add(std::string_view key, BoxedValue value);
  // Removes `key`; false when it was not there.
  bool Remove(std::string_view key);
  void Clear() { m_Entries.clear(); }

  // The value under `key`, or nullptr.
  const BoxedValue* Find(std::string_view key) const;
  BoxedValue* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  std::size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  const std::vector<Entry>& entries() const { return m_Entries; }
  auto begin() const { return m_Entries.begin(); }
  auto end() const { return m_Entries.end(); }

  bool operator==(const ValueDictionary& other) const = default;

  // A JSON object of the entries in order (see BoxedValue::ToJson).
  std::string ToJson() const;
  void AppendJson(std::string& out) const;

 private:
  std::vector<Entry> m_Entries;
};

}  // namespace fv::services

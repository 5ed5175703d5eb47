#pragma once
// The containers that carry data between native code and the scripts: lists of loaded asset
// names, task error lists, progress records, point lists, asset and transform tables.
//
// Each list is a `std::vector` of its element and each map an `OrderedStringMap` (a hash map
// that enumerates in insertion order) of its value, so native code uses them like any
// vector or map; the extra members are the names scripts call (`engine/containers/script_containers_lua.h`
// registers them). They hold no logic beyond those members.
//
//   StringList errors;
//   errors.AddItem("a.x");
//   errors.GetItemEx(1);   // "a.x": 1-based, for scripts
//
// Values versus sharing: native code may keep them by value (a task's error list) or in a
// `std::shared_ptr` (what scripts are handed; scripts and native code then share one
// instance). Every container is a `SysObject`, so one can be the sender of a task event.
//
// Threads: not synchronised. A worker that fills one (an error list) hands it over only
// when its task has finished.

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/containers/ordered_string_map.h"
#include "engine/core/sys_object.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv {

namespace script_containers_detail {
// Throws std::out_of_range naming the position and the valid range.
[[noreturn]] void ThrowOutOfRange(const char* list, long long index, std::size_t count, int firstIndex);
}  // namespace script_containers_detail

// ---- lists -------------------------------------------------------------------------------

// The common members of the lists. Self is the concrete list (for `shared_from_this`).
template <class T, class Self>
class ScriptList : public std::vector<T>, public SysObject, public std::enable_shared_from_this<Self> {
 public:
  using std::vector<T>::vector;
  ScriptList() = default;

  // Appends.
  void AddItem(T item) { this->push_back(std::move(item)); }
  int GetItemCount() const { return static_cast<int>(this->size()); }
  // 0-based; an index outside 0..count-1 throws std::out_of_range.
  const T& GetItem(int i) const { return (*this)[Check(i, 0)]; }

 protected:
  std::size_t Check(long long i, int firstIndex) const {
    const long long at = i - firstIndex;
    if (at < 0 || static_cast<std::size_t>(at) >= this->size()) {
      script_containers_detail::ThrowOutOfRange(Self::kName, i, this->size(), firstIndex);
    }
    return static_cast<std::size_t>(at);
  }
};

class StringList : public ScriptList<std::string, StringList> {
 public:
  static constexpr const char* kName = "StringList";
  using ScriptList::ScriptList;
  // The element at 1-based position `i` (element i - 1); outside 1..count throws
  // std::out_of_range.
  const std::string& GetItemEx(int i) const { return (*this)[Check(i, 1)]; }
};

class IntList : public ScriptList<int, IntList> {
 public:
  static constexpr const char* kName = "IntList";
  using ScriptList::ScriptList;
};

class FloatList : public ScriptList<float, FloatList> {
 public:
  static constexpr const char* kName = "FloatList";
  using ScriptList::ScriptList;
};

class Vector2List : public ScriptList<platform::Vector2, Vector2List> {
 public:
  static constexpr const char* kName = "Vector2List";
  using ScriptList::ScriptList;
  using ScriptList::AddItem;
  void AddItem(float x, float y) { emplace_back(x, y); }
};

class Vector3List : public ScriptList<platform::Vector3, Vector3List> {
 public:
  static constexpr const char* kName = "Vector3List";
  using ScriptList::ScriptList;
  using ScriptList::AddItem;
  void AddItem(float x, float y, float z) { emplace_back(x, y, z); }
};
// A callback taking a list of points (a found path).
using ACTION_VECTOR3LIST = platform::Action<std::shared_ptr<Vector3List>>;

// Values of any kind (what scripts put in arrives as the binding's kinds: std::int64_t,
// double, std::string, bool, a LuaRef for tables and functions, or a shared native object).
class ObjectList : public ScriptList<std::any, ObjectList> {
 public:
  static constexpr const char* kName = "ObjectList";
  using ScriptList::ScriptList;
};

// Engine objects, held weakly: a destroyed object reads as null and keeps its place.
class UObjectList : public ScriptList<platform::Ref<platform::Object>, UObjectList> {
 public:
  static constexpr const char* kName = "UObjectList";
  using ScriptList::ScriptList;
  // The object at 0-based `i` (null once destroyed); out of range throws std::out_of_range.
  platform::Object* GetItem(int i) const { return (*this)[Check(i, 0)].Get(); }
};

class USceneObjectList : public ScriptList<platform::Ref<platform::SceneObject>, USceneObjectList> {
 public:
  static constexpr const char* kName = "USceneObjectList";
  using ScriptList::ScriptList;
  platform::SceneObject* GetItem(int i) const { return (*this)[Check(i, 0)].Get(); }
  void ClearAll() { clear(); }
};

// ---- maps --------------------------------------------------------------------------------

// The common members of the text-keyed maps; keys enumerate in insertion order.
template <class V, class Self>
class ScriptMap : public OrderedStringMap<V>, public SysObject, public std::enable_shared_from_this<Self> {
 public:
  ScriptMap() = default;
  explicit ScriptMap(std::size_t capacity) : OrderedStringMap<V>(capacity) {}

  int GetCount() const { return static_cast<int>(this->size()); }
  // Whether the key is present (the name is the scripts').
  bool HasHey(std::string_view key) const { return this->contains(key); }
  // Inserts or replaces.
  void SetValue(std::string_view key, V value) { this->insert_or_assign(key, std::move(value)); }
  // Empties `keys`, then appends every key in order.
  void GetKeys(StringList& keys) const {
    keys.clear();
    for (const auto& entry : *this) keys.push_back(entry.first);
  }

 protected:
  // Appends (emptying neither) every key and its value, so equal positions belong together.
  template <class ValueList>
  void AppendKeyValues(StringList& keys, ValueList& values) const {
    keys.reserve(keys.size() + this->size());
    values.reserve(values.size() + this->size());
    for (const auto& [k, v] : *this) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
};

// Values of any kind; a missing key gives an empty std::any (nil to scripts). Progress
// records of asset loads are these, with "curNum" and "totalNum" as int.
class ObjectDictionary : public ScriptMap<std::any, ObjectDictionary> {
 public:
  // A free label for the map's user; nothing reads it.
  std::string name;

  std::any GetValue(std::string_view key) const {
    const std::any* v = find(key);
    return v ? *v : std::any();
  }
  void GetKeyValues(StringList& keys, ObjectList& values) const { AppendKeyValues(keys, values); }
  // A new map with the same pairs; shared native objects in it are shared, not copied.
  std::shared_ptr<ObjectDictionary> Copy() const { return std::make_shared<ObjectDictionary>(*this); }
};

// A missing key gives -1, so a stored -1 and a missing key read alike (`HasHey` tells them
// apart).
class StringIntDictionary : public ScriptMap<int, StringIntDictionary> {
 public:
  std::string name;
  int GetValue(std::string_view key) const {
    const int* v = find(key);
    return v ? *v : -1;
  }
  void GetKeyValues(StringList& keys, IntList& values) const { AppendKeyValues(keys, values); }
};

class StringFloatDictionary : public ScriptMap<float, StringFloatDictionary> {
 public:
  std::string name;
  float GetValue(std::string_view key) const {
    const float* v = find(key);
    return v ? *v : -1.0f;
  }
  void GetKeyValues(StringList& keys, FloatList& values) const { AppendKeyValues(keys, values); }
};

// A missing key gives nothing (nil to scripts).
class StringStringDictionary : public ScriptMap<std::string, StringStringDictionary> {
 public:
  std::string name;
  std::optional<std::string> GetValue(std::string_view key) const {
    const std::string* v = find(key);
    return v ? std::optional<std::string>(*v) : std::nullopt;
  }
  void GetKeyValues(StringList& keys, StringList& values) const { AppendKeyValues(keys, values); }
};

class StringObjectDictionary : public ScriptMap<std::any, StringObjectDictionary> {
 public:
  StringObjectDictionary() = default;
  explicit StringObjectDictionary(std::size_t capacity) : ScriptMap(capacity) {}
};

// Engine objects by name, held weakly (a destroyed object reads as null). An empty key
// counts as absent: `GetValue` gives null and `SetValue` does nothing.
class UObjectDictionary : public ScriptMap<platform::Ref<platform::Object>, UObjectDictionary> {
 public:
  bool HasHey(std::string_view key) const { return !key.empty() && contains(key); }
  platform::Object* GetValue(std::string_view key) const {
    const auto* v = key.empty() ? nullptr : find(key);
    return v ? v->Get() : nullptr;
  }
  void SetValue(std::string_view key, platform::Ref<platform::Object> value) {
    if (!key.empty()) insert_or_assign(key, std::move(value));
  }
  std::shared_ptr<StringList> GetAllKeys() const;
  std::shared_ptr<UObjectList> GetAllValues() const;
  void Clearup() { clear(); }
};

class UTransformDictionary : public ScriptMap<platform::Ref<platform::Transform>, UTransformDictionary> {
 public:
  bool HasHey(std::string_view key) const { return !key.empty() && contains(key); }
  platform::Transform* GetValue(std::string_view key) const {
    const auto* v = key.empty() ? nullptr : find(key);
    return v ? v->Get() : nullptr;
  }
  void SetValue(std::string_view key, platform::Ref<platform::Transform> value) {
    if (!key.empty()) insert_or_assign(key, std::move(value));
  }
  void ClearAll() { clear(); }
};

}  // namespace fv

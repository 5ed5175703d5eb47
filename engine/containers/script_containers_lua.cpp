/*
 * Makes the native list and map containers usable from Lua. Container types are first registered
 * as Lua senders, then bound as classes under the names scripts use. Two templates bind the
 * members that lists, and maps with GetKeys, have in common; a member peculiar to one class is
 * chained onto the LuaClass they return, and the remaining maps are bound by hand. The bound
 * lambdas mostly just forward to the container, adding checks where a script may pass nil or a
 * negative number.
 */
#include "engine/containers/script_containers_lua.h"

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/containers/script_containers.h"
#include "engine/lua/sys_object_lua.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {
namespace {

using platform::LuaClass;
using platform::LuaEnv;

// The list a map fills must be given: native code writes into it.
template <class L>
L& Needed(L* list, const char* what) {
  // Checked before the reference is formed, since a null pointer must not be dereferenced. For a
  // nil key list the text reads "StringList expected, got nil".
  if (!list) throw std::invalid_argument(std::string(what) + " expected, got nil");
  return *list;
}

// Members every list has; `Element` is what scripts add and get.
template <class L, class Element>
LuaClass<L> BindList(LuaEnv& env, std::string_view name) {
  LuaClass<L> c(env, name);
  // Each construction hands out a shared_ptr to a new, empty list. GetItem is declared
  // decltype(auto) so that a reference returned by the list stays a reference; plain auto would
  // copy the element.
  c.Constructor([] { return std::make_shared<L>(); })
      .Method("AddItem", [](L& list, Element item) { list.AddItem(std::move(item)); })
      .Method("GetItemCount", [](const L& list) { return list.GetItemCount(); })
      .Method("GetItem", [](const L& list, int i) -> decltype(auto) { return list.GetItem(i); })
      .Property("Count", [](const L& list) { return list.GetItemCount(); });
  // Handing the binder back lets the caller chain members that only its class has, such as
  // ClearAll.
  return c;
}

// Members of the maps with GetKeys and GetKeyValues.
template <class M, class Value, class ValueList>
LuaClass<M> BindKeyedMap(LuaEnv& env, std::string_view name) {
  LuaClass<M> c(env, name);
  // Field takes a member pointer, so a map bound through this template needs an accessible data
  // member called name. HasHey is the spelling scripts call; keep it as it stands.
  c.Constructor([] { return std::make_shared<M>(); })
      .Method("GetCount", [](const M& m) { return m.GetCount(); })
      .Method("HasHey", [](const M& m, std::string_view key) { return m.HasHey(key); })
      .Method("GetValue", [](const M& m, std::string_view key) { return m.GetValue(key); })
      .Method("SetValue", [](M& m, std::string_view key, Value value) { m.SetValue(key, std::move(value)); })
      .Method("GetKeys", [](const M& m, StringList* keys) { m.GetKeys(Needed(keys, "StringList")); })
      .Method("GetKeyValues",
              [](const M& m, StringList* keys, ValueList* values) {
                // Both arguments are evaluated before the call, so a nil value list raises the
                // error while the key list is still untouched. When both are nil, C++ does not fix
                // which of the two is reported.
                m.GetKeyValues(Needed(keys, "StringList"), Needed(values, ValueList::kName));
              })
      .Field("name", &M::name);
  return c;
}

}  // namespace

void BindScriptContainers(LuaEnv& env) {
  // Containers travel as the senders of asset-load callbacks (loaded names, progress).
  RegisterLuaSender<StringList>();
  RegisterLuaSender<IntList>();
  RegisterLuaSender<FloatList>();
  RegisterLuaSender<Vector2List>();
  RegisterLuaSender<Vector3List>();
  RegisterLuaSender<ObjectList>();
  RegisterLuaSender<UObjectList>();
  RegisterLuaSender<USceneObjectList>();
  RegisterLuaSender<ObjectDictionary>();
  RegisterLuaSender<StringIntDictionary>();
  RegisterLuaSender<StringFloatDictionary>();
  RegisterLuaSender<StringStringDictionary>();
  RegisterLuaSender<StringObjectDictionary>();
  RegisterLuaSender<UObjectDictionary>();
  RegisterLuaSender<UTransformDictionary>();

  // The explicit reference return type matters: without it the lambda would return a copy of the
  // string.
  BindList<StringList, std::string>(env, "StringList")
      .Method("GetItemEx", [](const StringList& list, int i) -> const std::string& { return list.GetItemEx(i); });
  BindList<IntList, int>(env, "IntList");
  BindList<FloatList, float>(env, "FloatList");
  // BindList has already bound an AddItem taking one Vector2; this one has the same name but takes
  // the coordinates as two numbers.
  BindList<Vector2List, platform::Vector2>(env, "Vector2List")
      .Method("AddItem", [](Vector2List& list, float x, float y) { list.AddItem(x, y); });
  BindList<Vector3List, platform::Vector3>(env, "Vector3List")
      .Method("AddItem", [](Vector3List& list, float x, float y, float z) { list.AddItem(x, y, z); });
  // std::any as the element type lets one list hold values of different types.
  BindList<ObjectList, std::any>(env, "ObjectList");
  BindList<UObjectList, platform::Object*>(env, "UObjectList");
  BindList<USceneObjectList, platform::SceneObject*>(env, "USceneObjectList")
      .Method("ClearAll", [](USceneObjectList& list) { list.ClearAll(); });

  // The third argument is the list type that receives the values. It has to match what the map's
  // GetKeyValues accepts, or the binding does not compile.
  BindKeyedMap<ObjectDictionary, std::any, ObjectList>(env, "ObjectDictionary")
      .Method("Copy", [](const ObjectDictionary& m) { return m.Copy(); });
  BindKeyedMap<StringIntDictionary, int, IntList>(env, "StringIntDictionary");
  BindKeyedMap<StringFloatDictionary, float, FloatList>(env, "StringFloatDictionary");
  BindKeyedMap<StringStringDictionary, std::string, StringList>(env, "StringStringDictionary");

  // Bound by hand because it exposes only its constructors and SetValue; scripts can fill this map
  // but get no reader for it here.
  LuaClass<StringObjectDictionary>(env, "StringObjectDictionary")
      .Constructor([] { return std::make_shared<StringObjectDictionary>(); })
      .Constructor([](int capacity) {
        // Must come before the cast: -1 converted to size_t wraps round to the largest value of
        // that type and would be taken as a huge capacity. Zero is accepted.
        if (capacity < 0) throw std::invalid_argument("capacity must not be negative");
        return std::make_shared<StringObjectDictionary>(static_cast<std::size_t>(capacity));
      })
      .Method("SetValue", [](StringObjectDictionary& m, std::string_view key, std::any value) {
        m.SetValue(key, std::move(value));
      });

  // An absent (nil) key counts like the empty key: absent.
  using Key = const std::optional<std::string>&;
  // Key is optional so that nil can reach the lambdas. Each tests it before dereferencing: HasHey
  // then answers false and GetValue null, without asking the map.
  LuaClass<UObjectDictionary>(env, "UObjectDictionary")
      .Constructor([] { return std::make_shared<UObjectDictionary>(); })
      .Method("GetCount", [](const UObjectDictionary& m) { return m.GetCount(); })
      .Method("GetAllKeys", [](const UObjectDictionary& m) { return m.GetAllKeys(); })
      .Method("GetAllValues", [](const UObjectDictionary& m) { return m.GetAllValues(); })
      .Method("HasHey", [](const UObjectDictionary& m, Key key) { return key && m.HasHey(*key); })
      .Method("GetValue", [](const UObjectDictionary& m, Key key) { return key ? m.GetValue(*key) : nullptr; })
      .Method("SetValue",
              [](UObjectDictionary& m, Key key, platform::Object* value) {
                // A nil key drops the write silently; no error reaches the script. A null value is
                // not filtered and goes on to the map.
                if (key) m.SetValue(*key, value);
              })
      .Method("Clearup", [](UObjectDictionary& m) { m.Clearup(); });
  // Follows the same nil-key rules as UObjectDictionary, with Transform pointers as values.
  LuaClass<UTransformDictionary>(env, "UTransformDictionary")
      .Constructor([] { return std::make_shared<UTransformDictionary>(); })
      .Method("GetCount", [](const UTransformDictionary& m) { return m.GetCount(); })
      .Method("ClearAll", [](UTransformDictionary& m) { m.ClearAll(); })
      .Method("HasHey", [](const UTransformDictionary& m, Key key) { return key && m.HasHey(*key); })
      .Method("GetValue", [](const UTransformDictionary& m, Key key) { return key ? m.GetValue(*key) : nullptr; })
      .Method("SetValue", [](UTransformDictionary& m, Key key, platform::Transform* value) {
        if (key) m.SetValue(*key, value);
      });
}

}  // namespace fv

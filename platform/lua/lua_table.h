#pragma once
// A native hold on a script table: read its fields, call its functions. This is how a
// script table implements a native interface: the native implementation keeps a LuaTable
// and forwards each virtual call to the function of the same name.
//
//   class ScriptFacade : public IFacade {
//    public:
//     explicit ScriptFacade(LuaTable t) : m_Table(std::move(t)) {}
//     bool OnCheck(int id) override { return m_Table.Call<bool>("OnCheck", id); }
//    private:
//     LuaTable m_Table;
//   };
//
// Reads are raw (no metamethods) and never raise; calls are protected like every native
// call into Lua (errors are reported with a traceback and give R{}). Main thread only,
// except copying and dropping (see LuaRef).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_stack.h"

namespace fv::platform {

class LuaTable {
 public:
  LuaTable() = default;
  explicit LuaTable(LuaRef ref) : m_Ref(std::move(ref)) {}

  explicit operator bool() const { return static_cast<bool>(m_Ref); }
  const LuaRef& Ref() const { return m_Ref; }
  bool operator==(const LuaTable& other) const { return m_Ref == other.m_Ref; }

  // The field converted to T, or nothing when it is absent or does not convert.
  template <class T>
  std::optional<T> Get(std::string_view key) const {
    lua_State* L = PushField(key);
    if (!L) return std::nullopt;
    T out{};
    const bool ok = !lua_isnil(L, -1) && LuaStack<T>::TryGet(L, -1, out);
    lua_pop(L, 2);
    if (!ok) return std::nullopt;
    return out;
  }
  bool Has(std::string_view key) const {
    lua_State* L = PushField(key);
    if (!L) return false;
    const bool has = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return has;
  }
  // Sets a field (raw). False when the VM is gone.
  template <class T>
  bool Set(std::string_view key, const T& value) const {
    lua_State* L = m_Ref.State();
    if (!L || !m_Ref.Push(L)) return false;
    lua_pushlstring(L, key.data(), key.size());
    LuaStack<T>::Push(L, value);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return true;
  }

  // Calls table.key(table, args...), the method form scripts write as table:key(...).
  // Gives R{} when the field is not a function (nothing is reported) or the call fails
  // (reported).
  template <class R = void, class... A>
  R Call(std::string_view key, const A&... args) const {
    auto fn = Get<Func<R, LuaTable, A...>>(key);
    if (!fn || !*fn) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    return (*fn)(*this, args...);
  }
  // Calls table.key(args...) without the table as first argument.
  template <class R = void, class... A>
  R CallField(std::string_view key, const A&... args) const {
    auto fn = Get<Func<R, A...>>(key);
    if (!fn || !*fn) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    return (*fn)(args...);
  }

 private:
  // Pushes the table and its field; nullptr (nothing pushed) when empty or the VM is gone.
  lua_State* PushField(std::string_view key) const {
    lua_State* L = m_Ref.State();
    if (!L || !m_Ref.Push(L)) return nullptr;
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    return L;
  }

  LuaRef m_Ref;
};

template <>
struct LuaStack<LuaTable> {
  static std::string_view Name() { return "table"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static bool TryGet(lua_State* L, int i, LuaTable& out) {
    if (lua_type(L, i) != LUA_TTABLE) return false;
    out = LuaTable(LuaRef(L, i));
    return true;
  }
  static LuaTable Get(lua_State* L, int i, int argn, const char* fn) { return LuaCheck<LuaTable>(L, i, argn, fn); }
  static void Push(lua_State* L, const LuaTable& t) {
    if (!t.Ref().Push(L)) lua_pushnil(L);
  }
};

// Any script value, held.
template <>
struct LuaStack<LuaRef> {
  static std::string_view Name() { return "any value"; }
  static bool Is(lua_State*, int) { return true; }
  static bool TryGet(lua_State* L, int i, LuaRef& out) {
    out = LuaRef(L, i);
    return true;
  }
  static LuaRef Get(lua_State* L, int i, int, const char*) { return LuaRef(L, i); }
  static void Push(lua_State* L, const LuaRef& r) {
    if (!r.Push(L)) lua_pushnil(L);
  }
};

}  // namespace fv::platform

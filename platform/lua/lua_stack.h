#pragma once
// How native values cross the Lua stack. `LuaStack<T>` is the one place that says what a
// script value must be to become a T and how a T appears to scripts:
//
//   Is(L, i)            does the value fit T (used to pick an overload); raises nothing
//   TryGet(L, i, out)   converts without raising (results of script calls, table fields)
//   Get(L, i, argn, fn) converts an argument, raising "bad argument #argn to 'fn' (...)"
//   Push(L, value)      pushes one value
//   Name()              what scripts are told was expected ("number", "Transform", ...)
//
// Numbers, booleans, strings, enums (as integers), std::optional (nil for none),
// std::vector (a sequence table), std::map / std::unordered_map (a table of pairs),
// std::any (whatever it holds), and native classes (userdata; see lua_class.h) are covered
// here; delegates and table references add theirs in lua_delegate.h and lua_table.h.
// Conversions never run metamethods (raw table access), so TryGet and Push raise nothing
// but memory errors.

#include <any>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/lua/lua_runtime.h"

namespace fv::platform {

template <class T, class Enable = void>
struct LuaStack;

// Shared argument check: TryGet, else a message naming what was expected.
template <class T>
T LuaCheck(lua_State* L, int index, int argn, const char* fn) {
  T out{};
  if (!LuaStack<T>::TryGet(L, index, out)) LuaArgError(L, index, argn, fn, LuaStack<T>::Name());
  return out;
}

// ---- booleans, numbers, enums ----------------------------------------------------------

template <>
struct LuaStack<bool> {
  static std::string_view Name() { return "boolean"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  // nil reads as false, as a condition in Lua would.
  static bool TryGet(lua_State* L, int i, bool& out) {
    const int t = lua_type(L, i);
    if (t != LUA_TBOOLEAN && t != LUA_TNIL && t != LUA_TNONE) return false;
    out = lua_toboolean(L, i) != 0;
    return true;
  }
  static bool Get(lua_State* L, int i, int argn, const char* fn) { return LuaCheck<bool>(L, i, argn, fn); }
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string_view Name() { return "integer"; }
  static bool Is(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    int ok = 0;
    lua_tointegerx(L, i, &ok);
    return ok != 0;
  }
  static bool TryGet(lua_State* L, int i, T& out) {
    if (lua_type(L, i) != LUA_TNUMBER && lua_type(L, i) != LUA_TSTRING) return false;
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, i, &ok);
    if (!ok || !InRange(v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  static T Get(lua_State* L, int i, int argn, const char* fn) {
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, i, &ok);
    if (ok && InRange(v)) return static_cast<T>(v);
    if (lua_type(L, i) == LUA_TNUMBER) {
      LuaArgError(L, i, argn, fn, ok ? "integer in range" : "number with an integer value");
    }
    LuaArgError(L, i, argn, fn, Name());
  }
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }

 private:
  static bool InRange(lua_Integer v) {
    if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_signed_v<T>) {
      using L = std::numeric_limits<T>;
      if constexpr (std::is_signed_v<T>) {
        return v >= static_cast<lua_Integer>(L::min()) && v <= static_cast<lua_Integer>(L::max());
      } else {
        return v >= 0 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(L::max());
      }
    } else {
      return v >= 0;  // unsigned 64-bit: negative values do not fit
    }
  }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string_view Name() { return "number"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static bool TryGet(lua_State* L, int i, T& out) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(L, i, &ok);
    if (!ok) return false;
    out = static_cast<T>(v);
    return true;
  }
  static T Get(lua_State* L, int i, int argn, const char* fn) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(L, i, &ok);
    if (!ok) [[unlikely]]
      LuaArgError(L, i, argn, fn, Name());
    return static_cast<T>(v);
  }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

// Enums cross as their integer values; LuaEnum (lua_class.h) gives scripts the names.
template <class T>
struct LuaStack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static std::string_view Name() { return "integer"; }
  static bool Is(lua_State* L, int i) { return LuaStack<U>::Is(L, i); }
  static bool TryGet(lua_State* L, int i, T& out) {
    U u{};
    if (!LuaStack<U>::TryGet(L, i, u)) return false;
    out = static_cast<T>(u);
    return true;
  }
  static T Get(lua_State* L, int i, int argn, const char* fn) { return static_cast<T>(LuaStack<U>::Get(L, i, argn, fn)); }
  static void Push(lua_State* L, T v) { LuaStack<U>::Push(L, static_cast<U>(v)); }
};

// ---- strings ------------------------------------------------------------------------

// Numbers are accepted where text is expected, as Lua's own string functions do.
template <>
struct LuaStack<std::string> {
  static std::string_view Name() { return "string"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static bool TryGet(lua_State* L, int i, std::string& out) {
    const int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    out.assign(s, n);
    return true;
  }
  static std::string Get(lua_State* L, int i, int argn, const char* fn) { return LuaCheck<std::string>(L, i, argn, fn); }
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// A view into the Lua string: valid only while the value stays on the stack, so only for
// arguments of bound functions.
template <>
struct LuaStack<std::string_view> {
  static std::string_view Name() { return "string"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static bool TryGet(lua_State* L, int i, std::string_view& out) {
    const int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    out = std::string_view(s, n);
    return true;
  }
  static std::string_view Get(lua_State* L, int i, int argn, const char* fn) {
    return LuaCheck<std::string_view>(L, i, argn, fn);
  }
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct LuaStack<const char*> {
  static std::string_view Name() { return "string"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static bool TryGet(lua_State* L, int i, const char*& out) {
    const int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    out = lua_tostring(L, i);
    return true;
  }
  static const char* Get(lua_State* L, int i, int argn, const char* fn) { return LuaCheck<const char*>(L, i, argn, fn); }
  static void Push(lua_State* L, const char* v) {
    if (v) {
      lua_pushstring(L, v);
    } else {
      lua_pushnil(L);
    }
  }
};

template <>
struct LuaStack<std::nullptr_t> {
  static std::string_view Name() { return "nil"; }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i); }
  static bool TryGet(lua_State* L, int i, std::nullptr_t&) { return lua_isnoneornil(L, i); }
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// ---- optional and containers -----------------------------------------------------------

template <class T>
struct LuaStack<std::optional<T>> {
  static std::string_view Name() { return LuaStack<T>::Name(); }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || LuaStack<T>::Is(L, i); }
  static bool TryGet(lua_State* L, int i, std::optional<T>& out) {
    if (lua_isnoneornil(L, i)) {
      out.reset();
      return true;
    }
    T v{};
    if (!LuaStack<T>::TryGet(L, i, v)) return false;
    out = std::move(v);
    return true;
  }
  static std::optional<T> Get(lua_State* L, int i, int argn, const char* fn) {
    return LuaCheck<std::optional<T>>(L, i, argn, fn);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) {
      LuaStack<T>::Push(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
};

namespace lua_detail {
std::string ListName(std::string_view element);
std::string MapName(std::string_view key, std::string_view value);
[[noreturn]] void ElementError(lua_State* L, int argn, const char* fn, std::string_view expected,
                               std::string_view where, std::string_view got);
}  // namespace lua_detail

// A sequence table {v1, v2, ...} (keys 1..#t, read raw).
template <class T, class A>
struct LuaStack<std::vector<T, A>> {
  static std::string Name() { return lua_detail::ListName(LuaStack<T>::Name()); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static bool TryGet(lua_State* L, int i, std::vector<T, A>& out) { return Read(L, i, out, nullptr) == 0; }
  static std::vector<T, A> Get(lua_State* L, int i, int argn, const char* fn) {
    if (lua_type(L, i) != LUA_TTABLE) LuaArgError(L, i, argn, fn, Name());
    std::vector<T, A> out;
    std::string got;
    if (const lua_Integer bad = Read(L, i, out, &got)) {
      lua_detail::ElementError(L, argn, fn, Name(), "[" + std::to_string(bad) + "]", got);
    }
    return out;
  }
  static void Push(lua_State* L, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer k = 1;
    for (const auto& e : v) {
      LuaStack<T>::Push(L, e);
      lua_rawseti(L, -2, k++);
    }
  }

 private:
  // 0 on success, else the 1-based key of the first element that does not fit.
  static lua_Integer Read(lua_State* L, int i, std::vector<T, A>& out, std::string* got) {
    if (lua_type(L, i) != LUA_TTABLE) return -1;
    i = lua_absindex(L, i);
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, i));
    out.clear();
    out.reserve(static_cast<std::size_t>(n));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      T e{};
      const bool ok = LuaStack<T>::TryGet(L, -1, e);
      if (!ok && got) *got = LuaTypeName(L, -1);
      lua_pop(L, 1);
      if (!ok) return k;
      out.push_back(std::move(e));
    }
    return 0;
  }
};

// A table of key = value pairs.
template <class M>
struct LuaMapStack {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static std::string Name() { return lua_detail::MapName(LuaStack<K>::Name(), LuaStack<V>::Name()); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static bool TryGet(lua_State* L, int i, M& out) { return Read(L, i, out, nullptr, nullptr); }
  static M Get(lua_State* L, int i, int argn, const char* fn) {
    if (lua_type(L, i) != LUA_TTABLE) LuaArgError(L, i, argn, fn, Name());
    M out;
    std::string where;
    std::string got;
    if (!Read(L, i, out, &where, &got)) lua_detail::ElementError(L, argn, fn, Name(), where, got);
    return out;
  }
  static void Push(lua_State* L, const M& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      LuaStack<K>::Push(L, k);
      LuaStack<V>::Push(L, v);
      lua_rawset(L, -3);
    }
  }

 private:
  static bool Read(lua_State* L, int i, M& out, std::string* where, std::string* got) {
    if (lua_type(L, i) != LUA_TTABLE) return false;
    i = lua_absindex(L, i);
    out.clear();
    lua_pushnil(L);
    while (lua_next(L, i) != 0) {
      K k{};
      V v{};
      if (!LuaStack<K>::TryGet(L, -2, k)) {
        if (where) *where = "a key";
        if (got) *got = LuaTypeName(L, -2);
        lua_pop(L, 2);
        return false;
      }
      if (!LuaStack<V>::TryGet(L, -1, v)) {
        if (where) *where = "a value";
        if (got) *got = LuaTypeName(L, -1);
        lua_pop(L, 2);
        return false;
      }
      out.emplace(std::move(k), std::move(v));
      lua_pop(L, 1);
    }
    return true;
  }
};
template <class K, class V, class C, class A>
struct LuaStack<std::map<K, V, C, A>> : LuaMapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct LuaStack<std::unordered_map<K, V, H, E, A>> : LuaMapStack<std::unordered_map<K, V, H, E, A>> {};

// ---- native classes ----------------------------------------------------------------------

namespace lua_detail {
std::string UnregisteredName(const std::type_info& type);
[[noreturn]] void Unregistered(lua_State* L, const std::type_info& type);
}  // namespace lua_detail

template <class T>
std::string LuaClassName(lua_State* L) {
  const LuaClassInfo* cls = LuaFindClass<T>(L);
  return cls ? cls->name : lua_detail::UnregisteredName(typeid(T));
}

// The instance of class T at `index`, or nullptr (not a T, or destroyed). Raises nothing.
template <class T>
T* LuaToInstance(lua_State* L, int index) {
  const LuaClassInfo* cls = LuaFindClass<T>(L);
  LuaBox* box = cls ? LuaToBox(L, index) : nullptr;
  if (!box) return nullptr;
  if (box->cls == cls) [[likely]] {
    if (cls->kind == LuaKind::Object && LuaBoxIsDestroyed(box)) return nullptr;
    return static_cast<T*>(box->ptr);
  }
  return static_cast<T*>(LuaBoxCast(box, cls));
}

// The instance of class T at `index` for argument `argn`; raises when it is anything else.
template <class T>
T* LuaCheckInstance(lua_State* L, int index, int argn, const char* fn) {
  T* p = LuaToInstance<T>(L, index);
  if (!p) [[unlikely]]
    LuaArgError(L, index, argn, fn, LuaClassName<T>(L));
  return p;
}

// Pushes a native instance of class T as scripts should see it.
template <class T>
void LuaPushInstance(lua_State* L, T* p) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  const LuaClassInfo* cls = LuaFindClass<T>(L);
  if constexpr (std::is_base_of_v<Object, T>) {
    LuaPushObject(L, p, cls, p);
  } else {
    if (!cls) lua_detail::Unregistered(L, typeid(T));
    if (cls->kind == LuaKind::Value) {
      cls->copyValue(LuaPushValueBox(L, cls), p);
    } else if constexpr (requires { p->shared_from_this(); }) {
      std::shared_ptr<T> owner = std::static_pointer_cast<T>(p->shared_from_this());
      LuaPushShared(L, owner, p, cls);
    } else {
      LuaRaise(L, "a " + cls->name + " held by native code cannot be lent to scripts by pointer");
    }
  }
}

// Native classes by value: a copy (value classes), a shared copy (shared classes), or the
// object itself (engine objects).
template <class T, class Enable>
struct LuaStack {
  static_assert(std::is_class_v<T>, "no Lua conversion for this type");
  static constexpr bool kClassPath = true;
  static std::string Name() { return "class"; }
  static std::string NameIn(lua_State* L) { return LuaClassName<T>(L); }
  static bool Is(lua_State* L, int i) { return LuaToInstance<T>(L, i) != nullptr; }
  static bool TryGet(lua_State* L, int i, T& out)
    requires std::is_copy_assignable_v<T>
  {
    if (T* p = LuaToInstance<T>(L, i)) {
      out = *p;
      return true;
    }
    const LuaClassInfo* cls = LuaFindClass<T>(L);
    if (cls && cls->readRecord && lua_type(L, i) == LUA_TTABLE) return cls->readRecord(L, i, &out);
    return false;
  }
  static T Get(lua_State* L, int i, int argn, const char* fn)
    requires std::is_copy_constructible_v<T>
  {
    if (T* p = LuaToInstance<T>(L, i)) return *p;
    if constexpr (std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
      T out{};
      if (TryGet(L, i, out)) return out;
    }
    LuaArgError(L, i, argn, fn, NameIn(L));
  }
  static void Push(lua_State* L, const T& v) {
    const LuaClassInfo* cls = LuaFindClass<T>(L);
    if (!cls) lua_detail::Unregistered(L, typeid(T));
    if constexpr (std::is_base_of_v<Object, T>) {
      LuaPushInstance<T>(L, const_cast<T*>(&v));
    } else if constexpr (std::is_copy_constructible_v<T>) {
      if (cls->kind == LuaKind::Value) {
        cls->copyValue(LuaPushValueBox(L, cls), &v);
      } else {
        auto owner = std::make_shared<T>(v);
        T* raw = owner.get();
        LuaPushShared(L, std::move(owner), raw, cls);
      }
    } else {
      LuaRaise(L, "a " + cls->name + " cannot be copied to scripts");
    }
  }
};

// Pointers: nil (and a destroyed object) is nullptr.
template <class T>
struct LuaStack<T*, std::enable_if_t<std::is_class_v<T>>> {
  using U = std::remove_const_t<T>;
  static std::string Name() { return "class"; }
  static std::string NameIn(lua_State* L) { return LuaClassName<U>(L); }
  static bool Is(lua_State* L, int i) {
    return lua_isnoneornil(L, i) || LuaToInstance<U>(L, i) != nullptr || IsDestroyedInstance(L, i);
  }
  static bool TryGet(lua_State* L, int i, T*& out) {
    if (lua_isnoneornil(L, i) || IsDestroyedInstance(L, i)) {
      out = nullptr;
      return true;
    }
    out = LuaToInstance<U>(L, i);
    return out != nullptr;
  }
  static T* Get(lua_State* L, int i, int argn, const char* fn) {
    T* out = nullptr;
    if (!TryGet(L, i, out)) LuaArgError(L, i, argn, fn, NameIn(L));
    return out;
  }
  static void Push(lua_State* L, T* p) { LuaPushInstance<U>(L, const_cast<U*>(p)); }

 private:
  static bool IsDestroyedInstance(lua_State* L, int i) {
    const LuaBox* box = LuaToBox(L, i);
    return box && LuaBoxIsDestroyed(box) && LuaIsA(box->cls, LuaFindClass<U>(L));
  }
};

// Weak handles to engine objects; a destroyed object reads as an empty handle.
template <class T>
struct LuaStack<Ref<T>> {
  static std::string Name() { return "class"; }
  static std::string NameIn(lua_State* L) { return LuaClassName<T>(L); }
  static bool Is(lua_State* L, int i) { return LuaStack<T*>::Is(L, i); }
  static bool TryGet(lua_State* L, int i, Ref<T>& out) {
    T* p = nullptr;
    if (!LuaStack<T*>::TryGet(L, i, p)) return false;
    out = Ref<T>(p);
    return true;
  }
  static Ref<T> Get(lua_State* L, int i, int argn, const char* fn) { return Ref<T>(LuaStack<T*>::Get(L, i, argn, fn)); }
  static void Push(lua_State* L, const Ref<T>& r) { LuaPushInstance<T>(L, r.Get()); }
};

// Shared instances; a script table stands in for an interface class that allows it.
template <class T>
struct LuaStack<std::shared_ptr<T>> {
  static std::string Name() { return "class"; }
  static std::string NameIn(lua_State* L) { return LuaClassName<T>(L); }
  static bool Is(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return true;
    const LuaClassInfo* cls = LuaFindClass<T>(L);
    if (cls && cls->fromTable && lua_type(L, i) == LUA_TTABLE) return true;
    const LuaBox* box = LuaToBox(L, i);
    return box && box->cls->kind == LuaKind::Shared && LuaBoxCast(box, cls) != nullptr;
  }
  static bool TryGet(lua_State* L, int i, std::shared_ptr<T>& out);
  static std::shared_ptr<T> Get(lua_State* L, int i, int argn, const char* fn) {
    std::shared_ptr<T> out;
    if (!TryGet(L, i, out)) LuaArgError(L, i, argn, fn, NameIn(L));
    return out;
  }
  static void Push(lua_State* L, const std::shared_ptr<T>& p) {
    if (!p) {
      lua_pushnil(L);
      return;
    }
    if constexpr (std::is_base_of_v<Object, T>) {
      LuaPushInstance<T>(L, p.get());
    } else {
      const LuaClassInfo* cls = LuaFindClass<T>(L);
      if (!cls) lua_detail::Unregistered(L, typeid(T));
      LuaPushShared(L, std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p)),
                    const_cast<std::remove_const_t<T>*>(p.get()), cls);
    }
  }
};

template <class T>
bool LuaStack<std::shared_ptr<T>>::TryGet(lua_State* L, int i, std::shared_ptr<T>& out) {
  out.reset();
  if (lua_isnoneornil(L, i)) return true;
  const LuaClassInfo* cls = LuaFindClass<T>(L);
  if (!cls) return false;
  if (lua_type(L, i) == LUA_TTABLE) {
    if (!cls->fromTable) return false;
    out = std::static_pointer_cast<T>(cls->fromTable(L, i));
    return out != nullptr;
  }
  LuaBox* box = LuaToBox(L, i);
  if (!box || box->cls->kind != LuaKind::Shared) return false;
  void* p = LuaBoxCast(box, cls);
  if (!p) return false;
  out = std::shared_ptr<T>(static_cast<LuaSharedBox*>(box)->owner, static_cast<T*>(p));
  return true;
}

// ---- std::any: values whose type native code decides at run time ----------------------

// Pushes what the any holds when its type is known to the VM (numbers, strings, booleans,
// registered classes by value, pointer, Ref or shared_ptr); an empty any is nil.
void LuaPushAny(lua_State* L, const std::any& value);
// nil → empty; booleans, integers (std::int64_t), floats (double), strings (std::string);
// our userdata → what the class carries (Ref<T>, std::shared_ptr<T> or T); tables and
// functions → a LuaRef to them.
std::any LuaToAny(lua_State* L, int index);

template <>
struct LuaStack<std::any> {
  static std::string_view Name() { return "any value"; }
  static bool Is(lua_State*, int) { return true; }
  static bool TryGet(lua_State* L, int i, std::any& out) {
    out = LuaToAny(L, i);
    return true;
  }
  static std::any Get(lua_State* L, int i, int, const char*) { return LuaToAny(L, i); }
  static void Push(lua_State* L, const std::any& v) { LuaPushAny(L, v); }
};

// The expected-type name for messages; classes need the VM to know their script name.
template <class T>
std::string LuaExpectedName(lua_State* L) {
  if constexpr (requires { LuaStack<T>::NameIn(L); }) {
    return LuaStack<T>::NameIn(L);
  } else {
    return std::string(LuaStack<T>::Name());
  }
}

template <class T>
struct LuaIsTuple : std::false_type {};
template <class... T>
struct LuaIsTuple<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct LuaIsTuple<std::pair<A, B>> : std::true_type {};

// Pushes each value; a std::tuple (or pair) pushes its elements as separate results.
template <class T>
int LuaPushResult(lua_State* L, T&& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (LuaIsTuple<D>::value) {
    return std::apply([L](auto&&... e) { return (LuaPushResult(L, std::forward<decltype(e)>(e)) + ... + 0); },
                      std::forward<T>(value));
  } else {
    LuaStack<D>::Push(L, value);
    return 1;
  }
}

}  // namespace fv::platform

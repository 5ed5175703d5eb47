/*
 * Carries native values across the Lua boundary as userdata boxes, each tagged with its class
 * descriptor. Pushing an engine object or shared instance first looks in a registry cache, so a
 * cached instance comes back as the same userdata; value boxes are made fresh each time. On the
 * way back, LuaToBox proves a userdata is one of these boxes, and LuaBoxCast then walks the parent
 * chain to the wanted class. The error helpers all end in LuaRaise, which does not return.
 */
#include "platform/lua/lua_runtime.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <typeinfo>

#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_stack.h"

namespace fv::platform {

int LuaNextTypeIndex() {
  static std::atomic<int> next{0};
  return next++;
}

// Recognises a box by two matching marks: slot 1 of its metatable holds a light userdata equal to
// the box's own `cls`. Userdata made by other libraries fails this and gives null. The size is
// checked first so that `cls` is never read past the end of a smaller block.
LuaBox* LuaToBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  if (lua_rawlen(L, index) < sizeof(LuaBox)) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  const void* marker = lua_rawgeti(L, -1, 1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 2);
  auto* box = static_cast<LuaBox*>(lua_touserdata(L, index));
  return marker && box->cls == marker ? box : nullptr;
}

bool LuaIsA(const LuaClassInfo* cls, const LuaClassInfo* target) {
  if (!target) return false;
  for (; cls; cls = cls->parent) {
    if (cls == target) return true;
  }
  return false;
}

// Only Object boxes hold a `ref`, so the kind test must come before the downcast.
bool LuaBoxIsDestroyed(const LuaBox* box) {
  return box->cls->kind == LuaKind::Object && !static_cast<const LuaObjectBox*>(box)->ref.Get();
}

// Converts the pointer one parent at a time, because a base may sit at another address than the
// derived object. With C deriving from B and B from A, a C box asked for A applies C's toParent,
// then B's. Null means destroyed, unrelated, or a step without a converter.
void* LuaBoxCast(const LuaBox* box, const LuaClassInfo* target) {
  if (!target || LuaBoxIsDestroyed(box)) return nullptr;
  const LuaClassInfo* c = box->cls;
  void* p = box->ptr;
  while (c && c != target) {
    p = c->toParent ? c->toParent(p) : nullptr;
    c = c->parent;
  }
  return c ? p : nullptr;
}

std::string LuaTypeName(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNONE) return "no value";
  if (const LuaBox* box = LuaToBox(L, index)) {
    return LuaBoxIsDestroyed(box) ? "destroyed " + box->cls->name : box->cls->name;
  }
  return luaL_typename(L, index);
}

void LuaRaise(lua_State* L, std::string_view message) {
  luaL_where(L, 1);  // the script line that made the call, as Lua's own errors have
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  __builtin_unreachable();
}

// `index` is the stack slot whose type is reported and `argn` the number shown to the script; the
// two need not be equal.
void LuaArgError(lua_State* L, int index, int argn, const char* fn, std::string_view expected) {
  std::string m = "bad argument #" + std::to_string(argn) + " to '" + fn + "' (" + std::string(expected) +
                  " expected, got " + LuaTypeName(L, index) + ")";
  LuaRaise(L, m);
}

// Meaningful only inside a catch handler; with no exception in flight the type is null and the
// answer is false.
bool LuaIsLuaException() {
  // The C++ build of Lua throws a pointer to its internal jump record.
  const std::type_info* t = abi::__cxa_current_exception_type();
  return t && std::string_view(t->name()).find("lua_longjmp") != std::string_view::npos;
}

namespace {

void PushMetatable(lua_State* L, const LuaClassInfo* cls) { lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef); }

// Leaves the cache table's entry for `key` on top and the cache below it.
void PushCached(lua_State* L, int cacheRef) { lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef); }

}  // namespace

// Leaves exactly one value on the stack on every path: nil, the cached userdata, or a new box.
void LuaPushObject(lua_State* L, Object* object, const LuaClassInfo* staticClass, void* asStatic) {
  // A destroyed object that native code still points at reads as nil too.
  if (!object || !object->Anchor() || !object->Anchor()->object) {
    lua_pushnil(L);
    return;
  }
  LuaRuntime& rt = LuaRuntime::Of(L);
  const auto id = static_cast<lua_Integer>(object->GetInstanceID());
  PushCached(L, rt.objectCacheRef);
  if (lua_rawgeti(L, -1, id) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  // The most derived registered class, so scripts see every member the object has.
  const LuaClassInfo* cls = staticClass;
  void* ptr = asStatic;
  // `cls` and `ptr` must change together, since `ptr` has to point at the subobject `cls`
  // describes. A class without fromObject cannot supply that pointer, so the static class is kept.
  if (auto it = rt.classByType.find(typeid(*object)); it != rt.classByType.end() && it->second->fromObject) {
    cls = it->second;
    ptr = cls->fromObject(object);
  }
  if (!cls) {
    cls = rt.objectClass;
    ptr = object;
  }
  auto* box = static_cast<LuaObjectBox*>(lua_newuserdatauv(L, sizeof(LuaObjectBox), 0));
  box->cls = cls;
  box->ptr = ptr;
  // Constructed before the metatable is attached, so a finalizer there would never meet raw
  // memory.
  new (&box->ref) Ref<Object>(object);
  PushMetatable(L, cls);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  // The stack is cache, box, box copy, so -3 is the cache; the copy is consumed and the box
  // remains.
  lua_rawseti(L, -3, id);
  lua_remove(L, -2);
}

void LuaPushShared(lua_State* L, std::shared_ptr<void> owner, void* instance, const LuaClassInfo* cls) {
  LuaRuntime& rt = LuaRuntime::Of(L);
  PushCached(L, rt.sharedCacheRef);
  lua_pushlightuserdata(L, instance);
  if (lua_rawget(L, -2) == LUA_TUSERDATA) {
    // The cached userdata keeps the instance alive, so its address cannot have been reused.
    if (const LuaBox* box = LuaToBox(L, -1); box && box->cls == cls) {
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  auto* box = static_cast<LuaSharedBox*>(lua_newuserdatauv(L, sizeof(LuaSharedBox), 0));
  box->cls = cls;
  box->ptr = instance;
  new (&box->owner) std::shared_ptr<void>(std::move(owner));
  PushMetatable(L, cls);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, instance);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

// Returns storage that is not yet constructed; the caller must build the value in it. Box header
// and value share one allocation, the value starting `valueOffset` bytes in.
void* LuaPushValueBox(lua_State* L, const LuaClassInfo* cls) {
  auto* raw = static_cast<char*>(lua_newuserdatauv(L, cls->boxSize, 0));
  auto* box = reinterpret_cast<LuaBox*>(raw);
  box->cls = cls;
  box->ptr = raw + cls->valueOffset;
  PushMetatable(L, cls);
  lua_setmetatable(L, -2);
  return box->ptr;
}

// ---- std::any ----------------------------------------------------------------------------

void LuaPushAny(lua_State* L, const std::any& value) {
  if (!value.has_value()) {
    lua_pushnil(L);
    return;
  }
  const auto& pushers = LuaRuntime::Of(L).anyPushers;
  // The match is on the exact stored type: an any holding an int does not find a pusher for a
  // 64-bit integer.
  auto it = pushers.find(std::type_index(value.type()));
  if (it == pushers.end()) {
    LuaRaise(L, std::string("a value of native type ") + value.type().name() + " cannot be passed to scripts");
  }
  it->second(L, value);
}

std::any LuaToAny(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      // The number's subtype decides: 3 becomes a 64-bit integer, 3.0 a double.
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return std::string(s, n);
    }
    case LUA_TUSERDATA:
      if (const LuaBox* box = LuaToBox(L, index); box && box->cls->toAny) return box->cls->toAny(box);
      // Userdata that is no box, or whose class has no toAny, stays a script value held by
      // reference, as tables and functions do.
      return LuaRef(L, index);
    default:
      return LuaRef(L, index);
  }
}

namespace lua_detail {

void RaiseCppException(lua_State* L, const char* where, const char* what) {
  if (what) LuaRaise(L, std::string("C++ exception in '") + where + "': " + what);
  LuaRaise(L, std::string("C++ exception of unknown type in '") + where + "'");
}

std::string ListName(std::string_view element) { return "list of " + std::string(element); }
std::string MapName(std::string_view key, std::string_view value) {
  return "table of " + std::string(key) + " to " + std::string(value);
}
// Names the element at fault, e.g. expected "list of number", where "item 3", got "string" reads
// "(list of number expected, item 3 is string)".
void ElementError(lua_State* L, int argn, const char* fn, std::string_view expected, std::string_view where,
                  std::string_view got) {
  LuaRaise(L, "bad argument #" + std::to_string(argn) + " to '" + fn + "' (" + std::string(expected) +
                  " expected, " + std::string(where) + " is " + std::string(got) + ")");
}
std::string UnregisteredName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails; freeing the null buffer is then
  // harmless.
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}
void Unregistered(lua_State* L, const std::type_info& type) {
  LuaRaise(L, "native class " + UnregisteredName(type) + " is not registered with the VM");
}

}  // namespace lua_detail
}  // namespace fv::platform

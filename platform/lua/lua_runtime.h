#pragma once
// The binding layer's per-VM bookkeeping: which native classes a VM knows, how their
// userdata are laid out, and the shared helpers every bound call uses (argument errors,
// turning C++ exceptions into Lua errors). Internal to platform/lua: scripts never see it,
// and library code uses lua_class.h / lua_stack.h instead.
//
// Userdata layout. Every native instance a script holds is a full userdata that starts with
// a `LuaBox` (its class and a pointer to the instance as that class), followed by the
// holder of its kind:
//   - Object: a weak `Ref<Object>`; the instance pointer is valid only while the handle
//     reads as alive, so every access checks the handle first.
//   - Shared: a `std::shared_ptr<void>` that keeps the instance alive while scripts hold it.
//   - Value: the instance itself (a copy), for small value types such as Vector3, placed
//     after the box at the class's `valueOffset`.
// A class's metatable holds its `LuaClassInfo*` at integer key 1, which is how a userdata
// is recognised as ours before its box is read.

#include <lauxlib.h>
#include <lua.h>

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/lua/lua_ref.h"

namespace fv::platform {

class LuaEnv;
class LuaTable;

enum class LuaKind {
  Object,  // engine object, held weakly; reads as null once destroyed
  Shared,  // native instance kept alive by a shared_ptr while scripts hold it
  Value,   // small value copied into the userdata (vectors, colours, records of numbers)
};

struct LuaClassInfo;
class LuaProperty;

struct LuaBox {
  const LuaClassInfo* cls;
  void* ptr;  // the instance as `cls`'s type
};
struct LuaObjectBox : LuaBox {
  Ref<Object> ref;
};
struct LuaSharedBox : LuaBox {
  std::shared_ptr<void> owner;
};

struct LuaClassInfo {
  std::string name;  // as scripts spell it, e.g. "Bridge.Path"
  LuaKind kind = LuaKind::Shared;
  std::type_index type = typeid(void);
  const LuaClassInfo* parent = nullptr;
  void* (*toParent)(void*) = nullptr;  // this class's pointer → parent's pointer
  int metatableRef = LUA_NOREF;
  int membersRef = LUA_NOREF;  // name → method (function) or property (light userdata)
  int staticsRef = LUA_NOREF;  // the class table scripts see
  int staticPropsRef = LUA_NOREF;  // name → static property (light userdata)
  // Value kind: copies a value into a fresh userdata and destroys one.
  std::size_t boxSize = 0;
  std::size_t valueAlign = 1;
  std::size_t valueOffset = 0;
  void (*copyValue)(void* dst, const void* src) = nullptr;
  void (*destroyValue)(void* value) = nullptr;
  // A script table standing in for this (interface) class, when the class allows it.
  std::function<std::shared_ptr<void>(lua_State*, int index)> fromTable;
  // Reads a script table into a fresh value (records: global tables mapped onto structs).
  std::function<bool(lua_State*, int index, void* out)> readRecord;
  // Data members by script name, in registration order (records read them from tables).
  std::vector<std::pair<std::string, LuaProperty*>> fields;
  // Object kind: the object as this class's pointer.
  void* (*fromObject)(Object*) = nullptr;
  // What a userdata of this class becomes when native code takes it as std::any.
  std::any (*toAny)(const LuaBox*) = nullptr;
};

// A native property: get pushes one value for the instance at index 1; set reads the value
// at index 3 into the instance at index 1.
class LuaProperty {
 public:
  virtual ~LuaProperty() = default;
  virtual int Get(lua_State* L) = 0;
  virtual int Set(lua_State* L) = 0;
  // Fields only: converts the value at `index` into the field of `instance` without
  // raising (reading a script table into a record). False when the value does not fit.
  virtual bool Assign(lua_State* /*L*/, int /*index*/, void* /*instance*/) { return false; }
  std::string name;  // "Class.member", for messages
};

// A native callable bound under one name. `base` is the stack index of the first script
// argument (2 for methods, whose instance is at 1), `nargs` how many follow it.
class LuaBinding {
 public:
  virtual ~LuaBinding() = default;
  // Whether the arguments fit this overload (count and Lua types); raises nothing.
  virtual bool Matches(lua_State* L, int base, int nargs) const = 0;
  // Checks and converts the arguments, calls, pushes results; returns their count.
  virtual int Call(lua_State* L, int base, int nargs) = 0;
  // "(number, string)": the script types this overload takes, for messages.
  virtual std::string Signature(lua_State* L) const = 0;
  std::string name;  // "Class.Method"
  bool isMethod = false;
  // The C function that calls this binding alone (upvalue 1: the binding), when the binding
  // has one; it skips the virtual call of the generic entry.
  lua_CFunction entry = nullptr;
};

namespace lua_detail {
// Scripts reach a native event through a small handle that remembers its owner; this adds
// and removes handlers on the owner at stack index `owner` from the function at `fn`.
class EventAccess {
 public:
  virtual ~EventAccess() = default;
  virtual void Add(lua_State* L, int owner, int fn) = 0;
  virtual bool Remove(lua_State* L, int owner, int fn) = 0;
  std::string name;
};
}  // namespace lua_detail

// Per-VM state, reached from any lua_State of the VM through its extra space.
struct LuaRuntime {
  LuaEnv* env = nullptr;
  bool checkStack = false;
  int objectCacheRef = LUA_NOREF;  // weak-valued: instance id → userdata
  int sharedCacheRef = LUA_NOREF;  // weak-valued: instance address → userdata
  std::vector<std::unique_ptr<LuaClassInfo>> classes;
  std::vector<LuaClassInfo*> classByIndex;  // by LuaTypeIndex
  std::unordered_map<std::type_index, LuaClassInfo*> classByType;
  std::vector<std::unique_ptr<LuaBinding>> bindings;
  std::vector<std::unique_ptr<LuaProperty>> properties;
  std::vector<std::unique_ptr<lua_detail::EventAccess>> events;
  // Bindings sharing one name in one table, by (table, name); a call picks the first that fits.
  std::map<std::pair<const void*, std::string>, std::unique_ptr<std::vector<LuaBinding*>>> overloadSets;
  std::shared_ptr<LuaReleaseQueue> releases;
  const LuaClassInfo* objectClass = nullptr;  // the base of every engine object
  // Pushers for values carried type-erased (std::any), by their C++ type.
  std::unordered_map<std::type_index, void (*)(lua_State*, const std::any&)> anyPushers;
  std::string lastTraceback;  // written by the message handler of protected calls

  static LuaRuntime& Of(lua_State* L) { return **static_cast<LuaRuntime**>(lua_getextraspace(L)); }
};

// A dense process-wide index per C++ type, for O(1) class lookups.
int LuaNextTypeIndex();
template <class T>
struct LuaTypeIndex {
  static inline const int value = LuaNextTypeIndex();
};

template <class T>
const LuaClassInfo* LuaFindClass(lua_State* L) {
  const auto& table = LuaRuntime::Of(L).classByIndex;
  const int i = LuaTypeIndex<T>::value;
  return i < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(i)] : nullptr;
}

// The box of the userdata at `index` when it is one of ours, else nullptr. Raises nothing.
LuaBox* LuaToBox(lua_State* L, int index);
bool LuaIsA(const LuaClassInfo* cls, const LuaClassInfo* target);
// True when the box is an engine object whose handle reads as destroyed.
bool LuaBoxIsDestroyed(const LuaBox* box);
// The instance of `target`'s type, walking up from the box's class; nullptr when the box is
// not a `target` or its object is destroyed.
void* LuaBoxCast(const LuaBox* box, const LuaClassInfo* target);

// What a script value is called in messages: the class name for our userdata
// ("destroyed Transform" once gone), "no value" past the top, else the Lua type name.
std::string LuaTypeName(lua_State* L, int index);

// Raises "bad argument #n to 'fn' (expected expected, got <type>)".
[[noreturn]] void LuaArgError(lua_State* L, int index, int argn, const char* fn, std::string_view expected);
// Raises a Lua error with the given message, prefixed with the calling script line.
[[noreturn]] void LuaRaise(lua_State* L, std::string_view message);

// Pushes instances onto the stack. Objects give the same userdata while it is alive.
void LuaPushObject(lua_State* L, Object* object, const LuaClassInfo* staticClass, void* asStatic);
void LuaPushShared(lua_State* L, std::shared_ptr<void> owner, void* instance, const LuaClassInfo* cls);
void* LuaPushValueBox(lua_State* L, const LuaClassInfo* cls);  // returns the value's storage

// Runs `fn` and turns a C++ exception it throws into a Lua error naming `where`. Lua's own
// errors (which the C++ build of Lua throws as exceptions) pass through untouched.
template <class F>
decltype(auto) LuaGuard(lua_State* L, const char* where, F&& fn);
bool LuaIsLuaException();  // inside a catch: is the exception Lua's own error?

namespace lua_detail {
// Raises "C++ exception in 'where': what" (what == nullptr: an exception of unknown type).
[[noreturn]] void RaiseCppException(lua_State* L, const char* where, const char* what);
}  // namespace lua_detail

template <class F>
decltype(auto) LuaGuard(lua_State* L, const char* where, F&& fn) {
  // Nothing is built on the normal path: the guard costs nothing unless something throws.
  try {
    return fn();
  } catch (const std::exception& e) {
    lua_detail::RaiseCppException(L, where, e.what());
  } catch (...) {
    if (LuaIsLuaException()) throw;
    lua_detail::RaiseCppException(L, where, nullptr);
  }
}

}  // namespace fv::platform

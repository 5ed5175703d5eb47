/*
 * Builds the Lua tables behind each native class and supplies the C functions that Lua calls
 * through them. OpenClass makes the class table, the static property table, the member table and
 * the instance metatable, and keeps them in the registry; the Add functions then fill them.
 * Methods are stored as closures and properties as light userdata, so a lookup tells the two apart
 * by type. Those entries are raw pointers to objects that LuaRuntime owns, so the runtime must
 * outlive their use from Lua. A base should be set before members are added, because adding a
 * member collects the extensions of the bases known by then.
 */
#include "platform/lua/lua_class.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/lua/lua_env.h"

namespace fv::platform {
namespace {

constexpr const char* kEventHandleMeta = "fv.EventHandle";
constexpr const char* kCallableMeta = "fv.Callable";

// ---- instance metamethods -------------------------------------------------------------------

// (obj, key): methods come back as functions, properties are read at once. The member table
// inherits from the base class's table, so base members are found here too.
int InstanceIndex(lua_State* L) {
  // The key is copied because lua_gettable replaces it with the value it finds. The lookup is not
  // raw, as the member table reaches its base through a metatable.
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* prop = static_cast<LuaProperty*>(lua_touserdata(L, -1));
    // Leaves only (obj, key), the layout in which a property finds its instance at index 1. The
    // balance check relies on it too: 2 slots plus n results.
    lua_pop(L, 1);
    const int n = prop->Get(L);
    if (LuaRuntime::Of(L).checkStack && lua_gettop(L) != 2 + n) [[unlikely]]
      lua_detail::StackError(L, prop->name, 2 + n, lua_gettop(L));
    return n;
  }
  // What lua_gettable found is still on top: a method's closure, or nil for an unknown name.
  return 1;
}

// (obj, key, value): only properties with a setter can be written.
int InstanceNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* prop = static_cast<LuaProperty*>(lua_touserdata(L, -1));
    // Leaves (obj, key, value), so that the setter finds the new value at index 3.
    lua_pop(L, 1);
    const int n = prop->Set(L);
    if (LuaRuntime::Of(L).checkStack && lua_gettop(L) != 3 + n) [[unlikely]]
      lua_detail::StackError(L, prop->name, 3 + n, lua_gettop(L));
    return n;
  }
  const LuaBox* box = LuaToBox(L, 1);
  // lua_tostring gives null for a key such as a table, so a key that is not a string is described
  // by its type name.
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  LuaRaise(L, std::string("cannot set '") + key + "' on a " + (box ? box->cls->name : "native object") +
                  " (no such property)");
}

int InstanceGc(lua_State* L) {
  // Lua frees the userdata block itself, so only destructors run here. The block was created as
  // one of the box types, and the class's kind tells which one to destroy.
  auto* box = static_cast<LuaBox*>(lua_touserdata(L, 1));
  switch (box->cls->kind) {
    case LuaKind::Object:
      static_cast<LuaObjectBox*>(box)->~LuaObjectBox();
      break;
    case LuaKind::Shared:
      static_cast<LuaSharedBox*>(box)->~LuaSharedBox();
      break;
    case LuaKind::Value:
      if (box->cls->destroyValue) box->cls->destroyValue(box->ptr);
      break;
  }
  return 0;
}

// A destroyed object prints as "null", the way scripts are used to seeing it.
int InstanceToString(lua_State* L) {
  const LuaBox* box = LuaToBox(L, 1);
  if (!box) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
  }
  if (box->cls->kind == LuaKind::Object) {
    const Object* o = static_cast<const LuaObjectBox*>(box)->ref.Get();
    if (!o) {
      lua_pushliteral(L, "null");
    } else {
      const std::string text = o->name() + " (" + box->cls->name + ")";
      lua_pushlstring(L, text.data(), text.size());
    }
    return 1;
  }
  lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->ptr);
  return 1;
}

// ---- class-table metamethods ----------------------------------------------------------------

// The static property named by the key at index 2, or nullptr.
LuaProperty* FindStaticProperty(lua_State* L, const LuaClassInfo* cls) {
  // The raw lookup keeps this to the class's own static properties. Two slots are used and popped
  // again, so callers find their arguments where they were.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->staticPropsRef);
  lua_pushvalue(L, 2);
  auto* prop = lua_rawget(L, -2) == LUA_TLIGHTUSERDATA ? static_cast<LuaProperty*>(lua_touserdata(L, -1)) : nullptr;
  lua_pop(L, 2);
  return prop;
}

// (class, key): static properties, then the base class's table.
int StaticIndex(lua_State* L) {
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Lua comes here only for keys that are absent from the class table itself, so functions and
  // script-added fields are found without this call.
  if (LuaProperty* prop = FindStaticProperty(L, cls)) return prop->Get(L);
  if (!cls->parent) return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->parent->staticsRef);
  lua_pushvalue(L, 2);
  // Not raw: a miss in the base's table runs this same function for the base, and so the search
  // climbs the whole chain.
  lua_gettable(L, -2);
  return 1;
}

// (class, key, value): static properties with a setter; anything else is a plain field, so
// scripts can extend class tables with their own helpers.
int StaticNewIndex(lua_State* L) {
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (LuaProperty* prop = FindStaticProperty(L, cls)) return prop->Set(L);
  // The stack is exactly (class, key, value), so this consumes the key and the value. A normal
  // assignment would call this metamethod again.
  lua_rawset(L, 1);
  return 0;
}

// Class(args...) is Class.New(args...).
int StaticCall(lua_State* L) {
  // This lookup honours __index, so a class without a New of its own uses the one of its base.
  lua_getfield(L, 1, "New");
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaRaise(L, cls->name + " has no constructor");
  }
  // Puts the constructor where the class was. For Class(1, 2) the stack becomes (New, 1, 2), and a
  // top of 3 less 1 gives the 2 arguments.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// ---- calls ---------------------------------------------------------------------------------

int CallSingle(lua_State* L) {
  auto* b = static_cast<LuaBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int base = b->isMethod ? 2 : 1;
  const int nargs = lua_gettop(L) - base + 1;
  return b->Call(L, base, nargs < 0 ? 0 : nargs);
}

// The first candidate that fits wins, so the order of the set is the order of preference. The
// upvalue is the address of the set itself, so a closure that a script already holds also sees
// overloads added later. When nothing fits, the error lists the types given and the signatures on
// offer.
int CallOverloads(lua_State* L) {
  const auto* set = static_cast<const std::vector<LuaBinding*>*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int top = lua_gettop(L);
  for (LuaBinding* b : *set) {
    const int base = b->isMethod ? 2 : 1;
    const int nargs = top - base + 1 < 0 ? 0 : top - base + 1;
    if (b->Matches(L, base, nargs)) return b->Call(L, base, nargs);
  }
  const LuaBinding* first = set->front();
  std::string got;
  for (int i = first->isMethod ? 2 : 1; i <= top; ++i) {
    if (!got.empty()) got += ", ";
    got += LuaTypeName(L, i);
  }
  std::string takes;
  for (const LuaBinding* b : *set) {
    if (!takes.empty()) takes += " or ";
    takes += b->Signature(L);
  }
  LuaRaise(L, "no overload of '" + first->name + "' takes (" + got + "); it takes " + takes);
}

// The upvalue is a full userdata that holds the binding pointer. Such a callable has no instance,
// so its arguments start at index 1.
int CallBoxed(lua_State* L) {
  auto* b = *static_cast<LuaBinding**>(lua_touserdata(L, lua_upvalueindex(1)));
  return b->Call(L, 1, lua_gettop(L));
}

int CallableGc(lua_State* L) {
  auto** b = static_cast<LuaBinding**>(lua_touserdata(L, 1));
  delete *b;
  *b = nullptr;
  return 0;
}

// ---- events --------------------------------------------------------------------------------

struct EventHandle {
  // Not owned; the runtime's event list keeps it.
  lua_detail::EventAccess* access;
};

EventHandle* CheckEventHandle(lua_State* L) {
  return static_cast<EventHandle*>(luaL_checkudata(L, 1, kEventHandleMeta));
}

int EventAdd(lua_State* L) {
  EventHandle* h = CheckEventHandle(L);
  // Cuts or pads the stack to (handle, fn), so that the owning instance pushed next is always at
  // index 3, where the access object is told to look.
  lua_settop(L, 2);
  lua_getiuservalue(L, 1, 1);
  h->access->Add(L, 3, 2);
  return 0;
}

int EventRemove(lua_State* L) {
  EventHandle* h = CheckEventHandle(L);
  lua_settop(L, 2);
  // The instance lands at index 3, as in EventAdd, and the script gets back whether a handler was
  // removed.
  lua_getiuservalue(L, 1, 1);
  lua_pushboolean(L, h->access->Remove(L, 3, 2) ? 1 : 0);
  return 1;
}

int EventToString(lua_State* L) {
  EventHandle* h = CheckEventHandle(L);
  lua_pushfstring(L, "event %s", h->access->name.c_str());
  return 1;
}

class EventProperty final : public LuaProperty {
 public:
  explicit EventProperty(lua_detail::EventAccess* access) : m_Access(access) { name = access->name; }
  // Each read makes a new handle, so two reads of the same event are not equal in Lua. The
  // instance is stored as the handle's user value, which keeps its userdata from being collected
  // while a script still holds the handle.
  int Get(lua_State* L) override {
    if (!LuaToBox(L, 1)) lua_detail::SelfError(L, nullptr, name.c_str());
    auto* h = static_cast<EventHandle*>(lua_newuserdatauv(L, sizeof(EventHandle), 1));
    h->access = m_Access;
    lua_pushvalue(L, 1);
    lua_setiuservalue(L, -2, 1);
    // Creates and fills the shared metatable on the first read only. Either way the metatable is
    // left on top for lua_setmetatable.
    if (luaL_newmetatable(L, kEventHandleMeta)) {
      lua_createtable(L, 0, 2);
      lua_pushcfunction(L, EventAdd);
      lua_setfield(L, -2, "Add");
      lua_pushcfunction(L, EventRemove);
      lua_setfield(L, -2, "Remove");
      lua_setfield(L, -2, "__index");
      lua_pushcfunction(L, EventToString);
      lua_setfield(L, -2, "__tostring");
      lua_pushliteral(L, "Event");
      // With this field set, getmetatable returns the text instead of the real table, and
      // setmetatable refuses to replace it.
      lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    return 1;
  }
  int Set(lua_State* L) override {
    LuaRaise(L, "cannot assign event '" + name + "'; use " + name + ":Add(fn) and :Remove(fn)");
  }

 private:
  lua_detail::EventAccess* m_Access;
};

// ---- registration helpers --------------------------------------------------------------------

void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

constexpr const char* kExtensionBindings = "fv.ExtensionBindings";

// Whether `b` was registered as an extension method (registry set of such bindings).
bool IsExtension(lua_State* L, const LuaBinding* b) {
  if (lua_getfield(L, LUA_REGISTRYINDEX, kExtensionBindings) != LUA_TTABLE) {
    lua_pop(L, 1);
    return false;
  }
  // The binding's address is the key, so the set identifies bindings by pointer and not by name.
  lua_pushlightuserdata(L, const_cast<LuaBinding*>(b));
  const bool yes = lua_rawget(L, -2) != LUA_TNIL;
  lua_pop(L, 2);
  return yes;
}

void MarkExtension(lua_State* L, const LuaBinding* b) {
  if (lua_getfield(L, LUA_REGISTRYINDEX, kExtensionBindings) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setfield consumes one reference to the new table, so a second one is pushed to stay for
    // the write below.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kExtensionBindings);
  }
  lua_pushlightuserdata(L, const_cast<LuaBinding*>(b));
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Finds or creates the overload set of one name in one table, keyed by the table's address. The
// vector has its own heap allocation because PublishSlot gives its address to Lua, and that
// address must not change when the map grows.
std::vector<LuaBinding*>& SlotOf(lua_State* L, const void* table, std::string_view key) {
  auto& slot = LuaRuntime::Of(L).overloadSets[{table, std::string(key)}];
  if (!slot) slot = std::make_unique<std::vector<LuaBinding*>>();
  return *slot;
}

// Sets table[key] (table on top) to the one callable of `set`, or to the whole set.
void PublishSlot(lua_State* L, std::string_view key, std::vector<LuaBinding*>& set) {
  lua_pushlstring(L, key.data(), key.size());
  // A lone callable is bound directly. Once a second one joins, the name is published again with a
  // closure over the set; a function that a script fetched earlier keeps calling the single
  // callable.
  if (set.size() == 1) {
    lua_pushlightuserdata(L, set.front());
    lua_pushcclosure(L, set.front()->entry ? set.front()->entry : CallSingle, 1);
  } else {
    lua_pushlightuserdata(L, &set);
    lua_pushcclosure(L, CallOverloads, 1);
  }
  // Raw, because the table may be a class table, whose __newindex would otherwise step in.
  lua_rawset(L, -3);
}

// Sets table[key] (table on top) to the callable, or to the overload set it joins. A class's
// own member goes before the extension methods already in the set.
void AddBindingToTop(lua_State* L, std::string_view key, std::unique_ptr<LuaBinding> binding) {
  std::vector<LuaBinding*>& set = SlotOf(L, lua_topointer(L, -1), key);
  // Inserts before the first extension, or at the end when there is none: adding N to [own, ext]
  // gives [own, N, ext].
  auto at = set.end();
  for (auto it = set.begin(); it != set.end(); ++it) {
    if (IsExtension(L, *it)) {
      at = it;
      break;
    }
  }
  set.insert(at, binding.get());
  PublishSlot(L, key, set);
  // The set and the closure hold only the raw pointer. Moving the owner into the runtime's list
  // does not change that address.
  LuaRuntime::Of(L).bindings.push_back(std::move(binding));
}

// Appends to `set` the extension methods under `key` of `cls`'s bases, nearest first.
void PullBaseExtensions(lua_State* L, const LuaClassInfo* cls, std::string_view key, std::vector<LuaBinding*>& set) {
  LuaRuntime& rt = LuaRuntime::Of(L);
  for (const LuaClassInfo* base = cls->parent; base; base = base->parent) {
    PushRef(L, base->membersRef);
    const void* table = lua_topointer(L, -1);
    // The address stays valid after the pop because the registry still refers to the table.
    lua_pop(L, 1);
    auto it = rt.overloadSets.find({table, std::string(key)});
    if (it == rt.overloadSets.end()) continue;
    for (LuaBinding* b : *it->second) {
      // An extension can turn up more than once, since a base that has a member of this name has
      // already pulled in the extensions of its own bases. The search keeps it from being listed
      // twice.
      if (IsExtension(L, b) && std::find(set.begin(), set.end(), b) == set.end()) set.push_back(b);
    }
  }
}

}  // namespace

namespace lua_detail {

lua_State* StateOf(LuaEnv& env) { return env.State(); }

// Walks a dotted name from the global table, creates the tables that are missing and leaves
// exactly one table on the stack. A bad name throws with the stack restored, though tables made
// for earlier segments remain.
void PushNamespace(lua_State* L, std::string_view dotted) {
  const int top = lua_gettop(L);
  lua_pushglobaltable(L);
  std::size_t start = 0;
  // `<=` gives a trailing dot one more round: for "A." start becomes 2, the size of the name, and
  // the empty segment is refused. An empty name fails the same way.
  while (start <= dotted.size()) {
    const std::size_t dot = dotted.find('.', start);
    const std::string_view seg = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (seg.empty()) {
      lua_settop(L, top);
      throw std::logic_error("bad script name '" + std::string(dotted) + "'");
    }
    lua_pushlstring(L, seg.data(), seg.size());
    // A raw lookup, so a segment below a class table is not answered by that class's static
    // properties or its base.
    const int t = lua_rawget(L, -2);
    if (t == LUA_TNIL) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, seg.data(), seg.size());
      lua_pushvalue(L, -2);
      // The stack is parent, new table, key, new table, so the parent is at -4 and one reference
      // to the new table stays on top.
      lua_rawset(L, -4);
    } else if (t != LUA_TTABLE) {
      lua_settop(L, top);
      throw std::logic_error("script name '" + std::string(dotted) + "' is taken by a " + lua_typename(L, t));
    }
    // Drops the parent, so each round ends with only the current table above the original top.
    lua_remove(L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

// Registers a native type once per runtime. A repeated call with the same name and kind returns
// the existing class, so separate pieces of code can add to it; a different name or kind is an
// error. The checks throw before the runtime's class lists are changed.
LuaClassInfo* OpenClass(lua_State* L, std::string_view name, LuaKind kind, std::type_index type, int typeIndex,
                        void (*configure)(LuaClassInfo&)) {
  LuaRuntime& rt = LuaRuntime::Of(L);
  const auto index = static_cast<std::size_t>(typeIndex);
  if (index < rt.classByIndex.size() && rt.classByIndex[index]) {
    LuaClassInfo* existing = rt.classByIndex[index];
    if (existing->name != name || existing->kind != kind) {
      throw std::logic_error("native class already registered as " + existing->name);
    }
    return existing;
  }
  auto info = std::make_unique<LuaClassInfo>();
  info->name = std::string(name);
  info->kind = kind;
  info->type = type;
  // Must run before the checks below, which read the copy function and the alignment it fills in.
  configure(*info);
  if (kind == LuaKind::Value && !info->copyValue) {
    throw std::logic_error("value class " + info->name + " must be copyable");
  }
  // LUAI_MAXALIGN expands to member declarations with the strictest alignment Lua promises for a
  // userdata block, so it needs a struct around it.
  struct MaxAlign {
    LUAI_MAXALIGN;
  };
  if (kind == LuaKind::Value && info->valueAlign > alignof(MaxAlign)) {
    throw std::logic_error("value class " + info->name + " needs more alignment than userdata have");
  }
  // Ownership moves to rt.classes at the end. The object stays at this address, which is why
  // closures can already be given the pointer.
  LuaClassInfo* cls = info.get();

  // The class table first: it fails when the name is taken, before anything is kept.
  PushNamespace(L, name);
  // A table that already has a metatable is taken as a class. A plain namespace table has none, so
  // a class may share its name with a namespace and keep the functions in it.
  if (lua_getmetatable(L, -1)) {
    lua_pop(L, 2);
    throw std::logic_error("script name '" + cls->name + "' already names a class");
  }
  cls->staticsRef = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  cls->staticPropsRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_newtable(L);
  cls->membersRef = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_createtable(L, 1, 8);
  // Slot 1 of the metatable leads back from an instance's metatable to its class.
  lua_pushlightuserdata(L, cls);
  lua_rawseti(L, -2, 1);
  lua_pushlstring(L, cls->name.data(), cls->name.size());
  lua_setfield(L, -2, "__name");
  lua_pushlstring(L, cls->name.data(), cls->name.size());
  // Scripts that call getmetatable on an instance get the class name, and setmetatable refuses the
  // instance.
  lua_setfield(L, -2, "__metatable");
  PushRef(L, cls->membersRef);
  lua_pushcclosure(L, InstanceIndex, 1);
  lua_setfield(L, -2, "__index");
  PushRef(L, cls->membersRef);
  lua_pushcclosure(L, InstanceNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  // A value class without a destroy function has nothing to run at collection, so its instances
  // are spared a finaliser.
  if (kind != LuaKind::Value || cls->destroyValue) {
    lua_pushcfunction(L, InstanceGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pushcfunction(L, InstanceToString);
  lua_setfield(L, -2, "__tostring");
  cls->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

  PushRef(L, cls->staticsRef);
  lua_createtable(L, 0, 4);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, StaticIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, StaticNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);

  // Indices need not arrive in order. Gaps are filled with null, which the lookup at the top reads
  // as not registered.
  if (rt.classByIndex.size() <= index) rt.classByIndex.resize(index + 1, nullptr);
  rt.classByIndex[index] = cls;
  rt.classByType[type] = cls;
  rt.classes.push_back(std::move(info));
  return cls;
}

// Links a class to its base in two ways: the native link serves casts and class tests, and the
// member table's metatable serves script lookups. A class given as its own base is ignored, and a
// base that derives from this class is refused, as walks up the parents would then never end.
void SetBase(lua_State* L, LuaClassInfo* cls, const LuaClassInfo* base, void* (*toParent)(void*)) {
  if (base == cls) return;
  if (LuaIsA(base, cls)) throw std::logic_error(cls->name + " cannot derive from its own subclass");
  cls->parent = base;
  cls->toParent = toParent;
  PushRef(L, cls->membersRef);
  lua_createtable(L, 0, 1);
  PushRef(L, base->membersRef);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

void AddBinding(lua_State* L, LuaClassInfo* cls, Slot slot, std::string_view key, std::unique_ptr<LuaBinding> b) {
  switch (slot) {
    case Slot::Members:
      PushRef(L, cls->membersRef);
      break;
    case Slot::Statics:
      PushRef(L, cls->staticsRef);
      break;
    case Slot::Meta:
      PushRef(L, cls->metatableRef);
      break;
  }
  AddBindingToTop(L, key, std::move(b));
  if (slot == Slot::Members) {
    // A member hides its bases' members of that name; their extensions stay reachable.
    std::vector<LuaBinding*>& set = SlotOf(L, lua_topointer(L, -1), key);
    // AddBindingToTop has already published the name. It is published again only if extensions
    // were added, because a closure made for a single callable does not know the set.
    const std::size_t before = set.size();
    PullBaseExtensions(L, cls, key, set);
    if (set.size() != before) PublishSlot(L, key, set);
  }
  lua_pop(L, 1);
}

// Adds a method that joins the existing ones of its name instead of hiding them. It goes behind
// the class's own members, so those are tried first, and it is marked as an extension so that
// later additions and subclasses can recognise it.
void AddExtension(lua_State* L, LuaClassInfo* cls, std::string_view key, std::unique_ptr<LuaBinding> b) {
  PushRef(L, cls->membersRef);
  lua_pushlstring(L, key.data(), key.size());
  // Looks only in the class's own table, so a property of that name in a base does not count as
  // taken.
  const int taken = lua_rawget(L, -2);
  lua_pop(L, 1);
  if (taken == LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    throw std::logic_error("extension " + cls->name + "." + std::string(key) + " is taken by a property");
  }
  // `b` is moved into the runtime further down, while the loop over the subclasses still needs the
  // pointer.
  LuaBinding* added = b.get();
  MarkExtension(L, added);
  std::vector<LuaBinding*>& set = SlotOf(L, lua_topointer(L, -1), key);
  set.push_back(added);
  PullBaseExtensions(L, cls, key, set);
  PublishSlot(L, key, set);
  lua_pop(L, 1);
  LuaRuntime& rt = LuaRuntime::Of(L);
  rt.bindings.push_back(std::move(b));
  // Subclasses with a member of this name of their own take it as one more overload.
  for (const auto& other : rt.classes) {
    // Subclasses without a set of their own for this name need no change: their lookup climbs to
    // the table just updated. Those with one would hide the extension, so it is appended to their
    // set.
    if (other.get() == cls || !LuaIsA(other.get(), cls)) continue;
    PushRef(L, other->membersRef);
    auto it = rt.overloadSets.find({lua_topointer(L, -1), std::string(key)});
    if (it != rt.overloadSets.end() &&
        std::find(it->second->begin(), it->second->end(), added) == it->second->end()) {
      it->second->push_back(added);
      PublishSlot(L, key, *it->second);
    }
    lua_pop(L, 1);
  }
}

// Static properties have a table of their own. In the class table Lua would find the light
// userdata directly and return it without calling the getter.
void AddProperty(lua_State* L, LuaClassInfo* cls, bool isStatic, std::string_view key, std::unique_ptr<LuaProperty> p) {
  PushRef(L, isStatic ? cls->staticPropsRef : cls->membersRef);
  lua_pushlstring(L, key.data(), key.size());
  lua_pushlightuserdata(L, p.get());
  lua_rawset(L, -3);
  lua_pop(L, 1);
  // Only instance properties are listed, which makes them the fields that ReadRecord can fill from
  // a table.
  if (!isStatic) cls->fields.emplace_back(std::string(key), p.get());
  LuaRuntime::Of(L).properties.push_back(std::move(p));
}

void AddEvent(lua_State* L, LuaClassInfo* cls, std::string_view key, std::unique_ptr<EventAccess> access) {
  // The property keeps a raw pointer to the access object, which the next line hands to the
  // runtime. Events are not added to cls->fields, so ReadRecord passes over them.
  auto prop = std::make_unique<EventProperty>(access.get());
  LuaRuntime::Of(L).events.push_back(std::move(access));
  PushRef(L, cls->membersRef);
  lua_pushlstring(L, key.data(), key.size());
  lua_pushlightuserdata(L, prop.get());
  lua_rawset(L, -3);
  lua_pop(L, 1);
  LuaRuntime::Of(L).properties.push_back(std::move(prop));
}

// Makes the class table callable by adding __call to the metatable that OpenClass gave it.
void SetConstructor(lua_State* L, LuaClassInfo* cls) {
  PushRef(L, cls->staticsRef);
  lua_getmetatable(L, -1);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, StaticCall, 1);
  lua_setfield(L, -2, "__call");
  lua_pop(L, 2);
}

// Fills a native value from a script table, which must be what `index` refers to. Fields missing
// from the table keep the value they have in `out`, and table keys that match no field are
// ignored. The first value that does not convert ends the work with false, and the fields before
// it are already written. Properties of base classes are not looked at.
bool ReadRecord(lua_State* L, const LuaClassInfo* cls, int index, void* out) {
  // The pushes below would shift a relative index: -1 would come to mean the key instead of the
  // table.
  index = lua_absindex(L, index);
  for (const auto& [key, field] : cls->fields) {
    lua_pushlstring(L, key.data(), key.size());
    const bool present = lua_rawget(L, index) != LUA_TNIL;
    const bool ok = !present || field->Assign(L, -1, out);
    lua_pop(L, 1);
    if (!ok) return false;
  }
  return true;
}

void AddAnyPusher(lua_State* L, std::type_index type, void (*push)(lua_State*, const std::any&)) {
  LuaRuntime::Of(L).anyPushers[type] = push;
}

// Pushes a function that belongs to Lua's collector and not to the runtime. The userdata owns the
// binding and is the closure's upvalue, so CallableGc deletes the binding once no script can reach
// the function.
void PushNativeCallable(lua_State* L, std::unique_ptr<LuaBinding> binding) {
  auto** slot = static_cast<LuaBinding**>(lua_newuserdatauv(L, sizeof(LuaBinding*), 0));
  *slot = binding.release();
  if (luaL_newmetatable(L, kCallableMeta)) {
    lua_pushcfunction(L, CallableGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, CallBoxed, 1);
}

void SelfError(lua_State* L, const LuaClassInfo* cls, const char* fn) {
  const LuaBox* box = LuaToBox(L, 1);
  // An instance counts as destroyed only if its class would have fitted; otherwise the wrong class
  // is the more useful message. A null class accepts any, as event properties pass.
  if (box && LuaBoxIsDestroyed(box) && (!cls || LuaIsA(box->cls, cls))) {
    LuaRaise(L, "attempt to use a destroyed " + box->cls->name + " ('" + fn + "'); test it with IsNull");
  }
  LuaRaise(L, std::string("bad self to '") + fn + "' (" + (cls ? cls->name : "native object") + " expected, got " +
                  LuaTypeName(L, 1) + "; call methods with ':')");
}

void StackError(lua_State* L, const std::string& fn, int expected, int got) {
  LuaRaise(L, "binding '" + fn + "' left the stack unbalanced (top " + std::to_string(got) + ", expected " +
                  std::to_string(expected) + ")");
}

std::string JoinSignature(const std::vector<std::string>& names) {
  std::string s = "(";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) s += ", ";
    s += names[i];
  }
  return s + ")";
}

void ReadOnly(lua_State* L, const std::string& name) { LuaRaise(L, "property '" + name + "' is read-only"); }

}  // namespace lua_detail

LuaNamespace::LuaNamespace(LuaEnv& env, std::string_view name) : LuaNamespace(env.State(), name) {}
LuaNamespace::LuaNamespace(lua_State* L, std::string_view name) : m_L(L), m_Name(name) {
  // Creates the table at once, so a bad or taken name fails here and not at the first function. No
  // reference to the table is kept.
  lua_detail::PushNamespace(L, name);
  lua_pop(L, 1);
}

void LuaNamespace::AddFunction(std::string_view name, std::unique_ptr<LuaBinding> b) {
  // The table is looked up by name again for each function, and made anew if a script has removed
  // it in the meantime.
  lua_detail::PushNamespace(m_L, m_Name);
  AddBindingToTop(m_L, name, std::move(b));
  lua_pop(m_L, 1);
}

}  // namespace fv::platform

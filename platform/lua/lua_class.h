#pragma once
// Registering native classes with the VM, written next to each class:
//
//   LuaClass<Timer>(env, "Bridge.Timer")          // reached as Bridge.Timer
//       .Base<Object>()                            // base-class members work on it too
//       .Constructor<float>()                      // Bridge.Timer.New(2) or Bridge.Timer(2)
//       .Function("Count", &Timer::Count)          // Bridge.Timer.Count()
//       .Method("Start", &Timer::Start)            // t:Start()
//       .Method("Wait", &Timer::Wait, LuaDefaults(1.0f))   // t:Wait() == t:Wait(1)
//       .Property("running", &Timer::IsRunning)    // t.running (read-only)
//       .Property("length", &Timer::length, &Timer::set_length)
//       .Field("tag", &Timer::tag)                 // a data member, read and written
//       .Event("Finished", &Timer::Finished);      // t.Finished:Add(fn) / :Remove(fn)
//
// Registering the same name twice makes overloads; a call takes the first registered one
// whose arity and argument types fit. Value classes (LuaKind::Value) are copied into their
// userdata; engine objects (subclasses of Object) are held weakly and read as null once
// destroyed; other classes are shared (std::shared_ptr) with the scripts.
// Registration is start-up work on the main thread; a mistake in it (a base registered
// after its class, a name taken by something else) throws std::logic_error.

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/lua/lua_binding.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_runtime.h"
#include "platform/lua/lua_stack.h"
#include "platform/lua/lua_table.h"

namespace fv::platform {

class LuaEnv;

namespace lua_detail {
lua_State* StateOf(LuaEnv& env);
// Creates (or finds, for a class registered before) the class record, its metatable,
// member table and class table.
LuaClassInfo* OpenClass(lua_State* L, std::string_view name, LuaKind kind, std::type_index type, int typeIndex,
                        void (*configure)(LuaClassInfo&));
void SetBase(lua_State* L, LuaClassInfo* cls, const LuaClassInfo* base, void* (*toParent)(void*));
// Adds a callable under `key` of the class's member table (methods), class table
// (functions) or metatable (operators); a second one under the same key is an overload.
enum class Slot { Members, Statics, Meta };
void AddBinding(lua_State* L, LuaClassInfo* cls, Slot slot, std::string_view key, std::unique_ptr<LuaBinding> b);
void AddProperty(lua_State* L, LuaClassInfo* cls, bool isStatic, std::string_view key,
                 std::unique_ptr<LuaProperty> p);
void SetConstructor(lua_State* L, LuaClassInfo* cls);
// Pushes the table at the dotted path, creating missing tables under the globals.
void PushNamespace(lua_State* L, std::string_view dotted);
bool ReadRecord(lua_State* L, const LuaClassInfo* cls, int index, void* out);
void AddAnyPusher(lua_State* L, std::type_index type, void (*push)(lua_State*, const std::any&));

void AddEvent(lua_State* L, LuaClassInfo* cls, std::string_view key, std::unique_ptr<EventAccess> access);
// The instance behind an event handle's owner, raising when it is gone.
template <class T>
T* EventOwner(lua_State* L, int owner, const std::string& name) {
  T* p = LuaToInstance<T>(L, owner);
  if (!p) LuaRaise(L, "attempt to use '" + name + "' of a destroyed or missing " + LuaClassName<T>(L));
  return p;
}
template <class T, class C, class... A>
class TypedEventAccess final : public EventAccess {
 public:
  explicit TypedEventAccess(MulticastAction<A...> C::*member) : m_Member(member) {}
  void Add(lua_State* L, int owner, int fn) override {
    T* self = EventOwner<T>(L, owner, name);
    (self->*m_Member).Add(LuaStack<Action<A...>>::Get(L, fn, 1, name.c_str()));
  }
  bool Remove(lua_State* L, int owner, int fn) override {
    T* self = EventOwner<T>(L, owner, name);
    return (self->*m_Member).Remove(LuaStack<Action<A...>>::Get(L, fn, 1, name.c_str()));
  }

 private:
  MulticastAction<A...> C::*m_Member;
};
// An event that native code exposes as add (returning an id) and remove (by that id), such
// as the engine's completed and scene events: scripts still add and remove by function, and
// this remembers which id each (instance, function) pair was given.
template <class T, class C, class... A>
class IdEventAccess final : public EventAccess {
 public:
  using AddFn = int (C::*)(std::function<void(A...)>);
  using RemoveFn = void (C::*)(int);
  IdEventAccess(AddFn add, RemoveFn remove) : m_Add(add), m_Remove(remove) {}
  void Add(lua_State* L, int owner, int fn) override {
    T* self = EventOwner<T>(L, owner, name);
    Action<A...> h = LuaStack<Action<A...>>::Get(L, fn, 1, name.c_str());
    if (!h) return;
    const AddFn add = m_Add;
    const int id = LuaGuard(L, name.c_str(), [self, add, &h] {
      return (self->*add)(std::function<void(A...)>([h](A... a) { h(std::forward<A>(a)...); }));
    });
    m_Ids[{self, h.Identity()}].push_back(id);
  }
  bool Remove(lua_State* L, int owner, int fn) override {
    T* self = EventOwner<T>(L, owner, name);
    Action<A...> h = LuaStack<Action<A...>>::Get(L, fn, 1, name.c_str());
    auto it = m_Ids.find({self, h.Identity()});
    if (it == m_Ids.end()) return false;
    const int id = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) m_Ids.erase(it);
    const RemoveFn remove = m_Remove;
    LuaGuard(L, name.c_str(), [self, remove, id] { (self->*remove)(id); });
    return true;
  }

 private:
  AddFn m_Add;
  RemoveFn m_Remove;
  std::map<std::pair<const void*, const void*>, std::vector<int>> m_Ids;
};
}  // namespace lua_detail

template <class T>
constexpr LuaKind LuaDefaultKind() {
  return std::is_base_of_v<Object, T> ? LuaKind::Object : LuaKind::Shared;
}

template <class T>
class LuaClass {
 public:
  LuaClass(LuaEnv& env, std::string_view name, LuaKind kind = LuaDefaultKind<T>())
      : LuaClass(lua_detail::StateOf(env), name, kind) {}
  LuaClass(lua_State* L, std::string_view name, LuaKind kind = LuaDefaultKind<T>()) : m_L(L) {
    if (kind == LuaKind::Object && !std::is_base_of_v<Object, T>) {
      throw std::logic_error("only engine objects can be held weakly");
    }
    m_Cls = lua_detail::OpenClass(L, name, kind, typeid(T), LuaTypeIndex<T>::value, &Configure);
    m_Prefix = m_Cls->name + ".";
    AddAnyPushers();
    if constexpr (std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>) {
      // Every engine object has the members of Object, even before its real base is named.
      if (!m_Cls->parent) Base<Object>();
    }
  }

  // Members of B (registered before) are reachable on this class's instances.
  template <class B>
  LuaClass& Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base of the class");
    const LuaClassInfo* base = LuaFindClass<B>(m_L);
    if (!base) throw std::logic_error("register the base class before " + m_Cls->name);
    lua_detail::SetBase(m_L, m_Cls, base, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  // Class.New(args...) and Class(args...) construct a T (a copy for value classes, shared
  // otherwise).
  template <class... A>
  LuaClass& Constructor() {
    return Constructor([](A... a) { return T(std::forward<A>(a)...); });
  }
  // A factory as the constructor: anything returning what scripts should get.
  template <class F, class... Ds>
  LuaClass& Constructor(F factory, LuaDefaults<Ds...> defaults = LuaDefaults<>()) {
    Function("New", std::move(factory), std::move(defaults));
    lua_detail::SetConstructor(m_L, m_Cls);
    return *this;
  }

  // A static function: Class.Name(args...).
  template <class F, class... Ds>
  LuaClass& Function(std::string_view name, F f, LuaDefaults<Ds...> defaults = LuaDefaults<>()) {
    lua_detail::AddBinding(m_L, m_Cls, lua_detail::Slot::Statics, name,
                           MakeFunctionBinding(Qualified(name), std::move(f), std::move(defaults)));
    return *this;
  }

  // An instance method: obj:Name(args...). `f` is a member function or a callable whose
  // first parameter is the instance (T& or T*).
  template <class F, class... Ds>
  LuaClass& Method(std::string_view name, F f, LuaDefaults<Ds...> defaults = LuaDefaults<>()) {
    lua_detail::AddBinding(m_L, m_Cls, lua_detail::Slot::Members, name,
                           MakeMethodBinding<T>(Qualified(name), std::move(f), std::move(defaults)));
    return *this;
  }

  // obj.name reads through `get`, and writes through `set` when given (else it is read-only).
  template <class G, class S = std::nullptr_t>
  LuaClass& Property(std::string_view name, G get, S set = nullptr) {
    lua_detail::AddProperty(m_L, m_Cls, false, name,
                            std::make_unique<LuaAccessorProperty<T, G, S>>(Qualified(name), std::move(get), std::move(set)));
    return *this;
  }

  template <class C, class M>
  LuaClass& Field(std::string_view name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "a field of another class");
    lua_detail::AddProperty(m_L, m_Cls, false, name,
                            std::make_unique<LuaFieldProperty<T, C, M>>(Qualified(name), member, false));
    return *this;
  }
  template <class C, class M>
  LuaClass& ReadOnlyField(std::string_view name, M C::*member) {
    lua_detail::AddProperty(m_L, m_Cls, false, name,
                            std::make_unique<LuaFieldProperty<T, C, M>>(Qualified(name), member, true));
    return *this;
  }

  // Class.name through `get()` (and `set(value)` when given).
  template <class G, class S = std::nullptr_t>
  LuaClass& StaticProperty(std::string_view name, G get, S set = nullptr) {
    lua_detail::AddProperty(m_L, m_Cls, true, name,
                            std::make_unique<LuaStaticProperty<G, S>>(Qualified(name), std::move(get), std::move(set)));
    return *this;
  }

  // A plain value in the class table (Vector3.kEpsilon).
  template <class V>
  LuaClass& Constant(std::string_view name, const V& value) {
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_Cls->staticsRef);
    lua_pushlstring(m_L, name.data(), name.size());
    LuaPushResult(m_L, value);
    lua_rawset(m_L, -3);
    lua_pop(m_L, 1);
    return *this;
  }

  // obj.name:Add(fn) and obj.name:Remove(fn) on a native multicast event.
  template <class C, class... A>
  LuaClass& Event(std::string_view name, MulticastAction<A...> C::*member) {
    auto access = std::make_unique<lua_detail::TypedEventAccess<T, C, A...>>(member);
    access->name = Qualified(name);
    lua_detail::AddEvent(m_L, m_Cls, name, std::move(access));
    return *this;
  }

  // obj.name:Add(fn) and obj.name:Remove(fn) on an event that native code adds to by id:
  // `add(handler)` returns the id that `remove(id)` takes.
  template <class C, class... A>
  LuaClass& Event(std::string_view name, int (C::*add)(std::function<void(A...)>), void (C::*remove)(int)) {
    auto access = std::make_unique<lua_detail::IdEventAccess<T, C, A...>>(add, remove);
    access->name = Qualified(name);
    lua_detail::AddEvent(m_L, m_Cls, name, std::move(access));
    return *this;
  }

  // A metamethod ("__add", "__eq", "__lt", "__len", "__unm", ...). Arithmetic metamethods
  // are called with both operands (a number may be either), so register one overload per
  // operand order.
  template <class F>
  LuaClass& Operator(std::string_view metamethod, F f) {
    lua_detail::AddBinding(m_L, m_Cls, lua_detail::Slot::Meta, metamethod,
                           MakeFunctionBinding(Qualified(metamethod), std::move(f)));
    return *this;
  }

  // tostring(obj): `f(const T&)` returning text.
  template <class F>
  LuaClass& ToString(F f) {
    return Operator("__tostring", [f = std::move(f)](const T& v) -> std::string { return f(v); });
  }

  // Lets a script table stand in where native code takes a std::shared_ptr<T>: `make`
  // builds the native implementation over the table (a LuaTable).
  template <class F>
  LuaClass& ImplementedByTable(F make) {
    m_Cls->fromTable = [make = std::move(make)](lua_State* L, int index) -> std::shared_ptr<void> {
      return std::shared_ptr<T>(make(LuaStack<LuaTable>::Get(L, index, 1, "table")));
    };
    return *this;
  }

  // Reads a script table into a T, field by field (a global table mapped onto a record).
  // Each `Field` of the class names one table key; missing keys keep their default, and a
  // value that does not convert makes the whole read fail.
  LuaClass& ReadFromTable() {
    const LuaClassInfo* cls = m_Cls;
    m_Cls->readRecord = [cls](lua_State* L, int index, void* out) { return lua_detail::ReadRecord(L, cls, index, out); };
    return *this;
  }

  const LuaClassInfo& Info() const { return *m_Cls; }

 private:
  std::string Qualified(std::string_view member) const { return m_Prefix + std::string(member); }

  // Native code may hand a T to scripts inside a std::any (task event senders).
  void AddAnyPushers() {
    using lua_detail::AddAnyPusher;
    AddAnyPusher(m_L, typeid(T*), [](lua_State* L, const std::any& a) { LuaStack<T*>::Push(L, std::any_cast<T*>(a)); });
    AddAnyPusher(m_L, typeid(std::shared_ptr<T>), [](lua_State* L, const std::any& a) {
      LuaStack<std::shared_ptr<T>>::Push(L, std::any_cast<const std::shared_ptr<T>&>(a));
    });
    if constexpr (std::is_base_of_v<Object, T>) {
      AddAnyPusher(m_L, typeid(Ref<T>),
                   [](lua_State* L, const std::any& a) { LuaStack<Ref<T>>::Push(L, std::any_cast<const Ref<T>&>(a)); });
    } else if constexpr (std::is_copy_constructible_v<T>) {
      AddAnyPusher(m_L, typeid(T), [](lua_State* L, const std::any& a) { LuaStack<T>::Push(L, std::any_cast<const T&>(a)); });
    }
  }

  static void Configure(LuaClassInfo& cls) {
    if constexpr (std::is_base_of_v<Object, T>) {
      cls.fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
      cls.toAny = [](const LuaBox* box) -> std::any {
        return LuaBoxIsDestroyed(box) ? Ref<T>() : Ref<T>(static_cast<T*>(box->ptr));
      };
    } else {
      // Lua aligns userdata for its own largest scalar; the value follows the box header.
      cls.valueAlign = alignof(T);
      cls.valueOffset = (sizeof(LuaBox) + alignof(T) - 1) / alignof(T) * alignof(T);
      cls.boxSize = cls.valueOffset + sizeof(T);
      if constexpr (std::is_copy_constructible_v<T>) {
        cls.copyValue = [](void* dst, const void* src) { new (dst) T(*static_cast<const T*>(src)); };
      }
      if constexpr (!std::is_trivially_destructible_v<T>) {
        cls.destroyValue = [](void* v) { static_cast<T*>(v)->~T(); };
      }
      cls.toAny = [](const LuaBox* box) -> std::any {
        if (box->cls->kind == LuaKind::Shared) {
          return std::shared_ptr<T>(static_cast<const LuaSharedBox*>(box)->owner, static_cast<T*>(box->ptr));
        }
        if constexpr (std::is_copy_constructible_v<T>) {
          return T(*static_cast<const T*>(box->ptr));
        } else {
          return std::any();
        }
      };
    }
  }

  lua_State* m_L;
  LuaClassInfo* m_Cls;
  std::string m_Prefix;
};

// Static functions and constants under a dotted name, for facades without instances.
class LuaNamespace {
 public:
  LuaNamespace(LuaEnv& env, std::string_view name);
  LuaNamespace(lua_State* L, std::string_view name);

  template <class F, class... Ds>
  LuaNamespace& Function(std::string_view name, F f, LuaDefaults<Ds...> defaults = LuaDefaults<>()) {
    AddFunction(name, MakeFunctionBinding(m_Name + "." + std::string(name), std::move(f), std::move(defaults)));
    return *this;
  }
  template <class V>
  LuaNamespace& Constant(std::string_view name, const V& value) {
    lua_detail::PushNamespace(m_L, m_Name);
    lua_pushlstring(m_L, name.data(), name.size());
    LuaPushResult(m_L, value);
    lua_rawset(m_L, -3);
    lua_pop(m_L, 1);
    return *this;
  }

 private:
  void AddFunction(std::string_view name, std::unique_ptr<LuaBinding> b);
  lua_State* m_L;
  std::string m_Name;
};

// An enum's names as a table of integers: LogType.Error == 0.
template <class E>
class LuaEnum {
 public:
  LuaEnum(LuaEnv& env, std::string_view name) : LuaEnum(lua_detail::StateOf(env), name) {}
  LuaEnum(lua_State* L, std::string_view name) : m_Ns(L, name) {}
  LuaEnum& Value(std::string_view name, E value) {
    m_Ns.Constant(name, static_cast<lua_Integer>(value));
    return *this;
  }

 private:
  LuaNamespace m_Ns;
};

}  // namespace fv::platform

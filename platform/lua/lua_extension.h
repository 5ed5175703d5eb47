#pragma once
// Extension methods: functions written outside an engine class that scripts call as its
// methods (`go:SetLocalPosition(1, 2, 3)`), registered after the class itself:
//
//   LuaExtensions<Object>(env)
//       .Method("SetLocalPosition", [](Object* o, float x, float y, float z) { ... });
//
// An extension on a base class reaches every subclass. Where a subclass has a member of the
// same name, the two are overloads chosen by argument count and types, the class's own member
// tried first; this holds whichever of the two is registered first. All of it is settled at
// registration: a call costs what a call of a plain method does.

#include <string>
#include <string_view>

#include "platform/lua/lua_class.h"

namespace fv::platform {

namespace lua_detail {
void AddExtension(lua_State* L, LuaClassInfo* cls, std::string_view key, std::unique_ptr<LuaBinding> b);
}  // namespace lua_detail

template <class T>
class LuaExtensions {
 public:
  explicit LuaExtensions(LuaEnv& env) : LuaExtensions(lua_detail::StateOf(env)) {}
  explicit LuaExtensions(lua_State* L) : m_L(L) {
    const LuaClassInfo* cls = LuaFindClass<T>(L);
    if (!cls) throw std::logic_error("register the class before its extensions");
    m_Cls = const_cast<LuaClassInfo*>(cls);
  }

  // obj:Name(args...): `f` takes the instance first, as a T* for engine objects (a destroyed
  // instance arrives as null, so the extension gives its neutral result instead of the
  // binding raising) or as const T& for values.
  template <class F, class... Ds>
  LuaExtensions& Method(std::string_view name, F f, LuaDefaults<Ds...> defaults = LuaDefaults<>()) {
    lua_detail::AddExtension(m_L, m_Cls, name,
                             MakeFunctionBinding(m_Cls->name + "." + std::string(name), std::move(f), std::move(defaults)));
    return *this;
  }

 private:
  lua_State* m_L;
  LuaClassInfo* m_Cls = nullptr;
};

}  // namespace fv::platform

/*
 * Turns the type of a C++ callable into code that reads arguments from the Lua stack, makes the
 * call and pushes what comes back. LuaFnSig splits the type, LuaArg settles how one parameter is
 * stored and passed, and ParamList maps native parameters to script positions. LuaCallableBinding
 * joins them: it finds the instance, pads absent arguments with nil, fetches the values into a
 * tuple, invokes the callable under LuaGuard, then pushes the result and the out parameters from
 * that tuple. The property classes do the same work for single values, with the assigned value at
 * stack index 3.
 */
#pragma once
// The generated side of a bound call: from a C++ callable's signature, templates deduce how
// each script argument is checked and converted, how the result and the out parameters go
// back, and which overload a call fits. Library code uses LuaClass (lua_class.h); this is
// its machinery.
//
// Parameters, by declared type:
//   - `lua_State*`: the calling VM, not a script argument.
//   - non-const `T&` where T is not an engine object: an out parameter. It is not read
//     from the script; it starts default-constructed and is returned after the result.
//   - a native class by value or reference: the instance (required, never nil).
//   - anything else: LuaStack<T> decides (pointers and handles accept nil).
// Trailing parameters may have defaults (`LuaDefaults(...)`): an absent or nil argument
// takes the default. Extra script arguments are ignored.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/lua/lua_stack.h"

namespace fv::platform {

// ---- signatures ----------------------------------------------------------------------------

template <class F, class = void>
struct LuaFnSig;
template <class R, class... A>
struct LuaFnSig<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = void;
};
// noexcept and const are part of a function's type, so each combination needs its own
// specialisation; these inherit the aliases of the plain form.
template <class R, class... A>
struct LuaFnSig<R (*)(A...) noexcept> : LuaFnSig<R (*)(A...)> {};
template <class R, class C, class... A>
struct LuaFnSig<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = C;
};
template <class R, class C, class... A>
struct LuaFnSig<R (C::*)(A...) const> : LuaFnSig<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct LuaFnSig<R (C::*)(A...) noexcept> : LuaFnSig<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct LuaFnSig<R (C::*)(A...) const noexcept> : LuaFnSig<R (C::*)(A...)> {};
// Lambdas and other function objects: the call operator's signature, without a class.
template <class F>
struct LuaFnSig<F, std::void_t<decltype(&F::operator())>> {
  using Inner = LuaFnSig<decltype(&F::operator())>;
  using Ret = typename Inner::Ret;
  using Args = typename Inner::Args;
  using Class = void;
};

// ---- parameters ----------------------------------------------------------------------------

template <class T>
concept LuaClassPath = requires { LuaStack<T>::kClassPath; };

// Carries one declared parameter P through a call. Store is what the call keeps while it runs,
// Fetch fills it from the stack, and Pass turns it into exactly P. A `const std::string&`
// parameter, for instance, stores a std::string and passes a reference to it, while a native class
// input stores only a pointer to the instance.
template <class P>
struct LuaArg {
  using D = std::remove_cvref_t<P>;
  static constexpr bool kState = std::is_same_v<D, lua_State*>;
  static constexpr bool kClassRef = std::is_class_v<D> && LuaClassPath<D>;
  // `int&` is therefore an out parameter and `const int&` an input. A mutable reference to a class
  // derived from Object stays an input, because it names the instance itself.
  static constexpr bool kOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                               !std::is_base_of_v<Object, D> && !kState;
  static constexpr bool kInput = !kOut && !kState;
  using Store = std::conditional_t<kState, lua_State*, std::conditional_t<kClassRef && !kOut, D*, D>>;

  static bool Is(lua_State* L, int i) {
    if constexpr (kClassRef) {
      return LuaToInstance<D>(L, i) != nullptr;
    } else {
      return LuaStack<D>::Is(L, i);
    }
  }
  // `i` is the stack index and `argn` the number shown in errors. They differ for methods: the
  // first argument after the instance is at index 2 but is reported as 1.
  static Store Fetch(lua_State* L, int i, int argn, const char* fn) {
    if constexpr (kClassRef) {
      return LuaCheckInstance<D>(L, i, argn, fn);
    } else {
      return LuaStack<D>::Get(L, i, argn, fn);
    }
  }
  // Values may be moved out of the store, so Pass is meant to run once per store. Reference
  // parameters point into the store or at the instance, so the store must outlive the call.
  static P Pass(Store& s) {
    if constexpr (kClassRef && !kOut) {
      if constexpr (std::is_rvalue_reference_v<P>) {
        // The parameter binds to the instance itself, not to a copy, so a callee that moves from
        // it changes what the pointer leads to.
        return std::move(*s);
      } else {
        return *s;
      }
    } else if constexpr (std::is_lvalue_reference_v<P>) {
      return s;
    } else {
      return std::move(s);
    }
  }
};

namespace lua_detail {

template <class... P>
struct ParamList {
  static constexpr std::size_t kCount = sizeof...(P);
  static constexpr int kInputs = (0 + ... + (LuaArg<P>::kInput ? 1 : 0));
  // Script-argument position (0-based) of each native parameter.
  static constexpr std::array<int, sizeof...(P)> kPos = [] {
    // Parameters (lua_State*, int, float&, int) give -1, 0, -1, 1: the state and the out parameter
    // take no script position. The comma fold runs left to right, which keeps the numbering in
    // declaration order.
    std::array<int, sizeof...(P)> pos{};
    int n = 0;
    std::size_t i = 0;
    ((pos[i++] = LuaArg<P>::kInput ? n++ : -1), ...);
    return pos;
  }();
  using Stores = std::tuple<typename LuaArg<P>::Store...>;
  using Inputs = decltype(std::tuple_cat(
      std::declval<std::conditional_t<LuaArg<P>::kInput, std::tuple<std::remove_cvref_t<P>>, std::tuple<>>>()...));
};
template <class Tuple>
struct ParamListOf;
template <class... P>
struct ParamListOf<std::tuple<P...>> {
  using type = ParamList<P...>;
};

// Drops the first element, which is the instance parameter of a callable bound as a method. An
// empty tuple falls to this primary template and stays empty.
template <class Tuple>
struct TupleTail {
  using type = std::tuple<>;
};
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
  using type = std::tuple<T...>;
};

template <std::size_t K, class Tuple, std::size_t... I>
auto TupleDropImpl(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<K + I, Tuple>...>;
// The last N element types of Tuple.
template <std::size_t N, class Tuple>
using TupleLast = decltype(TupleDropImpl<std::tuple_size_v<Tuple> - N, Tuple>(std::make_index_sequence<N>{}));

// These do not return, which is what lets LuaSelf hand out its pointer without a further null
// test.
[[noreturn]] void SelfError(lua_State* L, const LuaClassInfo* cls, const char* fn);
[[noreturn]] void StackError(lua_State* L, const std::string& fn, int expected, int got);
std::string JoinSignature(const std::vector<std::string>& names);

}  // namespace lua_detail

// The instance a method was called on (index 1), raising a clear error when it is missing,
// of the wrong class, or destroyed.
template <class T>
T* LuaSelf(lua_State* L, const char* fn) {
  T* p = LuaToInstance<T>(L, 1);
  if (!p) [[unlikely]]
    lua_detail::SelfError(L, LuaFindClass<T>(L), fn);
  return p;
}

// Default values for the trailing parameters of one bound callable.
template <class... D>
struct LuaDefaults {
  explicit LuaDefaults(D... d) : values(std::move(d)...) {}
  std::tuple<D...> values;
};
LuaDefaults() -> LuaDefaults<>;

// One bound callable. Self is the class for methods (instance at index 1), void otherwise.
template <class Self, class F, class... Ds>
class LuaCallableBinding final : public LuaBinding {
  using Sig = LuaFnSig<F>;
  // Three shapes are supported: a member function pointer called on Self, a callable whose first
  // parameter is the instance, and a plain callable with Self void. Only in the second does the
  // signature contain the instance, so Params leaves that parameter out and the script positions
  // start after it.
  static constexpr bool kMethod = !std::is_void_v<Self>;
  static constexpr bool kMemberPtr = std::is_member_function_pointer_v<F>;
  static constexpr bool kSelfParam = kMethod && !kMemberPtr;
  using Params = std::conditional_t<kSelfParam, typename lua_detail::TupleTail<typename Sig::Args>::type,
                                    typename Sig::Args>;
  using List = typename lua_detail::ParamListOf<Params>::type;
  static constexpr int kInputs = List::kInputs;
  static constexpr int kDefaults = static_cast<int>(sizeof...(Ds));
  // Number of arguments a script must give. With 3 inputs and 1 default it is 2, and the default
  // for script position j is found at j - kMin.
  static constexpr int kMin = kInputs - kDefaults;
  static_assert(kDefaults <= kInputs, "more defaults than script parameters");
  using DefaultValues = lua_detail::TupleLast<static_cast<std::size_t>(kDefaults), typename List::Inputs>;
  using R = typename Sig::Ret;

 public:
  // The defaults are converted here, once, to the value types of the last kDefaults inputs, so an
  // int 1 given for a float parameter is kept as a float.
  LuaCallableBinding(std::string qualifiedName, F fn, LuaDefaults<Ds...> defaults)
      : m_Fn(std::move(fn)),
        m_Defaults(std::apply([](auto&&... d) { return DefaultValues(std::forward<decltype(d)>(d)...); },
                              std::move(defaults.values))) {
    name = std::move(qualifiedName);
    isMethod = kMethod;
    entry = &Entry;
  }

  // The call of a name that has no overloads: no virtual call, the base index is known.
  static int Entry(lua_State* L) {
    // The upvalue was stored as a LuaBinding*, so the void pointer must go back to that type
    // before the downcast.
    auto* self = static_cast<LuaCallableBinding*>(static_cast<LuaBinding*>(lua_touserdata(L, lua_upvalueindex(1))));
    constexpr int kBase = kMethod ? 2 : 1;
    // For obj:f(a, b) the top is 3, and 3 - 2 + 1 gives 2 arguments. A method called with an empty
    // stack gives -1, which is clamped to 0; LuaSelf then reports the missing instance.
    const int nargs = lua_gettop(L) - kBase + 1;
    return self->CallImpl(L, kBase, nargs < 0 ? 0 : nargs);
  }

  // Surplus arguments rule a candidate out here, although a direct call through Entry ignores
  // them. This keeps overloads that differ only in argument count apart.
  bool Matches(lua_State* L, int base, int nargs) const override {
    if (nargs < kMin || nargs > kInputs) return false;
    return MatchAll(L, base, nargs, std::make_index_sequence<List::kCount>{});
  }

  int Call(lua_State* L, int base, int nargs) override { return CallImpl(L, base, nargs); }

  std::string Signature(lua_State* L) const override { return lua_detail::JoinSignature(InputNames(L)); }

 private:
  int CallImpl(lua_State* L, int base, int nargs) {
    Self* self = nullptr;
    // The instance is checked before the stack is padded, so a missing self is reported as such
    // and not taken for a nil argument.
    if constexpr (kMethod) self = LuaSelf<Self>(L, name.c_str());
    if (nargs < kInputs) {
      // Lua promises a C function at least 20 free slots, enough for the padding of short
      // parameter lists; longer ones must ask for room before lua_settop.
      if constexpr (kInputs > 16) luaL_checkstack(L, kInputs, nullptr);
      // A method with 3 inputs called with 1 argument has base 2, so the top becomes 4 and indices
      // 3 and 4 read as nil.
      lua_settop(L, base + kInputs - 1);  // absent arguments read as nil
    }
    // Taken after the padding, so the balance check below counts only what the result and the out
    // parameters push.
    const int top = lua_gettop(L);
    typename List::Stores stores = FetchAll(L, base, std::make_index_sequence<List::kCount>{});
    int n = 0;
    if constexpr (std::is_void_v<R>) {
      LuaGuard(L, name.c_str(), [&] { Invoke(self, stores, std::make_index_sequence<List::kCount>{}); });
    } else {
      // decltype(auto) lets a returned reference stay a reference, so no copy of the referred
      // object is made at this point.
      decltype(auto) result = LuaGuard(L, name.c_str(), [&]() -> decltype(auto) {
        return Invoke(self, stores, std::make_index_sequence<List::kCount>{});
      });
      n += LuaPushResult(L, result);
    }
    // The stores still hold what the callee wrote. For `bool f(int& x)` the script receives the
    // bool first and x second, and n is 2.
    n += PushOuts(L, stores, std::make_index_sequence<List::kCount>{});
    if (LuaRuntime::Of(L).checkStack && lua_gettop(L) != top + n) [[unlikely]]
      lua_detail::StackError(L, name, top + n, lua_gettop(L));
    return n;
  }

  template <std::size_t I>
  using P = std::tuple_element_t<I, Params>;

  static std::vector<std::string> InputNames(lua_State* L) {
    std::vector<std::string> names;
    AddNames(L, names, std::make_index_sequence<List::kCount>{});
    return names;
  }
  template <std::size_t... I>
  static void AddNames([[maybe_unused]] lua_State* L, [[maybe_unused]] std::vector<std::string>& names,
                       std::index_sequence<I...>) {
    (AddName<I>(L, names), ...);
  }
  template <std::size_t I>
  static void AddName(lua_State* L, std::vector<std::string>& names) {
    if constexpr (LuaArg<P<I>>::kInput) {
      names.push_back(LuaExpectedName<std::remove_cvref_t<P<I>>>(L));
    }
  }

  template <std::size_t... I>
  bool MatchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, [[maybe_unused]] int nargs,
                std::index_sequence<I...>) const {
    return (MatchOne<I>(L, base, nargs) && ...);
  }
  template <std::size_t I>
  bool MatchOne(lua_State* L, int base, int nargs) const {
    if constexpr (!LuaArg<P<I>>::kInput) {
      return true;
    } else {
      constexpr int j = List::kPos[I];
      if (j >= nargs) return true;  // absent: defaulted (arity was checked)
      if constexpr (j >= kMin) {
        // A nil fits a position that has a default because FetchOne will replace it. In a required
        // position, the parameter's own type decides whether nil is acceptable.
        if (lua_isnil(L, base + j)) return true;
      }
      return LuaArg<P<I>>::Is(L, base + j);
    }
  }

  template <std::size_t... I>
  typename List::Stores FetchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, std::index_sequence<I...>) {
    // Braced initialisation runs the conversions left to right.
    return typename List::Stores{FetchOne<I>(L, base)...};
  }
  template <std::size_t I>
  typename LuaArg<P<I>>::Store FetchOne(lua_State* L, int base) {
    using A = LuaArg<P<I>>;
    if constexpr (A::kState) {
      return L;
    } else if constexpr (A::kOut) {
      return typename A::Store{};
    } else {
      constexpr int j = List::kPos[I];
      const int index = base + j;
      if constexpr (j >= kMin) {
        if (lua_isnil(L, index)) {
          // With 3 inputs and 2 defaults kMin is 1, so a nil at script position 2 takes default
          // number 1, the last one.
          auto& d = std::get<static_cast<std::size_t>(j - kMin)>(m_Defaults);
          if constexpr (A::kClassRef) {
            // The store points into the binding itself, so this default is shared by the calls
            // that use it and lives as long as the binding.
            return &d;
          } else {
            // This must be a copy: Pass may move the value out of the store, and moving from
            // m_Defaults would spoil the default for later calls.
            return typename A::Store(d);
          }
        }
      }
      return A::Fetch(L, index, j + 1, name.c_str());
    }
  }

  template <std::size_t... I>
  decltype(auto) Invoke(Self* self, [[maybe_unused]] typename List::Stores& s, std::index_sequence<I...>) {
    // The order of the branches follows the three shapes. A callable that takes the instance
    // itself may declare it as a pointer or as a reference, and its first declared parameter tells
    // which.
    if constexpr (kMemberPtr) {
      return std::invoke(m_Fn, self, LuaArg<P<I>>::Pass(std::get<I>(s))...);
    } else if constexpr (kSelfParam) {
      using First = std::tuple_element_t<0, typename Sig::Args>;
      if constexpr (std::is_pointer_v<First>) {
        return m_Fn(self, LuaArg<P<I>>::Pass(std::get<I>(s))...);
      } else {
        return m_Fn(*self, LuaArg<P<I>>::Pass(std::get<I>(s))...);
      }
    } else {
      (void)self;
      return m_Fn(LuaArg<P<I>>::Pass(std::get<I>(s))...);
    }
  }

  template <std::size_t... I>
  static int PushOuts([[maybe_unused]] lua_State* L, [[maybe_unused]] typename List::Stores& s,
                      std::index_sequence<I...>) {
    return (0 + ... + PushOut<I>(L, s));
  }
  template <std::size_t I>
  static int PushOut(lua_State* L, typename List::Stores& s) {
    if constexpr (LuaArg<P<I>>::kOut) {
      return LuaPushResult(L, std::get<I>(s));
    } else {
      return 0;
    }
  }

  F m_Fn;
  // Element k belongs to script position kMin + k.
  DefaultValues m_Defaults;
};

template <class F, class... Ds>
std::unique_ptr<LuaBinding> MakeFunctionBinding(std::string name, F fn, LuaDefaults<Ds...> d = LuaDefaults<>()) {
  return std::make_unique<LuaCallableBinding<void, std::decay_t<F>, Ds...>>(std::move(name), std::move(fn),
                                                                             std::move(d));
}
template <class Self, class F, class... Ds>
std::unique_ptr<LuaBinding> MakeMethodBinding(std::string name, F fn, LuaDefaults<Ds...> d = LuaDefaults<>()) {
  return std::make_unique<LuaCallableBinding<Self, std::decay_t<F>, Ds...>>(std::move(name), std::move(fn),
                                                                             std::move(d));
}

// ---- properties ----------------------------------------------------------------------------

namespace lua_detail {
[[noreturn]] void ReadOnly(lua_State* L, const std::string& name);

// Member pointers cover both getter functions and data members; for a data member std::invoke
// yields a reference, so the value is read in place. A callable that could take either a pointer
// or a reference to the instance is given the pointer.
template <class T, class G>
decltype(auto) CallGetter(G& g, T* self) {
  if constexpr (std::is_member_pointer_v<G>) {
    return std::invoke(g, self);
  } else if constexpr (std::is_invocable_v<G&, T*>) {
    return g(self);
  } else {
    return g(*self);
  }
}
// The value type a setter takes.
template <class S>
using SetterValue =
    std::tuple_element_t<std::is_member_function_pointer_v<S> ? 0 : 1, typename LuaFnSig<S>::Args>;
}  // namespace lua_detail

// A property of instances of T: a getter (member function, data member or callable taking
// the instance) and an optional setter (member function or callable (instance, value)).
template <class T, class G, class S>
class LuaAccessorProperty final : public LuaProperty {
 public:
  LuaAccessorProperty(std::string qualifiedName, G g, S s) : m_Get(std::move(g)), m_Set(std::move(s)) {
    name = std::move(qualifiedName);
  }
  int Get(lua_State* L) override {
    T* self = LuaSelf<T>(L, name.c_str());
    decltype(auto) v = LuaGuard(L, name.c_str(), [&]() -> decltype(auto) { return lua_detail::CallGetter(m_Get, self); });
    return LuaPushResult(L, v);
  }
  int Set(lua_State* L) override {
    // A setter of type nullptr_t marks the property as read-only. ReadOnly does not return, so
    // this branch needs no result.
    if constexpr (std::is_same_v<S, std::nullptr_t>) {
      lua_detail::ReadOnly(L, name);
    } else {
      T* self = LuaSelf<T>(L, name.c_str());
      using V = lua_detail::SetterValue<S>;
      // Index 3 is the value in the (instance, key, value) layout of __newindex; 1 is the argument
      // number used in error texts.
      auto store = LuaArg<V>::Fetch(L, 3, 1, name.c_str());
      LuaGuard(L, name.c_str(), [&] {
        if constexpr (std::is_member_function_pointer_v<S>) {
          std::invoke(m_Set, self, LuaArg<V>::Pass(store));
        } else if constexpr (std::is_invocable_v<S&, T*, V>) {
          m_Set(self, LuaArg<V>::Pass(store));
        } else {
          m_Set(*self, LuaArg<V>::Pass(store));
        }
      });
      return 0;
    }
  }

 private:
  G m_Get;
  S m_Set;
};

// A data member of T, read and written in place.
template <class T, class C, class M>
class LuaFieldProperty final : public LuaProperty {
 public:
  LuaFieldProperty(std::string qualifiedName, M C::*member, bool readOnly) : m_Member(member), m_ReadOnly(readOnly) {
    name = std::move(qualifiedName);
  }
  int Get(lua_State* L) override {
    T* self = LuaSelf<T>(L, name.c_str());
    return LuaPushResult(L, self->*m_Member);
  }
  // Fills this field of a native record from the value at `index`. A value that does not convert
  // gives false instead of a Lua error, and the field is written only after the conversion has
  // worked. `instance` must point to a T, since the cast from void cannot adjust for another
  // class.
  bool Assign(lua_State* L, int index, void* instance) override {
    if constexpr (std::is_copy_assignable_v<M> && std::is_default_constructible_v<M>) {
      M v{};
      if (!LuaStack<M>::TryGet(L, index, v)) return false;
      static_cast<T*>(instance)->*m_Member = std::move(v);
      return true;
    } else {
      return false;
    }
  }
  int Set(lua_State* L) override {
    if (m_ReadOnly) lua_detail::ReadOnly(L, name);
    T* self = LuaSelf<T>(L, name.c_str());
    if constexpr (std::is_copy_assignable_v<M>) {
      // `const M&` makes LuaArg treat the value as an input; a plain `M&` would count as an out
      // parameter. A native class value is then copied straight from the script's instance.
      auto store = LuaArg<const M&>::Fetch(L, 3, 1, name.c_str());
      self->*m_Member = LuaArg<const M&>::Pass(store);
    } else {
      lua_detail::ReadOnly(L, name);
    }
    return 0;
  }

 private:
  M C::*m_Member;
  bool m_ReadOnly;
};

// A property of the class table itself: getter R() and optional setter void(V).
template <class G, class S>
class LuaStaticProperty final : public LuaProperty {
 public:
  LuaStaticProperty(std::string qualifiedName, G g, S s) : m_Get(std::move(g)), m_Set(std::move(s)) {
    name = std::move(qualifiedName);
  }
  int Get(lua_State* L) override {
    decltype(auto) v = LuaGuard(L, name.c_str(), [&]() -> decltype(auto) { return m_Get(); });
    return LuaPushResult(L, v);
  }
  int Set(lua_State* L) override {
    if constexpr (std::is_same_v<S, std::nullptr_t>) {
      lua_detail::ReadOnly(L, name);
    } else {
      using V = std::tuple_element_t<0, typename LuaFnSig<S>::Args>;
      // The class table, the key and the value arrive in this order, so the value is at index 3 as
      // it is for instances, although no instance is looked up.
      auto store = LuaArg<V>::Fetch(L, 3, 1, name.c_str());
      LuaGuard(L, name.c_str(), [&] { m_Set(LuaArg<V>::Pass(store)); });
      return 0;
    }
  }

 private:
  G m_Get;
  S m_Set;
};

}  // namespace fv::platform

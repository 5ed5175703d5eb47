#pragma once
// Callbacks that native code holds and scripts provide (or the other way round).
//
// `Delegate<R(A...)>` is one callable that is either native (any C++ callable) or a script
// function. Calling a script-backed delegate is a protected call: a script error is written
// to the console as an exception line with its Lua traceback, and the call gives R{}.
// Script-backed delegates may be copied and dropped on any thread (see LuaRef) but only
// called on the main thread; a call from another thread is refused with an error line.
// Two delegates are equal when they wrap the same script function, or are copies of the
// same native one, which is what removing a handler from a `MulticastAction` goes by.
//
// The game's callback family is spelled out below (`ACTION`, `ACTION_INT`, ...); other
// shapes are `Action<Args...>` (no result) and `Func<R, Args...>` (with a result).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/main_thread.h"
#include "platform/math/vector3.h"
#include "platform/lua/lua_ref.h"
#include "platform/lua/lua_stack.h"

namespace fv::platform {

class SceneObject;

namespace lua_detail {
// Pushes the message handler and the function; false (nothing left pushed) when the
// function's VM is gone or this is not the main thread. `top` gets the height to restore.
bool BeginScriptCall(const LuaRef& fn, lua_State*& L, int& top);
// Runs the protected call; on failure reports it (unless `report` is false: callers whose
// rule is to fail in silence) and restores the stack. True on success, with `nresults`
// values above `top + 1`.
bool FinishScriptCall(lua_State* L, int nargs, int nresults, int top, bool report = true);
void ReportBadResult(lua_State* L, int index, const std::string& expected);
// Runs `push(L, ctx)`, which pushes `nargs` values, inside a protected call: an argument that
// cannot reach a script (a class not bound, a record native code cannot lend) is reported as a
// failed callback instead of raising past the host. False (stack restored) on failure.
bool PushArgsProtected(lua_State* L, void (*push)(lua_State*, void*), void* ctx, int nargs, int top);
}  // namespace lua_detail

// How a script callback receives an argument of type T. By default the argument is pushed as
// it is. A type that native code owns and cannot lend by pointer (a record on the caller's
// stack) specialises this with `kCopies = true`: `Hold(v)` makes a copy scripts may keep,
// `Push(L, held)` pushes it, and `Return(v, held)` writes back what the script changed once
// the call is over.
template <class T>
struct LuaLend {
  static constexpr bool kCopies = false;
};

namespace lua_detail {
template <class T, bool = LuaLend<T>::kCopies>
struct LentArg {
  // The tag keeps a T that converts from anything (std::any) from taking a LentArg for a T.
  LentArg(std::in_place_t, const T& v) : value(&v) {}
  void Push(lua_State* L) const { LuaStack<T>::Push(L, *value); }
  void Return() const {}
  const T* value;
};
template <class T>
struct LentArg<T, true> {
  LentArg(std::in_place_t, const T& v) : original(v), held(LuaLend<T>::Hold(v)) {}
  void Push(lua_State* L) const { LuaLend<T>::Push(L, held); }
  void Return() const { LuaLend<T>::Return(original, held); }
  T original;
  typename LuaLend<T>::Held held;
};

// Pushes that cannot raise go straight; everything else goes through PushArgsProtected.
// Engine objects never raise (an unbound one is pushed as its nearest bound base).
template <class T>
inline constexpr bool kPushCannotRaise =
    !LuaLend<T>::kCopies &&
    (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
     std::is_same_v<T, std::string_view> || std::is_same_v<T, const char*> ||
     (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>));
// The same, settled per VM for native classes: a bound value class (a vector, a colour) is a
// plain copy. Anything else may raise.
template <class T>
bool PushCannotRaise(lua_State* L) {
  if constexpr (kPushCannotRaise<T>) {
    return true;
  } else if constexpr (std::is_class_v<T> && !std::is_base_of_v<Object, T> && !LuaLend<T>::kCopies &&
                       requires { LuaStack<T>::kClassPath; }) {
    const LuaClassInfo* cls = LuaFindClass<T>(L);
    return cls && cls->kind == LuaKind::Value;
  } else {
    return false;
  }
}
}  // namespace lua_detail

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  using Result = R;

  Delegate() = default;
  Delegate(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // A native callable.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Delegate> && std::is_invocable_r_v<R, F&, A...>)
  Delegate(F&& f)  // NOLINT(google-explicit-constructor)
      : m_Target(MakeNative(std::forward<F>(f), m_Native)) {}

  // A script function (an empty reference gives an empty delegate).
  static Delegate FromScript(LuaRef fn) {
    Delegate d;
    if (fn) d.m_Target = std::make_shared<ScriptTarget>(std::move(fn));
    return d;
  }

  explicit operator bool() const { return m_Target != nullptr; }

  // Calls the target; an empty delegate does nothing and gives R{}.
  R operator()(A... args) const {
    if (!m_Target) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    return m_Target->Invoke(std::forward<A>(args)...);
  }

  bool operator==(const Delegate& other) const { return Identity() == other.Identity(); }
  bool operator==(std::nullptr_t) const { return m_Target == nullptr; }

  // The script function behind this delegate, or nullptr for an empty or native one.
  const LuaRef* Script() const { return m_Target && !m_Native ? m_Target->Script() : nullptr; }
  // The native callable behind this delegate, or nullptr for an empty or script one: callers
  // on a hot path (the timers) call it straight, without the target's virtual call.
  const std::function<R(A...)>* Native() const { return m_Native; }
  // Moves the native callable out into `out` when no other delegate shares it, leaving this
  // one empty, and gives true; otherwise (shared, script-backed or empty) gives false and
  // leaves both as they are. Owners that keep callables in storage of their own (the timers)
  // take them this way instead of copying them or calling through the shared target.
  bool TakeNative(std::function<R(A...)>& out) {
    if (!m_Native || m_Target.use_count() != 1) return false;
    // The target was made non-const (MakeNative); only this delegate can reach it.
    out = std::move(*const_cast<std::function<R(A...)>*>(m_Native));
    m_Native = nullptr;
    m_Target.reset();
    return true;
  }
  const void* Identity() const {
    if (!m_Target) return nullptr;
    const LuaRef* s = m_Target->Script();
    return s ? s->Identity() : m_Target.get();
  }

 private:
  struct Target {
    virtual ~Target() = default;
    virtual R Invoke(A... args) const = 0;
    virtual const LuaRef* Script() const { return nullptr; }
  };
  struct NativeTarget final : Target {
    template <class F>
    explicit NativeTarget(F&& f) : fn(std::forward<F>(f)) {}
    R Invoke(A... args) const override { return fn(std::forward<A>(args)...); }
    std::function<R(A...)> fn;
  };
  struct ScriptTarget final : Target {
    explicit ScriptTarget(LuaRef f) : fn(std::move(f)) {}
    R Invoke(A... args) const override {
      lua_State* L = nullptr;
      int top = 0;
      if (!lua_detail::BeginScriptCall(fn, L, top)) {
        if constexpr (!std::is_void_v<R>) return R{};
        else return;
      }
      using Args = std::tuple<lua_detail::LentArg<std::remove_cvref_t<A>>...>;
      const Args lent{lua_detail::LentArg<std::remove_cvref_t<A>>(std::in_place, args)...};
      constexpr int kArgs = static_cast<int>(sizeof...(A));
      if ((lua_detail::PushCannotRaise<std::remove_cvref_t<A>>(L) && ...)) {
        std::apply([L](const auto&... a) { (a.Push(L), ...); }, lent);
      } else {
        auto push = [](lua_State* S, void* ctx) {
          std::apply([S](const auto&... a) { (a.Push(S), ...); }, *static_cast<const Args*>(ctx));
        };
        if (!lua_detail::PushArgsProtected(L, push, const_cast<Args*>(&lent), kArgs, top)) {
          if constexpr (!std::is_void_v<R>) return R{};
          else return;
        }
      }
      constexpr int kResults = std::is_void_v<R> ? 0 : 1;
      const bool ok = lua_detail::FinishScriptCall(L, kArgs, kResults, top);
      std::apply([](const auto&... a) { (a.Return(), ...); }, lent);
      if (!ok) {
        if constexpr (!std::is_void_v<R>) return R{};
        else return;
      }
      if constexpr (!std::is_void_v<R>) {
        using D = std::remove_cvref_t<R>;
        D out{};
        if (!LuaStack<D>::TryGet(L, -1, out)) lua_detail::ReportBadResult(L, -1, LuaExpectedName<D>(L));
        lua_settop(L, top);
        return out;
      } else {
        lua_settop(L, top);
      }
    }
    const LuaRef* Script() const override { return &fn; }
    LuaRef fn;
  };

  template <class F>
  static std::shared_ptr<const Target> MakeNative(F&& f, const std::function<R(A...)>*& native) {
    auto target = std::make_shared<NativeTarget>(std::forward<F>(f));
    native = &target->fn;
    return target;
  }

  // Declared first: the constructor's initializer of m_Target sets it.
  const std::function<R(A...)>* m_Native = nullptr;  // into the shared target; null for a script
  std::shared_ptr<const Target> m_Target;
};

template <class... A>
using Action = Delegate<void(A...)>;
template <class R, class... A>
using Func = Delegate<R(A...)>;

// The game's callback family.
using ACTION = Action<>;
using ACTION_INT = Action<int>;
using ACTION_FLOAT = Action<float>;
using ACTION_BOOL = Action<bool>;
using ACTION_STRING = Action<std::string>;
using ACTION_STRING_FLOAT = Action<std::string, float>;
using ACTION_VECTOR3 = Action<Vector3>;
using ACTION_SCENEOBJECT = Action<SceneObject*>;
using ACTION_SCENEOBJECT2 = Action<SceneObject*, SceneObject*>;
// The sender of task events: any value scripts can see (a task, a list of names, null).
using ACTION_SYSOBJECT = Action<std::any>;

// A multicast list of callbacks (the task events of the engine framework). Adding, removing
// and raising are safe from any thread and against changes made by handlers while it is
// raised (a raise calls the handlers that were subscribed when it began, in subscription
// order). Removal goes by delegate identity, so a script removes the function it added.
template <class... A>
class MulticastAction {
 public:
  using Handler = Action<A...>;

  // An empty handler is ignored.
  void Add(Handler handler) {
    if (!handler) return;
    std::lock_guard lock(m_Mutex);
    m_Handlers.push_back(std::move(handler));
  }
  // Removes the most recently added handler equal to `handler`; false when none was.
  bool Remove(const Handler& handler) {
    std::lock_guard lock(m_Mutex);
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
      if (*it == handler) {
        m_Handlers.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  void Raise(A... args) const {
    std::vector<Handler> snapshot;
    {
      std::lock_guard lock(m_Mutex);
      snapshot = m_Handlers;
    }
    for (const Handler& h : snapshot) h(args...);
  }
  std::size_t Count() const {
    std::lock_guard lock(m_Mutex);
    return m_Handlers.size();
  }
  void Clear() {
    std::vector<Handler> dropped;
    std::lock_guard lock(m_Mutex);
    dropped.swap(m_Handlers);
  }

 private:
  mutable std::mutex m_Mutex;
  std::vector<Handler> m_Handlers;  // guarded by m_Mutex
};

namespace lua_detail {
// Pushes a native delegate as a script function (the callable owns a copy of it).
void PushNativeCallable(lua_State* L, std::unique_ptr<LuaBinding> binding);
template <class R, class... A>
std::unique_ptr<LuaBinding> MakeDelegateBinding(Delegate<R(A...)> d);
}  // namespace lua_detail

// Script functions (and tables or userdata with __call) become script-backed delegates;
// nil is the empty delegate. A script-backed delegate goes back as its own function, so a
// script sees the function it gave.
template <class R, class... A>
struct LuaStack<Delegate<R(A...)>> {
  using D = Delegate<R(A...)>;
  static std::string_view Name() { return "function"; }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || IsCallable(L, i); }
  static bool TryGet(lua_State* L, int i, D& out) {
    if (lua_isnoneornil(L, i)) {
      out = D();
      return true;
    }
    if (!IsCallable(L, i)) return false;
    out = D::FromScript(LuaRef(L, i));
    return true;
  }
  static D Get(lua_State* L, int i, int argn, const char* fn) { return LuaCheck<D>(L, i, argn, fn); }
  static void Push(lua_State* L, const D& d) {
    if (!d) {
      lua_pushnil(L);
    } else if (const LuaRef* s = d.Script(); s && s->State() == L) {
      s->Push(L);
    } else {
      lua_detail::PushNativeCallable(L, lua_detail::MakeDelegateBinding(d));
    }
  }

 private:
  static bool IsCallable(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TFUNCTION) return true;
    if (luaL_getmetafield(L, i, "__call") == LUA_TNIL) return false;
    lua_pop(L, 1);
    return true;
  }
};

}  // namespace fv::platform

#include "platform/lua/lua_binding.h"

namespace fv::platform {
// std::function parameters and results cross like delegates.
template <class R, class... A>
struct LuaStack<std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static std::string_view Name() { return "function"; }
  static bool Is(lua_State* L, int i) { return LuaStack<Delegate<R(A...)>>::Is(L, i); }
  static bool TryGet(lua_State* L, int i, F& out) {
    Delegate<R(A...)> d;
    if (!LuaStack<Delegate<R(A...)>>::TryGet(L, i, d)) return false;
    out = d ? F(std::move(d)) : F();
    return true;
  }
  static F Get(lua_State* L, int i, int argn, const char* fn) { return LuaCheck<F>(L, i, argn, fn); }
  static void Push(lua_State* L, const F& f) {
    if (!f) {
      lua_pushnil(L);
      return;
    }
    lua_detail::PushNativeCallable(L, MakeFunctionBinding("function", f));
  }
};
}  // namespace fv::platform

namespace fv::platform::lua_detail {
template <class R, class... A>
std::unique_ptr<LuaBinding> MakeDelegateBinding(Delegate<R(A...)> d) {
  return MakeFunctionBinding("delegate", [d = std::move(d)](A... args) -> R { return d(std::forward<A>(args)...); });
}
}  // namespace fv::platform::lua_detail

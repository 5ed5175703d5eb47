/*
 * Registers the tween library in a Lua environment as number tables for the enums, a Tween value
 * class and a Tweens namespace of functions. Script functions passed to Tweens.To are wrapped in
 * std::function getters and setters that call back into the VM and throw ScriptFailure when the
 * call or its result is bad. Functions that create a tween convert it to the plain Tween handle,
 * the one handle class registered here, so the class's chained settings work on tweeners and
 * sequences alike. Enum arguments arrive as plain numbers and are converted back at this boundary.
 */
#include "platform/tween/tween_lua.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_core_private.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::platform {

namespace {
using tween_detail::ScriptFailure;

// A script getter: a failing call (already written as an exception line by the script layer)
// or a result of the wrong type ends the tween.
template <class T>
std::function<T()> ScriptGetter(LuaRef fn) {
  // The closure owns the moved reference, so the script function is held for as long as the tween
  // holds this getter. The caller gives its reference up.
  return [fn = std::move(fn)]() -> T {
    lua_State* L = nullptr;
    // BeginScriptCall fills in both L and top. The later lua_settop calls go back to top, so it
    // must be the stack height from before the call.
    int top = 0;
    if (!lua_detail::BeginScriptCall(fn, L, top)) throw ScriptFailure{};
    // The counts are zero arguments and one result, which leaves the returned value at index -1
    // for the check below.
    if (!lua_detail::FinishScriptCall(L, 0, 1, top)) throw ScriptFailure{};
    T out{};
    // The type is checked after a call that succeeded: a getter for a number that returns a table
    // runs without error and is caught only here. The report reads the value at -1, so it has to
    // come before the stack is reset.
    if (!LuaStack<T>::TryGet(L, -1, out)) {
      lua_detail::ReportBadResult(L, -1, LuaExpectedName<T>(L));
      lua_settop(L, top);
      throw ScriptFailure{};
    }
    // The value is already in out, so the stack slot can be dropped. A getter may run many times
    // over a tween's life, and each run would otherwise leave its result on the Lua stack.
    lua_settop(L, top);
    return out;
  };
}

// Counterpart of ScriptGetter with one argument and no result. There is no result to check, so a
// failed call is the one way it ends the tween.
template <class T>
std::function<void(T)> ScriptSetter(LuaRef fn) {
  // The value is taken by value and pushed anew at each call; the reference to the script function
  // is shared by all the calls of this closure.
  return [fn = std::move(fn)](T value) {
    lua_State* L = nullptr;
    int top = 0;
    if (!lua_detail::BeginScriptCall(fn, L, top)) throw ScriptFailure{};
    // The push comes after BeginScriptCall because Lua expects the arguments above the function on
    // the stack. The count of 1 passed to FinishScriptCall must match this single push.
    LuaStack<T>::Push(L, value);
    if (!lua_detail::FinishScriptCall(L, 1, 0, top)) throw ScriptFailure{};
    lua_settop(L, top);
  };
}

// An empty ACTION becomes an empty std::function, not a lambda around nothing. A wrapped empty one
// would test as set, and the tween would then call it.
std::function<void()> Callback(ACTION fn) {
  if (!fn) return nullptr;
  return [fn = std::move(fn)] { fn(); };
}

// T decides how the script values are read and pushed and which overload of Tweens::To is taken.
// Each type used for values needs its own instantiation in the namespace table below.
template <class T>
Tween ScriptTo(LuaRef getter, LuaRef setter, T end, float duration) {
  // Both references are moved into their wrappers, so neither getter nor setter may be used here
  // afterwards.
  return Tweens::To(ScriptGetter<T>(std::move(getter)), ScriptSetter<T>(std::move(setter)), end, duration);
}

// These two rewrap the handle and create no tween, so a setting made through the result acts on
// the same tween as the script's own handle. They are needed because ChangeStartValue, Append and
// AppendInterval are reached through the derived handles.
Tweener AsTweener(const Tween& t) { return Tweener(t.handle()); }
Sequence AsSequence(const Tween& t) { return Sequence(t.handle()); }

// Gathers the loose numbers of a script call into the native options. The up vector is not among
// them, so it keeps the value that PathOptions gives it.
PathOptions Options(int type, int resolution, bool closed, float lookAhead, int lock) {
  PathOptions o;
  // Only 1 selects the curve; any other number, such as the default 0 or a stray 7, falls back to
  // straight segments.
  o.type = type == 1 ? PathType::CatmullRom : PathType::Linear;
  o.resolution = resolution;
  o.closed = closed;
  o.lookAhead = lookAhead;
  // The number is cast without picking a single enumerator, because PathOrient tests it bit by
  // bit. A script can therefore combine several axes in one value, and 0 locks none.
  o.lockRotation = static_cast<AxisConstraint>(lock);
  return o;
}
}  // namespace

void BindTween(LuaEnv& env) {
  // The table object is kept in a variable because its values are added in a loop; the smaller
  // enums further down are filled in one chained expression.
  LuaEnum<Ease> ease(env, "Ease");
  // The position in this list is the enum value, so the order must follow Ease exactly: Unset is
  // 0, Linear 1, InSine 2, InQuad 5. Too many names do not compile, but too few would leave null
  // pointers at the end for the loop to pass on, so a new ease needs its name added at the same
  // position.
  const char* names[kEaseCount] = {
      "Unset",     "Linear",     "InSine",      "OutSine",      "InOutSine",    "InQuad",     "OutQuad",
      "InOutQuad", "InCubic",    "OutCubic",    "InOutCubic",   "InQuart",      "OutQuart",   "InOutQuart",
      "InQuint",   "OutQuint",   "InOutQuint",  "InExpo",       "OutExpo",      "InOutExpo",  "InCirc",
      "OutCirc",   "InOutCirc",  "InElastic",   "OutElastic",   "InOutElastic", "InBack",     "OutBack",
      "InOutBack", "InBounce",   "OutBounce",   "InOutBounce",  "Flash",        "InFlash",    "OutFlash",
      "InOutFlash"};
  // For i = 5 this registers InQuad as static_cast<Ease>(5). A name out of place would compile and
  // give scripts a different curve.
  for (int i = 0; i < kEaseCount; ++i) ease.Value(names[i], static_cast<Ease>(i));
  // Here each name is paired with its enumerator, so reordering the native enum cannot shift the
  // script names, unlike the ease list above.
  LuaEnum<LoopType>(env, "LoopType")
      .Value("Restart", LoopType::Restart)
      .Value("Yoyo", LoopType::Yoyo)
      .Value("Incremental", LoopType::Incremental);
  LuaEnum<PathType>(env, "PathType").Value("Linear", PathType::Linear).Value("CatmullRom", PathType::CatmullRom);
  // These numbers are what scripts pass as the lock of a path or the axis of LookAt, where they
  // are tested as bit flags.
  LuaEnum<AxisConstraint>(env, "AxisConstraint")
      .Value("None", AxisConstraint::None)
      .Value("X", AxisConstraint::X)
      .Value("Y", AxisConstraint::Y)
      .Value("Z", AxisConstraint::Z)
      .Value("W", AxisConstraint::W);

  // Every setting returns the handle, so that calls chain as in native code.
  LuaClass<Tween>(env, "Tween", LuaKind::Value)
      .Method("SetEase",
              [](Tween& t, int e, float overshoot, float period) {
                // The ease comes in as a number and goes through EaseFromNumber instead of a bare
                // cast. The two defaults fill the last two parameters, so a script call with only
                // an ease passes kEaseDefault for both overshoot and period.
                return t.SetEase(EaseFromNumber(e), overshoot, period);
              },
              LuaDefaults(kEaseDefault, kEaseDefault))
      .Method("SetLoops", [](Tween& t, int loops, int type) { return t.SetLoops(loops, static_cast<LoopType>(type)); },
              LuaDefaults(0))
      .Method("SetDelay", [](Tween& t, float s) { return t.SetDelay(s); })
      .Method("SetSpeedBased", [](Tween& t, bool on) { return t.SetSpeedBased(on); }, LuaDefaults(true))
      .Method("SetRecyclable", [](Tween& t, bool on) { return t.SetRecyclable(on); }, LuaDefaults(true))
      .Method("SetTarget", [](Tween& t, Object* target) { return t.SetTarget(target); })
      .Method("SetId", [](Tween& t, Object* id) { return t.SetId(id); })
      .Method("SetId", [](Tween& t, std::int64_t id) { return t.SetId(id); })
      .Method("SetId", [](Tween& t, const std::string& id) { return t.SetId(std::string_view(id)); })
      .Method("SetAutoKill", [](Tween& t, bool on) { return t.SetAutoKill(on); }, LuaDefaults(true))
      .Method("SetRelative", [](Tween& t, bool on) { return t.SetRelative(on); }, LuaDefaults(true))
      .Method("SetUpdate", [](Tween& t, bool unscaled) { return t.SetUpdate(unscaled); })
      .Property("timeScale", [](const Tween& t) { return t.timeScale(); },
                [](Tween& t, float s) { t.set_timeScale(s); })
      .Method("ChangeStartValue", [](Tween& t, float v) { return Tween(AsTweener(t).ChangeStartValue(v)); })
      .Method("ChangeStartValue", [](Tween& t, const Color& v) { return Tween(AsTweener(t).ChangeStartValue(v)); })
      .Method("ChangeStartValue", [](Tween& t, const Vector3& v) { return Tween(AsTweener(t).ChangeStartValue(v)); })
      .Method("ChangeStartValue", [](Tween& t, const Vector2& v) { return Tween(AsTweener(t).ChangeStartValue(v)); })
      .Method("OnStart", [](Tween& t, ACTION fn) { return t.OnStart(Callback(std::move(fn))); })
      .Method("OnUpdate", [](Tween& t, ACTION fn) { return t.OnUpdate(Callback(std::move(fn))); })
      .Method("OnStepComplete", [](Tween& t, ACTION fn) { return t.OnStepComplete(Callback(std::move(fn))); })
      .Method("OnComplete", [](Tween& t, ACTION fn) { return t.OnComplete(Callback(std::move(fn))); })
      .Method("OnKill", [](Tween& t, ACTION fn) { return t.OnKill(Callback(std::move(fn))); })
      .Method("OnWaypointChange",
              [](Tween& t, ACTION_INT fn) {
                // This callback takes the waypoint index, so the Callback helper does not fit; the
                // empty case is handled in the same way, by handing on an empty function.
                if (!fn) return t.OnWaypointChange(nullptr);
                // The index counts from 0 at the first waypoint the script gave, since
                // PathWaypoints leaves out the start position.
                return t.OnWaypointChange([fn = std::move(fn)](int i) { fn(i); });
              })
      .Method("Append", [](Tween& s, const Tween& t) { return Tween(AsSequence(s).Append(t)); })
      .Method("AppendInterval", [](Tween& s, float seconds) { return Tween(AsSequence(s).AppendInterval(seconds)); })
      .Method("Play", [](Tween& t) { t.Play(); return t; })
      .Method("Pause", [](Tween& t) { t.Pause(); return t; })
      .Method("Complete", [](Tween& t) { t.Complete(); })
      .Method("Kill", [](Tween& t, bool complete) { t.Kill(complete); }, LuaDefaults(false))
      .Method("IsActive", [](const Tween& t) { return t.IsActive(); })
      .Method("IsPlaying", [](const Tween& t) { return t.IsPlaying(); })
      .Method("IsComplete", [](const Tween& t) { return t.IsComplete(); })
      .Method("Duration", [](const Tween& t, bool loops) { return t.Duration(loops); }, LuaDefaults(true))
      .Method("Elapsed", [](const Tween& t, bool loops) { return t.Elapsed(loops); }, LuaDefaults(true))
      .Method("ElapsedPercentage", [](const Tween& t, bool loops) { return t.ElapsedPercentage(loops); },
              LuaDefaults(true))
      .Method("CompletedLoops", [](const Tween& t) { return t.CompletedLoops(); });

  // Several names are registered more than once, and the argument types tell them apart: Kill
  // takes an object, a material, a number or a string. Materials need their own entries because
  // they come as shared pointers and are looked up by the raw pointer inside. Optional parameters
  // stand last, since the defaults fill from the end.
  LuaNamespace(env, "Tweens")
      .Function("To", &ScriptTo<Color>)
      .Function("To", &ScriptTo<Vector3>)
      .Function("To", &ScriptTo<Vector2>)
      .Function("To", &ScriptTo<float>)
      .Function("Sequence", [] { return Tween(Tweens::CreateSequence()); })
      .Function("Kill", [](Object* target, bool complete) { return Tweens::Kill(target, complete); },
                LuaDefaults(false))
      .Function("Kill",
                [](const std::shared_ptr<Material>& m, bool complete) { return Tweens::Kill(m.get(), complete); },
                LuaDefaults(false))
      .Function("Kill", [](std::int64_t id, bool complete) { return Tweens::Kill(id, complete); }, LuaDefaults(false))
      .Function("Kill", [](const std::string& id, bool complete) { return Tweens::Kill(std::string_view(id), complete); },
                LuaDefaults(false))
      .Function("Complete", [](Object* target) { return Tweens::Complete(target); })
      .Function("Complete", [](const std::shared_ptr<Material>& m) { return Tweens::Complete(m.get()); })
      .Function("Complete", [](std::int64_t id) { return Tweens::Complete(id); })
      .Function("Complete", [](const std::string& id) { return Tweens::Complete(std::string_view(id)); })
      .Function("KillAll", [](bool complete) { return Tweens::KillAll(complete); }, LuaDefaults(false))
      .Function("PauseAll", [] { return Tweens::PauseAll(); })
      .Function("PlayAll", [] { return Tweens::PlayAll(); })
      .Function("SetTweensCapacity", [](int tweens, int sequences) { Tweens::SetTweensCapacity(tweens, sequences); })
      .Function("ActiveCount", [] { return Tweens::ActiveCount(); })
      .Function("SetDefaultEase", [](int e) { Tweens::defaultEase = EaseFromNumber(e); })
      .Function("SetDefaultAutoKill", [](bool on) { Tweens::defaultAutoKill = on; })
      // Shortcuts.
      .Function("Move", [](Transform* t, const Vector3& e, float d) { return Tween(TweenMove(t, e, d)); })
      .Function("MoveX", [](Transform* t, float e, float d) { return Tween(TweenMoveX(t, e, d)); })
      .Function("LocalMove", [](Transform* t, const Vector3& e, float d) { return Tween(TweenLocalMove(t, e, d)); })
      .Function("LocalMoveX", [](Transform* t, float e, float d) { return Tween(TweenLocalMoveX(t, e, d)); })
      .Function("LocalMoveY", [](Transform* t, float e, float d) { return Tween(TweenLocalMoveY(t, e, d)); })
      .Function("Scale", [](Transform* t, const Vector3& e, float d) { return Tween(TweenScale(t, e, d)); })
      .Function("Scale", [](Transform* t, float e, float d) { return Tween(TweenScale(t, e, d)); })
      .Function("LookAt",
                [](Transform* t, const Vector3& towards, float d, int axis, const Vector3& up) {
                  // The default axis of 0 flattens no axis of the direction. Both defaults are
                  // used together when a script gives only the object, the point and the duration.
                  return Tween(TweenLookAt(t, towards, d, static_cast<AxisConstraint>(axis), up));
                },
                LuaDefaults(0, Vector3::up()))
      .Function("Jump",
                [](Transform* t, const Vector3& e, float power, int count, float d) {
                  // The order is height, number of jumps, then duration. A count below 1 is raised
                  // to 1 by the native side.
                  return Tween(TweenJump(t, e, power, count, d));
                })
      .Function("MoveBy", [](Transform* t, const Vector3& by, float d) { return Tween(TweenMoveBy(t, by, d)); })
      .Function("ShakePosition",
                [](Transform* t, float d, const Vector3& strength, float vibrato, float randomness, bool fadeOut) {
                  // With the defaults, ShakePosition(t, 0.5, strength) runs with a vibrato of 10,
                  // a randomness of 90 degrees and a fade. That makes 10 * 0.5 = 5 segments for
                  // the shake.
                  return Tween(TweenShakePosition(t, d, strength, vibrato, randomness, fadeOut));
                },
                LuaDefaults(10.0f, 90.0f, true))
      .Function("ShakePosition",
                [](Transform* t, float d, float strength, float vibrato, float randomness, bool fadeOut) {
                  // A plain number as strength selects this overload, which spreads it over the
                  // three axes. Its defaults repeat those of the vector form and should be changed
                  // together with them.
                  return Tween(TweenShakePosition(t, d, strength, vibrato, randomness, fadeOut));
                },
                LuaDefaults(10.0f, 90.0f, true))
      .Function("ShakeCamera",
                [](Camera* c, float d, const Vector3& strength, float vibrato, float randomness, bool fadeOut) {
                  // The camera form has a name of its own and takes only a vector strength, so a
                  // script has to spell out the axes.
                  return Tween(TweenShakePosition(c, d, strength, vibrato, randomness, fadeOut));
                },
                LuaDefaults(10.0f, 90.0f, true))
      .Function("Path",
                [](Transform* t, std::vector<Vector3> points, float d, int type, int resolution, bool closed,
                   float lookAhead, int lock) {
                  // The defaults mean straight segments, 10 samples per segment, an open path and
                  // no look-ahead. Three points plus the start position make 3 segments and 30
                  // measured samples. With a look-ahead of 0 the path does not turn the object, so
                  // the lock then has no effect.
                  return Tween(TweenPath(t, std::move(points), d, Options(type, resolution, closed, lookAhead, lock)));
                },
                LuaDefaults(0, 10, false, 0.0f, 0))
      .Function("LocalPath",
                [](Transform* t, std::vector<Vector3> points, float d, int type, int resolution, bool closed,
                   float lookAhead, int lock) {
                  // Takes the same arguments and defaults as Path, but the points are read as
                  // local positions of the transform.
                  return Tween(
                      TweenLocalPath(t, std::move(points), d, Options(type, resolution, closed, lookAhead, lock)));
                },
                LuaDefaults(0, 10, false, 0.0f, 0))
      .Function("AnchorPos", [](RectTransform* t, const Vector2& e, float d) { return Tween(TweenAnchorPos(t, e, d)); })
      .Function("AnchorPosX", [](RectTransform* t, float e, float d) { return Tween(TweenAnchorPosX(t, e, d)); })
      .Function("AnchorPosY", [](RectTransform* t, float e, float d) { return Tween(TweenAnchorPosY(t, e, d)); })
      .Function("SizeDelta", [](RectTransform* t, const Vector2& e, float d) { return Tween(TweenSizeDelta(t, e, d)); })
      .Function("JumpAnchorPos",
                [](RectTransform* t, const Vector2& e, float power, int count, float d) {
                  // The end is a Vector2 and the height is applied in the anchored position's own
                  // units.
                  return Tween(TweenJumpAnchorPos(t, e, power, count, d));
                })
      .Function("Color", [](Graphic* g, const Color& e, float d) { return Tween(TweenColor(g, e, d)); })
      .Function("Fade", [](CanvasGroup* g, float e, float d) { return Tween(TweenFade(g, e, d)); })
      .Function("Fade", [](Graphic* g, float e, float d) { return Tween(TweenFade(g, e, d)); })
      .Function("FillAmount", [](Image* i, float e, float d) { return Tween(TweenFillAmount(i, e, d)); })
      .Function("Value", [](Slider* s, float e, float d) { return Tween(TweenValue(s, e, d)); })
      // Render types: materials (main or named colour, alpha, named float), sprite renderers,
      // world skeletons.
      .Function("Color", [](SpriteRenderer* r, const Color& e, float d) { return Tween(TweenColor(r, e, d)); })
      .Function("Fade", [](SpriteRenderer* r, float e, float d) { return Tween(TweenFade(r, e, d)); })
      .Function("Color", [](SkeletonAnimation* s, const Color& e, float d) { return Tween(TweenColor(s, e, d)); })
      .Function("Fade", [](SkeletonAnimation* s, float e, float d) { return Tween(TweenFade(s, e, d)); })
      .Function("Color",
                [](const std::shared_ptr<Material>& m, const Color& e, float d) { return Tween(TweenColor(m, e, d)); })
      .Function("Color",
                [](const std::shared_ptr<Material>& m, const Color& e, const std::string& property, float d) {
                  // The third argument separates the two material forms: a number there is the
                  // duration, while a string is the property name and moves the duration to fourth
                  // place.
                  return Tween(TweenColor(m, e, property, d));
                })
      .Function("Fade", [](const std::shared_ptr<Material>& m, float e, float d) { return Tween(TweenFade(m, e, d)); })
      .Function("Fade",
                [](const std::shared_ptr<Material>& m, float e, const std::string& property, float d) {
                  // The short form above works on the _Color property; this one fades the alpha of
                  // whichever colour property is named.
                  return Tween(TweenFade(m, e, property, d));
                })
      .Function("Float", [](const std::shared_ptr<Material>& m, float e, const std::string& property, float d) {
        // There is no short form here, because a float property has no default name to fall back
        // on.
        return Tween(TweenFloat(m, e, property, d));
      });
}

}  // namespace fv::platform

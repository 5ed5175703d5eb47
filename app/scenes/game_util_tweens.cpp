// The tween half of GameUtil: one tween of the tweening library per call, with the optional
// completion callback, and the do-nothing tween where the object to animate is missing.
//
// Tweens bound to nothing (skeleton and material-property numbers, the parabola, the z turn)
// are not stopped by the library's destroyed-target check, so their closures hold handles
// (Ref) or the shared material, never raw pointers.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "engine/core/type_name.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::CorvinaGame {

using platform::ACTION;
using platform::CanvasGroup;
using platform::Color;
using platform::Ease;
using platform::LoopType;
using platform::Material;
using platform::Object;
using platform::Ref;
using platform::SceneObject;
using platform::SkeletonAnimation;
using platform::Transform;
using platform::Tween;
using platform::Tweener;
using platform::Tweens;
using platform::Vector2;
using platform::Vector3;

namespace {

// The property that the main-colour fades and colour tweens here read and write. FadeMaterial also
// tests it first, before the other colour and alpha properties.
constexpr const char* kMainColor = "_Color";

// 0 to 1 over `duration`, values dropped; the getter and setter are made once.
Tweener DoNothing(float duration) {
  // Both functions are stateless, so every idle tween can share one pair. The tween still lasts
  // the full duration, so a caller that waits for it or chains it keeps its timing. The animating
  // calls return it bare, without attaching their completion callback.
  static const std::function<float()> get = [] { return 0.0f; };
  static const std::function<void(float)> set = [](float) {};
  return Tweens::To(get, set, 1.0f, duration);
}

// T is deduced, so a Tweener stays a Tweener here and becomes a Tween only at the caller's return.
// The callback moves into the closure and lives as long as the tween holds it.
template <class T>
T WithCallback(T tween, ACTION cb) {
  // An empty callback registers nothing, so the closure never has to test it when the tween ends.
  if (cb) tween.OnComplete([cb = std::move(cb)] { cb(); });
  return tween;
}

// Mixes each channel on its own, alpha included: from 0.2 to 1.0 at x = 0.5 gives 0.6. x is not
// clamped, so an ease that overshoots gives channels beyond the two end colours.
Color Mix(const Color& a, const Color& b, float x) {
  return {a.r + (b.r - a.r) * x, a.g + (b.g - a.g) * x, a.b + (b.b - a.b) * x, a.a + (b.a - a.a) * x};
}

// An initialised scene skeleton: what the alpha and colour tweens of skeletons need.
SkeletonAnimation* LiveSkeleton(SkeletonAnimation* s) { return s && s->IsValid() ? s : nullptr; }

// Animates only the alpha, as a plain number, through a getter and setter that look the skeleton
// up again on each call. If the skeleton is destroyed midway, the tween runs on without touching
// it.
Tweener SkeletonAlpha(SkeletonAnimation* skeleton, float end, float duration) {
  Ref<SkeletonAnimation> ref(skeleton);
  return Tweens::To(
      [ref] {
        SkeletonAnimation* s = ref.Get();
        return s ? s->skeleton().color().a : 0.0f;
      },
      [ref](float a) {
        if (SkeletonAnimation* s = ref.Get()) {
          // Each step switches the component on, so fading a disabled skeleton shows it, and
          // disabling it during the fade does not last.
          s->set_enabled(true);
          // The colour is read afresh at each step, so a change that other code makes to red,
          // green or blue during the fade survives; only alpha is replaced.
          Color c = s->skeleton().color();
          c.a = a;
          s->skeleton().set_color(c);
        }
      },
      end, duration);
}

// The class name without its namespaces.
std::string TypeName(const Object& o) {
  // typeid on a reference to a polymorphic object gives its runtime class, not Object. For
  // "platform::Transform" the last "::" is at index 8, so the text from index 10 on, "Transform",
  // is returned.
  const std::string name = FullTypeName(typeid(o));
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The common end of each fade that finds nothing to animate. It logs whatever name the caller has,
// be it the object's name, its class or its script type, and still returns a tween the caller can
// use.
Tweener FadeRequired(std::string_view what, float duration) {
  platform::Console::Error("Graphic or Renderer or Material is required!!! " + std::string(what));
  return DoNothing(duration);
}

// Whether the material's shader has the property. Every material carries a "_Color" value
// from the start, so where the shader lists its properties only that list counts.
bool Has(const Material& m, std::string_view name) {
  // For a shader that lists only "_TintColor", asking for "_Color" gives false even though the
  // material stores such a value, and that sends FadeMaterial on to its tint branch.
  const std::shared_ptr<platform::Shader>& shader = m.shader();
  if (shader && !shader->properties().empty()) {
    const auto& p = shader->properties();
    return std::find(p.begin(), p.end(), name) != p.end();
  }
  // Reached with no shader or an empty property list; then the values stored in the material
  // itself decide.
  return m.HasProperty(name);
}

// Step 4 of the fade: a material by its first colour or alpha property. `numeric` says
// whether a start value may be handed to the tween chosen.
Tweener FadeMaterial(const std::shared_ptr<Material>& mat, float end, float duration, std::optional<float> start,
                     bool& numeric, bool& done) {
  // The two flags tell the caller what to do with the start value. numeric lets Finish apply it;
  // done says it has been dealt with here and Finish must be left out. With both false, as for a
  // "_Color" fade, Finish returns the tween unchanged and the start value has no effect.
  numeric = false;
  done = false;
  if (Has(*mat, kMainColor)) return platform::TweenFade(mat, end, kMainColor, duration);
  if (Has(*mat, "_TintColor")) {
    // Red, green and blue are taken once, when the tween is made, and written back at each step. A
    // change made to them elsewhere during the fade is therefore overwritten.
    const Color tint = mat->GetColor("_TintColor");
    // The setter's raw pointer relies on the shared pointer copied into the getter, which keeps
    // the material alive. The two functions must stay together in one tween.
    Material* raw = mat.get();
    numeric = true;
    return Tweens::To([mat] { return mat->GetColor("_TintColor").a; },
                      [raw, tint](float a) { raw->SetColor("_TintColor", Color(tint.r, tint.g, tint.b, a)); }, end,
                      duration);
  }
  // From here on the start value is either applied on the spot or not used, so the caller must not
  // apply it again.
  done = true;
  if (Has(*mat, "_Alpha")) {
    Material* raw = mat.get();
    Tweener tw = Tweens::To([mat] { return mat->GetFloat("_Alpha"); }, [raw](float v) { raw->SetFloat("_Alpha", v); },
                            end, duration);
    // The optional is tested, not the number, so a start value of 0 counts as given.
    if (start) tw.ChangeStartValue(*start);
    return tw;
  }
  // None of the three properties was found. The fade still goes to "_Color", without the start
  // value.
  return platform::TweenFade(mat, end, kMainColor, duration);
}

// Applies the start value only when the chosen tween accepts one and the caller gave one;
// otherwise the tween passes through unchanged.
Tweener Finish(Tweener tw, bool numeric, std::optional<float> start) {
  if (numeric && start) tw.ChangeStartValue(*start);
  return tw;
}

// Tries the ways to fade an object in a fixed order, and the first that fits wins: canvas group,
// graphic, sprite, live skeleton, a new canvas group for UI objects, then a material. Changing the
// order changes which part of a mixed object fades. `candidate` is a material the caller already
// holds, and one found here replaces it.
Tweener FadeObject(SceneObject* go, std::shared_ptr<Material> candidate, float end, float duration,
                   std::optional<float> start) {
  if (auto* group = go->GetComponent<CanvasGroup>()) return Finish(platform::TweenFade(group, end, duration), true, start);
  if (auto* graphic = go->GetComponent<platform::Graphic>()) {
    Tweener tw = platform::TweenFade(graphic, end, duration);
    if (start) tw.ChangeStartValue(*start);
    return tw;
  }
  // A sprite fade leaves the start value unused.
  if (auto* sprite = go->GetComponent<platform::SpriteRenderer>()) return platform::TweenFade(sprite, end, duration);
  if (auto* skeleton = LiveSkeleton(go->GetComponent<SkeletonAnimation>())) {
    return Finish(SkeletonAlpha(skeleton, end, duration), true, start);
  }
  // A RectTransform marks a UI object. With nothing of its own to fade, it gets a CanvasGroup,
  // which stays on the object after the tween, so the next fade of this object ends at the first
  // test above.
  if (dynamic_cast<platform::RectTransform*>(&go->transform())) {
    auto* group = go->AddComponent<CanvasGroup>();
    if (group) return Finish(platform::TweenFade(group, end, duration), true, start);
  }
  // A renderer on the object itself comes before those of its children. Only without one are the
  // skinned meshes below searched, and the first enabled one supplies the material; other skinned
  // meshes under the object are not given a tween of their own.
  if (auto* renderer = go->GetComponent<platform::Renderer>()) {
    candidate = renderer->material();
  } else {
    for (auto* skinned : go->GetComponentsInChildren<platform::SkinnedMeshRenderer>()) {
      if (!skinned->enabled()) continue;
      candidate = skinned->material();
      break;
    }
  }
  // No material came from the search or from the caller, so the object's name goes into the error
  // and an idle tween is returned.
  if (!candidate) return FadeRequired(go->name(), duration);
  bool numeric = false, done = false;
  Tweener tw = FadeMaterial(candidate, end, duration, start, numeric, done);
  return done ? tw : Finish(tw, numeric, start);
}

// Scripts pass the loop type as a number. 0, 1 and 2 are cast to the enum; anything else, such as
// -1 or 5, becomes Restart, so no value outside the enum reaches the tween.
LoopType LoopFromNumber(int n) { return n >= 0 && n <= 2 ? static_cast<LoopType>(n) : LoopType::Restart; }

// Gives the name used in an error about a wrong argument: the metatable's "__name" where it is a
// string, as for userdata types registered with luaL_newmetatable, otherwise the basic Lua type
// such as "table" or "number".
std::string ScriptTypeName(lua_State* L, int index) {
  if (luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
    // Copied before the pop, because Lua guarantees the characters only while the string is still
    // on the stack.
    std::string name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return name;
  }
  return luaL_typename(L, index);
}

// The callback runs at once with a zero velocity, so a script that waits for the landing goes on
// even though no tween was made.
void ParabolaRefused(const platform::ACTION_VECTOR3& cb) {
  platform::Console::Error("parameter obj should be SceneObject or Component only!!!");
  if (cb) cb(Vector3::zero());
}

// Turns a nil material into an exception worded like Lua's own argument errors, with the script
// function's name in front. It hands back the same reference, so it can be used inline in a call.
std::shared_ptr<Material> RequireMaterial(const std::shared_ptr<Material>& mat, const char* operation) {
  if (!mat) throw std::invalid_argument(std::string(operation) + ": bad argument #1 (Material expected, got nil)");
  return mat;
}

}  // namespace

void GameUtil::DoColor(platform::SpriteRenderer* sp, const Color& end, float duration, Ease ease, int loop,
                       LoopType looptype) {
  if (!sp) return;
  // Earlier tweens of the sprite are stopped first, so two of them never write its colour at once.
  // Since no handle is returned, KillTween on the sprite is the way to stop this one.
  KillTween(sp);
  platform::TweenColor(sp, end, duration).SetEase(ease).SetLoops(loop, looptype).Play();
}

void GameUtil::DoMoveLocalY(Transform* trans, float end, float duration, Ease ease, int loop, LoopType looptype) {
  // KillTween accepts null, but the next line passes trans on unchecked, so callers must give a
  // real transform. The script binding sees to that by taking a reference.
  KillTween(trans);
  platform::TweenLocalMoveY(trans, end, duration).SetEase(ease).SetLoops(loop, looptype).Play();
}

void GameUtil::DoMoveLocalX(Transform* trans, float end, float duration, Ease ease, int loop, LoopType looptype) {
  KillTween(trans);
  platform::TweenMoveX(trans, end, duration).SetEase(ease).SetLoops(loop, looptype).Play();
}

// Unlike DoMoveLocalY, this leaves earlier tweens of the transform running, so it can be combined
// with an X move. It also returns the tween, so the caller can stop or chain it.
Tween GameUtil::DoLocalMoveY(Transform* trans, float end, float duration, ACTION cb) {
  return WithCallback(platform::TweenLocalMoveY(trans, end, duration), std::move(cb));
}
Tween GameUtil::DoLocalMoveX(Transform* trans, float end, float duration, ACTION cb) {
  return WithCallback(platform::TweenLocalMoveX(trans, end, duration), std::move(cb));
}
Tween GameUtil::DoLocalMove(Transform* trans, const Vector3& endValue, float duration, ACTION cb, Ease ease,
                            bool setSpeedBase) {
  Tweener tw = platform::TweenLocalMove(trans, endValue, duration).SetEase(ease);
  if (setSpeedBase) tw.SetSpeedBased(true);
  return WithCallback(tw, std::move(cb));
}

Tween GameUtil::DoAnchorPosX(platform::RectTransform* tf, float end, float duration, ACTION cb, Ease ease) {
  return WithCallback(platform::TweenAnchorPosX(tf, end, duration).SetEase(ease), std::move(cb));
}
Tween GameUtil::DoAnchorPosY(platform::RectTransform* tf, float end, float duration, ACTION cb, Ease ease) {
  return WithCallback(platform::TweenAnchorPosY(tf, end, duration).SetEase(ease), std::move(cb));
}
Tween GameUtil::DoAnchorPos(platform::RectTransform* tf, const Vector2& end, float duration, ACTION cb, Ease ease) {
  return WithCallback(platform::TweenAnchorPos(tf, end, duration).SetEase(ease), std::move(cb));
}
Tween GameUtil::DoSizeDelta(platform::RectTransform* rtf, const Vector2& to, float duration, Ease ease,
                            ACTION callback) {
  // With no rectangle the callback is dropped: it runs neither now nor when the idle tween ends.
  if (!rtf) return DoNothing(duration);
  return WithCallback(platform::TweenSizeDelta(rtf, to, duration).SetEase(ease), std::move(callback));
}

Tween GameUtil::DoJump(Transform* trans, const Vector3& end, float power, int times, float duration) {
  return platform::TweenJump(trans, end, power, times, duration).SetRecyclable(true);
}
Tween GameUtil::DoJumpAnchoredPos(platform::RectTransform* rtf, const Vector2& end, float power, int times,
                                  float duration) {
  return platform::TweenJumpAnchorPos(rtf, end, power, times, duration);
}

Tween GameUtil::DoScale(Object* obj, const Vector3& endValue, float duration, ACTION cb, float delay) {
  // obj may be of different kinds as long as a transform can be got from it. Otherwise an idle
  // tween is returned and cb is not called.
  Transform* t = ObjectExtensions::GetTransform(obj);
  if (!t) return DoNothing(duration);
  Tweener tw = platform::TweenScale(t, endValue, duration);
  // Zero, the default for scripts, and negative delays leave the tween without a delay.
  if (delay > 0.0f) tw.SetDelay(delay);
  return WithCallback(tw, std::move(cb));
}

Tween GameUtil::ImageDoFade(platform::Image* img, float end, float duration) {
  KillTween(img);
  // The cast selects the Graphic overload of TweenFade for the image.
  Tweener tw = platform::TweenFade(static_cast<platform::Graphic*>(img), end, duration);
  tw.Play();
  return tw;
}
// Stops the sprite's running tweens before fading. DoSpriteRendererFade does not, so choose that
// one when another tween of the same sprite has to go on.
Tween GameUtil::DoSpriteFade(platform::SpriteRenderer* sprite, float end, float duration) {
  KillTween(sprite);
  return platform::TweenFade(sprite, end, duration);
}
Tween GameUtil::DoSpriteRendererFade(platform::SpriteRenderer* renderer, float end, float duaration,
                                     ACTION finishCallback) {
  return WithCallback(platform::TweenFade(renderer, end, duaration), std::move(finishCallback));
}
Tween GameUtil::DoCanvasGroupFade(CanvasGroup* cg, float end, float duration) {
  return platform::TweenFade(cg, end, duration);
}
Tween GameUtil::DoFadeCanvasGroup(SceneObject* go, float endValue, float duration, ACTION cb) {
  // Only the object itself is searched, not its children, and no group is added. Without an object
  // or a group, cb is not called.
  CanvasGroup* group = go ? go->GetComponent<CanvasGroup>() : nullptr;
  if (!group) return DoNothing(duration);
  return WithCallback(platform::TweenFade(group, endValue, duration), std::move(cb));
}
Tween GameUtil::DoMaterialFade(const std::shared_ptr<Material>& mat, float endVlaue, float duaration,
                               ACTION finishCallback) {
  // Goes straight to "_Color" whatever the shader lists. The DoFade overload for materials is the
  // one that also tries the tint and alpha properties.
  return WithCallback(platform::TweenFade(mat, endVlaue, kMainColor, duaration), std::move(finishCallback));
}
Tween GameUtil::DoColor(const std::shared_ptr<Material>& mat, const Color& endValue, float duration, ACTION cb) {
  return WithCallback(platform::TweenColor(mat, endValue, kMainColor, duration), std::move(cb));
}

Tween GameUtil::DoFloat(SceneObject* go, std::string_view property, float end, float duration) {
  if (!go) return DoNothing(duration);
  std::shared_ptr<Material> mat;
  // The first enabled renderer found supplies the material, and the search stops there, so the
  // other renderers under the object are left alone.
  for (platform::Renderer* r : go->GetComponentsInChildren<platform::Renderer>()) {
    if (!r->enabled()) continue;
    mat = r->material();
    break;
  }
  if (!mat) return DoNothing(duration);
  // The property name arrives as a view that may end with the call, so the tween gets a string of
  // its own.
  return platform::TweenFloat(mat, end, std::string(property), duration);
}

Tween GameUtil::DoFill(platform::Image* image, float to, float duration, ACTION onUpdate, ACTION onComplete) {
  Tweener tw = platform::TweenFillAmount(image, to, duration);
  // The update callback is attached only when there is one, in the same way as WithCallback treats
  // completion.
  if (onUpdate) tw.OnUpdate([onUpdate = std::move(onUpdate)] { onUpdate(); });
  return WithCallback(tw, std::move(onComplete));
}

Tween GameUtil::DOValue(platform::Slider* slider, float endValue, float duration, ACTION onComplete) {
  if (!slider) {
    // With no slider the callback runs right here, before the caller has the returned tween in
    // hand. The idle tween that follows carries no callback, so it runs just once.
    if (onComplete) onComplete();
    return DoNothing(duration);
  }
  return WithCallback(platform::TweenValue(slider, endValue, duration), std::move(onComplete));
}

Tween GameUtil::DoLookAt(Transform* trans, const Vector3& position, float duration, ACTION cb) {
  return WithCallback(platform::TweenLookAt(trans, position, duration), std::move(cb));
}

Tween GameUtil::DoLookAtCamera(Transform* trans, float duration, ACTION cb) {
  platform::Camera* main = platform::Camera::main();
  // With no transform or no main camera nothing turns, and cb is not called.
  if (!trans || !main) return DoNothing(duration);
  // Both positions are read once, when the tween is made, so a camera that moves afterwards is not
  // followed.
  const Vector3 c = main->transform().position();
  const Vector3 p = trans->position();
  return WithCallback(platform::TweenLookAt(trans, Vector3(c.x - p.x, 1.6f - p.y, c.z - p.z), duration,
                                            platform::AxisConstraint::X, Vector3::up()),
                      std::move(cb));
}

Tween GameUtil::DoLocalRotateZ(Object* go, float to, float duration) {
  Transform* t = ObjectExtensions::GetTransform(go);
  // Without a transform the tween still counts from 0 to `to` over the duration, but nothing
  // receives the values.
  if (!t) return Tweens::To([] { return 0.0f; }, [](float) {}, to, duration);
  // The x and y angles are fixed here and written back with every step, so turns about those axes
  // made during the tween are lost.
  const Vector3 euler = t->localEulerAngles();
  Ref<Transform> ref(t);
  // z is treated as a plain number with no search for the shorter way round. From 350 to 370 the
  // object turns 20 degrees forwards; from 350 to 10 it turns 340 degrees back.
  return Tweens::To([z = euler.z] { return z; },
                    [ref, x = euler.x, y = euler.y](float z) {
                      if (Transform* tr = ref.Get()) tr->set_localEulerAngles(Vector3(x, y, z));
                    },
                    to, duration);
}

Tween GameUtil::DoColor(SceneObject* target, const Color& endValue, float duration) {
  if (!target) return DoNothing(duration);
  // A live skeleton among the object and its children takes precedence, and then no renderer is
  // coloured. A skeleton that is not valid counts as none, and the renderers are used.
  if (SkeletonAnimation* skeleton = LiveSkeleton(target->GetComponentInChildren<SkeletonAnimation>())) {
    Ref<SkeletonAnimation> ref(skeleton);
    // The start colour is captured when the tween is made, so changing the skeleton's colour
    // before the first step does not alter where the tween starts.
    return Tweens::To([start = skeleton->skeleton().color()] { return start; },
                      [ref](Color c) {
                        if (SkeletonAnimation* s = ref.Get()) {
                          s->set_enabled(true);
                          s->skeleton().set_color(c);
                        }
                      },
                      endValue, duration);
  }
  // The list is fixed at the call: renderers disabled now are left out even if enabled later. Each
  // is held by a handle, because the tween may outlive it.
  std::vector<Ref<platform::Renderer>> renderers;
  for (platform::Renderer* r : target->GetComponentsInChildren<platform::Renderer>()) {
    if (r->enabled()) renderers.emplace_back(r);
  }
  if (renderers.empty()) return DoNothing(duration);
  const std::shared_ptr<Material> first = renderers.front()->material();
  // The first renderer's colour, or white if it has no material, is the start for all of them.
  // Renderers with other colours take on this shared colour from the first step.
  const Color start = first ? first->GetColor(kMainColor) : Color(1, 1, 1, 1);
  // The tween runs a plain 0 to 1 and Mix turns it into a colour, so one tween can drive many
  // materials. It has no target of its own, so the object is set as its id.
  return Tweens::To([] { return 0.0f; },
                    [renderers = std::move(renderers), start, endValue](float x) {
                      const Color c = Mix(start, endValue, x);
                      for (const Ref<platform::Renderer>& ref : renderers) {
                        platform::Renderer* r = ref.Get();
                        if (!r) continue;
                        // The material is asked for at each step, so one exchanged during the
                        // tween is coloured from then on.
                        if (std::shared_ptr<Material> m = r->material()) m->SetColor(kMainColor, c);
                      }
                    },
                    1.0f, duration)
      .SetId(target);
}

// A component of a known kind is faded directly; other components and whole objects go on to
// FadeObject. The start value is used here for canvas groups and skeletons, not for a graphic or
// sprite passed in as the component.
Tween GameUtil::DoFade(Object* obj, float end, float duration, std::optional<float> startValue) {
  if (!obj) return DoNothing(duration);
  std::shared_ptr<Material> candidate;
  SceneObject* go = dynamic_cast<SceneObject*>(obj);
  if (auto* component = dynamic_cast<platform::Component*>(obj)) {
    if (auto* graphic = dynamic_cast<platform::Graphic*>(component)) return platform::TweenFade(graphic, end, duration);
    if (auto* sprite = dynamic_cast<platform::SpriteRenderer*>(component)) {
      return platform::TweenFade(sprite, end, duration);
    }
    if (auto* group = dynamic_cast<CanvasGroup*>(component)) {
      return Finish(platform::TweenFade(group, end, duration), true, startValue);
    }
    // A component that is no skeleton, or one not yet valid, gives null here, and the search goes
    // on with its object.
    if (auto* skeleton = LiveSkeleton(dynamic_cast<SkeletonAnimation*>(component))) {
      return Finish(SkeletonAlpha(skeleton, end, duration), true, startValue);
    }
    // A renderer is not faded at once. Its material is only a candidate, since a canvas group or
    // graphic on the same object comes first in FadeObject.
    if (auto* renderer = dynamic_cast<platform::Renderer*>(component)) candidate = renderer->material();
    go = &component->sceneObject();
  }
  // Reached by an Object that is neither a scene object nor a component. It has no scene name to
  // report, so its class name is logged.
  if (!go) return FadeRequired(TypeName(*obj), duration);
  return FadeObject(go, std::move(candidate), end, duration, startValue);
}

Tween GameUtil::DoFade(const std::shared_ptr<Material>& mat, float end, float duration,
                       std::optional<float> startValue) {
  // Unlike an unusable object, a null material is passed over without an error message.
  if (!mat) return DoNothing(duration);
  bool numeric = false, done = false;
  Tweener tw = FadeMaterial(mat, end, duration, startValue, numeric, done);
  return done ? tw : Finish(tw, numeric, startValue);
}

std::optional<Tween> GameUtil::DoParabolaMove(Object* obj, const Vector3& from, const Vector3& end,
                                              platform::ACTION_VECTOR3 cb) {
  SceneObject* go = ObjectExtensions::GetSceneObject(obj);
  if (!go) {
    ParabolaRefused(cb);
    return std::nullopt;
  }
  const Vector3 p0 = Vector3Extensions::Flat(from, 5.0f);
  const Vector3 p1 = Vector3Extensions::Flat(end, 0.0f);
  // The time grows with distance at 25 units per second but is at least half a second: 50 units
  // take 2 seconds, while 5 units would take 0.2 and are raised to 0.5.
  const float duration = std::max(Vector3::Distance(p0, p1) / 25.0f, 0.5f);
  const Vector3 g(0.0f, -25.0f, 0.0f);
  // The lift of 12.5 must stay half of the 25 in g. At s = 1 the path is p0 + (p1 - p0) + 12.5 -
  // 12.5 in height, exactly p1. At s = 0.5 it is 6.25 - 3.125 = 3.125 above the middle of the
  // straight line, whatever the distance.
  const Vector3 v = (p1 - p0) + Vector3(0.0f, 12.5f, 0.0f);
  Ref<Transform> ref(&go->transform());
  // s runs from 0 to 1 whatever the duration. The linear ease keeps it in step with time, which
  // the velocity given to the callback depends on. If the object is destroyed midway, the tween
  // still finishes and the callback still runs.
  Tweener tw = Tweens::To([] { return 0.0f; },
                          [ref, p0, v, g](float s) {
                            if (Transform* t = ref.Get()) t->set_position(p0 + v * s + g * (0.5f * s * s));
                          },
                          1.0f, duration)
                   .SetEase(Ease::Linear)
                   .SetRecyclable(true);
  // For p1 - p0 = (50, 0, 0) the duration is 2 and v + g is (50, -12.5, 0), so the callback
  // receives (25, -6.25, 0).
  if (cb) {
    // The rate of the path at its end, per second of the tween: (v + g) / duration.
    tw.OnComplete([cb = std::move(cb), velocity = (v + g) / duration] { cb(velocity); });
  }
  return Tween(tw);
}

void GameUtil::KillTween(Object* obj) {
  // Null is accepted, so the functions above can call this before they have checked their
  // argument.
  if (obj) Tweens::Kill(obj);
}
void GameUtil::KillTween(const std::shared_ptr<Material>& mat) {
  // A material is identified by its address, so every shared pointer to the same material stops
  // the same tweens.
  if (mat) Tweens::Kill(mat.get());
}

// Registers the script side. Functions with one name and different arguments are separate
// overloads. Parameters taken as pointers let the C++ function handle a missing object itself;
// those taken as references need a real one. Default values stand for trailing arguments a script
// may leave out.
void GameUtil::BindTweens(platform::LuaEnv& env) {
  using platform::ACTION_VECTOR3;
  using platform::Image;
  using platform::LuaDefaults;
  using platform::RectTransform;
  using platform::SpriteRenderer;
  using MaterialPtr = std::shared_ptr<Material>;
  using Start = std::optional<float>;
  // Scripts pass eases as numbers, so each binding with an ease converts it here before the call.
  const auto E = [](int n) { return platform::EaseFromNumber(n); };
  // The bound lambdas take the ease as an int, so their default has to be an int too.
  constexpr int kLinear = static_cast<int>(Ease::Linear);
  platform::LuaClass<GameUtil>(env, "CorvinaGame.GameUtil")
      .Function("DoColor",
                [E](SpriteRenderer* sp, const Color& end, float duration, int ease, int loop, int looptype) {
                  DoColor(sp, end, duration, E(ease), loop, LoopFromNumber(looptype));
                })
      .Function("DoColor",
                [](const MaterialPtr& mat, const Color& end, float duration, ACTION cb) {
                  // A nil material raises an error here, because this DoColor does not check for
                  // one.
                  return DoColor(RequireMaterial(mat, "DoColor"), end, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoColor",
                [](SceneObject& target, const Color& end, float duration) { return DoColor(&target, end, duration); })
      .Function("DoMoveLocalY",
                [E](Transform& t, float end, float duration, int ease, int loop, int looptype) {
                  DoMoveLocalY(&t, end, duration, E(ease), loop, LoopFromNumber(looptype));
                })
      .Function("DoMoveLocalX",
                [E](Transform& t, float end, float duration, int ease, int loop, int looptype) {
                  DoMoveLocalX(&t, end, duration, E(ease), loop, LoopFromNumber(looptype));
                })
      .Function("DoLocalMoveY",
                [](Transform& t, float end, float duration, ACTION cb) {
                  return DoLocalMoveY(&t, end, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoLocalMoveX",
                [](Transform& t, float end, float duration, ACTION cb) {
                  return DoLocalMoveX(&t, end, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoLocalMove",
                [E](Transform& t, const Vector3& end, float duration, ACTION cb, int ease, bool speed) {
                  return DoLocalMove(&t, end, duration, std::move(cb), E(ease), speed);
                },
                LuaDefaults(ACTION(), kLinear, false))
      .Function("DoAnchorPosX",
                [E](RectTransform& tf, float end, float duration, ACTION cb, int ease) {
                  return DoAnchorPosX(&tf, end, duration, std::move(cb), E(ease));
                },
                LuaDefaults(ACTION(), kLinear))
      .Function("DoAnchorPosY",
                [E](RectTransform& tf, float end, float duration, ACTION cb, int ease) {
                  return DoAnchorPosY(&tf, end, duration, std::move(cb), E(ease));
                },
                LuaDefaults(ACTION(), kLinear))
      .Function("DoAnchorPos",
                [E](RectTransform& tf, const Vector2& end, float duration, ACTION cb, int ease) {
                  return DoAnchorPos(&tf, end, duration, std::move(cb), E(ease));
                },
                LuaDefaults(ACTION(), kLinear))
      .Function("DoSizeDelta",
                [E](RectTransform* rtf, const Vector2& to, float duration, int ease, ACTION cb) {
                  // Here the ease comes before the callback, the reverse of the anchor functions,
                  // so a script that wants only a callback must still pass an ease.
                  return DoSizeDelta(rtf, to, duration, E(ease), std::move(cb));
                },
                LuaDefaults(kLinear, ACTION()))
      .Function("DoJump", [](Transform& t, const Vector3& end, float power, int times, float duration) {
        return DoJump(&t, end, power, times, duration);
      })
      .Function("DoJumpAnchoredPos",
                [](RectTransform& rtf, const Vector2& end, float power, int times, float duration) {
                  return DoJumpAnchoredPos(&rtf, end, power, times, duration);
                })
      .Function("DoScale",
                [](Object* obj, const Vector3& end, float duration, ACTION cb, float delay) {
                  return DoScale(obj, end, duration, std::move(cb), delay);
                },
                LuaDefaults(ACTION(), 0.0f))
      .Function("ImageDoFade", [](Image& img, float end, float duration) { return ImageDoFade(&img, end, duration); })
      .Function("DoSpriteFade",
                [](SpriteRenderer& sprite, float end, float duration) { return DoSpriteFade(&sprite, end, duration); })
      .Function("DoSpriteRendererFade",
                [](SpriteRenderer& r, float end, float duration, ACTION cb) {
                  return DoSpriteRendererFade(&r, end, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoCanvasGroupFade",
                [](CanvasGroup& cg, float end, float duration) { return DoCanvasGroupFade(&cg, end, duration); })
      .Function("DoFadeCanvasGroup",
                [](SceneObject* go, float end, float duration, ACTION cb) {
                  return DoFadeCanvasGroup(go, end, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoMaterialFade",
                [](const MaterialPtr& mat, float end, float duration, ACTION cb) {
                  return DoMaterialFade(RequireMaterial(mat, "DoMaterialFade"), end, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoFloat",
                [](SceneObject* go, const std::string& property, float end, float duration) {
                  return DoFloat(go, property, end, duration);
                })
      .Function("DoFill",
                [](Image& image, float to, float duration, ACTION onUpdate, ACTION onComplete) {
                  return DoFill(&image, to, duration, std::move(onUpdate), std::move(onComplete));
                },
                LuaDefaults(ACTION(), ACTION()))
      .Function("DoLookAt",
                [](Transform& t, const Vector3& position, float duration, ACTION cb) {
                  return DoLookAt(&t, position, duration, std::move(cb));
                },
                LuaDefaults(ACTION()))
      .Function("DoLookAtCamera",
                [](Transform& t, float duration, ACTION cb) { return DoLookAtCamera(&t, duration, std::move(cb)); },
                LuaDefaults(ACTION()))
      .Function("DoLocalRotateZ", [](Object* go, float to, float duration) { return DoLocalRotateZ(go, to, duration); })
      .Function("DoFade",
                [](Object* obj, float end, float duration, Start start) { return DoFade(obj, end, duration, start); },
                LuaDefaults(Start()))
      .Function("DoFade",
                [](const MaterialPtr& mat, float end, float duration, Start start) {
                  // Passed on without RequireMaterial, because this DoFade answers a null material
                  // with an idle tween.
                  return DoFade(mat, end, duration, start);
                },
                LuaDefaults(Start()))
      // Anything else a script may pass: named by its script type.
      .Function("DoFade",
                [](lua_State* L, const std::any&, float, float duration, Start) -> Tween {
                  // Index 1 is the script's first argument, the value that could not be faded. The
                  // fade does not fail: the script gets an error in the log and an idle tween.
                  return FadeRequired(ScriptTypeName(L, 1), duration);
                },
                LuaDefaults(Start()))
      .Function("DoParabolaMove",
                [](Object* obj, const Vector3& from, const Vector3& end, ACTION_VECTOR3 cb) {
                  return DoParabolaMove(obj, from, end, std::move(cb));
                },
                LuaDefaults(ACTION_VECTOR3()))
      .Function("DoParabolaMove",
                [](const std::any&, const Vector3&, const Vector3&, ACTION_VECTOR3 cb) -> std::optional<Tween> {
                  // A first argument of some other type ends as an unusable object does in
                  // DoParabolaMove: an error, an immediate callback and no tween.
                  ParabolaRefused(cb);
                  return std::nullopt;
                },
                LuaDefaults(ACTION_VECTOR3()))
      .Function("KillTween", [](Object* obj) { KillTween(obj); })
      .Function("KillTween", [](const MaterialPtr& mat) { KillTween(mat); });
}

}  // namespace fv::CorvinaGame

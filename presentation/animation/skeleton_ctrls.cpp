/*
 * Connects scripts to skeletal animation: the controllers start animations by name, hand a finish
 * callback back to the script and reach the renderer's material, while a separate component
 * reveals a skeleton after a random wait. Each of the three controllers finds its skeleton in
 * Awake and hangs a completion listener on the skeleton's shared state, which it holds until
 * OnDestroy so that the listener can be taken off again. Listeners and references are checked for
 * liveness before use, since a skeleton or controller may be destroyed in between. The cartoon
 * controller also builds a camera, canvas and texture on its first Play and passes the texture to
 * hooks that must be installed beforehand for the wipe to appear.
 */
#include "presentation/animation/skeleton_ctrls.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/layer_mask.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/render_texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_fields.h"

namespace fv::CorvinaGame {

using platform::ACTION;
using platform::Color;
using platform::Console;
using platform::SceneObject;

namespace {

// A handle can still give a non-null pointer to an object already marked destroyed, so both
// conditions are tested.
bool Alive(const platform::Object* o) { return o != nullptr && !o->IsDestroyed(); }

void NoSkeleton(std::string_view owner, const SceneObject& go, std::string_view component) {
  Console::Warning(std::string(owner) + ": no " + std::string(component) + " on " + go.name());
}

// The runtime reports names the skeleton lacks by throwing; a script only sees the line.
template <class F>
auto Guard(std::string_view owner, F&& play) -> decltype(play()) {
  // On a std::exception the caller gets a value-initialised result, for example a null track
  // entry, which SetAnimation tests before using it. Other exception types pass through. The
  // result type of the callable therefore has to be default-constructible.
  try {
    return play();
  } catch (const std::exception& e) {
    Console::Error(std::string(owner) + ": " + e.what());
    return {};
  }
}

// One set of hooks serves all cartoons and is created at the first call. Until SetWipeHooks has
// run, its functions are empty, which is why callers test each one before calling it.
CartoonWipeHooks& WipeHooks() {
  static CartoonWipeHooks hooks;
  return hooks;
}

}  // namespace

// ---- SkeletonAnimationCtrl -----------------------------------------------------------------

SkeletonAnimationCtrl::SkeletonAnimationCtrl(const SkeletonAnimationCtrl& other)
    : Component(other), _animation(other._animation), _renderer(other._renderer) {}

std::unique_ptr<platform::Component> SkeletonAnimationCtrl::Clone() const { return CloneAs<SkeletonAnimationCtrl>(); }

// The handles must be listed here as well as in the copy constructor: the constructor copies them
// as they are, and this visit is what lets them be pointed into the copy.
void SkeletonAnimationCtrl::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(_animation, _renderer);
}

void SkeletonAnimationCtrl::Awake() {
  // A handle that already points to a live component is kept; the lookup on the own object is a
  // fallback for an empty or destroyed one.
  if (!Alive(_animation.Get())) _animation = GetComponent<platform::SkeletonAnimation>();
  if (!Alive(_renderer.Get())) _renderer = GetComponent<platform::Renderer>();
  if (!_animation) {
    NoSkeleton("SkeletonAnimationCtrl", sceneObject(), "SkeletonAnimation");
    return;
  }
  _animation->set_timeScale(0.0f);
}

void SkeletonAnimationCtrl::Start() {
  platform::SkeletonAnimation* animation = _animation.Get();
  if (!Alive(animation) || !animation->sharedState()) return;
  // The shared pointer keeps the animation state alive even if the skeleton goes first, so
  // OnDestroy can still remove the listener from the same state it was added to.
  m_Subscribed = animation->sharedState();
  // The listener captures a handle instead of `this`; a completion that arrives after the
  // controller is gone then finds null and does nothing.
  platform::Ref<SkeletonAnimationCtrl> self(this);
  m_CompleteId = m_Subscribed->AddComplete([self](std::shared_ptr<platform::TrackEntry>) {
    if (SkeletonAnimationCtrl* ctrl = self.Get()) ctrl->Finished();
  });
}

void SkeletonAnimationCtrl::OnDestroy() {
  if (m_Subscribed) m_Subscribed->RemoveComplete(m_CompleteId);
  m_Subscribed.reset();
}

void SkeletonAnimationCtrl::Finished() {
  if (!onFinished) return;
  // The field is emptied before the call, because the callback may itself call Play or
  // SetAnimation with a new callback. Clearing afterwards would wipe out that new one.
  ACTION callback = std::move(onFinished);
  onFinished = nullptr;
  callback();
}

// Starts an animation from a clean state. Earlier tracks are dropped, and the time scale goes back
// to 1 because Awake and SetAnimation leave it at 0. The new callback replaces a pending one,
// which then never runs; passing an empty callback simply drops it. With no usable skeleton the
// call returns before touching the stored callback.
void SkeletonAnimationCtrl::Play(std::string_view animationName, bool loop, ACTION finished) {
  platform::SkeletonAnimation* animation = _animation.Get();
  if (!Alive(animation) || !animation->AnimationState()) return;
  animation->AnimationState()->ClearTracks();
  animation->set_timeScale(1.0f);
  onFinished = std::move(finished);
  Guard("SkeletonAnimationCtrl", [&] { return GameUtil::PlaySpineAnimationWithZh(animation, animationName, loop); });
  // A step of zero seconds poses the skeleton at once without advancing the animation, so the old
  // pose is not left standing until the next update.
  animation->Step(0.0f);
}

// Shows one still frame: the animation is set without looping, moved to `time`, posed, then
// frozen. Play or a non-zero SetTimeScale sets it moving again.
void SkeletonAnimationCtrl::SetAnimation(std::string_view animationName, float time, ACTION finished) {
  platform::SkeletonAnimation* animation = _animation.Get();
  if (!Alive(animation) || !animation->AnimationState()) return;
  onFinished = std::move(finished);
  const std::shared_ptr<platform::TrackEntry> entry = Guard(
      "SkeletonAnimationCtrl", [&] { return GameUtil::PlaySpineAnimationWithZh(animation, animationName, false); });
  // An unknown name ends the call here, after the error line. The time scale stays as it was, but
  // the new callback has already been stored.
  if (!entry) return;
  entry->set_trackTime(time);
  // The component's current animation name is track 0's, so it already names what was just
  // set. Setting the plain name again would replace a "_zh" variant and lose the time.
  animation->Step(0.0f);
  // The freeze comes after the step, which has already put the skeleton into the pose for `time`.
  animation->set_timeScale(0.0f);
}

void SkeletonAnimationCtrl::SetTimeScale(float scale) {
  if (platform::SkeletonAnimation* animation = _animation.Get(); Alive(animation)) animation->set_timeScale(scale);
}

// Looks the renderer up again if the stored one is missing or destroyed. It may still return null,
// so each caller checks the result.
platform::Renderer* SkeletonAnimationCtrl::Renderer() {
  if (!Alive(_renderer.Get())) _renderer = GetComponent<platform::Renderer>();
  return _renderer.Get();
}

void SkeletonAnimationCtrl::SetMaterialFloat(std::string_view filedName, float value) {
  platform::Renderer* renderer = Renderer();
  if (!renderer) return;
  if (const auto material = renderer->material()) material->SetFloat(filedName, value);
}

float SkeletonAnimationCtrl::GetMaterialFloat(std::string_view filedName) {
  platform::Renderer* renderer = Renderer();
  if (!renderer) return 0.0f;
  const auto material = renderer->material();
  return material ? material->GetFloat(filedName) : 0.0f;
}

// A `frameCount` of zero or less sets the colour immediately; a positive one starts a fade and
// returns at once.
void SkeletonAnimationCtrl::SetMaterialColor(std::string_view filedName, const Color& color, int frameCount) {
  platform::Renderer* renderer = Renderer();
  if (!renderer) return;
  if (frameCount <= 0) {
    if (const auto material = renderer->material()) material->SetColor(filedName, color);
    return;
  }
  colorFrame = frameCount;
  // The name is copied into a string because the coroutine outlives this call, and the caller's
  // view may not.
  StartCoroutine(ColorFade(this, std::string(filedName), color));
}

// Each pass moves a tenth of the remaining distance from the material's present colour, so the
// steps shrink and would not reach the target by themselves. With a count of 2 and a channel going
// from 0 to 1, the passes write 0.1, then 0.19, and the third finds the counter at 0 and writes
// exactly 1.
platform::Routine SkeletonAnimationCtrl::ColorFade(SkeletonAnimationCtrl* self, std::string name, Color target) {
  // Runs on the component, so `self` lives as long as the routine.
  for (;;) {
    // Renderer and material are fetched anew after each wait, so a fade ends quietly when either
    // disappears midway.
    platform::Renderer* renderer = self->Renderer();
    const auto material = renderer ? renderer->material() : nullptr;
    if (!material) co_return;
    const Color step = Color::Lerp(material->GetColor(name), target, 0.1f);
    if (self->colorFrame <= 0) {
      material->SetColor(name, target);
      self->colorFrame = 0;
      co_return;
    }
    --self->colorFrame;
    material->SetColor(name, step);
    co_await platform::WaitForEndOfFrame{};
  }
}

void SkeletonAnimationCtrl::SetSortingLayer(std::string_view sortingLayerName) {
  if (platform::Renderer* renderer = Renderer()) renderer->set_sortingLayerName(std::string(sortingLayerName));
}

void SkeletonAnimationCtrl::SetSortingOrder(int order) {
  if (platform::Renderer* renderer = Renderer()) renderer->set_sortingOrder(order);
}

// ---- SkeletonGraphicCtrl -------------------------------------------------------------------

SkeletonGraphicCtrl::SkeletonGraphicCtrl(const SkeletonGraphicCtrl& other)
    : Component(other), skGraphic(other.skGraphic) {}

std::unique_ptr<platform::Component> SkeletonGraphicCtrl::Clone() const { return CloneAs<SkeletonGraphicCtrl>(); }

void SkeletonGraphicCtrl::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(skGraphic);
}

void SkeletonGraphicCtrl::Awake() {
  if (!Alive(skGraphic.Get())) skGraphic = GetComponent<platform::SkeletonGraphic>();
  if (!skGraphic) {
    NoSkeleton("SkeletonGraphicCtrl", sceneObject(), "SkeletonGraphic");
    return;
  }
  // Unlike the world controller, this one subscribes already in Awake. Without a shared state
  // there is no listener, and OnDestroy then has nothing to remove.
  m_Subscribed = skGraphic->sharedState();
  if (!m_Subscribed) return;
  platform::Ref<SkeletonGraphicCtrl> self(this);
  m_CompleteId = m_Subscribed->AddComplete([self](std::shared_ptr<platform::TrackEntry>) {
    SkeletonGraphicCtrl* ctrl = self.Get();
    // The callback is not cleared, so it runs on each completion until SetAnimation or other code
    // replaces `onFinished`.
    if (ctrl && ctrl->onFinished) ctrl->onFinished();
  });
}

void SkeletonGraphicCtrl::OnDestroy() {
  if (m_Subscribed) m_Subscribed->RemoveComplete(m_CompleteId);
  m_Subscribed.reset();
}

void SkeletonGraphicCtrl::SetAnimation(std::string_view animName, ACTION finishedCallback) {
  platform::SkeletonGraphic* graphic = skGraphic.Get();
  if (!Alive(graphic) || !graphic->AnimationState()) return;
  onFinished = std::move(finishedCallback);
  Guard("SkeletonGraphicCtrl", [&] { return graphic->AnimationState()->SetAnimation(0, animName, false); });
  // Bones and slots go back to the setup pose because the new animation may not key all of them;
  // the rest would keep what the previous animation left. The zero step then applies the new
  // animation's first pose. This also happens when the name was not found.
  graphic->skeleton().SetBonesToSetupPose();
  graphic->skeleton().SetSlotsToSetupPose();
  graphic->Step(0.0f);
}

void SkeletonGraphicCtrl::SetTimeScale(float ts) {
  if (platform::SkeletonGraphic* graphic = skGraphic.Get(); Alive(graphic)) graphic->set_timeScale(ts);
}

// ---- CartoonCtrl ---------------------------------------------------------------------------

CartoonCtrl::CartoonCtrl()
    : _rc{0.0f, 0.0f, static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height())} {}

// The copy takes the screen rectangle and skeleton handle but starts at `_idx` 0, with no
// callback, listener or off-screen objects. It subscribes in its own Awake and builds its own set
// on its first Play.
CartoonCtrl::CartoonCtrl(const CartoonCtrl& other) : Component(other), _rc(other._rc), _graphic(other._graphic) {}

std::unique_ptr<platform::Component> CartoonCtrl::Clone() const { return CloneAs<CartoonCtrl>(); }

void CartoonCtrl::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(_graphic, _camera, _canvas, _effect);
}

void CartoonCtrl::SetWipeHooks(CartoonWipeHooks hooks) { WipeHooks() = std::move(hooks); }

void CartoonCtrl::Awake() {
  if (!Alive(_graphic.Get())) _graphic = GetComponent<platform::SkeletonGraphic>();
  if (!_graphic) {
    NoSkeleton("CartoonCtrl", sceneObject(), "SkeletonGraphic");
    return;
  }
  _state = _graphic->sharedState();
  if (!_state) return;
  platform::Ref<CartoonCtrl> self(this);
  m_CompleteId = _state->AddComplete([self](std::shared_ptr<platform::TrackEntry>) {
    CartoonCtrl* ctrl = self.Get();
    if (!ctrl || !ctrl->onFinished) return;
    // Moved out and cleared before the call, so a callback that starts the next step through Play
    // can store its own callback safely.
    ACTION callback = std::move(ctrl->onFinished);
    ctrl->onFinished = nullptr;
    callback();
  });
}

// `_idx` is the number of animations started, not the index of the current one. With three names,
// 1 means "idle_1" was started last and 3 means "idle_2" was; 0 and 2 give false.
bool CartoonCtrl::IsLoop() const { return _idx == 1 || _idx == static_cast<int>(_anims.size()); }

// Each call advances one step. The first plays "idle_1" and builds the off-screen set, the second
// plays "idle_1to2". On the third, `_idx` is 2: with a live wipe the call sends that back and
// returns, leaving `_idx` at 2, and without one it plays "idle_2" and `_idx` becomes 3. A call
// that returns early neither stores nor runs its `finished`.
void CartoonCtrl::Play(ACTION finished) {
  const int count = static_cast<int>(_anims.size());
  if (_idx >= count - 1 && Alive(_effect.Get())) {
    const CartoonWipeHooks& hooks = WipeHooks();
    // A wipe still on its way is left alone, so repeated calls do not restart the reversal. Both
    // hooks must be set for anything to happen.
    if (hooks.isInAnimation && !hooks.isInAnimation(*_effect) && hooks.revert) hooks.revert(*_effect);
    return;
  }
  // Once the last animation has started there is nothing further to play.
  if (_idx >= count || !_state) return;
  const std::string& anim = _anims[static_cast<std::size_t>(_idx)];
  // Advanced before the animation is set, so the step counts as started even if the skeleton lacks
  // the name; the check below relies on the new value.
  ++_idx;
  onFinished = std::move(finished);
  Guard("CartoonCtrl", [&] { return _state->SetAnimation(0, anim, false); });
  // The existing texture prevents a second build when the last animation starts.
  if (!_rt && (_idx == 1 || _idx == count)) BuildOffScreen();
}

// Creates the texture, a camera that draws into it and a canvas seen by that camera, then moves
// the cartoon under the canvas. The camera has to exist before the canvas can be tied to it.
void CartoonCtrl::BuildOffScreen() {
  // A zero screen still gets a texture: the camera needs a target.
  const int width = std::max(1, static_cast<int>(_rc.width));
  const int height = std::max(1, static_cast<int>(_rc.height));
  _rt = platform::RenderTexture::Make(width, height, 0);

  SceneObject* cameraObject = SceneObject::Create("CameraRT");
  platform::Camera* camera = cameraObject->AddComponent<platform::Camera>();
  camera->set_orthographic(true);
  camera->set_clearFlags(platform::CameraClearFlags::SolidColor);
  camera->set_backgroundColor(Color(0, 0, 0, 1));
  camera->set_depth(-10.0f);
  camera->set_targetTexture(_rt.Get());
  camera->set_cullingMask(256);
  _camera = camera;

  // A negative result means there is no such layer; the objects then keep the layers they have.
  const int rtLayer = platform::LayerMask::NameToLayer("RT");
  SceneObject* canvasObject = SceneObject::Create("CanvasRT");
  (void)platform::RectTransform::Of(*canvasObject);
  if (rtLayer >= 0) canvasObject->set_layer(rtLayer);
  auto* canvas = canvasObject->AddComponent<platform::Canvas>();
  auto* scaler = canvasObject->AddComponent<platform::CanvasScaler>();
  canvasObject->AddComponent<platform::GraphicRaycaster>();
  canvas->set_renderMode(platform::RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(camera);
  canvas->set_planeDistance(1.0f);
  canvas->set_sortingLayerName("SCENE_BG");
  scaler->set_uiScaleMode(platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->set_referenceResolution({1280.0f, 720.0f});
  _canvas = canvas;

  // The cartoon's root goes under the canvas; a cartoon without a parent goes itself.
  SceneObject* moved = sceneObject().parent() ? sceneObject().parent() : &sceneObject();
  SceneObjectExtension::SetParentAlign(moved, canvasObject, false);
  if (rtLayer >= 0) sceneObject().set_layer(rtLayer);

  // Draws once by hand so the texture already has a picture when the wipe receives it. Update
  // repeats this each frame.
  camera->Render();
  const CartoonWipeHooks& hooks = WipeHooks();
  // With no hook, or when the hook returns null, `_effect` stays empty and the third Play takes
  // the "idle_2" path instead of reversing a wipe.
  _effect = hooks.add ? hooks.add(_rt.Get()) : nullptr;
}

void CartoonCtrl::Update() {
  if (platform::Camera* camera = _camera.Get(); Alive(camera)) camera->Render();
}

void CartoonCtrl::OnDestroy() {
  if (_state) _state->RemoveComplete(m_CompleteId);
  // The camera stands for the whole off-screen set. If Play never built one, there is no camera,
  // and neither the canvas nor the `remove` hook is touched.
  if (!Alive(_camera.Get())) return;
  platform::Object::Destroy(&_camera->sceneObject());
  if (platform::Canvas* canvas = _canvas.Get(); Alive(canvas)) platform::Object::Destroy(&canvas->sceneObject());
  if (const CartoonWipeHooks& hooks = WipeHooks(); hooks.remove) hooks.remove();
}

// ---- scripts -------------------------------------------------------------------------------

void BindSkeletonControllers(platform::LuaEnv& env) {
  // Supplies an empty callback for the trailing argument, so a script may leave `finished` out of
  // the methods bound with it.
  const auto noCallback = platform::LuaDefaults(ACTION());
  platform::LuaClass<SkeletonAnimationCtrl>(env, "CorvinaGame.SkeletonAnimationCtrl")
      .Base<platform::Component>()
      .Method("Play",
              [](SkeletonAnimationCtrl& c, const std::string& name, bool loop, ACTION finished) {
                c.Play(name, loop, std::move(finished));
              },
              noCallback)
      .Method("SetAnimation",
              [](SkeletonAnimationCtrl& c, const std::string& name, float time, ACTION finished) {
                c.SetAnimation(name, time, std::move(finished));
              },
              noCallback)
      .Method("SetTimeScale", &SkeletonAnimationCtrl::SetTimeScale)
      .Method("SetFinishCallback", &SkeletonAnimationCtrl::SetFinishCallback)
      .Method("SetMaterialFloat", [](SkeletonAnimationCtrl& c, const std::string& name,
                                     float value) { c.SetMaterialFloat(name, value); })
      .Method("GetMaterialFloat",
              [](SkeletonAnimationCtrl& c, const std::string& name) { return c.GetMaterialFloat(name); })
      .Method("SetMaterialColor", [](SkeletonAnimationCtrl& c, const std::string& name, const Color& color,
                                     int frameCount) { c.SetMaterialColor(name, color, frameCount); })
      .Method("SetSortingLayer",
              [](SkeletonAnimationCtrl& c, const std::string& name) { c.SetSortingLayer(name); })
      .Method("SetSortingOrder", &SkeletonAnimationCtrl::SetSortingOrder);
  platform::LuaClass<SkeletonGraphicCtrl>(env, "CorvinaGame.SkeletonGraphicCtrl")
      .Base<platform::Component>()
      .Method("SetAnimation",
              [](SkeletonGraphicCtrl& c, const std::string& name, ACTION finished) {
                c.SetAnimation(name, std::move(finished));
              },
              noCallback)
      .Method("SetTimeScale", &SkeletonGraphicCtrl::SetTimeScale);
  platform::LuaClass<CartoonCtrl>(env, "CorvinaGame.CartoonCtrl")
      .Base<platform::Component>()
      .Method("Play", &CartoonCtrl::Play, noCallback)
      .Method("IsLoop", &CartoonCtrl::IsLoop);
}

}  // namespace fv::CorvinaGame

namespace fv {

// The checks run in order and stop at the first failure. `min` may therefore already have been
// changed when reading `max` fails.
bool SpineRandomDelay::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"min", "max"}, "SpineRandomDelay", error) &&
         platform::ReadOptional(fields, "min", "SpineRandomDelay", min, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "max", "SpineRandomDelay", max, platform::ReadFloat, error);
}

void SpineRandomDelay::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Mono);
}

void SpineRandomDelay::Start() { StartCoroutine(Reveal(this)); }

// Picks the skeleton to hide, preferring a world skeleton. If that is missing or has no
// animations, an interface skeleton on the same object takes its place in `m_Mono`. Whatever was
// picked is disabled, and without animations the routine ends there, so it stays hidden.
platform::Routine SpineRandomDelay::Reveal(SpineRandomDelay* self) {
  self->delay = platform::Random::Range(self->min, self->max);
  bool hasData = false;
  auto* world = self->GetComponent<platform::SkeletonAnimation>();
  if (world) {
    self->m_Mono = world;
    hasData = !world->skeletonData().animations().empty();
  }
  if (!world || !hasData) {
    if (auto* graphic = self->GetComponent<platform::SkeletonGraphic>()) {
      self->m_Mono = graphic;
      hasData = !graphic->skeletonData().animations().empty();
    }
  }
  if (platform::Component* mono = self->m_Mono.Get()) {
    mono->set_enabled(false);
    self->visible = false;
  }
  if (!hasData) co_return;
  co_await platform::WaitForSeconds(self->delay);
  // The skeleton may have been destroyed during the wait, so the handle is read and checked again.
  // `visible` has to change together with the enabled flag, or Update would hide the skeleton
  // again.
  if (platform::Component* mono = self->m_Mono.Get(); mono && !mono->IsDestroyed()) {
    mono->set_enabled(true);
    self->visible = true;
  }
}

void SpineRandomDelay::Update() {
  // Imposes `visible` in both directions: it undoes an early enable during the wait, and after the
  // reveal it also undoes a disable made elsewhere. To hide the skeleton later, change `visible`
  // rather than the component.
  if (platform::Component* mono = m_Mono.Get(); mono && !mono->IsDestroyed()) mono->set_enabled(visible);
}

}  // namespace fv

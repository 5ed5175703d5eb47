/*
 * Implements small scene components together with their content fields, factory names and script
 * bindings. ParticleMove, ColliderSetter and Billboard look up what they work on once, in Start or
 * Awake, keep it as Refs and test each Ref again at use, so a target that has gone is skipped.
 * Content values arrive through the ApplyFields methods, which return false with an error text
 * when a field is bad. The two functions at the end publish the classes, one for content and one
 * for scripts.
 */
#include "presentation/scene_util/scene_utilities.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_fields.h"

namespace fv {

using platform::Vector2;
using platform::Vector3;

// ---- ParticleMove ------------------------------------------------------------------------------

void ParticleMove::Start() {
  m_System = GetComponent<platform::ParticleSystem>();
  // Room for every particle the system may hold, so particles born later wrap too.
  if (platform::ParticleSystem* ps = m_System.Get()) m_Particles.resize(static_cast<std::size_t>(ps->maxParticles()));
  // A camera that is already set wins over the path from content. The path is kept as text until
  // now because the lookup needs the camera's object to exist in the scene.
  if (!cam && !m_CamPath.empty()) {
    if (platform::SceneObject* o = platform::SceneObject::Find(m_CamPath)) cam = o->GetComponent<platform::Camera>();
  }
}

namespace {
// x modulo w, taken non-negative.
float Wrapped(float x, float w) {
  // fmod keeps the sign of x, so a negative remainder is lifted by one width: with w = 1, 1.2
  // gives 0.2, and -0.3 gives -0.3 and then 0.7. The callers make sure w is above 0.
  float m = std::fmod(x, w);
  if (m < 0) m += w;
  return m;
}
}  // namespace

// Copies the live particles out, tests each in viewport space, moves the strays and writes the
// whole set back. Without a particle system or a camera it does nothing.
void ParticleMove::Wrap() {
  platform::ParticleSystem* ps = m_System.Get();
  platform::Camera* camera = cam.Get();
  if (!ps || !camera) return;
  std::vector<platform::Particle> live;
  // The buffer sized in Start caps the count, so the copy into m_Particles below cannot run past
  // its end.
  const int count = std::min(ps->GetParticles(live), static_cast<int>(m_Particles.size()));
  const float left = viewRect.x, right = viewRect.x + viewRect.width;
  const float bottom = viewRect.y, top = viewRect.y + viewRect.height;
  for (int i = 0; i < count; ++i) {
    platform::Particle& p = live[static_cast<std::size_t>(i)];
    Vector3 v = camera->WorldToViewportPoint(p.position);
    bool moved = false;
    // An axis without extent has nothing to wrap around.
    if (viewRect.width > 0 && (v.x > right + 0.01f || v.x < left - 0.01f)) {
      // With the default rectangle a particle at x = 1.2 comes back at 0.2, and one at -0.3 at
      // 0.7. The lifetime is left alone on this axis.
      v.x = Wrapped(v.x, viewRect.width) + left;
      moved = true;
    }
    if (viewRect.height > 0 && (v.y > top + 0.01f || v.y < bottom - 0.01f)) {
      v.y = Wrapped(v.y, viewRect.height) + bottom;
      // A vertical wrap also resets the remaining lifetime in proportion to the new height. With
      // the default rectangle and a start lifetime of 8 s, a particle at y = 1.25 lands at 0.25
      // and has 2 s left.
      p.remainingLifetime = p.startLifetime * ((v.y - bottom) / viewRect.height);
      moved = true;
    }
    // v.z still holds the depth from WorldToViewportPoint, so the particle moves across the view
    // without changing its distance. Particles that did not wrap skip the round trip and keep
    // their exact position.
    if (moved) p.position = camera->ViewportToWorldPoint(v);
  }
  live.resize(static_cast<std::size_t>(count));
  std::copy(live.begin(), live.end(), m_Particles.begin());
  ps->SetParticles(m_Particles, count);
}

bool ParticleMove::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!platform::CheckFieldNames(fields, {"viewRect", "cam"}, "ParticleMove", error)) return false;
  if (auto it = fields.find("viewRect"); it != fields.end()) {
    // The shape is checked in full before anything is assigned, so a malformed rectangle leaves
    // viewRect as it was.
    if (!it->is_array() || it->size() != 4 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !(*it)[2].is_number() || !(*it)[3].is_number()) {
      error = "ParticleMove.viewRect must be [x, y, width, height]";
      return false;
    }
    viewRect = platform::Rect((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                              (*it)[3].get<float>());
  }
  // Only the path is stored here; Start turns it into a camera. A path applied after Start
  // therefore has no effect on cam.
  return platform::ReadOptional(fields, "cam", "ParticleMove", m_CamPath, platform::ReadString, error);
}

void ParticleMove::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(cam, m_System);
}

// ---- ColliderSetter ----------------------------------------------------------------------------

void ColliderSetter::Awake() {
  // Only colliders enabled at this moment are collected. One that content switched off stays out
  // of the list, so Apply never turns it on by accident; colliders added later are not followed
  // either.
  for (platform::Collider* c : sceneObject().GetComponentsInChildren<platform::Collider>(false)) {
    if (c->enabled()) m_Colliders.emplace_back(c);
  }
  // Records whether this object has a renderer of its own, which decides whether OnBecameInvisible
  // counts.
  m_Render = GetComponent<platform::Renderer>() != nullptr;
  Apply();
}

// The one place that combines the two switches: a collider is on only while it is both allowed by
// SetColliderEnable and visible. Each setter changes its own flag and calls this, so neither
// overrides the other.
void ColliderSetter::Apply() {
  for (const auto& ref : m_Colliders) {
    if (platform::Collider* c = ref.Get()) c->set_enabled(m_ColliderEnable && m_Visible);
  }
}

void ColliderSetter::OnBecameVisible() {
  m_Visible = true;
  Apply();
}

void ColliderSetter::OnBecameInvisible() {
  // Without a renderer on this object the call is ignored, and m_Visible is not cleared here.
  if (!m_Render) return;
  m_Visible = false;
  Apply();
}

void ColliderSetter::SetColliderEnable(bool enable) {
  m_ColliderEnable = enable;
  Apply();
}

// Renames the objects that carry the collected colliders, which may be children, and not
// necessarily this component's own object.
void ColliderSetter::SetName(const std::string& name) {
  for (const auto& ref : m_Colliders) {
    if (platform::Collider* c = ref.Get()) c->sceneObject().set_name(name);
  }
}

// Uses the first collected collider that still exists, not the union of all. When none is left it
// returns false with bounds untouched, and the callers fall back to the object's position for the
// centre and top, or to zero extents.
bool ColliderSetter::Measure(platform::Bounds& bounds) {
  for (const auto& ref : m_Colliders) {
    platform::Collider* c = ref.Get();
    if (!c) continue;
    const bool was = c->enabled();
    c->set_enabled(true);  // a disabled collider has no bounds
    bounds = c->bounds();
    // Puts the earlier state back, so asking for bounds does not leave a hidden or disabled
    // collider switched on.
    c->set_enabled(was);
    return true;
  }
  return false;
}

Vector3 ColliderSetter::GetCenter() {
  platform::Bounds b;
  return Measure(b) ? b.center : transform().position();
}

Vector3 ColliderSetter::GetExtents() {
  platform::Bounds b;
  return Measure(b) ? b.extents : Vector3(0, 0, 0);
}

Vector3 ColliderSetter::GetBoundsTop() {
  platform::Bounds b;
  if (!Measure(b)) return transform().position();
  // The middle of the top face: a centre at y = 2 with a half height of 1.5 gives y = 3.5.
  return b.center + Vector3(0, b.extents.y, 0);
}

void ColliderSetter::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Colliders);
}

// ---- RotationController, Billboard -------------------------------------------------------------

void RotationController::Update() {
  const float dt = platform::Time::deltaTime();
  // Scaling by the frame time makes the turn independent of the frame rate: at the default speeds
  // a 0.5 s frame turns by 10, 15 and 20 degrees.
  transform().Rotate(Vector3(speedX, speedY, speedZ) * dt);
}

bool RotationController::ApplyFields(const nlohmann::json& fields, std::string& error) {
  using namespace platform;
  // The chain stops at the first failure, so speeds read before it keep their new values even
  // though the result is false.
  return CheckFieldNames(fields, {"speedX", "speedY", "speedZ"}, "RotationController", error) &&
         ReadOptional(fields, "speedX", "RotationController", speedX, ReadFloat, error) &&
         ReadOptional(fields, "speedY", "RotationController", speedY, ReadFloat, error) &&
         ReadOptional(fields, "speedZ", "RotationController", speedZ, ReadFloat, error);
}

// The main camera is taken once. If another camera becomes the main one later, the object keeps
// following the first.
void Billboard::Start() {
  if (platform::Camera* main = platform::Camera::main()) m_Cam = &main->transform();
}

void Billboard::LateUpdate() {
  platform::Transform* c = m_Cam.Get();
  if (!c) return;
  // Looks at a point ahead of itself along the camera's own direction, so the object stands
  // parallel to the view instead of turning towards the camera's position. Running in LateUpdate
  // lets camera moves made in Update count in the same frame.
  transform().LookAt(transform().position() + c->forward());
}

void Billboard::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Cam);
}

// ---- SpriteRendererAutoSize, RewardContainer ---------------------------------------------------

namespace CorvinaGame {

void SpriteRendererAutoSize::SetSprite(platform::Sprite* sp) {
  if (!m_Sr) m_Sr = GetComponent<platform::SpriteRenderer>();
  platform::SpriteRenderer* sr = m_Sr.Get();
  if (!sr) return;
  // The scale must be back at one before the bounds are read. Otherwise the scale from the
  // previous call would be part of the measured size and the result would be wrong for every
  // sprite after the first.
  transform().set_localScale(Vector3::one());
  sr->set_sprite(sp);
  const Vector3 size = sr->bounds().extents * 2.0f;
  // A sprite without area has nothing to scale by.
  if (size.x <= 0 || size.y <= 0) return;
  // A sprite 1.5 units wide is 150 pixels at 100 per unit, so an expected width of 75 gives a
  // scale of 0.5. Width and height are scaled separately, so the sprite's proportions may change.
  transform().set_localScale(Vector3(ExpectSize.x / (size.x * 100.0f), ExpectSize.y / (size.y * 100.0f), 1));
}

bool SpriteRendererAutoSize::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"ExpectSize"}, "SpriteRendererAutoSize", error) &&
         platform::ReadOptional(fields, "ExpectSize", "SpriteRendererAutoSize", ExpectSize, platform::ReadVector2,
                                error);
}

void SpriteRendererAutoSize::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Sr);
}

void RewardContainer::AddItem(platform::SceneObject* item) {
  if (item) item->transform().SetParent(&transform(), false);
}

void RewardContainer::SetSpacing(float value) {
  if (auto* group = GetComponent<platform::HorizontalLayoutGroup>()) group->set_spacing(value);
}

void RewardContainer::DisableLayout(platform::Object* target) {
  platform::SceneObject* object = dynamic_cast<platform::SceneObject*>(target);
  if (!object) {
    // A component stands for the object it sits on. One that is not attached has no object to
    // offer, so attached() is asked first.
    if (auto* c = dynamic_cast<platform::Component*>(target); c && c->attached()) object = &c->sceneObject();
  }
  if (!object) return;
  for (auto* f : object->GetComponentsInChildren<platform::ContentSizeFitter>(true)) f->set_enabled(false);
  for (auto* g : object->GetComponentsInChildren<platform::LayoutGroup>(true)) g->set_enabled(false);
}

}  // namespace CorvinaGame

// ---- CanvasAutoScale, CurveAsset ---------------------------------------------------------------

float CanvasAutoScale::MatchFor(int width, int height) {
  if (width <= 0) return 0;
  // The comparison is strict, so an exact 1280 by 720 screen gives 0. A 1024 by 768 screen has
  // 0.75 against 0.5625 and gives 1; a 2400 by 1080 screen has 0.45 and gives 0.
  return static_cast<float>(height) / static_cast<float>(width) > DesignHeight / DesignWidth ? 1.0f : 0.0f;
}

void CanvasAutoScale::Awake() {
  auto* scaler = GetComponent<platform::CanvasScaler>();
  if (!scaler) return;
  scaler->set_uiScaleMode(platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->set_referenceResolution(Vector2(DesignWidth, DesignHeight));
  // The screen size is read once, in Awake; this class does not adjust the match if the size
  // changes later.
  scaler->set_matchWidthOrHeight(MatchFor(platform::Screen::width(), platform::Screen::height()));
}

// Takes over the name and raw fields of the source and always carries the class name "CurveAsset",
// even when the source had none.
CurveAsset::CurveAsset(const platform::SettingsAsset& source, platform::HermiteCurve curve)
    : SettingsAsset(source.name(), "CurveAsset", source.fields()), curve(std::move(curve)) {}

std::unique_ptr<CurveAsset> CurveAsset::FromSettings(const platform::SettingsAsset& asset, std::string& error) {
  // An asset without a class name is accepted and judged by its "curve" field alone; only a
  // different, stated class is refused.
  if (!asset.className().empty() && asset.className() != "CurveAsset") {
    error = "'" + asset.name() + "' is a " + asset.className() + ", not a CurveAsset";
    return nullptr;
  }
  auto it = asset.fields().find("curve");
  if (it == asset.fields().end()) {
    error = "CurveAsset '" + asset.name() + "' has no \"curve\"";
    return nullptr;
  }
  // The curve is parsed into a local first, so an asset is built only from a curve that was read
  // successfully.
  platform::HermiteCurve curve;
  if (!platform::HermiteCurve::FromJson(*it, "CurveAsset.curve", curve, error)) return nullptr;
  return std::make_unique<CurveAsset>(asset, std::move(curve));
}

// ---- registration ------------------------------------------------------------------------------

void RegisterSceneUtilityComponents() {
  using platform::ComponentFactory;
  // These are the names content refers to, so changing one breaks the content that uses it. They
  // can differ from the script names below: "RewardContainer" here is
  // "CorvinaGame.RewardContainer" for scripts.
  ComponentFactory::Register<ParticleMove>("ParticleMove");
  ComponentFactory::Register<ColliderSetter>("ColliderSetter");
  ComponentFactory::Register<RotationController>("RotationController");
  ComponentFactory::Register<Billboard>("Billboard");
  ComponentFactory::Register<CorvinaGame::SpriteRendererAutoSize>("SpriteRendererAutoSize");
  ComponentFactory::Register<CanvasAutoScale>("CanvasAutoScale");
  ComponentFactory::Register<EmptyImage>("EmptyImage");
  ComponentFactory::Register<CorvinaGame::RewardContainer>("RewardContainer");
}

void BindSceneUtilities(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  // Scripts work with the camera itself under "cam", while the content field of the same name
  // holds the path of its object.
  LuaClass<ParticleMove>(env, "ParticleMove")
      .Base<Component>()
      .Field("boarder", &ParticleMove::boarder)
      .Field("cam", &ParticleMove::cam)
      .Field("viewRect", &ParticleMove::viewRect);
  // m_ColliderEnable and m_Visible are bound as bare fields, so writing one changes no collider
  // until the next Apply. SetColliderEnable takes effect at once.
  LuaClass<ColliderSetter>(env, "ColliderSetter")
      .Base<Component>()
      .Method("SetColliderEnable", &ColliderSetter::SetColliderEnable)
      .Method("SetName", &ColliderSetter::SetName)
      .Method("GetBoundsTop", &ColliderSetter::GetBoundsTop)
      .Method("GetCenter", &ColliderSetter::GetCenter)
      .Method("GetExtents", &ColliderSetter::GetExtents)
      .Field("m_ColliderEnable", &ColliderSetter::m_ColliderEnable)
      .Field("m_Visible", &ColliderSetter::m_Visible)
      .Field("m_Render", &ColliderSetter::m_Render);
  // Only the base class is bound, so the speeds are not reachable through this binding and come
  // from content.
  LuaClass<RotationController>(env, "RotationController").Base<Component>();
  LuaClass<Billboard>(env, "Billboard").Base<Component>();
  LuaClass<CorvinaGame::SpriteRendererAutoSize>(env, "CorvinaGame.SpriteRendererAutoSize")
      .Base<Component>()
      .Method("SetSprite", &CorvinaGame::SpriteRendererAutoSize::SetSprite)
      .Field("ExpectSize", &CorvinaGame::SpriteRendererAutoSize::ExpectSize);
  LuaClass<CanvasAutoScale>(env, "CanvasAutoScale").Base<Component>();
  LuaClass<EmptyImage>(env, "EmptyImage").Base<platform::MaskableGraphic>();
  // DisableLayout is static, so it is bound with Function and takes its target as an argument.
  LuaClass<CorvinaGame::RewardContainer>(env, "CorvinaGame.RewardContainer")
      .Base<Component>()
      .Method("AddItem", &CorvinaGame::RewardContainer::AddItem)
      .Method("SetSpacing", &CorvinaGame::RewardContainer::SetSpacing)
      .Function("DisableLayout", &CorvinaGame::RewardContainer::DisableLayout);
}

}  // namespace fv

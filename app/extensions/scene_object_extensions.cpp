/*
 * Scene-object helpers that find objects by name, reparent them with a reset pose, set layers, run
 * timers and drive animation. Live screens out null and destroyed objects before the engine is
 * touched; SetLayers and AnimatorOf don't repeat that test and rely on their callers for it. Name
 * searches run through FindFirst or go over to TransformExtension, timers go through a LuaMono
 * component that is added on demand, and animation goes to an Animator on the object or below it.
 * Where an object is reparented, the parent is set first, because sibling index and local pose
 * only have meaning relative to it.
 */
#include <cctype>
#include <cmath>
#include <string>

#include "app/extensions/extensions.h"
#include "app/timers/lua_mono.h"
#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/layer_mask.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::CorvinaGame {

using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

namespace {

bool Live(const platform::Object* o) { return o && !o->IsDestroyed(); }

// Works byte by byte. The cast to unsigned char is required, since std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Depth-first search in which the starting object is itself a candidate and a parent is tested
// before its children, so the first match in that order wins. With includeInactive false, an
// inactive object ends the search of its whole branch, and an inactive start gives null at once.
// The match is a template parameter, so exact, case-blind and substring searches share one walk.
template <class Match>
SceneObject* FindFirst(SceneObject* go, bool includeInactive, const Match& match) {
  if (!Live(go)) return nullptr;
  if (!includeInactive && !go->activeInHierarchy()) return nullptr;
  if (match(go->name())) return go;
  for (std::size_t i = 0; i < go->childCount(); ++i) {
    if (SceneObject* found = FindFirst(go->GetChild(i), includeInactive, match)) return found;
  }
  return nullptr;
}

void IdentityLocal(Transform& t) {
  t.set_localPosition(Vector3::zero());
  t.set_localRotation(platform::Quaternion::identity());
  t.set_localScale(Vector3::one());
}

// With renderersOnly set, an object without a Renderer keeps its layer, but the walk still goes
// through it, so renderers deeper down are reached.
void SetLayers(SceneObject* go, int layer, bool renderersOnly) {
  if (!renderersOnly || go->GetComponent<platform::Renderer>()) go->set_layer(layer);
  for (std::size_t i = 0; i < go->childCount(); ++i) SetLayers(go->GetChild(i), layer, renderersOnly);
}

// Adds the LuaMono component when the object has none, so even a cancel or stop call can leave one
// behind on the object. Null comes back only when the object is null or destroyed, or if the add
// itself gives null.
LuaMono* MonoOf(SceneObject* go) { return Live(go) ? SceneObjectExtension::GetOrAddComponent<LuaMono>(go) : nullptr; }

// The object's own Animator takes precedence over one found among its children. The argument must
// already have passed Live.
platform::Animator* AnimatorOf(SceneObject* go) {
  if (auto* own = go->GetComponent<platform::Animator>()) return own;
  return go->GetComponentInChildren<platform::Animator>();
}

}  // namespace

// ---- SceneObjectExtension ------------------------------------------------------------------

void SceneObjectExtension::OnButtonClick(SceneObject* sceneObject, platform::ACTION_SCENEOBJECT callback) {
  if (!Live(sceneObject)) return;
  auto* button = sceneObject->GetComponent<platform::Button>();
  if (!button) return;
  // The listener outlives this call, so it keeps a Ref to the object instead of the raw pointer
  // and resolves it at the moment of the click. An empty callback is still registered, and the
  // test inside the lambda makes the click do nothing.
  platform::Ref<SceneObject> self(sceneObject);
  button->onClick()->AddListener([self, callback = std::move(callback)] {
    if (callback) callback(self.Get());
  });
}

// Searches by plain name through FindNamed, which doesn't look at the active state, so inactive
// objects are found here, unlike in FindDeep with includeInactive false.
Transform* SceneObjectExtension::FindInDeep(SceneObject* sceneObject, std::string_view name) {
  return Live(sceneObject) ? TransformExtension::FindInDeep(&sceneObject->transform(), name) : nullptr;
}

Transform* SceneObjectExtension::SetParentAlign(SceneObject* sceneObject, platform::Object* parent,
                                                bool worldPositionStays) {
  if (!Live(sceneObject)) return nullptr;
  ObjectExtensions::SetParent(sceneObject, parent, worldPositionStays);
  Transform& t = sceneObject->transform();
  // These come after SetParent because they are local values: set earlier, they would be relative
  // to the old parent and could change during the move.
  t.set_localEulerAngles(Vector3::zero());
  t.set_localPosition(Vector3::zero());
  t.set_localScale(Vector3::one());
  return &t;
}

// The object is moved even when the result is null; null then means that its transform is not a
// RectTransform.
platform::RectTransform* SceneObjectExtension::SetParentRect(SceneObject* sceneObject, platform::Object* parent) {
  if (!Live(sceneObject)) return nullptr;
  ObjectExtensions::SetParent(sceneObject, parent, false);
  return dynamic_cast<platform::RectTransform*>(&sceneObject->transform());
}

// The returned id comes from LuaMono, and 0 stands for a null or destroyed object on which nothing
// was started.
int SceneObjectExtension::SetTimeOut(SceneObject* sceneObject, platform::ACTION_SCENEOBJECT callback, float delay) {
  LuaMono* mono = MonoOf(sceneObject);
  return mono ? mono->StartDelayCallback(delay, std::move(callback)) : 0;
}

int SceneObjectExtension::InvokeRepeating(SceneObject* sceneObject, platform::ACTION_SCENEOBJECT callback, float delay,
                                          float interval) {
  LuaMono* mono = MonoOf(sceneObject);
  return mono ? mono->StartRepeatCallback(delay, interval, std::move(callback)) : 0;
}

// The id has to come from the same object, because each object's timers are kept by its own
// LuaMono component.
void SceneObjectExtension::CancelRepeating(SceneObject* sceneObject, int id) {
  if (LuaMono* mono = MonoOf(sceneObject)) mono->StopRepeatCallback(id);
}

void SceneObjectExtension::LuaStopAllCoroutines(SceneObject* sceneObject) {
  if (LuaMono* mono = MonoOf(sceneObject)) mono->StopAllCoroutines();
}

// ---- SceneObjectExtensions -----------------------------------------------------------------

SceneObject* SceneObjectExtensions::GetChild(SceneObject* sceneObject, std::string_view path) {
  // Takes a path and hands it to Transform::Find, in contrast to the FindDeep family, which
  // compares single names at every depth.
  return Live(sceneObject) ? TransformExtension::FindSceneObject(&sceneObject->transform(), path) : nullptr;
}

SceneObject* SceneObjectExtensions::FindDeep(SceneObject* sceneObject, std::string_view name, bool includeInactive) {
  return FindFirst(sceneObject, includeInactive, [name](const std::string& n) { return n == name; });
}

// The wanted name is lowered once, before the walk, and each visited name is lowered for the
// comparison. The lambda may hold a reference to it because FindFirst finishes before this method
// returns.
SceneObject* SceneObjectExtensions::FindDeepNoCase(SceneObject* sceneObject, std::string_view name,
                                                   bool includeInactive) {
  const std::string want = Lower(name);
  return FindFirst(sceneObject, includeInactive, [&want](const std::string& n) { return Lower(n) == want; });
}

// An empty text is contained in every name, so it matches the first object visited, which is the
// starting object if it is eligible.
SceneObject* SceneObjectExtensions::FindDeepNoCaseContain(SceneObject* sceneObject, std::string_view text,
                                                          bool includeInactive) {
  const std::string want = Lower(text);
  return FindFirst(sceneObject, includeInactive,
                   [&want](const std::string& n) { return Lower(n).find(want) != std::string::npos; });
}

// Compares root objects only and doesn't descend; a match deeper in the scene gives null, as does
// a scene that is unknown or not yet loaded.
SceneObject* SceneObjectExtensions::FindInScene(std::string_view sceneName, std::string_view name,
                                                bool includeInactive) {
  platform::Scene* scene = platform::SceneManager::GetSceneByName(sceneName);
  if (!scene || !scene->isLoaded()) return nullptr;
  for (SceneObject* root : scene->GetRootObjects()) {
    if (!includeInactive && !root->activeInHierarchy()) continue;
    if (root->name() == name) return root;
  }
  return nullptr;
}

Transform* SceneObjectExtensions::GetParent(platform::Object* object) {
  if (!Live(object)) return nullptr;
  // Only scene objects and components have a place in the hierarchy; any other engine object is
  // answered with null before a transform is asked for.
  if (dynamic_cast<SceneObject*>(object) == nullptr && dynamic_cast<platform::Component*>(object) == nullptr) {
    return nullptr;
  }
  Transform* t = ObjectExtensions::GetTransform(object);
  return t ? t->parent() : nullptr;
}

// A null or destroyed parent moves the object to the top level. When SetParent refuses, the method
// stops before pose and layer are changed, so a failed attach leaves the object as it was. The
// parent's layer is copied to this object alone, not to its children.
void SceneObjectExtensions::AttachToParent(SceneObject* sceneObject, SceneObject* parent) {
  if (!Live(sceneObject)) return;
  if (parent && parent->IsDestroyed()) parent = nullptr;
  if (!sceneObject->SetParent(parent)) return;
  IdentityLocal(sceneObject->transform());
  if (parent) sceneObject->set_layer(parent->layer());
}

void SceneObjectExtensions::AttachToParentAt(SceneObject* sceneObject, SceneObject* parent, int index) {
  if (!Live(sceneObject)) return;
  if (parent && parent->IsDestroyed()) parent = nullptr;
  if (!sceneObject->SetParent(parent)) return;
  // The index counts among the new parent's children, so it can be applied only once the move has
  // succeeded.
  sceneObject->SetSiblingIndex(index);
  IdentityLocal(sceneObject->transform());
  if (parent) sceneObject->set_layer(parent->layer());
}

void SceneObjectExtensions::LookAt(SceneObject* sceneObject, const Vector3& worldPosition, const Vector3& worldUp) {
  if (Live(sceneObject)) sceneObject->transform().LookAt(worldPosition, worldUp);
}

// Reads the world angles, replaces one and writes all three back: with (10, 20, 30) and a value of
// 90 the object is set to (90, 20, 30). These are world angles, so the rotation of the parents is
// already included.
void SceneObjectExtensions::SetEulerAngleX(SceneObject* sceneObject, float value) {
  if (!Live(sceneObject)) return;
  const Vector3 e = sceneObject->transform().eulerAngles();
  sceneObject->transform().set_eulerAngles({value, e.y, e.z});
}

void SceneObjectExtensions::SetEulerAngleY(SceneObject* sceneObject, float value) {
  if (!Live(sceneObject)) return;
  const Vector3 e = sceneObject->transform().eulerAngles();
  sceneObject->transform().set_eulerAngles({e.x, value, e.z});
}

void SceneObjectExtensions::SetEulerAngleZ(SceneObject* sceneObject, float value) {
  if (!Live(sceneObject)) return;
  const Vector3 e = sceneObject->transform().eulerAngles();
  sceneObject->transform().set_eulerAngles({e.x, e.y, value});
}

void SceneObjectExtensions::SetRotation(SceneObject* sceneObject, const platform::Quaternion& rotation) {
  if (Live(sceneObject)) sceneObject->transform().set_rotation(rotation);
}

bool SceneObjectExtensions::HasChild(SceneObject* sceneObject) {
  return Live(sceneObject) && sceneObject->childCount() > 0;
}

// A null or destroyed object widens the search to SceneObject::Find, and anything created then
// stays without a parent. Otherwise the search starts at the object itself, so it is returned when
// its own name matches. Inactive objects are not considered, so a new object can be made although
// an inactive one has the same name. The pose is reset only on a newly made object; a found one
// keeps its own.
SceneObject* SceneObjectExtensions::GetOrCreateChild(SceneObject* sceneObject, std::string_view name) {
  if (sceneObject && sceneObject->IsDestroyed()) sceneObject = nullptr;
  SceneObject* found = sceneObject ? FindDeep(sceneObject, name, false) : SceneObject::Find(name);
  if (found) return found;
  SceneObject* made = SceneObject::Create(std::string(name));
  if (sceneObject) made->SetParent(sceneObject);
  IdentityLocal(made->transform());
  return made;
}

// Without a live parent the object stays where it is in the hierarchy and only its local pose is
// reset. With one, keeping the world position during the move makes no lasting difference to the
// pose, because IdentityLocal overwrites it right after.
void SceneObjectExtensions::ResetLocal(SceneObject* sceneObject, SceneObject* parent) {
  if (!Live(sceneObject)) return;
  if (Live(parent)) sceneObject->transform().SetParent(&parent->transform(), true);
  IdentityLocal(sceneObject->transform());
}

bool SceneObjectExtensions::IsIdentity(SceneObject* sceneObject) {
  if (!Live(sceneObject)) return false;
  const Transform& t = sceneObject->transform();
  return t.localPosition() == Vector3::zero() && t.localEulerAngles() == Vector3::zero() &&
         t.localScale() == Vector3::one();
}

// Compares each pair of direct children once, so the cost grows with the square of their number.
// With no child or one child there is no pair and the answer is true, as it is for a null or
// destroyed object.
bool SceneObjectExtensions::IsChildNameUnique(SceneObject* sceneObject) {
  if (!Live(sceneObject)) return true;
  for (std::size_t i = 0; i < sceneObject->childCount(); ++i) {
    for (std::size_t j = i + 1; j < sceneObject->childCount(); ++j) {
      if (sceneObject->GetChild(i)->name() == sceneObject->GetChild(j)->name()) return false;
    }
  }
  return true;
}

void SceneObjectExtensions::RemoveAllChildren(SceneObject* sceneObject) {
  if (!Live(sceneObject)) return;
  // The loop ends because detaching lowers childCount; it doesn't depend on when Destroy takes
  // effect. After the call the object has no children, and names or counts read from it are right
  // immediately.
  while (sceneObject->childCount() > 0) {
    SceneObject* child = sceneObject->GetChild(sceneObject->childCount() - 1);
    child->SetParent(nullptr);
    platform::Object::Destroy(child);
  }
}

void SceneObjectExtensions::SetLayerRecursively(SceneObject* sceneObject, int layer) {
  if (Live(sceneObject)) SetLayers(sceneObject, layer, false);
}

void SceneObjectExtensions::SetLayerRecursively(SceneObject* sceneObject, std::string_view layerName) {
  SetLayerRecursively(sceneObject, platform::LayerMask::NameToLayer(layerName));
}

// Unlike SetLayerRecursively, this changes only objects that carry a Renderer, so those that have
// none, such as pure grouping nodes, keep their layer.
void SceneObjectExtensions::SetRenderLayer(SceneObject* sceneObject, std::string_view layerName) {
  if (Live(sceneObject)) SetLayers(sceneObject, platform::LayerMask::NameToLayer(layerName), true);
}

void SceneObjectExtensions::SetCaption(SceneObject* sceneObject, std::string_view text) {
  if (!Live(sceneObject)) return;
  for (std::size_t i = 0; i < sceneObject->childCount(); ++i) {
    SceneObject* child = sceneObject->GetChild(i);
    // Only direct children are looked at, and the first one named "Text" decides: the search ends
    // there even if that child has no Text component to write to.
    if (child->name() != "Text") continue;
    if (auto* label = child->GetComponent<platform::Text>()) label->set_text(std::string(text));
    return;
  }
}

// ---- SceneObjectAnimatorExtension ----------------------------------------------------------

void SceneObjectAnimatorExtension::PlayAnim(SceneObject* sceneObject, std::string_view name, float crossFadeInTime,
                                            bool force) {
  if (!Live(sceneObject)) return;
  platform::Animator* animator = AnimatorOf(sceneObject);
  if (!animator) {
    platform::Console::Warning("Component:Animator is not exist while PlayAnim:" + sceneObject->name() + ":" +
                               std::string(name));
    return;
  }
  const platform::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  float progress = state.normalizedTime;
  // A looping state counts its passes in the whole part, so 2.5 means halfway through the third
  // and becomes 0.5. A state that doesn't loop keeps its value: at 1.3 it has run past its end.
  if (state.loop) progress -= std::floor(progress);
  // A request for the state already playing is dropped while it is between 5% and 95% through, so
  // repeated calls don't restart it. Near either end, or past the end of a state that doesn't
  // loop, it goes ahead. Setting force skips this test.
  if (!force && state.IsName(name) && progress > 0.05f && progress < 0.95f) return;
  // A component that implements IDynamicAnimationPlayer takes the request over from the Animator,
  // and the first one found gets it. It is asked before HasState, so it can be given names that
  // the Animator itself doesn't have.
  for (std::size_t i = 0; i < sceneObject->componentCount(); ++i) {
    if (auto* player = dynamic_cast<IDynamicAnimationPlayer*>(sceneObject->GetComponentAt(i))) {
      player->Play(name, crossFadeInTime, 0);
      return;
    }
  }
  if (animator->HasState(0, platform::Animator::StringToHash(name))) {
    animator->CrossFadeInFixedTime(name, crossFadeInTime, 0);
  } else {
    platform::Console::Warning("No Animator State:[" + std::string(name) + "] Found In SceneObject:" +
                               sceneObject->name());
  }
}

// Length of the current state on layer 0. An Animator without a controller has no state to ask
// about, so it counts as 0, the same as no Animator.
float SceneObjectAnimatorExtension::GetCurAnimLength(SceneObject* sceneObject) {
  if (!Live(sceneObject)) return 0.0f;
  platform::Animator* animator = AnimatorOf(sceneObject);
  if (!animator || !animator->runtimeAnimatorController()) return 0.0f;
  return animator->GetCurrentAnimatorStateInfo(0).length;
}

void SceneObjectAnimatorExtension::SetTrigger(SceneObject* sceneObject, std::string_view name) {
  if (!Live(sceneObject)) return;
  if (platform::Animator* animator = AnimatorOf(sceneObject)) animator->SetTrigger(name);
}

// Integer, float and bool parameters go only to an Animator on the object itself, whereas
// SetTrigger and PlayAnim also accept one among its children. On an object whose Animator sits
// lower down, these three do nothing.
void SceneObjectAnimatorExtension::SetInt(SceneObject* sceneObject, std::string_view name, int value) {
  if (!Live(sceneObject)) return;
  if (auto* animator = sceneObject->GetComponent<platform::Animator>()) animator->SetInteger(name, value);
}

void SceneObjectAnimatorExtension::SetFloat(SceneObject* sceneObject, std::string_view name, float value) {
  if (!Live(sceneObject)) return;
  if (auto* animator = sceneObject->GetComponent<platform::Animator>()) animator->SetFloat(name, value);
}

void SceneObjectAnimatorExtension::SetBool(SceneObject* sceneObject, std::string_view name, bool value) {
  if (!Live(sceneObject)) return;
  if (auto* animator = sceneObject->GetComponent<platform::Animator>()) animator->SetBool(name, value);
}

}  // namespace fv::CorvinaGame

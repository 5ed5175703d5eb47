#pragma once
// The group effect controllers of a region's root objects: the map objects of one part of a
// region sorted into groups that share an animator controller and a trigger, the record of
// one object taking part in an animated unlock, the shared pool of particle effect
// instances, and the state behaviour that fades a child's sprites with the animated one.
//
// An animated unlock builds one item list per controller, runs the controller's unlock nodes
// (unlock_node.h) over it and reports once when every node has reported. Every delayed step
// (a timer, a load's completion, an animation's end) looks again at its controller and
// objects: one that finds them gone does nothing more than the report it owes, so a region
// scene unloaded mid-unlock still lets the driver finish. Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/animation/animator_controller.h"
#include "platform/assets/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reference_fields.h"
#include "platform/lua/lua_delegate.h"
#include "world/region/unlock_node.h"

namespace fv {
class Scheduler;
}
namespace fv::platform {
class SceneObject;
class SpriteRenderer;
}  // namespace fv::platform

namespace fv::CorvinaGame {

using platform::ACTION;
using platform::ACTION_SCENEOBJECT;
using platform::RuntimeAnimatorController;
using platform::SceneObject;

// One group of map objects; content gives the controller as a resource path and the objects
// as paths below the controller's object, both resolved when the controller wakes.
struct AnimatorRefGroup {
  std::string entry;  // editor data
  std::string trigger;
  std::string final;  // editor data
  platform::StrongRef<RuntimeAnimatorController> controller;
  std::vector<platform::Ref<SceneObject>> objects;
  bool fold_out = false;

  std::string controllerPath;
  std::vector<std::string> objectPaths;

  void VisitReferences(platform::ReferenceVisitor& fields) { fields(objects); }
};

class AnimatorItem {
 public:
  using TRIGGER_OBJECT_DELEGATE =
      platform::Action<SceneObject*, RuntimeAnimatorController*, std::string, float, ACTION_SCENEOBJECT>;

  // The first call starts the object through `onTrigger`; later ones only call `callback`.
  void Trigger();

  bool triggered = false;
  std::string trigger;
  platform::Ref<RuntimeAnimatorController> controller;
  platform::Ref<SceneObject> render;
  // Scratch values of the sweeps, by each sweep's own number.
  std::map<int, float> extras;
  TRIGGER_OBJECT_DELEGATE onTrigger;
  ACTION_SCENEOBJECT callback;
};

using AnimatorItems = std::vector<AnimatorItem>;

class GroupEffectCtrl : public platform::Component {
 public:
  // Repairs everything and reports during the call when `immediately`; otherwise starts the
  // animated unlock and reports once when it is over. `interval` and `duration` are not read.
  virtual void Trigger(float interval, float duration, bool immediately, ACTION callback) = 0;
  // Editor preparation: groups lose vanished objects, animators of the group's controller go.
  virtual void PrepairForExport();
  // Starts one object's repair animation `delay` seconds from now (during the call for 0).
  virtual void TriggerObject(SceneObject* obj, RuntimeAnimatorController* controller, std::string trigger,
                             float delay, ACTION_SCENEOBJECT callback);
  int GetObjectCount() const;

  std::vector<AnimatorRefGroup> groups;
  std::vector<UnlockNode> unlockActions;
  std::string effect;  // content keeps it; not read
  std::string effectPath;
  float effect_delay = 0.0f;
  float effect_duration = 0.0f;

  void Awake() override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Fields of every controller (docs/content-format.md); `type` names the class in errors.
  bool ReadControllerFields(const nlohmann::json& fields, const char* type, std::string& error);

 protected:
  virtual void TriggerUnlockAction(ACTION onFinish);
  void DoImmediately(SceneObject* obj);
  // Empty slots a subclass left in its groups (not counted as objects).
  virtual std::size_t HoleCount() const { return 0; }

  // One item per live object of every group with a trigger (`everyGroup`: every group),
  // each started through the virtual `TriggerObject`.
  std::shared_ptr<AnimatorItems> BuildItems(bool everyGroup);
  // Runs the unlock nodes over `items`; the report that completes the count calls
  // `onFinish`. Without nodes it reports at once.
  void RunNodes(const std::shared_ptr<AnimatorItems>& items, ACTION onFinish);
  // Immediate repair of every live object of every group, then white sprites.
  void RepairAll();
  // Drops the entries whose object is gone.
  void DropVanished();
};

// Repair of one object: the dirt overlay goes when there is one; otherwise the ruined look
// goes and the repaired one shows.
void RepairObjectNow(SceneObject* obj);
// The object's own sprite renderer, or null.
platform::SpriteRenderer* OwnSprite(SceneObject* obj);
// The hub's scheduler (the shared one when the hub has none); null when there is neither.
Scheduler* RegionScheduler();
// `step` after `delay` seconds of scaled time through the region scheduler (at the next
// frame step for 0); at once, with an error line, when there is no scheduler.
void AfterDelay(float delay, std::function<void()> step);

// The pool of particle effect instances by asset path. One per process.
class EffectPool {
 public:
  static EffectPool& Instance();

  // Drops the paths already cached from `assetPaths` (in place); reports at once when none is
  // left, else after one load of the rest.
  void Cache(std::vector<std::string>& assetPaths, ACTION onFinish);
  // The instance that waited longest, else a new one of the template; null with
  // "Not cached: <path>" when the path has no entry or no template. Destroyed idle instances
  // are dropped, never handed out.
  SceneObject* GetSceneObject(const std::string& assetPath);
  // The caller deactivates `go` first. A destroyed instance is not taken back.
  void RecycleSceneObject(const std::string& assetPath, SceneObject* go);
  // Destroys the idle instances and forgets the templates; the entries stay, empty.
  void Clear();

  bool IsCached(const std::string& assetPath) const;
  std::size_t IdleCount(const std::string& assetPath) const;
  bool HasEntry(const std::string& assetPath) const { return m_Entries.count(assetPath) != 0; }
  // Forgets every entry (a fresh process, for tests).
  void Reset() { m_Entries.clear(); }

 private:
  struct Entry {
    platform::Ref<platform::Object> prefab;
    std::deque<platform::Ref<SceneObject>> idle;
  };
  std::map<std::string, Entry> m_Entries;
};

// Keeps the sprites below a child in step with the fade the animation gives the child's own
// sprite, relative to their authored alphas.
class ChildrenFade : public platform::StateMachineBehaviour {
 public:
  void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& info, int layer) override;
  // Field: "child_name".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::string child_name = "shit";
  platform::Ref<platform::SpriteRenderer> sprite;
  std::vector<platform::Ref<platform::SpriteRenderer>> sprites;
  bool initialized = false;
  std::vector<float> alphas;

 private:
  void Apply();
};

}  // namespace fv::CorvinaGame

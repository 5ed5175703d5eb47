/*
 * Repairs a region's map objects, either at once or through animated unlock nodes, and keeps the
 * effect pool and sprite fade that go with it. ReadControllerFields stores only paths, so it has
 * to run before Awake, which resolves them into the objects and animator controllers of each
 * group. An animated unlock then turns the groups into items in BuildItems, loads the effect
 * template if a path is set, and hands the items to the nodes in RunNodes, which counts their
 * reports. EffectPool keeps process-wide state of its own, and ChildrenFade is driven by animator
 * state callbacks, not by the controllers.
 */
#include "world/region/group_effect.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "engine/bundles/asset_loader_util.h"
#include "platform/animation/animator.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_object_template.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_fields.h"
#include "presentation/animation/animator_extension.h"

namespace fv::CorvinaGame {

using platform::Ref;

// ---- helpers -------------------------------------------------------------------------------

Scheduler* RegionScheduler() {
  if (Scheduler* s = MainApplication::scheduler.Get()) return s;
  return Scheduler::Shared();
}

void AfterDelay(float delay, std::function<void()> step) {
  Scheduler* scheduler = RegionScheduler();
  // Running the step now, without its delay, keeps the chain behind it going: a report that
  // depends on this step would otherwise never come.
  if (!scheduler) {
    platform::Console::Error("region effects: no scheduler; a delayed step runs at once");
    step();
    return;
  }
  scheduler->AddTimeout([step = std::move(step)](float) { step(); }, delay, false);
}

platform::SpriteRenderer* OwnSprite(SceneObject* obj) {
  return obj ? obj->GetComponent<platform::SpriteRenderer>() : nullptr;
}

namespace {
// Looks one level down and returns the first match, so a "ruined" deeper in the hierarchy is not
// found. `obj` must not be null.
SceneObject* DirectChild(SceneObject* obj, std::string_view name) {
  for (std::size_t i = 0; i < obj->childCount(); ++i) {
    SceneObject* c = obj->GetChild(i);
    if (c->name() == name) return c;
  }
  return nullptr;
}
}  // namespace

void RepairObjectNow(SceneObject* obj) {
  if (!obj) return;
  // The overlay case ends here and leaves "ruined" and "repaired" as they are, even when the
  // object has them. Once the overlay is gone, another call on the same object falls through to
  // those two.
  if (SceneObject* dirt = DirectChild(obj, "shit")) {
    platform::Object::DestroyImmediate(dirt);
    return;
  }
  if (SceneObject* ruined = DirectChild(obj, "ruined")) platform::Object::DestroyImmediate(ruined);
  if (SceneObject* repaired = DirectChild(obj, "repaired")) repaired->SetActive(true);
}

// ---- AnimatorItem -------------------------------------------------------------------------

void AnimatorItem::Trigger() {
  if (!triggered) {
    // Set before the start, so a call that comes back into this item while `onTrigger` runs takes
    // the callback branch and does not start the object twice.
    triggered = true;
    if (onTrigger) onTrigger(render.Get(), controller.Get(), trigger, 0.0f, callback);
    return;
  }
  if (callback) callback(render.Get());
}

// ---- GroupEffectCtrl ----------------------------------------------------------------------

int GroupEffectCtrl::GetObjectCount() const {
  // Counts slots, not live objects: a vanished object still counts until DropVanished removes it.
  // Groups of 3 and 2 entries with one hole give 4. BuildItems skips dead entries, so its list can
  // be shorter than this.
  std::size_t n = 0;
  for (const AnimatorRefGroup& g : groups) n += g.objects.size();
  return static_cast<int>(n - HoleCount());
}

void GroupEffectCtrl::DoImmediately(SceneObject* obj) { RepairObjectNow(obj); }

void GroupEffectCtrl::DropVanished() {
  for (AnimatorRefGroup& g : groups) {
    std::erase_if(g.objects, [](const Ref<SceneObject>& o) { return !o; });
  }
}

void GroupEffectCtrl::RepairAll() {
  for (AnimatorRefGroup& g : groups) {
    for (const Ref<SceneObject>& o : g.objects) {
      SceneObject* obj = o.Get();
      if (!obj) continue;
      DoImmediately(obj);
      // Full white also sets alpha to 1, which undoes a tint or a half-finished fade on the
      // object's own sprite. Sprites on its children keep their colours.
      if (platform::SpriteRenderer* s = OwnSprite(obj)) s->set_color(platform::Color(1, 1, 1, 1));
    }
  }
}

void GroupEffectCtrl::PrepairForExport() {
  // Has to come first: the loop below dereferences each entry without testing it.
  DropVanished();
  for (AnimatorRefGroup& g : groups) {
    for (const Ref<SceneObject>& o : g.objects) {
      auto* animator = o->GetComponent<platform::Animator>();
      // The test for a null group controller matters: without it, a group with no controller would
      // match, and lose, animators that have none either.
      if (animator && g.controller.Get() && animator->runtimeAnimatorController() == g.controller.Get()) {
        platform::Object::DestroyImmediate(animator);
      }
    }
  }
}

void GroupEffectCtrl::TriggerObject(SceneObject* obj, RuntimeAnimatorController* controller, std::string trigger,
                                    float delay, ACTION_SCENEOBJECT callback) {
  // The step may run long after this call, so it holds Ref handles and looks the object up again.
  // A null `obj` takes the same way as one destroyed during the delay: the callback gets null.
  auto step = [target = Ref<SceneObject>(obj), ctrl = Ref<RuntimeAnimatorController>(controller),
               trigger = std::move(trigger), callback] {
    SceneObject* o = target.Get();
    if (!o) {
      if (callback) callback(nullptr);
      return;
    }
    auto* animator = o->GetComponent<platform::Animator>();
    // An animator already on the object is reused, and it is removed afterwards just like one
    // added here.
    if (!animator) animator = o->AddComponent<platform::Animator>();
    if (!animator) {
      if (callback) callback(o);
      return;
    }
    animator->set_runtimeAnimatorController(ctrl.Get());
    Ref<platform::Animator> held(animator);
    // The animator is held by Ref because it may be gone, along with its object, by the time this
    // action runs.
    ZOvarov::AnimatorExtension::CallbackTrigger(
        o, trigger, [held] { if (held) platform::Object::Destroy(held.Get()); }, false, "");
  };
  // A delay of zero or less runs inside the call. AfterDelay would put even a zero delay off to
  // the scheduler's next step.
  if (delay <= 0.0f) {
    step();
  } else {
    AfterDelay(delay, std::move(step));
  }
}

std::shared_ptr<AnimatorItems> GroupEffectCtrl::BuildItems(bool everyGroup) {
  auto items = std::make_shared<AnimatorItems>();
  items->reserve(static_cast<std::size_t>(GetObjectCount()));
  // The items can outlive this controller, so their shared delegate holds a Ref and not `this`. If
  // the controller is gone, the delegate starts no animation but still calls the callback, so
  // whoever counts callbacks is not left short.
  Ref<GroupEffectCtrl> self(this);
  // Through the virtual slot, and only while this controller lives.
  AnimatorItem::TRIGGER_OBJECT_DELEGATE start = [self](SceneObject* obj, RuntimeAnimatorController* ctrl,
                                                       std::string trigger, float delay, ACTION_SCENEOBJECT cb) {
    if (GroupEffectCtrl* c = self.Get()) {
      c->TriggerObject(obj, ctrl, std::move(trigger), delay, std::move(cb));
    } else if (cb) {
      cb(obj);
    }
  };
  for (const AnimatorRefGroup& g : groups) {
    // A group without a trigger name has no animation to start, so it yields items only when the
    // caller asks for every group.
    if (!everyGroup && g.trigger.empty()) continue;
    for (const Ref<SceneObject>& o : g.objects) {
      if (!o) continue;
      AnimatorItem item;
      item.trigger = g.trigger;
      item.controller = g.controller.Get();
      item.render = o;
      item.onTrigger = start;
      items->push_back(std::move(item));
    }
  }
  return items;
}

void GroupEffectCtrl::RunNodes(const std::shared_ptr<AnimatorItems>& items, ACTION onFinish) {
  // Works on a copy, and reads the name before the loop, because a node may report inside Do and
  // `onFinish` may then change or destroy this controller. From the loop on, no member is touched.
  const std::vector<UnlockNode> nodes = unlockActions;
  if (nodes.empty()) {
    // Nothing would ever report; the driver waits for one report.
    if (onFinish) onFinish();
    return;
  }
  const std::string owner = attached() ? sceneObject().name() : std::string("?");
  // Shared by the report closures, which can run after this method has returned. `total` is fixed
  // before the first node starts, so a node that reports during Do cannot end the run early: with
  // three nodes its report makes 1 of 3. Testing for equality means that a surplus fourth report
  // does not call `onFinish` again.
  auto reports = std::make_shared<std::size_t>(0);
  const std::size_t total = nodes.size();
  for (const UnlockNode& node : nodes) {
    node.Do(
        items,
        [reports, total, onFinish] {
          if (++*reports == total && onFinish) onFinish();
        },
        owner);
  }
}

void GroupEffectCtrl::TriggerUnlockAction(ACTION onFinish) {
  // Items are built before the load, so they reflect the groups as they stand now. An object
  // destroyed while the effect loads stays in the list as an item with a dead `render`.
  std::shared_ptr<AnimatorItems> items = BuildItems(false);
  if (effectPath.empty()) {
    RunNodes(items, std::move(onFinish));
    return;
  }
  const std::vector<std::string> names{effectPath};
  Ref<GroupEffectCtrl> self(this);
  AssetLoaderUtil::LoadAssets(
      &names,
      [self, items, onFinish](SysObject*) {
        GroupEffectCtrl* c = self.Get();
        // The region scene may have been unloaded during the load. The nodes are skipped then, but
        // the report is still made.
        if (!c) {
          if (onFinish) onFinish();
          return;
        }
        // A failed load or an asset of another type gives null here. The unlock then goes on
        // without the effect.
        auto* prefab = dynamic_cast<platform::SceneObjectTemplate*>(AssetLoaderUtil::GetAsset(c->effectPath));
        if (prefab) {
          Ref<platform::Object> held(prefab);
          const float lifetime = c->effect_duration;
          // The closure takes the lifetime by value, so showing the effect no longer needs the
          // controller.
          AfterDelay(c->effect_delay, [held, lifetime] {
            auto* t = dynamic_cast<platform::SceneObjectTemplate*>(held.Get());
            if (!t) return;
            SceneObject* shown = t->Instantiate();
            if (shown) platform::Object::Destroy(shown, lifetime);
          });
        }
        // Does not wait for the effect. With a delay of 0.5 and a duration of 2, the nodes start
        // when the load completes, the effect appears 0.5 seconds later and is destroyed at 2.5.
        c->RunNodes(items, onFinish);
      },
      nullptr, nullptr);
}

void GroupEffectCtrl::Awake() {
  for (AnimatorRefGroup& g : groups) {
    // A controller that is already set wins over the path, and the paths below are resolved only
    // into an empty list, so waking again does not add the objects twice.
    if (!g.controller.Get() && !g.controllerPath.empty()) {
      g.controller = platform::Resources::Load<RuntimeAnimatorController>(g.controllerPath);
      if (!g.controller.Get()) {
        platform::Console::Warning(sceneObject().name() + ": no animator controller at \"" + g.controllerPath + "\"");
      }
    }
    if (g.objects.empty() && !g.objectPaths.empty()) {
      for (const std::string& path : g.objectPaths) {
        SceneObject* o = sceneObject().FindChild(path);
        if (!o) platform::Console::Warning(sceneObject().name() + ": no object at \"" + path + "\"");
        // A path that finds nothing still adds an empty slot, which keeps `objects` in step with
        // `objectPaths`. BuildItems and RepairAll pass over such slots.
        g.objects.emplace_back(o);
      }
    }
  }
}

void GroupEffectCtrl::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(groups);
}

namespace {
// `g` may be half filled when this returns false, so the caller reads into a local and drops it on
// failure. `what` is the prefix of the error text, as in "T.groups[1].objects: expected a list of
// paths".
bool ReadGroup(const nlohmann::json& j, const std::string& what, AnimatorRefGroup& g, std::string& error) {
  if (!j.is_object()) {
    error = what + ": expected an object";
    return false;
  }
  if (!platform::CheckFieldNames(j, {"entry", "trigger", "final", "controller", "objects", "fold_out"}, what, error)) {
    return false;
  }
  if (!platform::ReadOptional(j, "entry", what, g.entry, platform::ReadString, error) ||
      !platform::ReadOptional(j, "trigger", what, g.trigger, platform::ReadString, error) ||
      !platform::ReadOptional(j, "final", what, g.final, platform::ReadString, error) ||
      !platform::ReadOptional(j, "controller", what, g.controllerPath, platform::ReadString, error) ||
      !platform::ReadOptional(j, "fold_out", what, g.fold_out, platform::ReadBool, error)) {
    return false;
  }
  if (auto it = j.find("objects"); it != j.end()) {
    if (!it->is_array()) {
      error = what + ".objects: expected a list of paths";
      return false;
    }
    for (const auto& p : *it) {
      std::string path;
      if (!platform::ReadString(p, what + ".objects", path, error)) return false;
      g.objectPaths.push_back(std::move(path));
    }
  }
  return true;
}
}  // namespace

// Null fields keep the defaults. Reading stops at the first error, and what was read before it
// stays in the controller. Groups and nodes are appended, so a second call adds to the first.
bool GroupEffectCtrl::ReadControllerFields(const nlohmann::json& fields, const char* type, std::string& error) {
  if (fields.is_null()) return true;
  if (!platform::CheckFieldNames(fields, {"groups", "unlockActions", "effect", "effectPath", "effect_delay",
                                          "effect_duration"},
                                 type, error) ||
      !platform::ReadOptional(fields, "effect", type, effect, platform::ReadString, error) ||
      !platform::ReadOptional(fields, "effectPath", type, effectPath, platform::ReadString, error) ||
      !platform::ReadOptional(fields, "effect_delay", type, effect_delay, platform::ReadFloat, error) ||
      !platform::ReadOptional(fields, "effect_duration", type, effect_duration, platform::ReadFloat, error)) {
    return false;
  }
  const std::string t(type);
  if (auto it = fields.find("groups"); it != fields.end()) {
    if (!it->is_array()) {
      error = t + ".groups: expected a list";
      return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      AnimatorRefGroup g;
      if (!ReadGroup((*it)[i], t + ".groups[" + std::to_string(i) + "]", g, error)) return false;
      groups.push_back(std::move(g));
    }
  }
  if (auto it = fields.find("unlockActions"); it != fields.end()) {
    if (!it->is_array()) {
      error = t + ".unlockActions: expected a list";
      return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string what = t + ".unlockActions[" + std::to_string(i) + "]";
      const nlohmann::json& n = (*it)[i];
      if (!n.is_object()) {
        error = what + ": expected an object";
        return false;
      }
      // Stays 0 when "type" is absent, so such a node gets the UnlockType whose value is 0.
      int kind = 0;
      UnlockNode node;
      if (!platform::CheckFieldNames(n, {"type", "args"}, what, error) ||
          !platform::ReadOptional(n, "type", what, kind, platform::ReadInt, error) ||
          !platform::ReadOptional(n, "args", what, node.args, platform::ReadString, error)) {
        return false;
      }
      node.type = static_cast<UnlockType>(kind);
      unlockActions.push_back(std::move(node));
    }
  }
  return true;
}

// ---- EffectPool ---------------------------------------------------------------------------

EffectPool& EffectPool::Instance() {
  // Allocated once and not deleted, so the pool is still usable while other static objects are
  // torn down at exit.
  static auto* pool = new EffectPool;
  return *pool;
}

bool EffectPool::IsCached(const std::string& assetPath) const {
  auto it = m_Entries.find(assetPath);
  // An entry alone is not enough: during a load and after Clear the entry exists but has no
  // template.
  return it != m_Entries.end() && it->second.prefab;
}

std::size_t EffectPool::IdleCount(const std::string& assetPath) const {
  auto it = m_Entries.find(assetPath);
  return it == m_Entries.end() ? 0 : it->second.idle.size();
}

void EffectPool::Cache(std::vector<std::string>& assetPaths, ACTION onFinish) {
  std::erase_if(assetPaths, [this](const std::string& p) { return IsCached(p); });
  if (assetPaths.empty()) {
    if (onFinish) onFinish();
    return;
  }
  // Makes the entries before the load, so HasEntry is true while it runs, though GetSceneObject
  // still fails for these paths until a template arrives.
  for (const std::string& p : assetPaths) m_Entries[p];
  const std::vector<std::string> paths = assetPaths;
  AssetLoaderUtil::LoadAssets(
      &paths,
      [paths, onFinish](SysObject*) {
        EffectPool& pool = Instance();
        for (const std::string& p : paths) {
          platform::Object* asset = AssetLoaderUtil::GetAsset(p);
          // A path that failed or holds something else just stays without a template. `onFinish`
          // runs either way, so callers that need to know must ask IsCached.
          if (dynamic_cast<platform::SceneObjectTemplate*>(asset)) pool.m_Entries[p].prefab = asset;
        }
        if (onFinish) onFinish();
      },
      nullptr, nullptr);
}

SceneObject* EffectPool::GetSceneObject(const std::string& assetPath) {
  auto it = m_Entries.find(assetPath);
  if (it != m_Entries.end()) {
    Entry& e = it->second;
    // Pops before testing, which is how destroyed instances leave the queue: from dead, A, B it
    // returns A and keeps B. The instance comes back as it was recycled, so activating it is up to
    // the caller.
    while (!e.idle.empty()) {
      Ref<SceneObject> next = e.idle.front();
      e.idle.pop_front();
      if (next) return next.Get();
    }
    if (auto* prefab = dynamic_cast<platform::SceneObjectTemplate*>(e.prefab.Get())) return prefab->Instantiate();
  }
  platform::Console::Error("Not cached: " + assetPath);
  return nullptr;
}

void EffectPool::RecycleSceneObject(const std::string& assetPath, SceneObject* go) {
  // Creates the entry if needed, even when `go` is null or refused below.
  Entry& e = m_Entries[assetPath];
  // An instance waiting to be destroyed is refused too, since it would be dead by the time it was
  // handed out.
  if (go && !go->IsDestroyed() && !go->IsDestroyPending()) e.idle.emplace_back(go);
}

void EffectPool::Clear() {
  // Only idle instances are destroyed. One that is handed out lives on and can still be recycled
  // into its entry later.
  for (auto& [path, e] : m_Entries) {
    for (const Ref<SceneObject>& go : e.idle) {
      if (go) platform::Object::Destroy(go.Get());
    }
    e.idle.clear();
    e.prefab = nullptr;
  }
}

// ---- ChildrenFade -------------------------------------------------------------------------

void ChildrenFade::OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo&, int) {
  if (!initialized) {
    // Set before the lookup, so the setup is tried once. Later entries into the state keep the
    // alphas captured the first time and do not take a half-faded value as authored.
    initialized = true;
    SceneObject* child = animator.attached() ? DirectChild(&animator.sceneObject(), child_name) : nullptr;
    if (!child) {
      animator.RemoveBehaviour(this);
      return;
    }
    sprite = OwnSprite(child);
    sprites.clear();
    alphas.clear();
    for (platform::SpriteRenderer* s : child->GetComponentsInChildren<platform::SpriteRenderer>(true)) {
      // The child's own sprite is the source of the fade and must stay out of the list. With 0.8
      // captured for it, each pass would multiply it again: 0.8, 0.64, 0.512.
      if (s == sprite.Get()) continue;
      sprites.emplace_back(s);
      alphas.push_back(s->color().a);
    }
  }
  Apply();
}

void ChildrenFade::OnStateUpdate(platform::Animator&, const platform::AnimatorStateInfo&, int) { Apply(); }
// One last pass on leaving, so the other sprites end on the alpha the child's own sprite has at
// that moment.
void ChildrenFade::OnStateExit(platform::Animator&, const platform::AnimatorStateInfo&, int) { Apply(); }

void ChildrenFade::Apply() {
  platform::SpriteRenderer* own = sprite.Get();
  if (!own) return;
  const float a = own->color().a;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    platform::SpriteRenderer* s = sprites[i].Get();
    if (!s) continue;
    platform::Color c = s->color();
    // Always computed from the stored alpha, never from the current one, so passes do not add up.
    // With 0.8 stored, a fade of 0.5 gives 0.4, and a fade of 1 brings back 0.8.
    c.a = a * alphas[i];
    s->set_color(c);
  }
}

// `child_name` is used only in the first OnStateEnter, so the fields have to be applied before
// that.
bool ChildrenFade::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (fields.is_null()) return true;
  return platform::CheckFieldNames(fields, {"child_name"}, "ChildrenFade", error) &&
         platform::ReadOptional(fields, "child_name", "ChildrenFade", child_name, platform::ReadString, error);
}

}  // namespace fv::CorvinaGame

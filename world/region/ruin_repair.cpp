/*
 * Repairs or sweeps away the pieces of a region scene, either at once or through animators started
 * on a timer. Group triggers go to the unlock nodes or do the whole job within the call, while
 * single floor tiles are found through a name index that is rebuilt when group sizes change. The
 * index stays usable between rebuilds because a repaired tile only empties its slot and moves no
 * other. The export methods go the other way, putting pieces back into their ruined look and
 * removing the animators of their groups.
 */
#include "world/region/ruin_repair.h"

#include <utility>

#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/render/renderer.h"
#include "presentation/animation/animator_extension.h"

namespace fv::CorvinaGame {

using platform::Ref;

namespace {

// Looks one level down only and returns the first match, or null when no child has the name.
SceneObject* DirectChild(SceneObject* obj, std::string_view name) {
  for (std::size_t i = 0; i < obj->childCount(); ++i) {
    if (obj->GetChild(i)->name() == name) return obj->GetChild(i);
  }
  return nullptr;
}

// Returns the object's animator only if it runs this group's controller. An animator with another
// controller is left alone, and a group without a controller matches nothing. The object itself
// must not be null.
platform::Animator* GroupAnimator(SceneObject* obj, const AnimatorRefGroup& g) {
  auto* animator = obj->GetComponent<platform::Animator>();
  if (!animator || !g.controller.Get() || animator->runtimeAnimatorController() != g.controller.Get()) return nullptr;
  return animator;
}

// Back to the look before the unlock: dirt and ruins shown, the repaired look hidden.
void ShowRuins(SceneObject* obj) {
  if (SceneObject* c = DirectChild(obj, "shit")) c->SetActive(true);
  if (SceneObject* c = DirectChild(obj, "ruined")) c->SetActive(true);
  if (SceneObject* c = DirectChild(obj, "repaired")) c->SetActive(false);
}

void SetSpriteColor(SceneObject* obj, const platform::Color& color) {
  if (platform::SpriteRenderer* s = OwnSprite(obj)) s->set_color(color);
}

// Objects with an animator of their group's controller: `prepare` them, then drop the animator.
template <class F>
void PrepareAnimated(std::vector<AnimatorRefGroup>& groups, F prepare) {
  // Objects whose animator does not match are not prepared either, so a second run over the same
  // groups changes nothing.
  for (AnimatorRefGroup& g : groups) {
    for (const Ref<SceneObject>& o : g.objects) {
      platform::Animator* animator = GroupAnimator(o.Get(), g);
      if (!animator) continue;
      prepare(o.Get());
      platform::Object::DestroyImmediate(animator);
    }
  }
}

}  // namespace

// ---- floors, roads, walls, rails ------------------------------------------------------------

void RepairCtrlBase::Trigger(float, float, bool immediately, ACTION callback) {
  // Interval and duration play no part here. The animated path hands the callback on, while the
  // immediate one calls it before returning.
  if (!immediately) {
    TriggerUnlockAction(std::move(callback));
    return;
  }
  RepairAll();
  if (callback) callback();
}

std::size_t FloorsCtrl::HoleCount() const {
  std::size_t n = 0;
  for (std::size_t h : m_Holes) n += h;
  return n;
}

// Compares sizes only. Taking a tile out keeps the group's size, so it does not count as a change;
// a rename goes unseen too, and Trigger deals with both when it checks the slot.
bool FloorsCtrl::IndexIsStale() const {
  if (m_IndexedSizes.size() != groups.size()) return true;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].objects.size() != m_IndexedSizes[g]) return true;
  }
  return false;
}

void FloorsCtrl::BuildIndex() {
  // Squeeze out the empty slots first, so positions are fresh.
  for (AnimatorRefGroup& g : groups) {
    // The loop below reads each object's name without a null check, so empty slots have to go
    // first.
    std::erase_if(g.objects, [](const Ref<SceneObject>& o) { return !o; });
  }
  m_Index.clear();
  m_IndexedSizes.assign(groups.size(), 0);
  m_Holes.assign(groups.size(), 0);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& objects = groups[g].objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const std::string& name = objects[i]->name();
      auto& slots = m_Index[name];
      // Groups are walked in order, so the last slot tells whether this group already has the
      // name. With "3x4" at positions 2 and 7 of group 0 and position 1 of group 1, the slots are
      // {0,2} and {1,1}.
      if (!slots.empty() && slots.back().group == g) continue;  // the first of that name in the group
      slots.push_back(Slot{g, i});
    }
    m_IndexedSizes[g] = objects.size();
  }
}

void FloorsCtrl::TakeOut(const Slot& slot) {
  // Emptying instead of erasing keeps the positions of all other tiles valid.
  groups[slot.group].objects[slot.index] = nullptr;
  ++m_Holes[slot.group];
  // In a group of 10 the fifth hole changes nothing (10 > 10 fails), while the sixth clears the
  // sizes and makes the index stale. The index itself stays untouched until the next Trigger, so
  // the caller's slot reference remains valid.
  if (m_Holes[slot.group] * 2 > groups[slot.group].objects.size()) m_IndexedSizes.clear();  // rebuilt next time
}

void FloorsCtrl::Trigger(const std::string& floorName, float delay, bool immediately) {
  if (IndexIsStale()) BuildIndex();
  auto it = m_Index.find(floorName);
  if (it == m_Index.end()) return;
  // A slot emptied since, or whose object was destroyed or renamed, no longer holds the tile:
  // look again in that group before passing it over.
  for (Slot& slot : it->second) {
    AnimatorRefGroup& g = groups[slot.group];
    Ref<SceneObject>& entry = g.objects[slot.index];
    if (!entry || entry->name() != floorName) {
      bool found = false;
      for (std::size_t i = 0; i < g.objects.size(); ++i) {
        if (g.objects[i] && g.objects[i]->name() == floorName) {
          // The corrected position is kept in the index, which spares the next lookup this scan.
          slot.index = i;
          found = true;
          break;
        }
      }
      if (!found) continue;
    }
    SceneObject* tile = g.objects[slot.index].Get();
    if (immediately) {
      DoImmediately(tile);
      SetSpriteColor(tile, platform::Color(1, 1, 1, 1));
      TakeOut(slot);
      return;
    }
    // A tile that already has an animator reuses it, as a pile does.
    auto* animator = tile->GetComponent<platform::Animator>();
    if (!animator) animator = tile->AddComponent<platform::Animator>();
    if (!animator) return;
    // The tile leaves its group before the delay starts, so a second call for the same name cannot
    // pick it again while it waits.
    TakeOut(slot);
    // The timer works on its own copies, so it depends neither on the group nor on the slot, and
    // it does nothing if the animator is gone by then.
    Ref<platform::Animator> held(animator);
    Ref<RuntimeAnimatorController> controller(g.controller.Get());
    std::string trigger = g.trigger;
    AfterDelay(delay, [held, controller, trigger] {
      platform::Animator* a = held.Get();
      if (!a) return;
      a->set_runtimeAnimatorController(controller.Get());
      ZOvarov::AnimatorExtension::CallbackTrigger(&a->sceneObject(), trigger, nullptr, false, "");
    });
    return;
  }
}

void FloorsCtrl::PrepairForExport() {
  DropVanished();
  // Forces a rebuild before the next tile lookup, so positions recorded before the cleanup are not
  // reused.
  m_IndexedSizes.clear();
  m_Holes.assign(groups.size(), 0);
  PrepareAnimated(groups, [](SceneObject* o) { SetSpriteColor(o, ruinedColor); });
}

void RoadsCtrl::PrepairForExport() {
  DropVanished();
  PrepareAnimated(groups, [](SceneObject* o) {
    ShowRuins(o);
    SetSpriteColor(o, ruinedColor);
  });
}

void WallsCtrl::PrepairForExport() {
  DropVanished();
  PrepareAnimated(groups, [](SceneObject* o) {
    ShowRuins(o);
    SetSpriteColor(o, ruinedColor);
  });
}

void RailsCtrl::PrepairForExport() {
  // Unlike roads and walls, every rail gets its ruins back, with or without a matching animator,
  // and sprite colours stay as they are.
  DropVanished();
  for (AnimatorRefGroup& g : groups) {
    for (const Ref<SceneObject>& o : g.objects) {
      ShowRuins(o.Get());
      if (platform::Animator* animator = GroupAnimator(o.Get(), g)) platform::Object::DestroyImmediate(animator);
    }
  }
}

// ---- rubbish --------------------------------------------------------------------------------

void RubishCtrl::Trigger(float, float, bool immediately, ACTION callback) {
  if (!immediately) {
    TriggerUnlockAction(std::move(callback));
    return;
  }
  // Destroys the controller's own object, so the callback must not count on this component
  // afterwards.
  platform::Object::Destroy(&sceneObject());
  if (callback) callback();
}

void RubishCtrl::TriggerUnlockAction(ACTION onFinish) {
  std::shared_ptr<AnimatorItems> items = BuildItems(true);
  for (AnimatorItem& item : *items) {
    item.callback = [](SceneObject* pile) {
      // A pile may already be gone when its callback comes, hence both checks.
      if (pile && !pile->IsDestroyed()) platform::Object::Destroy(pile);
    };
  }
  RunNodes(items, std::move(onFinish));
}

void RubishCtrl::TriggerObject(SceneObject* obj, RuntimeAnimatorController* controller, std::string trigger,
                               float delay, ACTION_SCENEOBJECT callback) {
  // Holds the pile by reference handle because it can be destroyed during the delay.
  AfterDelay(delay, [target = Ref<SceneObject>(obj), ctrl = Ref<RuntimeAnimatorController>(controller),
                     trigger = std::move(trigger), callback] {
    SceneObject* pile = target.Get();
    platform::Animator* animator = nullptr;
    if (pile) {
      animator = pile->GetComponent<platform::Animator>();
      if (!animator) animator = pile->AddComponent<platform::Animator>();
    }
    if (!animator) {
      // Reports even though nothing was played, so a caller waiting for this pile is not left
      // hanging. The argument is null when the pile is gone.
      if (callback) callback(pile);
      return;
    }
    animator->set_runtimeAnimatorController(ctrl.Get());
    ZOvarov::AnimatorExtension::CallbackTrigger(
        pile, trigger, [target, callback] { if (callback) callback(target.Get()); }, false, "");
  });
}

}  // namespace fv::CorvinaGame

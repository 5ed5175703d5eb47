#pragma once
// The five repair controllers of a region scene: floor tiles, roads, walls and rails are
// repaired (dirt removed, or ruins replaced by the repaired look, sprites white); rubbish
// piles disappear. `FloorsCtrl` also repairs single tiles by name ("{column}x{row}") for the
// rectangle repair of the region driver; a repaired tile leaves its group for good.
//
// Tile lookup keeps the first group holding the name and the first object of that name in it,
// through a name index built on first use: a tile taken out leaves an empty slot that later
// walks skip, and the slots are squeezed out once they are half of a group. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/color.h"
#include "world/region/group_effect.h"

namespace fv::CorvinaGame {

// The look every repairable piece has before the unlock.
inline const platform::Color kRuinedColor{0.9434f, 0.92687f, 0.88555f, 1.0f};

// Floors, roads, walls and rails share the group trigger.
class RepairCtrlBase : public GroupEffectCtrl {
 public:
  void Trigger(float interval, float duration, bool immediately, ACTION callback) override;
};

class FloorsCtrl : public RepairCtrlBase {
 public:
  static inline const platform::Color ruinedColor = kRuinedColor;
  using RepairCtrlBase::Trigger;
  // One tile by name: at once, or (animated) its trigger fires `delay` seconds from now; the
  // tile leaves its group during the call. A name no group holds does nothing.
  void Trigger(const std::string& floorName, float delay, bool immediately);
  void PrepairForExport() override;

  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    return ReadControllerFields(fields, "FloorsCtrl", error);
  }
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<FloorsCtrl>(); }

 protected:
  std::size_t HoleCount() const override;

 private:
  struct Slot {
    std::size_t group;
    std::size_t index;
  };
  void BuildIndex();
  bool IndexIsStale() const;
  void TakeOut(const Slot& slot);

  std::unordered_map<std::string, std::vector<Slot>> m_Index;
  std::vector<std::size_t> m_IndexedSizes;  // per group, when the index was built
  std::vector<std::size_t> m_Holes;         // per group: empty slots left by tiles taken out
};

class RoadsCtrl : public RepairCtrlBase {
 public:
  static inline const platform::Color ruinedColor = kRuinedColor;
  void PrepairForExport() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    return ReadControllerFields(fields, "RoadsCtrl", error);
  }
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RoadsCtrl>(); }
};

class WallsCtrl : public RepairCtrlBase {
 public:
  static inline const platform::Color ruinedColor = kRuinedColor;
  void PrepairForExport() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    return ReadControllerFields(fields, "WallsCtrl", error);
  }
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<WallsCtrl>(); }
};

class RailsCtrl : public RepairCtrlBase {
 public:
  void PrepairForExport() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    return ReadControllerFields(fields, "RailsCtrl", error);
  }
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RailsCtrl>(); }
};

class RubishCtrl : public GroupEffectCtrl {
 public:
  // At once: the whole rubbish root goes; animated: every pile of every group is swept and
  // destroyed when its animation ends.
  void Trigger(float interval, float duration, bool immediately, ACTION callback) override;
  // Always through a timer (the next scheduler step for 0); calls back when the animation
  // has played out, or at once when the pile is gone or has no animator.
  void TriggerObject(SceneObject* obj, RuntimeAnimatorController* controller, std::string trigger, float delay,
                     ACTION_SCENEOBJECT callback) override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    return ReadControllerFields(fields, "RubishCtrl", error);
  }
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RubishCtrl>(); }

 protected:
  void TriggerUnlockAction(ACTION onFinish) override;
};

}  // namespace fv::CorvinaGame

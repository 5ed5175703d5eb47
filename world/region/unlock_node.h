#pragma once
// Unlock nodes: one wave of an animated unlock, a line sweeping along x or z or a circle
// growing from or shrinking towards a point, stored as a kind and a JSON argument text.
//
// A node builds a fresh sweep from its JSON on every run, caches the sweep's particle effect
// in the effect pool and tweens a value linearly from `start` to `end`; the items the value
// passes are started (`AnimatorItem::Trigger`) and may show a pooled effect. Items are tested
// only when the value moved by more than `check_step` since the last test, or reached `end`.
// A node reports exactly once: also for a kind outside 0..5 and for arguments that cannot be
// read (one error line naming the controller's object and the kind). Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/math/vector3.h"

namespace fv::CorvinaGame {

class AnimatorItem;

enum class UnlockType : int { X_Forward = 0, X_Back = 1, Z_Forward = 2, Z_Back = 3, Point_Spread = 4, Point_Shrink = 5 };

class UnlockActionBase : public std::enable_shared_from_this<UnlockActionBase> {
 public:
  UnlockActionBase();
  virtual ~UnlockActionBase() = default;

  // The sweep over `items`; `onFinish` once when its tween completes.
  virtual void Excute(const std::shared_ptr<std::vector<AnimatorItem>>& items, platform::ACTION onFinish);

  float delay = 0.0f;
  float duration = 3.0f;
  float start = 0.0f;
  float end = 0.0f;
  float check_step = 0.5f;
  std::string effectPath;
  float effect_delay = 0.0f;
  float effect_duration = 0.0f;

  // This sweep's key in the items' `extras` (unique per action made).
  int key() const { return m_Key; }

 protected:
  void TriggerItem(AnimatorItem& item);
  // The item's measure; the point kinds read it from the item's extras.
  virtual float Measure(const AnimatorItem& item) const = 0;
  // Called once per selected item before the sweep begins.
  virtual void Select(AnimatorItem&) {}
  virtual bool StepHolds(float v, float org) const = 0;
  virtual bool ItemPasses(float v, float m) const = 0;

 private:
  void ShowEffect(const platform::Vector3& position);
  int m_Key;
};

class X_ForwardAction : public UnlockActionBase {
 protected:
  float Measure(const AnimatorItem& item) const override;
  bool StepHolds(float v, float org) const override { return v - org > check_step; }
  bool ItemPasses(float v, float m) const override { return v > m; }
};
class X_BackAction : public UnlockActionBase {
 protected:
  float Measure(const AnimatorItem& item) const override;
  bool StepHolds(float v, float org) const override { return org - v > check_step; }
  bool ItemPasses(float v, float m) const override { return v < m; }
};
class Z_ForwardAction : public UnlockActionBase {
 protected:
  float Measure(const AnimatorItem& item) const override;
  bool StepHolds(float v, float org) const override { return v - org > check_step; }
  bool ItemPasses(float v, float m) const override { return v >= m; }
};
class Z_BackAction : public UnlockActionBase {
 protected:
  float Measure(const AnimatorItem& item) const override;
  bool StepHolds(float v, float org) const override { return org - v > check_step; }
  bool ItemPasses(float v, float m) const override { return v < m; }
};

// The ground distance of an object to `point`, computed once at selection.
class PointActionBase : public UnlockActionBase {
 public:
  platform::Vector3 point;
  static float GroundDistance(const platform::Vector3& position, const platform::Vector3& point);

 protected:
  float Measure(const AnimatorItem& item) const override;
  void Select(AnimatorItem& item) override;
};
class Point_SpreadAction : public PointActionBase {
 protected:
  bool StepHolds(float v, float org) const override { return v - org > check_step; }
  bool ItemPasses(float v, float m) const override { return v > m; }
};
class Point_ShrinkAction : public PointActionBase {
 protected:
  bool StepHolds(float v, float org) const override { return org - v > check_step; }
  bool ItemPasses(float v, float m) const override { return v < m; }
};

struct UnlockNode {
  UnlockType type = UnlockType::X_Forward;
  std::string args;

  // The node's sweep over `items`, `onFinish` once when it is over. `owner` names the
  // controller's object in the error line of unreadable arguments.
  void Do(const std::shared_ptr<std::vector<AnimatorItem>>& items, platform::ACTION onFinish,
          const std::string& owner = {}) const;
  // The sweep its arguments describe; null with `error` set when they cannot be read (or
  // the kind is outside 0..5, with `error` empty).
  std::shared_ptr<UnlockActionBase> MakeAction(std::string& error) const;
};

}  // namespace fv::CorvinaGame

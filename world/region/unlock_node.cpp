/*
 * Turns a node's stored kind and JSON text into a sweep and runs it over a shared list of items.
 * UnlockNode::Do builds the action, waits for the effect pool if an effect is named, and then
 * starts a tween whose value is compared with each selected item's measure. The action, the items
 * and the finish callback live in one shared Sweep held by the tween's lambdas, so neither the
 * node nor the caller has to keep them alive. Effects run on separate timers and may outlast the
 * sweep that started them.
 */
#include "world/region/unlock_node.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "app/extensions/extensions.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/serialization/json_object_mapper.h"
#include "platform/tween/tween.h"
#include "world/region/group_effect.h"

namespace fv::CorvinaGame {

namespace {

// What the argument JSON may set, read with the engine's mapper.
struct ActionArgs {
  // MakeAction copies all of these into the action, so these defaults override those of
  // UnlockActionBase. Change them together.
  float delay = 0.0f;
  float duration = 3.0f;
  float start = 0.0f;
  float end = 0.0f;
  float check_step = 0.5f;
  std::string effectPath;
  float effect_delay = 0.0f;
  float effect_duration = 0.0f;
};
constexpr auto JsonMembersOf(std::type_identity<ActionArgs>) {
  using platform::JsonField;
  return platform::JsonMembers(JsonField("delay", &ActionArgs::delay), JsonField("duration", &ActionArgs::duration),
                               JsonField("start", &ActionArgs::start), JsonField("end", &ActionArgs::end),
                               JsonField("check_step", &ActionArgs::check_step),
                               JsonField("effectPath", &ActionArgs::effectPath),
                               JsonField("effect_delay", &ActionArgs::effect_delay),
                               JsonField("effect_duration", &ActionArgs::effect_duration));
}
// Kept apart from ActionArgs so that only the point kinds read "point".
struct PointArgs {
  platform::Vector3 point;
};
constexpr auto JsonMembersOf(std::type_identity<PointArgs>) {
  return platform::JsonMembers(platform::JsonField("point", &PointArgs::point));
}

// Incremented before use, so the first action gets key 1. The counter is a plain int and relies on
// main-thread use.
int g_NextKey = 0;

// One running sweep: the selection, the mark and the value the tween drives.
struct Sweep {
  std::shared_ptr<UnlockActionBase> action;
  std::shared_ptr<AnimatorItems> items;
  std::vector<std::size_t> selected;
  // The value at the last item test; the tween's current value is kept separately below.
  float org = 0.0f;
  float value = 0.0f;
  platform::ACTION onFinish;
};

}  // namespace

UnlockActionBase::UnlockActionBase() : m_Key(++g_NextKey) {}

// The four line kinds read the position anew at each test, so an item that moves during the sweep
// is measured where it is now.
float X_ForwardAction::Measure(const AnimatorItem& item) const { return item.render->transform().position().x; }
float X_BackAction::Measure(const AnimatorItem& item) const { return item.render->transform().position().x; }
float Z_ForwardAction::Measure(const AnimatorItem& item) const { return item.render->transform().position().z; }
float Z_BackAction::Measure(const AnimatorItem& item) const { return item.render->transform().position().z; }

// Height is ignored on both sides: position (3, 5, 4) and point (0, 9, 0) are 5 apart.
float PointActionBase::GroundDistance(const platform::Vector3& position, const platform::Vector3& point) {
  const platform::Vector2 ground = Vector3Extensions::XZ(Vector3Extensions::Flat(position, 0.0f));
  return platform::Vector2::Distance(ground, platform::Vector2(point.x, point.z));
}

float PointActionBase::Measure(const AnimatorItem& item) const {
  auto it = item.extras.find(key());
  return it == item.extras.end() ? 0.0f : it->second;
}

void PointActionBase::Select(AnimatorItem& item) {
  // Stored under this action's key, so several point sweeps over the same items do not overwrite
  // each other's distances.
  item.extras[key()] = GroundDistance(item.render->transform().position(), point);
}

void UnlockActionBase::Excute(const std::shared_ptr<AnimatorItems>& items, platform::ACTION onFinish) {
  auto sweep = std::make_shared<Sweep>();
  // Needs the action to be owned by a shared_ptr already, as MakeAction's result is.
  sweep->action = shared_from_this();
  sweep->items = items;
  sweep->onFinish = std::move(onFinish);
  // A null list selects nothing, but the tween still runs and reports after its delay and
  // duration.
  if (items) {
    for (std::size_t i = 0; i < items->size(); ++i) {
      AnimatorItem& item = (*items)[i];
      if (!item.render) continue;
      // Has to come before Measure, because the point kinds read back the distance stored here and
      // would get 0 without it.
      Select(item);
      if (MathUtil::InRange(start, end, Measure(item))) sweep->selected.push_back(i);
    }
  }
  sweep->org = start;
  sweep->value = start;
  // No target: the sweep must reach its end (and its report) whatever kills targets.
  platform::Tweens::To(
      [sweep] { return sweep->value; },
      [sweep](float v) {
        sweep->value = v;
        UnlockActionBase& a = *sweep->action;
        // With start 0 and check_step 0.5, a value of 0.3 is skipped, 0.6 is tested and becomes
        // the new mark, and the next test waits until the value is past 1.1. Reaching end tests
        // regardless of the step, so a short last stretch is not lost.
        if (v != a.end && !a.StepHolds(v, sweep->org)) return;
        sweep->org = v;
        for (std::size_t index : sweep->selected) {
          AnimatorItem& item = (*sweep->items)[index];
          // Each test goes over the whole selection again, so items already started are passed
          // over here.
          if (item.triggered || !item.render) continue;
          if (a.ItemPasses(v, a.Measure(item))) a.TriggerItem(item);
        }
      },
      end, duration)
      .SetEase(platform::Ease::Linear)
      .SetDelay(delay)
      .OnComplete([sweep] {
        // The callback is moved out and the selection emptied first, so the sweep is finished with
        // its own state when foreign code runs.
        platform::ACTION done = std::move(sweep->onFinish);
        sweep->selected.clear();
        if (done) done();
      });
}

void UnlockActionBase::TriggerItem(AnimatorItem& item) {
  item.Trigger();
  // The render is checked after Trigger, so an item that has lost it by then shows no effect.
  if (!effectPath.empty() && item.render) ShowEffect(item.render->transform().position());
}

void UnlockActionBase::ShowEffect(const platform::Vector3& position) {
  // The instance is taken from the pool now, not when the delay ends. With effect_delay 0.2 and
  // effect_duration 1, it appears 0.2 seconds after the trigger and goes back to the pool about
  // 1.2 seconds after it.
  platform::Ref<SceneObject> instance = EffectPool::Instance().GetSceneObject(effectPath);
  const std::string path = effectPath;
  const float lifetime = effect_duration;
  AfterDelay(effect_delay, [instance, position, path, lifetime] {
    SceneObject* go = instance.Get();
    // An instance destroyed during the wait is neither shown nor recycled.
    if (!go) return;
    go->transform().set_position(position);
    go->SetActive(true);
    AfterDelay(lifetime, [instance, path] {
      SceneObject* shown = instance.Get();
      if (!shown) return;
      shown->SetActive(false);
      EffectPool::Instance().RecycleSceneObject(path, shown);
    });
  });
}

std::shared_ptr<UnlockActionBase> UnlockNode::MakeAction(std::string& error) const {
  std::shared_ptr<UnlockActionBase> action;
  switch (type) {
    case UnlockType::X_Forward: action = std::make_shared<X_ForwardAction>(); break;
    case UnlockType::X_Back: action = std::make_shared<X_BackAction>(); break;
    case UnlockType::Z_Forward: action = std::make_shared<Z_ForwardAction>(); break;
    case UnlockType::Z_Back: action = std::make_shared<Z_BackAction>(); break;
    case UnlockType::Point_Spread: action = std::make_shared<Point_SpreadAction>(); break;
    case UnlockType::Point_Shrink: action = std::make_shared<Point_ShrinkAction>(); break;
    // Leaves the error empty, which is how Do tells an unknown kind from unreadable arguments and
    // stays silent.
    default: return nullptr;
  }
  nlohmann::ordered_json json;
  if (!platform::JsonObjectMapper::ParseText(args, json, error)) return nullptr;
  if (!json.is_object()) {
    error = "the arguments are not a JSON object";
    return nullptr;
  }
  ActionArgs read;
  platform::JsonReadResult result = platform::JsonObjectMapper::Read(json, read);
  if (!result.ok()) {
    error = result.Summary();
    return nullptr;
  }
  // A NaN end would never equal the tween's value, so the closing test in Excute would not be
  // recognised; such numbers are refused before they reach the action.
  for (float f : {read.delay, read.duration, read.start, read.end, read.check_step, read.effect_delay,
                  read.effect_duration}) {
    if (!std::isfinite(f)) {
      error = "a number is not finite";
      return nullptr;
    }
  }
  action->delay = read.delay;
  action->duration = read.duration;
  action->start = read.start;
  action->end = read.end;
  action->check_step = read.check_step;
  action->effectPath = std::move(read.effectPath);
  action->effect_delay = read.effect_delay;
  action->effect_duration = read.effect_duration;
  // Only the two point kinds pass this cast. All three coordinates must be finite, although the
  // distance uses just x and z.
  if (auto* point = dynamic_cast<PointActionBase*>(action.get())) {
    PointArgs p;
    result = platform::JsonObjectMapper::Read(json, p);
    if (!result.ok()) {
      error = result.Summary();
      return nullptr;
    }
    if (!std::isfinite(p.point.x) || !std::isfinite(p.point.y) || !std::isfinite(p.point.z)) {
      error = "point is not finite";
      return nullptr;
    }
    point->point = p.point;
  }
  return action;
}

void UnlockNode::Do(const std::shared_ptr<AnimatorItems>& items, platform::ACTION onFinish,
                    const std::string& owner) const {
  std::string error;
  std::shared_ptr<UnlockActionBase> action = MakeAction(error);
  if (!action) {
    if (!error.empty()) {
      platform::Console::Error("UnlockNode of " + owner + " (type " + std::to_string(static_cast<int>(type)) +
                               "): " + error);
    }
    // A node without a sweep reports within the call, so whoever waits for it can go on.
    if (onFinish) onFinish();
    return;
  }
  if (action->effectPath.empty()) {
    action->Excute(items, std::move(onFinish));
    return;
  }
  std::vector<std::string> paths{action->effectPath};
  // ShowEffect draws instances from the pool, so the sweep starts only when caching calls back.
  // The lambda keeps the action and items alive until then.
  EffectPool::Instance().Cache(paths, [action, items, onFinish] { action->Excute(items, onFinish); });
}

}  // namespace fv::CorvinaGame

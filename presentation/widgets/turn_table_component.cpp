/*
 * Spins a strip of prize items and brings it to rest with a chosen prize in the middle of the
 * window. Scripts build the items with `Initialize`, set the reel going with `StartMove` and ask
 * for the slow-down with `StopMove`; these only set state and flags, and `Update` does the moving
 * frame by frame. The strip's anchored x acts as a scroll offset that grows with the speed and
 * drops by one cycle at the end of the strip. Two callbacks tell the scripts when full speed and
 * the final stop are reached.
 */
#include "presentation/widgets/turn_table_component.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphics.h"

namespace fv::CorvinaGame {

using platform::RectTransform;
using platform::SceneObject;

// Only settings, callbacks and the template are taken over. Items, found rectangles, speed and
// flags belong to the source's own reel, so a copy starts at rest with no items and needs its own
// `Initialize`.
TurnTableComponent::TurnTableComponent(const TurnTableComponent& other)
    : Component(other),
      itemPrefab(other.itemPrefab),
      onMaxSpeed(other.onMaxSpeed),
      onCompleted(other.onCompleted),
      maxSpeed(other.maxSpeed),
      minSpeed(other.minSpeed),
      accelerateTime(other.accelerateTime),
      m_PrefabPath(other.m_PrefabPath) {}

bool TurnTableComponent::ApplyFields(const nlohmann::json& fields, std::string& error) {
  constexpr const char* kType = "TurnTableComponent";
  // `itemPrefab` is read as a path and only stored here; `Awake` turns it into an object.
  return platform::CheckFieldNames(fields, {"itemPrefab", "maxSpeed", "minSpeed", "accelerateTime"}, kType, error) &&
         platform::ReadOptional(fields, "itemPrefab", kType, m_PrefabPath, platform::ReadString, error) &&
         platform::ReadOptional(fields, "maxSpeed", kType, maxSpeed, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "minSpeed", kType, minSpeed, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "accelerateTime", kType, accelerateTime, platform::ReadFloat, error);
}

void TurnTableComponent::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(itemPrefab, items, rtfContent, myRtf, layout, finalItem);
}

void TurnTableComponent::Awake() {
  // A template that is already set, by copying or by a script, takes precedence over the
  // configured path.
  if (!itemPrefab && !m_PrefabPath.empty()) {
    if (SceneObject* found = sceneObject().FindChild(m_PrefabPath)) {
      itemPrefab = platform::Ref<SceneObject>(found);
    } else {
      platform::Console::Warning("TurnTableComponent on '" + sceneObject().GetPath() + "': no item template at '" +
                                 m_PrefabPath + "'");
    }
  }
}

void TurnTableComponent::Start() {
  SceneObject* content = sceneObject().FindChild("Content");
  // With no "Content" child both references stay empty, which `Initialize` reports as an error and
  // `Update` treats as nothing to move.
  rtfContent = platform::Ref<RectTransform>(content ? dynamic_cast<RectTransform*>(&content->transform()) : nullptr);
  myRtf = platform::Ref<RectTransform>(dynamic_cast<RectTransform*>(&transform()));
  layout = platform::Ref<platform::GridLayoutGroup>(content ? content->GetComponent<platform::GridLayoutGroup>()
                                                             : nullptr);
}

float TurnTableComponent::Pitch() const {
  const platform::GridLayoutGroup* grid = layout.Get();
  return grid ? grid->cellSize().x + grid->spacing().x : 0.0f;
}

void TurnTableComponent::Initialize(std::vector<std::string> prizes, int targetIndex) {
  // A build right after the component was added, before its first frame.
  if (!rtfContent) Start();
  // A second build would leave the first one's items in the grid, shifting the new ones.
  for (const auto& item : items) platform::Object::DestroyImmediate(item);
  items.clear();
  finalItem = {};
  data.clear();
  childCount = 0;
  const int n = static_cast<int>(prizes.size());
  // Checked after the old items are gone, so a refused call leaves an empty reel and `StartMove`
  // then does nothing.
  if (n == 0 || targetIndex < 0 || targetIndex >= n) {
    platform::Console::Error("TurnTableComponent.Initialize: target " + std::to_string(targetIndex) +
                             " is not one of " + std::to_string(n) + " prizes");
    return;
  }
  if (!itemPrefab || !rtfContent) {
    platform::Console::Error("TurnTableComponent.Initialize: no item template or no \"Content\"");
    return;
  }
  // The list is moved first because the loop takes its labels from `data`; `prizes` must not be
  // read after this.
  data = std::move(prizes);
  resultIndex = targetIndex;
  childCount = n;
  SceneObject* strip = &rtfContent->sceneObject();
  // With three prizes the six items show 0, 1, 2, 0, 1, 2, so prize 1 sits at indices 1 and 4, one
  // cycle apart. `Update` counts on that spacing both for wrapping and for finding the stop.
  for (int i = 0; i < 2 * n; ++i) {
    SceneObject* item = SceneObject::Instantiate(*itemPrefab, strip);
    if (!item) continue;
    item->SetActive(true);
    if (SceneObject* label = item->FindChild("text_count")) {
      if (auto* text = label->GetComponent<platform::Text>()) text->set_text(data[static_cast<std::size_t>(i % n)]);
    }
    items.emplace_back(item);
  }
}

void TurnTableComponent::StartMove() {
  if (items.empty()) return;
  moveFlag = true;
}

void TurnTableComponent::SetShine(bool on) {
  for (const auto& item : items) {
    if (!item) continue;
    if (SceneObject* shine = item->FindChild("img_diamond_copy")) shine->SetActive(on);
  }
}

void TurnTableComponent::StopMove() {
  if (stopFlag) return;
  stopFlag = true;
  // Reaching full speed cleared this flag, and `Update` changes the speed only while it is set.
  // Without raising it again the reel would go on at full speed.
  addSpeedFlag = true;
  SetShine(false);
}

platform::Vector3 TurnTableComponent::GetFinalItemPosition() const {
  if (SceneObject* item = finalItem.Get()) {
    if (SceneObject* diamond = item->FindChild("img_diamond")) return diamond->transform().position();
  }
  // Also the answer when the final item has no "img_diamond" child.
  return platform::Vector3::zero();
}

platform::Vector2 TurnTableComponent::GetItemPostion(int index) const {
  const float x = rtfContent ? rtfContent->anchoredPosition().x : 0.0f;
  // Addresses the prize in the second half of the strip. With a pitch of 100, three prizes and the
  // strip at x = 50, index 1 gives 100 × 4 − 50 = 350.
  return {Pitch() * static_cast<float>(index + childCount) - x, 0.0f};
}

void TurnTableComponent::Update() {
  if (!moveFlag || !rtfContent || !myRtf) return;
  const float dt = platform::Time::deltaTime();
  if (addSpeedFlag) {
    if (stopFlag) {
      if (currentSpeed > minSpeed) {
        // Going from full to minimum speed takes `accelerateTime` seconds, the same as speeding up
        // from rest. With the default values the speed falls by 1250 per second.
        currentSpeed -= (maxSpeed - minSpeed) * dt / accelerateTime;
        if (currentSpeed <= minSpeed) {
          currentSpeed = minSpeed;
          minSpeedFlg = true;
        }
      } else {
        // A stop asked for before the reel got past the minimum speed: creep to the stop
        // from here rather than turn for ever.
        currentSpeed = minSpeed;
        minSpeedFlg = true;
      }
    } else if (currentSpeed < maxSpeed) {
      currentSpeed += maxSpeed * dt / accelerateTime;
      if (currentSpeed >= maxSpeed) {
        currentSpeed = maxSpeed;
        // The flag and the shine are set before the callback, so a callback that calls `StopMove`
        // straight away has the last word on both.
        addSpeedFlag = false;
        SetShine(true);
        if (onMaxSpeed) onMaxSpeed();
      }
    }
  }
  RectTransform& strip = *rtfContent;
  if (currentSpeed < 0) currentSpeed = 0;
  if (currentSpeed > maxSpeed) currentSpeed = maxSpeed;
  const platform::Vector2 at = strip.anchoredPosition();
  float x = at.x + currentSpeed * dt;
  const float window = myRtf->sizeDelta().x;
  const float w = Pitch();
  const float cycle = w * static_cast<float>(childCount);
  // The window has reached the strip's end, so the offset goes back one cycle, where the same
  // prizes are showing. With a pitch of 100, six prizes, a 1200 wide strip and a 300 wide window,
  // this happens at 900 and leads to 300; items 9 to 11 and items 3 to 5 show the same prizes.
  if (window >= strip.rect().width - x) {
    x -= cycle;
    strip.set_anchoredPosition({x - window, 0.0f});
  }
  if (minSpeedFlg) {
    const float c = strip.anchoredPosition().x;
    // The offset that puts the middle of the item in the middle of the window. With the numbers
    // above, prize 0 gives 50 + 0 − 150 = −100 for its first copy and 50 + 600 − 150 = 500 for its
    // second. Both are tested because one of them may lie outside the range the offset runs
    // through.
    const float s1 = w / 2 + w * static_cast<float>(resultIndex) - window / 2;
    const float s2 = w / 2 + w * static_cast<float>(resultIndex + childCount) - window / 2;
    // One frame's travel at minimum speed. At 250 and 0.02 seconds that is 5, accepted on either
    // side of the stop, so the span is 10 wide while a steady step covers 5.
    const float tolerance = minSpeed * dt;
    int stopOn = -1;
    if (std::fabs(s1 - c) <= tolerance) {
      strip.set_anchoredPosition({s1, strip.anchoredPosition().y});
      stopOn = resultIndex;
    } else if (std::fabs(s2 - c) <= tolerance) {
      strip.set_anchoredPosition({s2, strip.anchoredPosition().y});
      stopOn = resultIndex + childCount;
    }
    if (stopOn >= 0) {
      if (static_cast<std::size_t>(stopOn) < items.size()) finalItem = items[static_cast<std::size_t>(stopOn)];
      // The final item is stored and movement ended before the callback, so scripts can ask for
      // the item from inside it. Returning here also keeps the write at the end of the method from
      // replacing the exact stop with the running offset.
      moveFlag = false;
      if (onCompleted) onCompleted();
      return;
    }
  }
  strip.set_anchoredPosition({x, at.y});
}

void TurnTableComponent::Bind(platform::LuaEnv& env) {
  // The names given here are what scripts call, including the spelling "GetItemPostion"; renaming
  // the C++ method must leave the string alone.
  platform::LuaClass<TurnTableComponent>(env, "CorvinaGame.TurnTableComponent")
      .Base<platform::Component>()
      .Method("Start", &TurnTableComponent::Start)
      .Method("Initialize", &TurnTableComponent::Initialize)
      .Method("SetCompletedCallback", &TurnTableComponent::SetCompletedCallback)
      .Method("SetMaxSpeedCallback", &TurnTableComponent::SetMaxSpeedCallback)
      .Method("StartMove", &TurnTableComponent::StartMove)
      .Method("StopMove", &TurnTableComponent::StopMove)
      .Method("GetFinalItem", &TurnTableComponent::GetFinalItem)
      .Method("GetFinalItemPosition", &TurnTableComponent::GetFinalItemPosition)
      .Method("SetMaxSpeed", &TurnTableComponent::SetMaxSpeed)
      .Method("SetMinSpeed", &TurnTableComponent::SetMinSpeed)
      .Method("GetItemPostion", &TurnTableComponent::GetItemPostion)
      .Property(
          "itemPrefab", [](const TurnTableComponent& t) { return t.itemPrefab.Get(); },
          [](TurnTableComponent& t, SceneObject* o) { t.itemPrefab = platform::Ref<SceneObject>(o); })
      .Field("onMaxSpeed", &TurnTableComponent::onMaxSpeed)
      .Field("onCompleted", &TurnTableComponent::onCompleted);
}

}  // namespace fv::CorvinaGame

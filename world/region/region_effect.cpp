/*
 * Runs the effect controllers on the root objects of a loaded region scene and calls back once
 * they have all reported. UnlockRegion counts each controller it starts in `groupCount`,
 * OnFinished counts them down, and EndWhenDone ends the run when nothing is pending and no walk
 * over the roots is under way. UnlockRect and SetSceneVisible work on the same roots but report
 * nothing. RegionEffectGUI is a small window that starts UnlockRegion for a typed region number.
 */
#include "world/region/region_effect.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_fields.h"
#include "world/region/group_effect.h"
#include "world/region/ruin_repair.h"

namespace fv::CorvinaGame {

using platform::Ref;

// Region scenes are named by their number in decimal, so region 12 is the scene "12". One that is
// found but not yet loaded counts as absent.
platform::Scene* RegionEffect::RegionScene(int regionId) {
  platform::Scene* scene = platform::SceneManager::GetSceneByName(std::to_string(regionId));
  return scene && scene->isLoaded() ? scene : nullptr;
}

namespace {
// A snapshot of Ref handles: triggering a controller may destroy roots or change the scene's list,
// so callers walk this copy and test each entry.
std::vector<Ref<SceneObject>> Roots(platform::Scene& scene) {
  std::vector<Ref<SceneObject>> roots;
  for (SceneObject* o : scene.GetRootObjects()) roots.emplace_back(o);
  return roots;
}
}  // namespace

void RegionEffect::UnlockRegion(int regionId, bool immediately, platform::ACTION cb) {
  platform::Scene* scene = RegionScene(regionId);
  if (!scene) return;
  callback = std::move(cb);
  Ref<RegionEffect> self(this);
  const platform::ACTION report = [self] {
    if (RegionEffect* r = self.Get()) r->OnFinished();
  };
  // Holds the end back while the loop runs. An immediate controller reports inside Trigger, taking
  // `groupCount` from 1 to 0 at the first root; without this the run would end there, before the
  // other roots had started.
  ++m_Walks;
  for (const Ref<SceneObject>& ref : Roots(*scene)) {
    SceneObject* root = ref.Get();
    if (!root) continue;
    if (!root->activeInHierarchy()) {
      platform::Console::Error("Root GameObject: " + root->name() + " is invisible in scene[" +
                               std::to_string(regionId) + "]!");
      continue;
    }
    GroupEffectCtrl* ctrl = root->GetComponent<GroupEffectCtrl>();
    if (!ctrl) continue;
    // Counted before Trigger, because a report made during that call would otherwise find nothing
    // pending and be ignored.
    ++groupCount;
    ctrl->Trigger(INTERVAL, DURATION, immediately, report);
    // A callback may have destroyed this component, so no member may be touched any more.
    if (!self) return;
  }
  --m_Walks;
  EndWhenDone();
}

void RegionEffect::OnFinished() {
  // Keeps the count from going below zero, which would let a later run end while a controller is
  // still working.
  if (groupCount <= 0) {
    platform::Console::Warning("RegionEffect.OnFinished: no group is pending; the report is ignored");
    return;
  }
  --groupCount;
  EndWhenDone();
}

void RegionEffect::EndWhenDone() {
  if (m_Walks > 0 || groupCount > 0) return;
  EffectPool::Instance().Clear();
  // Moved out and cleared before the call, so a callback that starts another unlock can store its
  // own without it being wiped here.
  platform::ACTION done = std::move(callback);
  callback = nullptr;
  if (done) done();
}

void RegionEffect::UnlockRect(int regionId, int x, int y, int width, int height, bool immediately) {
  platform::Scene* scene = RegionScene(regionId);
  if (!scene) return;
  std::vector<Ref<SceneObject>> floors;
  for (const Ref<SceneObject>& root : Roots(*scene)) {
    if (root && root->name() == "floors") floors.push_back(root);
  }
  // Widened to 64 bits so that `x + width` cannot overflow an int. A zero or negative size gives
  // an empty range.
  const std::int64_t x0 = x, y0 = y, x1 = x0 + width, y1 = y0 + height;
  for (const Ref<SceneObject>& root : floors) {
    if (!root) continue;
    FloorsCtrl* ctrl = root->GetComponent<FloorsCtrl>();
    if (!ctrl) {
      platform::Console::Warning("未绑定 FloorsCtrl 组件!!");
      return;
    }
    Ref<FloorsCtrl> held(ctrl);
    float delay = 0.0f;
    for (std::int64_t c = x0; c < x1; ++c) {
      for (std::int64_t r = y0; r < y1; ++r) {
        if (!held) return;
        // Cells start one after another, column by column: a 2 by 2 rectangle gets 0.03, 0.06,
        // 0.09 and 0.12 seconds. The delay starts afresh for each "floors" root and stays 0 when
        // immediate.
        if (!immediately) delay += 0.03f;
        held->Trigger(std::to_string(c) + "x" + std::to_string(r), delay, immediately);
      }
    }
  }
}

void RegionEffect::SetSceneVisible(int regionId, bool visible) {
  platform::Scene* scene = RegionScene(regionId);
  if (!scene) return;
  for (const Ref<SceneObject>& root : Roots(*scene)) {
    if (root && root->activeInHierarchy() != visible) root->SetActive(visible);
  }
}

// ---- RegionEffectGUI ------------------------------------------------------------------------

std::unique_ptr<platform::Component> RegionEffectGUI::Clone() const {
  // The typed text and the found RegionEffect are not copied. The clone fills its field from
  // `region` when first drawn and looks the effect up on its first click.
  auto copy = std::make_unique<RegionEffectGUI>();
  copy->can_add_listener = can_add_listener;
  copy->region = region;
  copy->area = area;
  return copy;
}

bool RegionEffectGUI::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (fields.is_null()) return true;
  return platform::CheckFieldNames(fields, {"region"}, "RegionEffectGUI", error) &&
         platform::ReadOptional(fields, "region", "RegionEffectGUI", region, platform::ReadInt, error);
}

void RegionEffectGUI::OnGUI() {
  area = platform::Gui::Window(101, area, [this](int) { Contents(); }, "Region Effect");
}

void RegionEffectGUI::Contents() {
  using platform::Gui;
  using platform::Rect;
  // The field keeps what was typed; a region set from outside shows as its number.
  int shown = 0;
  const char* b = m_Text.data();
  const char* e = b + m_Text.size();
  const auto parsedOld = std::from_chars(b, e, shown);
  // Text is replaced only if it is a whole number that differs from `region`. "007" with region 7
  // stays as typed, and so does unfinished input such as "12a".
  if (!m_TextSet || (parsedOld.ec == std::errc() && parsedOld.ptr == e && shown != region)) {
    m_Text = std::to_string(region);
    m_TextSet = true;
  }
  m_Text = Gui::TextField(Rect(10, 30, 80, 24), m_Text);
  int value = 0;
  const auto parsed = std::from_chars(m_Text.data(), m_Text.data() + m_Text.size(), value);
  const bool ok = parsed.ec == std::errc() && parsed.ptr == m_Text.data() + m_Text.size();
  // Input that is empty, not a number or out of range sets the region to 0 and disables the button
  // below.
  region = ok ? value : 0;
  const bool wasEnabled = Gui::enabled;
  Gui::enabled = ok;
  if (Gui::Button(Rect(100, 30, 90, 24), "UnlockRegion")) {
    if (!regionEffect) regionEffect = SceneObject::FindObjectOfType<RegionEffect>();
    if (RegionEffect* r = regionEffect.Get()) r->UnlockRegion(region, false, nullptr);
  }
  Gui::enabled = wasEnabled;
  Gui::DragWindow();
}

}  // namespace fv::CorvinaGame

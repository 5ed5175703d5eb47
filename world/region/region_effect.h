#pragma once
// The region unlock driver the scripts call: unlock a whole region (every group effect
// controller on the region scene's active roots, one callback when all have reported), repair
// a rectangle of floor tiles, show or hide a region. A region is the loaded scene named by its
// id in decimal; a region that is not loaded is left alone, without a message.
//
// An unlock ends when the walk over the roots is over and every triggered controller has
// reported: the effect pool is cleared, then the pending callback (taken out first, so it may
// start the next unlock) runs. An unlock that triggered nothing ends after its walk. A report
// while nothing is pending is ignored with a warning. `RegionEffectGUI` is the debug window
// that starts an unlock by hand. Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/rect.h"
#include "platform/ui/immediate_gui.h"

namespace fv::platform {
class LuaEnv;
class Scene;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class RegionEffect : public platform::Component {
 public:
  static constexpr float INTERVAL = 0.03f;
  static constexpr float DURATION = 1.5f;

  void UnlockRegion(int regionId, bool immediately = false, platform::ACTION callback = nullptr);
  void UnlockRect(int regionId, int x, int y, int width, int height, bool immediately = false);
  void SetSceneVisible(int regionId, bool visible);
  // One controller's report.
  void OnFinished();

  int groupCount = 0;
  platform::ACTION callback;

  // The loaded scene of the region, or null.
  static platform::Scene* RegionScene(int regionId);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RegionEffect>(); }

 private:
  void EndWhenDone();
  int m_Walks = 0;  // walks over the roots in progress
};

// Content places it; nothing reads it.
class RegionManager : public platform::Component {
 public:
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RegionManager>(); }
};

class RegionEffectGUI : public platform::Component, public platform::IOnGui {
 public:
  void OnGUI() override;
  void RegisterUnlockRegion(platform::ACTION_INT cb) { unlock_region_cb.Add(std::move(cb)); }
  void RegisterUnlockRect(platform::ACTION_INT cb) { unlock_rect_cb.Add(std::move(cb)); }

  bool can_add_listener = true;
  int region = 1;
  platform::MulticastAction<int> unlock_region_cb;  // nothing raises them
  platform::MulticastAction<int> unlock_rect_cb;
  platform::Rect area{0, 100, 200, 100};
  platform::Ref<RegionEffect> regionEffect;

  // Field: "region".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override;

 private:
  void Contents();
  std::string m_Text;
  bool m_TextSet = false;
};

// Registers the region and joystick components, state behaviours and script classes.
void RegisterRegionComponents();
void BindRegion(platform::LuaEnv& env);

}  // namespace fv::CorvinaGame

#pragma once
// The loading bar of the first scene: "Canvas/LoginPanel" with "sliderBg/slider" (an Image
// used as a fill bar), "sliderBg/loadingText" and "sliderBg/Tips" (Texts). The launcher
// makes it in its first-frame step and feeds it the start-up update's progress; the
// program's terminal view reads the same state (`fillAmount`, `loadingText`, `tips`).
//
// Texts follow the player's language: "zh" gets the Chinese texts, every other language the
// English ones. An object missing from the scene is skipped (its part of the bar shows
// nothing), so a scene without the panel still boots. Main thread only.

#include <string>

#include "platform/core/object.h"
#include "platform/ui/ui_graphics.h"

namespace fv {

class LoadingView {
 public:
  // Finds the objects, sets the loading text ("加载中......" or "Loading..."), then keeps
  // the fill amount and the loading text as the backups `SetFinished` restores.
  LoadingView();

  // `percent` 0..1: shows the whole number trunc(percent * 100) + 1 clamped to 5..100, as
  // the fill (value / 100) and as "更新 N%" / "Updating N%".
  void SetProgress(float percent);
  // The tips: "少量配置正在更新中" / "A few configurations are being updated", followed by
  // "(" info ")" when `info` is not empty.
  void SetInfo(const std::string& info);
  // The backed-up fill and loading text again, and the bare tips sentence.
  void SetFinished();

  // What the bar shows now (0 and "" for a missing object).
  float fillAmount() const;
  std::string loadingText() const;
  std::string tips() const;
  // True from the first `SetProgress` until `SetFinished`: the bar shows an update.
  bool showsProgress() const { return m_ShowsProgress; }

 private:
  bool Chinese() const { return m_Lang == "zh"; }

  std::string m_Lang;
  platform::Ref<platform::SceneObject> _resource;
  platform::Ref<platform::Image> _slider;
  float _sliderValBakup = 0;
  platform::Ref<platform::Text> _sliderText;
  std::string _sliderTextBakup;
  platform::Ref<platform::Text> _tips;
  bool m_ShowsProgress = false;
};

}  // namespace fv

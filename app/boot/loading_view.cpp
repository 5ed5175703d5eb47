/*
 * Shows the boot's progress by writing into scene objects that the constructor looks up by path
 * and keeps as references. The constructor also takes the backups, `SetProgress` overwrites the
 * bar, and `SetFinished` puts the backups back and clears `m_ShowsProgress`. A reference is
 * resolved again at each use and tested for null, so a missing object costs just its own part of
 * the display.
 */
#include "app/boot/loading_view.h"

#include <algorithm>

#include "app/hub/game_helper.h"
#include "platform/core/scene_object.h"

namespace fv {
namespace {

// A null parent gives null, so a missing panel leaves the three lookups below empty instead of
// failing.
template <class T>
T* ComponentAt(platform::SceneObject* parent, std::string_view path) {
  platform::SceneObject* child = parent ? parent->FindChild(path) : nullptr;
  return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace

LoadingView::LoadingView() : m_Lang(GameHelper::GetLang()) {
  platform::SceneObject* panel = platform::SceneObject::Find("Canvas/LoginPanel");
  _resource = panel;
  _slider = ComponentAt<platform::Image>(panel, "sliderBg/slider");
  _sliderText = ComponentAt<platform::Text>(panel, "sliderBg/loadingText");
  _tips = ComponentAt<platform::Text>(panel, "sliderBg/Tips");
  // Written before the text is backed up below: in the other order `SetFinished` would bring back
  // whatever text the scene was built with.
  if (platform::Text* text = _sliderText.Get()) text->set_text(Chinese() ? "加载中......" : "Loading...");
  if (platform::Image* slider = _slider.Get()) _sliderValBakup = slider->fillAmount();
  if (platform::Text* text = _sliderText.Get()) _sliderTextBakup = text->text();
}

void LoadingView::SetProgress(float percent) {
  m_ShowsProgress = true;
  // Bounded before the conversion: a huge or NaN percent must not overflow the int.
  const float bounded = percent >= 0.0f ? std::min(percent, 2.0f) : 0.0f;
  // 0.5 gives 50 + 1 = 51, so fill 0.51 and "51%"; 0 gives 1, raised to 5; 1 gives 101, cut to
  // 100.
  const float value = std::clamp(static_cast<float>(static_cast<int>(bounded * 100.0f) + 1), 5.0f, 100.0f);
  if (platform::Image* slider = _slider.Get()) slider->set_fillAmount(value / 100.0f);
  if (platform::Text* text = _sliderText.Get()) {
    text->set_text(std::string(Chinese() ? "更新" : "Updating") + " " + std::to_string(static_cast<int>(value)) + "%");
  }
}

void LoadingView::SetInfo(const std::string& info) {
  platform::Text* tips = _tips.Get();
  if (!tips) return;
  std::string text = Chinese() ? "少量配置正在更新中" : "A few configurations are being updated";
  if (!info.empty()) text += "(" + info + ")";
  tips->set_text(std::move(text));
}

void LoadingView::SetFinished() {
  m_ShowsProgress = false;
  if (platform::Image* slider = _slider.Get()) slider->set_fillAmount(_sliderValBakup);
  if (platform::Text* text = _sliderText.Get()) text->set_text(_sliderTextBakup);
  SetInfo("");
}

float LoadingView::fillAmount() const {
  const platform::Image* slider = _slider.Get();
  return slider ? slider->fillAmount() : 0.0f;
}
std::string LoadingView::loadingText() const {
  const platform::Text* text = _sliderText.Get();
  return text ? text->text() : std::string();
}
std::string LoadingView::tips() const {
  const platform::Text* text = _tips.Get();
  return text ? text->text() : std::string();
}

}  // namespace fv

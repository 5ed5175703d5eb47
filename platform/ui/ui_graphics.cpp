#include "platform/ui/ui_graphics.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"

namespace fv::platform {

void Image::set_fillAmount(float value) {
  m_FillAmount = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

bool Image::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (auto it = fields.find("fillAmount"); it != fields.end()) {
    if (!it->is_number()) {
      error = "Image.fillAmount must be a number";
      return false;
    }
    set_fillAmount(it->get<float>());
  }
  if (auto it = fields.find("sprite"); it != fields.end()) {
    if (!it->is_string()) {
      error = "Image.sprite must be a text";
      return false;
    }
    m_Sprite = it->get<std::string>();
  }
  return true;
}

bool Text::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (auto it = fields.find("text"); it != fields.end()) {
    if (!it->is_string()) {
      error = "Text.text must be a text";
      return false;
    }
    m_Text = it->get<std::string>();
  }
  return true;
}

void RegisterUiComponentTypes() {
  ComponentFactory::Register<Image>("Image");
  ComponentFactory::Register<Text>("Text");
}

}  // namespace fv::platform

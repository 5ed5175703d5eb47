#include "platform/ui/ui_graphics.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"

namespace fv::platform {

namespace {
// Two finite numbers, neither negative.
bool ReadSize(const nlohmann::json& value, std::string_view what, Vector2& out, std::string& error) {
  if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
    const float w = value[0].get<float>();
    const float h = value[1].get<float>();
    if (std::isfinite(w) && std::isfinite(h) && w >= 0.0f && h >= 0.0f) {
      out = Vector2(w, h);
      return true;
    }
  }
  error = std::string(what) + " must be two numbers, neither negative";
  return false;
}
}  // namespace

bool SpriteRef::FromJson(const nlohmann::json& value, std::string_view what, SpriteRef& out, std::string& error) {
  if (value.is_string()) {
    out = SpriteRef{value.get<std::string>(), {}};
    return true;
  }
  if (value.is_object()) {
    SpriteRef read;
    for (const auto& item : value.items()) {
      if (item.key() == "name" && item.value().is_string()) {
        read.name = item.value().get<std::string>();
      } else if (item.key() == "size") {
        if (!ReadSize(item.value(), std::string(what) + ".size", read.size, error)) return false;
      } else {
        error = std::string(what) + " has an unknown or malformed field \"" + item.key() + "\"";
        return false;
      }
    }
    out = std::move(read);
    return true;
  }
  error = std::string(what) + " must be a sprite name or {\"name\", \"size\"}";
  return false;
}

bool CheckFieldNames(const nlohmann::json& fields, std::initializer_list<std::string_view> known,
                     std::string_view type, std::string& error) {
  if (!fields.is_object()) {
    error = std::string(type) + " fields must be an object";
    return false;
  }
  for (const auto& item : fields.items()) {
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      error = std::string(type) + " has no field \"" + item.key() + "\"";
      return false;
    }
  }
  return true;
}

void Image::set_fillAmount(float value) {
  m_FillAmount = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
  if (m_Sprite.size.x > 0.0f || m_Sprite.size.y > 0.0f) m_Size = m_Sprite.size;
}

bool Image::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!CheckFieldNames(fields, {"fillAmount", "sprite", "size"}, "Image", error)) return false;
  if (auto it = fields.find("fillAmount"); it != fields.end()) {
    if (!it->is_number()) {
      error = "Image.fillAmount must be a number";
      return false;
    }
    set_fillAmount(it->get<float>());
  }
  if (auto it = fields.find("sprite"); it != fields.end()) {
    if (!SpriteRef::FromJson(*it, "Image.sprite", m_Sprite, error)) return false;
  }
  if (auto it = fields.find("size"); it != fields.end()) {
    if (!ReadSize(*it, "Image.size", m_Size, error)) return false;
  }
  return true;
}

bool Text::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return CheckFieldNames(fields, {"text"}, "Text", error) && ApplyTextFields(fields, error);
}

bool Text::ApplyTextFields(const nlohmann::json& fields, std::string& error) {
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

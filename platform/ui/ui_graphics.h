#pragma once
// The interface graphics that the game's code reads and writes. No pixels are drawn here:
// each component keeps the state a renderer would draw, so the shell's logic (a loading
// bar's fill and text, localized labels) runs and can be observed headless.
//
// Content names them "Image" and "Text" (`RegisterUiComponentTypes`, once at start-up).
// Main thread only, like every component.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"

namespace fv::platform {

// A picture; a filled image shows `fillAmount` (0..1) of itself.
class Image : public Component {
 public:
  float fillAmount() const { return m_FillAmount; }
  // Clamped to 0..1, as the engine does.
  void set_fillAmount(float value);
  const std::string& sprite() const { return m_Sprite; }
  void set_sprite(std::string name) { m_Sprite = std::move(name); }

  // Fields: "fillAmount" (number), "sprite" (text).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 private:
  float m_FillAmount = 1.0f;
  std::string m_Sprite;
};

// A label.
class Text : public Component {
 public:
  const std::string& text() const { return m_Text; }
  void set_text(std::string text) { m_Text = std::move(text); }

  // Fields: "text" (text).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 private:
  std::string m_Text;
};

// Registers "Image" and "Text" with the component factory.
void RegisterUiComponentTypes();

}  // namespace fv::platform

#pragma once
// The interface graphics that the game's code reads and writes. No pixels are drawn here:
// each component keeps the state a renderer would draw, so the shell's logic (a loading
// bar's fill and text, localized labels) runs and can be observed headless.
//
// Content names them "Image" and "Text" (`RegisterUiComponentTypes`, once at start-up).
// Scripts reach them as `Image` and `Text` (docs/scripting.md). Main thread only, like
// every component.

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector2.h"

namespace fv::platform {

class LuaEnv;

// A picture by name, with its size in pixels when the content says it (0 x 0: unknown).
// Content writes either the name alone or {"name": "...", "size": [w, h]}.
struct SpriteRef {
  std::string name;
  Vector2 size;

  bool empty() const { return name.empty(); }
  // Reads a sprite field; false with `error` naming `what` when it has another form.
  static bool FromJson(const nlohmann::json& value, std::string_view what, SpriteRef& out, std::string& error);
};

// False with `error` set when `fields` has a name that is not in `known`: a misspelt field
// would otherwise be dropped without a word.
bool CheckFieldNames(const nlohmann::json& fields, std::initializer_list<std::string_view> known,
                     std::string_view type, std::string& error);

// A picture; a filled image shows `fillAmount` (0..1) of itself.
class Image : public Component {
 public:
  float fillAmount() const { return m_FillAmount; }
  // Clamped to 0..1, as the engine does.
  void set_fillAmount(float value);
  // The sprite's name.
  const std::string& sprite() const { return m_Sprite.name; }
  // A sprite known by name only (its size unknown).
  void set_sprite(std::string name) { m_Sprite = SpriteRef{std::move(name), {}}; }
  void set_sprite(SpriteRef sprite) { m_Sprite = std::move(sprite); }
  const SpriteRef& spriteInfo() const { return m_Sprite; }

  // The size it is drawn at, in pixels.
  const Vector2& size() const { return m_Size; }
  void set_size(const Vector2& size) { m_Size = size; }
  // Takes the sprite's own size; nothing changes while that size is unknown.
  void SetNativeSize();

  // Fields: "fillAmount" (number), "sprite" (a sprite), "size" ([w, h]).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::unique_ptr<Component> Clone() const override { return CloneAs<Image>(); }

 private:
  float m_FillAmount = 1.0f;
  SpriteRef m_Sprite;
  Vector2 m_Size{100.0f, 100.0f};
};

// A label. Subclasses that fill it themselves (localized labels) read their own fields
// beside "text" through `ApplyTextFields`.
class Text : public Component {
 public:
  const std::string& text() const { return m_Text; }
  void set_text(std::string text) { m_Text = std::move(text); }

  // Fields: "text" (text).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  std::unique_ptr<Component> Clone() const override { return CloneAs<Text>(); }

 protected:
  // Reads "text" only; the caller has checked the field names.
  bool ApplyTextFields(const nlohmann::json& fields, std::string& error);

 private:
  std::string m_Text;
};

// Registers "Image" and "Text" with the component factory.
void RegisterUiComponentTypes();

// Registers `Image` and `Text` with a VM (every VM gets them with the engine objects).
void BindUiGraphics(LuaEnv& env);

}  // namespace fv::platform

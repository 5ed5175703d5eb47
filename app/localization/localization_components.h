#pragma once
// Components that show localized content without script code:
//
// - `LocalizationText` is a label that shows the text of `keyString` (at creation, and on
//   each `SetText(key)`).
// - `AutoLocalizeUIText` fills the `Text` on its object with the text of `key` when it is
//   enabled, and again each time `Localization::onLanguageChanged` is raised while enabled.
// - `AutoLocalizeUIImage` shows `zhSprite` on the `Image` of its object when the player's
//   language is exactly "zh", otherwise `otherSprite`, each time it is enabled.
// - `AutoLocalizeSceneObjects` activates `zhs` and deactivates `others` when the language is
//   exactly "zh", and the reverse otherwise, each time it is enabled.
// "tc" (traditional Chinese) counts as another language. The language is the player
// context's (`LogicContext::Language`).
//
// Content names them by their class names (`RegisterLocalizationComponentTypes`, once at
// start-up). Object lists in content are paths: below the component's object ("Logo/Zh"),
// or from the top of its hierarchy with a leading "/" ("/Title/Zh"); they are looked up
// when the component wakes, and a path that leads nowhere is a warning line.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/ui/ui_graphics.h"

namespace fv {

namespace platform {
class LuaEnv;
}
class Localization;

class LocalizationText : public platform::Text {
 public:
  std::string keyString;

  // An empty key empties `keyString` and leaves the shown text as it is; another key is
  // kept and its text (without arguments) is shown.
  void SetText(const std::string& key);

  // Fields: "text", "keyString".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<LocalizationText>(); }

 protected:
  void Awake() override;
};

class AutoLocalizeUIText : public platform::Component {
 public:
  AutoLocalizeUIText() = default;
  // A copy has the key only: it finds its own text and makes its own subscription.
  AutoLocalizeUIText(const AutoLocalizeUIText& other) : Component(other), key(other.key) {}

  std::string key;
  // The label on the same object, found at creation.
  platform::Ref<platform::Text> text;

  // Shows the text of `key` (without arguments) on `text`, when there is one.
  void SetText();

  // Fields: "key".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<AutoLocalizeUIText>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(text);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // One handler per component, so the subscription it adds is the one it removes.
  platform::ACTION m_Refresh;
  std::weak_ptr<Localization> m_SubscribedTo;
  int m_Subscriptions = 0;
};

class AutoLocalizeUIImage : public platform::Component {
 public:
  AutoLocalizeUIImage() = default;
  AutoLocalizeUIImage(const AutoLocalizeUIImage& other)
      : Component(other), zhSprite(other.zhSprite), otherSprite(other.otherSprite), setNativeSize(other.setNativeSize) {}

  platform::SpriteRef zhSprite;
  platform::SpriteRef otherSprite;
  bool setNativeSize = false;
  // The image on the same object, found at creation.
  platform::Ref<platform::Image> image;

  // Fields: "zhSprite", "otherSprite" (sprites), "setNativeSize" (true or false).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<AutoLocalizeUIImage>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(image);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
};

class AutoLocalizeSceneObjects : public platform::Component {
 public:
  AutoLocalizeSceneObjects() = default;
  // A copy resolves its own paths, so it switches the objects of its own hierarchy.
  AutoLocalizeSceneObjects(const AutoLocalizeSceneObjects& other)
      : Component(other), m_ZhPaths(other.m_ZhPaths), m_OtherPaths(other.m_OtherPaths) {}

  std::vector<platform::Ref<platform::SceneObject>> zhs;
  std::vector<platform::Ref<platform::SceneObject>> others;

  // Fields: "zhs", "others" (lists of paths).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<AutoLocalizeSceneObjects>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(zhs, others);
  }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  std::vector<std::string> m_ZhPaths;
  std::vector<std::string> m_OtherPaths;
};

// Registers the four components with the component factory under their class names.
void RegisterLocalizationComponentTypes();
// Scripts reach `LocalizationText` (`keyString`, `SetText(key)`), `AutoLocalizeUIText`
// (`key`, `SetText()`) and find the two others by type name.
void BindLocalizationComponents(platform::LuaEnv& env);

}  // namespace fv

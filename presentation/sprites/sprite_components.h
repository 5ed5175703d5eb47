#pragma once
// Small sprite components the content places:
// - `SpriteAtalasPosSetter`: at creation, tells the shader where its sprite sits in a
//   rectangle-packed atlas ("_AtlasPosition" = x, y, width, height in atlas pixels;
//   "_Packed" = 1) through the renderer's property block. Tight or unpacked sprites leave
//   the renderer untouched.
// - `SpriteCollection`: a list of sprites with a name, folder and texture for whoever reads
//   them; looked up by index or by exact name.
// - `SpriteDatabase` (`CorvinaGame.UI`): records of sprite lists (`SpriteList`), only held.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/sprite_assets.h"
#include "platform/core/component.h"

namespace fv::platform {
class LuaEnv;
class SpriteRenderer;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class SpriteAtalasPosSetter : public platform::Component {
 public:
  platform::Ref<platform::SpriteRenderer> spriteRenderer;

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<SpriteAtalasPosSetter>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
};

class SpriteCollection : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Sprite>> sprites;
  std::string collectionName;
  std::string folderName;
  platform::Ref<platform::Texture2D> texture;

  // Null outside 0..count-1.
  platform::Sprite* GetSprite(int index) const;
  // The first live sprite named exactly `spriteName`; null when none is.
  platform::Sprite* GetSprite(const std::string& spriteName) const;

  // Fields: "sprites" (sprite resource paths; each must load), "collectionName",
  // "folderName", "texture" (a texture resource path; it must load).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<SpriteCollection>(); }
};

namespace UI {

struct SpriteList {
  std::vector<platform::Ref<platform::Sprite>> sprites;
};

class SpriteDatabase : public platform::Component {
 public:
  std::vector<std::shared_ptr<SpriteList>> spriteList;

  // Fields: "spriteList" (a list of records {"sprites": [sprite resource paths]}).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override;
};

}  // namespace UI

void RegisterSpriteComponents();
void BindSpriteComponents(platform::LuaEnv& env);

}  // namespace fv::CorvinaGame

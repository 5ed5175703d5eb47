/*
 * Fills sprite components from JSON, answers sprite lookups and passes atlas data to a renderer.
 * Content data reaches the two list holders through ApplyFields, which reports failure by
 * returning false with a message in error; both use ReadSprites to turn paths into loaded sprites.
 * The atlas setter does its work once, in Awake. RegisterSpriteComponents ties the component types
 * to the names used for creating them, and BindSpriteComponents exposes them to Lua, where scripts
 * can reach the public fields directly.
 */
#include "presentation/sprites/sprite_components.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/logging/x_debug.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/component_fields.h"
#include "platform/render/renderer.h"

namespace fv::CorvinaGame {

using platform::Ref;
using platform::Sprite;

namespace {
// A list of sprite resource paths; each must load.
bool ReadSprites(const nlohmann::json& value, std::string_view type, const char* key,
                 std::vector<Ref<Sprite>>& out, std::string& error) {
  if (!value.is_array()) {
    error = std::string(type) + "." + key + " must be a list of sprite paths";
    return false;
  }
  // Sprites gather in a local list first, so a bad entry halfway through leaves the caller's list
  // as it was.
  std::vector<Ref<Sprite>> sprites;
  for (const nlohmann::json& entry : value) {
    if (!entry.is_string()) {
      error = std::string(type) + "." + key + " must be a list of sprite paths";
      return false;
    }
    Ref<Sprite> sprite = platform::Resources::Load<Sprite>(entry.get<std::string>());
    if (!sprite) {
      error = std::string(type) + "." + key + ": no sprite \"" + entry.get<std::string>() + "\"";
      return false;
    }
    sprites.push_back(sprite);
  }
  // Reached only when each entry has loaded. An empty array also gets here and empties the
  // caller's list.
  out = std::move(sprites);
  return true;
}
}  // namespace

// ---- SpriteAtalasPosSetter --------------------------------------------------------------

void SpriteAtalasPosSetter::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(spriteRenderer);
}

void SpriteAtalasPosSetter::Awake() {
  // A renderer assigned beforehand wins; otherwise the one on this object is used, if there is
  // one.
  if (!spriteRenderer) spriteRenderer = GetComponent<platform::SpriteRenderer>();
  platform::SpriteRenderer* renderer = spriteRenderer.Get();
  Sprite* sprite = renderer ? renderer->sprite() : nullptr;
  // The packing mode is read only for a packed sprite, and a missing renderer ends here too
  // because it leaves sprite null.
  if (!sprite || !sprite->packed() || sprite->packingMode() != platform::SpritePackingMode::Rectangle) return;
  platform::MaterialPropertyBlock block;
  // Starts from the block the renderer already has, so values set there earlier are carried along
  // when the block is written back.
  renderer->GetPropertyBlock(block);
  const platform::Rect& r = sprite->textureRect();
  // Pixels, not 0..1 coordinates: a 32 × 48 sprite at (128, 64) gives (128, 64, 32, 48).
  block.SetVector("_AtlasPosition", platform::Vector4(r.x, r.y, r.width, r.height));
  block.SetFloat("_Packed", 1.0f);
  renderer->SetPropertyBlock(block);
  std::shared_ptr<platform::Material> own = renderer->material();
  const platform::Vector4 position = own ? own->GetVector("_AtlasPosition") : platform::Vector4();
  const float packed = own ? own->GetFloat("_Packed") : 0.0f;
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(packed));
  XDebug::LogInfo(position.ToString());
  XDebug::LogInfo(text);
}

// ---- SpriteCollection -------------------------------------------------------------------

Sprite* SpriteCollection::GetSprite(int index) const {
  // The negative test comes before the cast to an unsigned type. An index in range can still give
  // null, when that entry's reference is empty.
  if (index < 0 || static_cast<std::size_t>(index) >= sprites.size()) return nullptr;
  return sprites[static_cast<std::size_t>(index)].Get();
}

Sprite* SpriteCollection::GetSprite(const std::string& spriteName) const {
  // A linear scan in list order, so with duplicate names the earliest entry wins. Empty references
  // are passed over.
  for (const Ref<Sprite>& s : sprites) {
    if (Sprite* sprite = s.Get(); sprite && sprite->name() == spriteName) return sprite;
  }
  return nullptr;
}

bool SpriteCollection::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "SpriteCollection";
  // Unknown field names are refused before anything is changed.
  if (!f::CheckNames(fields, {"sprites", "collectionName", "folderName", "texture"}, kType, error)) return false;
  // Fields are applied in turn, so when a later one fails, the sprites read here stay replaced. A
  // missing "sprites" keeps the current list.
  if (fields.contains("sprites") && !ReadSprites(fields["sprites"], kType, "sprites", sprites, error)) return false;
  std::string texturePath;
  if (!f::Read(fields, kType, "collectionName", collectionName, error) ||
      !f::Read(fields, kType, "folderName", folderName, error) ||
      !f::Read(fields, kType, "texture", texturePath, error)) {
    return false;
  }
  // An empty path is not an error and leaves the current texture in place.
  if (!texturePath.empty()) {
    texture = platform::Resources::Load<platform::Texture2D>(texturePath);
    if (!texture) {
      error = "SpriteCollection.texture: no texture \"" + texturePath + "\"";
      return false;
    }
  }
  return true;
}

// ---- SpriteDatabase ---------------------------------------------------------------------

namespace UI {

bool SpriteDatabase::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "SpriteDatabase";
  if (!f::CheckNames(fields, {"spriteList"}, kType, error)) return false;
  if (!fields.contains("spriteList")) return true;
  const nlohmann::json& records = fields["spriteList"];
  if (!records.is_array()) {
    error = "SpriteDatabase.spriteList must be a list of {\"sprites\": [...]} records";
    return false;
  }
  // Built aside and moved in at the end: one bad record rejects the whole field and the old
  // records stay.
  std::vector<std::shared_ptr<SpriteList>> lists;
  for (const nlohmann::json& record : records) {
    auto list = std::make_shared<SpriteList>();
    // Accepts {} as an empty list and {"sprites": [...]}; refuses a record with another key or
    // with more than one.
    if (!record.is_object() || (record.size() != 0 && !record.contains("sprites")) || record.size() > 1) {
      error = "SpriteDatabase.spriteList must be a list of {\"sprites\": [...]} records";
      return false;
    }
    if (record.contains("sprites") && !ReadSprites(record["sprites"], kType, "spriteList.sprites", list->sprites, error)) {
      return false;
    }
    lists.push_back(std::move(list));
  }
  spriteList = std::move(lists);
  return true;
}

std::unique_ptr<platform::Component> SpriteDatabase::Clone() const {
  // The records are held by shared_ptr, so copying the pointers alone would leave both components
  // editing the same lists.
  auto copy = CloneAs<SpriteDatabase>();
  // A copy holds records of its own, as a copied hierarchy would.
  auto& lists = static_cast<SpriteDatabase&>(*copy).spriteList;
  for (auto& list : lists) {
    // Null entries stay null, so positions match the source. The new record has its own list, but
    // its references still point to the same sprites.
    if (list) list = std::make_shared<SpriteList>(*list);
  }
  return copy;
}

}  // namespace UI

void RegisterSpriteComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<SpriteAtalasPosSetter>("SpriteAtalasPosSetter");
  ComponentFactory::Register<SpriteCollection>("SpriteCollection");
  // The factory name carries no namespace, unlike the Lua name of the same class below.
  ComponentFactory::Register<UI::SpriteDatabase>("SpriteDatabase");
}

void BindSpriteComponents(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  LuaClass<SpriteAtalasPosSetter>(env, "CorvinaGame.SpriteAtalasPosSetter")
      .Base<Component>()
      .Field("spriteRenderer", &SpriteAtalasPosSetter::spriteRenderer);
  // Both lookups share one Lua name and differ by argument type. The index is passed on unchanged,
  // so scripts count from 0 here.
  LuaClass<SpriteCollection>(env, "CorvinaGame.SpriteCollection")
      .Base<Component>()
      .Method("GetSprite", [](const SpriteCollection& c, int index) { return c.GetSprite(index); })
      .Method("GetSprite", [](const SpriteCollection& c, const std::string& name) { return c.GetSprite(name); })
      .Field("sprites", &SpriteCollection::sprites)
      .Field("collectionName", &SpriteCollection::collectionName)
      .Field("folderName", &SpriteCollection::folderName)
      .Field("texture", &SpriteCollection::texture);
  // A plain record, not a component, so it gets a constructor for scripts to make new entries for
  // spriteList.
  LuaClass<UI::SpriteList>(env, "CorvinaGame.UI.SpriteList").Constructor<>().Field("sprites", &UI::SpriteList::sprites);
  LuaClass<UI::SpriteDatabase>(env, "CorvinaGame.UI.SpriteDatabase")
      .Base<Component>()
      .Field("spriteList", &UI::SpriteDatabase::spriteList);
}

}  // namespace fv::CorvinaGame

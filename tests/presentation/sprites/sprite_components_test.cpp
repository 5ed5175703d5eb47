// The sprite components content places: the atlas position setter's property block for
// rectangle-packed sprites (and nothing otherwise), the sprite collection's lookups from a
// script, the database's records, their content fields and copies.

#include "presentation/sprites/sprite_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/render/renderer.h"
#include "presentation/presentation_services.h"

namespace fv::CorvinaGame {
namespace {

using platform::LogType;
using platform::SceneObject;
using platform::Sprite;

// Hands the parsed sprite over to the asset system and returns a plain pointer that the caller
// does not own. A parse failure is recorded with the parser's message through EXPECT, since ASSERT
// cannot be used in a function that returns a value.
Sprite* ParsedSprite(const std::string& name, const std::string& json) {
  std::string error;
  std::unique_ptr<Sprite> sprite = Sprite::Parse(name, json, error);
  EXPECT_NE(sprite, nullptr) << error;
  return platform::Asset::Adopt(std::move(sprite));
}

// Members are destroyed in reverse order, so the console capture outlives the runtime and still
// receives what is logged while the runtime shuts down.
class SpriteComponentsTest : public ::testing::Test {
 protected:
  SpriteComponentsTest() { platform::Console::SetEcho(false); }
  platform::ConsoleCapture console;
  platform::Runtime runtime;
};

TEST_F(SpriteComponentsTest, ThePositionSetterWritesOnlyForRectanglePackedSprites) {
  // A block is written only when the sprite is packed and its packingMode is 1. The tight row
  // fails the second condition alone and the loose row the first alone, so neither check can be
  // dropped unnoticed.
  const struct {
    const char* name;
    const char* json;
    bool writes;
  } rows[] = {
      {"rectangle", R"({"rect": {"x": 0, "y": 0, "width": 16, "height": 8}, "packed": true, "packingMode": 1,
                        "textureRect": {"x": 32, "y": 64, "width": 16, "height": 8}})", true},
      {"tight", R"({"rect": {"x": 0, "y": 0, "width": 16, "height": 8}, "packed": true, "packingMode": 0})", false},
      {"loose", R"({"rect": {"x": 0, "y": 0, "width": 16, "height": 8}, "packed": false, "packingMode": 1})", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The capture is shared by the rows, so it is emptied for the message counts below to belong
    // to this row.
    console.Clear();
    SceneObject* go = SceneObject::Create(row.name);
    auto* renderer = go->AddComponent<platform::SpriteRenderer>();
    // The sprite must be in place before the setter is added: the checks follow AddComponent
    // without a frame step, so the setter does its work while it is being added.
    renderer->set_sprite(ParsedSprite(row.name, row.json));
    auto* setter = go->AddComponent<SpriteAtalasPosSetter>();
    // Nobody assigned this field; the setter takes the renderer from its own object.
    EXPECT_EQ(setter->spriteRenderer.Get(), renderer);
    EXPECT_EQ(renderer->HasPropertyBlock(), row.writes);
    if (row.writes) {
      const platform::MaterialPropertyBlock& block = renderer->propertyBlock();
      // The vector is the textureRect as x, y, width, height. Its origin of (32, 64) differs from
      // the (0, 0) of rect, so using the wrong rectangle would show here.
      EXPECT_EQ(block.GetVector("_AtlasPosition"), platform::Vector4(32, 64, 16, 8));
      EXPECT_EQ(block.GetFloat("_Packed"), 1.0f);
      EXPECT_EQ(console.Messages(LogType::Log).size(), 2u);
    } else {
      EXPECT_TRUE(console.Messages(LogType::Log).empty());
    }
  }
  // Without a renderer or a sprite: nothing, and no fault.
  SceneObject::Create("bare")->AddComponent<SpriteAtalasPosSetter>();
  // Here the renderer exists but has no sprite, so the setter must stop before reading any packing
  // data.
  SceneObject* empty = SceneObject::Create("empty");
  empty->AddComponent<platform::SpriteRenderer>();
  empty->AddComponent<SpriteAtalasPosSetter>();
  EXPECT_FALSE(empty->GetComponent<platform::SpriteRenderer>()->HasPropertyBlock());
}

// Puts a collection of three sprites in front of scripts as the global c. The name star occurs at
// indices 0 and 2, which lets the tests tell the first match from a later one.
class SpriteCollectionLuaTest : public SpriteComponentsTest {
 protected:
  void SetUp() override {
    RegisterPresentationServices();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    collection = SceneObject::Create("icons")->AddComponent<SpriteCollection>();
    for (const char* name : {"star", "moon", "star"}) {
      collection->sprites.emplace_back(Sprite::Create(nullptr, platform::Rect(0, 0, 4, 4), name));
    }
    first = collection->sprites[0].Get();
    env->SetGlobal("c", collection);
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    // A failed ASSERT leaves only Run, not the test that called it, so the message carries the
    // script's text to show which call broke.
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  // Belongs to the derived class and is therefore destroyed before the runtime in the base class.
  std::unique_ptr<platform::LuaEnv> env;
  SpriteCollection* collection = nullptr;
  Sprite* first = nullptr;
};

TEST_F(SpriteCollectionLuaTest, GetSpriteByIndexAndByName) {
  // GetSprite counts from 0 even in scripts, so 1 is moon and 3 is already past the end, while the
  // list c.sprites is an ordinary Lua table counted from 1. Names must match in case, and a miss
  // of either kind gives nil.
  Run(R"(
    assert(c:GetSprite(-1) == nil and c:GetSprite(3) == nil)
    assert(c:GetSprite(1).name == 'moon')
    first = c:GetSprite('star')
    assert(c:GetSprite('Star') == nil and c:GetSprite('') == nil)
    assert(#c.sprites == 3)
    c.collectionName = 'Icons'
  )");
  EXPECT_EQ(env->GetGlobal<Sprite*>("first").value_or(nullptr), first);
  EXPECT_EQ(collection->collectionName, "Icons");
  // A destroyed sprite is passed over by name.
  platform::Object::DestroyImmediate(first);
  // The destroyed sprite keeps its slot, so the name search passes index 0 and finds the other
  // star at index 2.
  EXPECT_EQ(collection->GetSprite("star"), collection->sprites[2].Get());
  // Indices do not shift after a destruction: slot 0 now gives null, not moon.
  EXPECT_EQ(collection->GetSprite(0), nullptr);
}

TEST_F(SpriteCollectionLuaTest, TheDatabaseHoldsItsRecordsForScriptsAndCopies) {
  SceneObject* go = SceneObject::Create("db");
  auto* db = go->AddComponent<UI::SpriteDatabase>();
  auto list = std::make_shared<UI::SpriteList>();
  list->sprites.emplace_back(first);
  db->spriteList.push_back(list);
  env->SetGlobal("db", db);
  // The script adds a second record holding the sprite at index 1, moon, and assigns the whole
  // list back. The C++ side must then see both records.
  Run(R"(
    local lists = db.spriteList
    assert(#lists == 1 and lists[1].sprites[1].name == 'star')
    local extra = CorvinaGame.UI.SpriteList()
    extra.sprites = { c:GetSprite(1) }
    lists[2] = extra
    db.spriteList = lists
  )");
  ASSERT_EQ(db->spriteList.size(), 2u);
  EXPECT_EQ(db->spriteList[1]->sprites.at(0)->name(), "moon");
  SceneObject* copy = SceneObject::Instantiate(*go);
  auto* copied = copy->GetComponent<UI::SpriteDatabase>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->spriteList.size(), 2u);
  // The copy gets records of its own, so editing its lists leaves the original alone, but the
  // sprites inside are the same shared assets.
  EXPECT_NE(copied->spriteList[0], db->spriteList[0]);
  EXPECT_EQ(copied->spriteList[0]->sprites[0].Get(), first);
}

TEST_F(SpriteComponentsTest, ContentFieldsAreCheckedByTheFactory) {
  RegisterSpriteComponents();
  std::string error;
  // Nested records are checked as strictly as the component itself: an empty record passes, while
  // one with the key icons fails the whole component, as does a number where a list belongs.
  const struct {
    const char* type;
    const char* fields;
    bool ok;
  } rows[] = {
      {"SpriteAtalasPosSetter", "{}", true},
      {"SpriteCollection", R"({"collectionName": "Icons", "folderName": "ui/icons", "sprites": []})", true},
      {"SpriteCollection", R"({"sprites": ["ui/none"]})", false},
      {"SpriteCollection", R"({"texture": "ui/none"})", false},
      {"SpriteCollection", R"({"size": 3})", false},
      {"SpriteDatabase", R"({"spriteList": [{"sprites": []}, {}]})", true},
      {"SpriteDatabase", R"({"spriteList": [{"icons": []}]})", false},
      {"SpriteDatabase", R"({"spriteList": 4})", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.fields);
    auto made = platform::ComponentFactory::Create(row.type, nlohmann::json::parse(row.fields), error);
    // A rejected component comes back as null; the factory's error text is printed only if the
    // outcome differs from the row.
    EXPECT_EQ(made != nullptr, row.ok) << error;
  }
  auto db = platform::ComponentFactory::Create("SpriteDatabase", nlohmann::json::parse(R"({"spriteList": [{}, {}]})"),
                                               error);
  // Empty records are kept as entries and not skipped, so two of them give a size of 2.
  EXPECT_EQ(dynamic_cast<UI::SpriteDatabase&>(*db).spriteList.size(), 2u);
}

}  // namespace
}  // namespace fv::CorvinaGame

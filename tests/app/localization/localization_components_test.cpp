// The localized-content components: labels by key, refreshing on a language change, and
// the Chinese / other switch of sprites and objects; read from content fields and driven
// from scripts.

#include "app/localization/localization_components.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/app_bindings.h"
#include "app/localization/localization.h"
#include "app/hub/logic_context.h"
#include "platform/assets/component_factory.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using platform::SceneObject;

// Creates the localization components from JSON fields, as content does, and checks what they show
// as the language changes. SetUp registers the component types, serves text tables from a map in
// the fixture and loads "en". A test then changes language in one of two ways. SwitchTo loads
// another table and raises the change event, which the text follower subscribes to; SetLanguage
// changes only the code in LogicContext, which the image and object switches read when they are
// enabled. Much of this state is global, so TearDown has to take the listeners, lookup and
// registered types away again.
class LocalizationComponentsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    platform::RegisterUiComponentTypes();
    RegisterLocalizationComponentTypes();
    // Has to be in place before LoadFile asks for a table. The lambda captures the fixture, so
    // TearDown must remove it; an unknown name gives no table rather than an empty one.
    Localization::SetTextTableLookup([this](const std::string& name) -> std::optional<std::string> {
      auto it = tables.find(name);
      if (it == tables.end()) return std::nullopt;
      return it->second;
    });
    // One `key=value` pair per line. The placeholder is filled with the user name from
    // LogicContext, so "hello" for the user Ann reads "Hello Ann".
    tables["en"] = "title=Fernvale\nhello=Hello {$playername}";
    tables["fr"] = "title=Val-des-Fougeres\nhello=Bonjour {$playername}";
    table = Localization::Instance();
    table->Init();
    table->LoadFile("en");
  }
  void TearDown() override {
    // The table is a shared instance, so listeners of components that are still alive would
    // otherwise stay on it into the next test.
    table->onLanguageChanged.Clear();
    Localization::SetTextTableLookup(nullptr);
    LogicContext::SetPlayerNameSink(nullptr);
    LogicContext::Instance()->Destroy();
    // Types are removed by name, so a type that SetUp comes to register has to be added to this
    // list too.
    for (const char* type : {"Image", "Text", "LocalizationText", "AutoLocalizeUIText", "AutoLocalizeUIImage",
                             "AutoLocalizeSceneObjects"}) {
      platform::ComponentFactory::Unregister(type);
    }
    AppFixture::TearDown();
  }

  // A component from content fields, attached to `object`.
  template <class T>
  T* Add(SceneObject* object, const char* type, const char* fields) {
    // Going through the factory means the fields are already set when the component wakes, which
    // the tests of creation-time behaviour depend on. The object takes ownership and the caller
    // gets a borrowed pointer, null if T does not fit the type name.
    std::string error;
    auto made = platform::ComponentFactory::Create(type, nlohmann::json::parse(fields), error);
    EXPECT_NE(made, nullptr) << error;
    return dynamic_cast<T*>(object->AddComponent(std::move(made)));
  }
  // The order matters: listeners fetch their text while the event runs, so raising it before
  // LoadFile would show them the old language. The code in LogicContext is not touched here.
  void SwitchTo(const std::string& language) {
    table->ReloadWithLang();
    table->LoadFile(language);
    table->OnLanguageChanged();
  }
  // Raises no table event. An image that is already enabled keeps its sprite until it is enabled
  // again.
  void SetLanguage(const std::string& code) { LogicContext::Instance()->set_Language(code); }

  std::map<std::string, std::string> tables;
  std::shared_ptr<Localization> table;
};

TEST_F(LocalizationComponentsTest, LocalizationTextShowsItsKeyAtCreationAndOnSetText) {
  // Set before the label is made, because the label builds its text, player name included, at
  // creation.
  LogicContext::Instance()->set_UserName("Ann");
  SceneObject* o = SceneObject::Create("Title");
  auto* label = Add<LocalizationText>(o, "LocalizationText", R"({"text": "?", "keyString": "hello"})");
  EXPECT_EQ(label->text(), "Hello Ann");
  label->SetText("title");
  EXPECT_EQ(label->text(), "Fernvale");
  EXPECT_EQ(label->keyString, "title");
  label->SetText("");  // the key goes, the shown text stays
  EXPECT_EQ(label->keyString, "");
  EXPECT_EQ(label->text(), "Fernvale");
  // A key the table does not hold is shown as it is, in place of a text.
  label->SetText("no_such_key");
  EXPECT_EQ(label->text(), "no_such_key");

  // Without a key, creation leaves the content's text alone.
  auto* plain = Add<LocalizationText>(SceneObject::Create("Plain"), "LocalizationText", R"({"text": "as written"})");
  EXPECT_EQ(plain->text(), "as written");
}

TEST_F(LocalizationComponentsTest, AutoLocalizeUITextFollowsLanguageChangesWhileEnabled) {
  SceneObject* o = SceneObject::Create("Label");
  auto* text = Add<platform::Text>(o, "Text", R"({"text": "?"})");
  // The Text is added first because the follower looks for its label as it wakes; with none there
  // it would not subscribe, as the "NoLabel" object in the next test shows.
  auto* auto_ = Add<AutoLocalizeUIText>(o, "AutoLocalizeUIText", R"({"key": "title"})");
  EXPECT_EQ(text->text(), "Fernvale");
  EXPECT_EQ(table->onLanguageChanged.Count(), 1u);

  SwitchTo("fr");
  EXPECT_EQ(text->text(), "Val-des-Fougeres");

  auto_->set_enabled(false);
  EXPECT_EQ(table->onLanguageChanged.Count(), 0u);
  // The table really goes back to "en" here, so the French text that remains proves the missing
  // subscription, and the later enable has something new to show.
  SwitchTo("en");
  EXPECT_EQ(text->text(), "Val-des-Fougeres") << "a disabled component does not follow";
  auto_->set_enabled(true);  // enabling shows the current text again
  EXPECT_EQ(text->text(), "Fernvale");

  // Each enable adds one subscription and each disable takes one away; so does the object.
  o->SetActive(false);
  // From one subscription the count goes 0, 1, 0 over these three calls. A disable that failed to
  // unsubscribe would leave listeners behind and the zero check would fail.
  o->SetActive(true);
  o->SetActive(false);
  EXPECT_EQ(table->onLanguageChanged.Count(), 0u);
  o->SetActive(true);
  EXPECT_EQ(table->onLanguageChanged.Count(), 1u);
  platform::Object::Destroy(o);
  // Destroy takes effect with the frame, unlike DestroyImmediate, so the count is read only after
  // a step.
  Step();
  EXPECT_EQ(table->onLanguageChanged.Count(), 0u);
  SwitchTo("fr");  // nothing left to call
}

TEST_F(LocalizationComponentsTest, AutoLocalizeUITextWithoutKeyOrLabelDoesNothing) {
  SceneObject* noKey = SceneObject::Create("NoKey");
  auto* text = Add<platform::Text>(noKey, "Text", R"({"text": "kept"})");
  Add<AutoLocalizeUIText>(noKey, "AutoLocalizeUIText", R"({})");
  Add<AutoLocalizeUIText>(SceneObject::Create("NoLabel"), "AutoLocalizeUIText", R"({"key": "title"})");
  EXPECT_EQ(text->text(), "kept");
  // Neither object subscribes: one lacks the key, the other the label. A component with nothing to
  // show therefore costs nothing on a language change.
  EXPECT_EQ(table->onLanguageChanged.Count(), 0u);

  // Its label destroyed under it, the component lets a language change pass.
  SceneObject* o = SceneObject::Create("Label");
  auto* label = Add<platform::Text>(o, "Text", R"({})");
  Add<AutoLocalizeUIText>(o, "AutoLocalizeUIText", R"({"key": "title"})");
  platform::Object::DestroyImmediate(label);
  SwitchTo("fr");
  // Losing the label does not end the subscription, so the event still reaches the component,
  // which has to notice that the label is gone before writing to it.
  EXPECT_EQ(table->onLanguageChanged.Count(), 1u);
}

TEST_F(LocalizationComponentsTest, AutoLocalizeUIImagePicksTheSpriteOfTheLanguage) {
  // Only the exact code "zh" picks the Chinese sprite. "zh-CN" falls to the other one, so this is
  // not a prefix test, and "tc" counts as other too.
  const struct {
    const char* language;
    const char* sprite;
  } rows[] = {{"zh", "logo_zh"}, {"tc", "logo_en"}, {"en", "logo_en"}, {"zh-CN", "logo_en"}, {"", "logo_en"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    // The code is set before the component exists, since the sprite is chosen on enable. A new
    // object for each row keeps the rows independent.
    SetLanguage(row.language);
    SceneObject* o = SceneObject::Create("Logo");
    // Starts at 1 by 1 so that taking over the native size shows: the "zh" row ends at 300 by 90,
    // the others at 240 by 80.
    auto* image = Add<platform::Image>(o, "Image", R"({"sprite": "placeholder", "size": [1, 1]})");
    Add<AutoLocalizeUIImage>(o, "AutoLocalizeUIImage",
                             R"({"zhSprite": {"name": "logo_zh", "size": [300, 90]},
                                 "otherSprite": {"name": "logo_en", "size": [240, 80]}, "setNativeSize": true})");
    EXPECT_EQ(image->sprite(), row.sprite);
    EXPECT_EQ(image->size(), image->spriteInfo().size);
  }
}

TEST_F(LocalizationComponentsTest, AutoLocalizeUIImageNeedsBothSpritesAndWaitsForTheNextEnable) {
  SetLanguage("zh");
  SceneObject* half = SceneObject::Create("Half");
  auto* untouched = Add<platform::Image>(half, "Image", R"({"sprite": "placeholder"})");
  // The language is "zh" and its sprite is given, yet the image keeps its placeholder because the
  // other sprite is missing.
  Add<AutoLocalizeUIImage>(half, "AutoLocalizeUIImage", R"({"zhSprite": "logo_zh"})");
  EXPECT_EQ(untouched->sprite(), "placeholder");

  SceneObject* o = SceneObject::Create("Logo");
  auto* image = Add<platform::Image>(o, "Image", R"({"size": [5, 5]})");
  // Sprites may also be given as bare names, without a size. `setNativeSize` is left out, which
  // means off, so the 5 by 5 size has to survive.
  Add<AutoLocalizeUIImage>(o, "AutoLocalizeUIImage", R"({"zhSprite": "logo_zh", "otherSprite": "logo_en"})");
  EXPECT_EQ(image->sprite(), "logo_zh");
  EXPECT_EQ(image->size(), platform::Vector2(5, 5)) << "the native size only when asked";
  SetLanguage("en");
  EXPECT_EQ(image->sprite(), "logo_zh");
  // Switching the object off and on enables the component again, and only then is the new code
  // read.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(image->sprite(), "logo_en");
}

TEST_F(LocalizationComponentsTest, AutoLocalizeSceneObjectsSwitchesTheTwoSetsByPath) {
  SetLanguage("zh");
  // Built the way content is: the whole hierarchy before the component wakes.
  SceneObject* title = SceneObject::Create("Title");
  // Kept inactive during the build, so that attaching the component does not wake it before its
  // surroundings are complete.
  title->SetActive(false);
  SceneObject* switcher = SceneObject::Create("Switch");
  switcher->SetParent(title);
  for (const char* name : {"ZhBanner", "EnBanner"}) SceneObject::Create(name)->SetParent(switcher);
  SceneObject* shared = SceneObject::Create("Footer");
  shared->SetParent(title);
  SceneObject* zhFooter = SceneObject::Create("Zh");
  zhFooter->SetParent(shared);
  Add<AutoLocalizeSceneObjects>(switcher, "AutoLocalizeSceneObjects",
                                R"({"zhs": ["ZhBanner", "/Footer/Zh"], "others": ["EnBanner", "Missing"]})");
  // Now the component wakes with its objects in place. "ZhBanner" is found below the component's
  // own object, while the leading slash in "/Footer/Zh" starts at the top of the hierarchy, at
  // Title, whose name is not part of the path.
  title->SetActive(true);
  EXPECT_TRUE(switcher->FindChild("ZhBanner")->activeSelf());
  EXPECT_TRUE(zhFooter->activeSelf());
  EXPECT_FALSE(switcher->FindChild("EnBanner")->activeSelf());
  // A path that leads nowhere gives a console line with the component's full path, and the other
  // entries are switched all the same.
  EXPECT_TRUE(console.Contains("AutoLocalizeSceneObjects on '/Title/Switch': no object at 'Missing'"));

  // As with the images, "tc" belongs to the others, so the two sets trade places.
  SetLanguage("tc");
  switcher->SetActive(false);
  switcher->SetActive(true);
  EXPECT_FALSE(switcher->FindChild("ZhBanner")->activeSelf());
  EXPECT_FALSE(zhFooter->activeSelf());
  EXPECT_TRUE(switcher->FindChild("EnBanner")->activeSelf());

  // An object destroyed meanwhile is passed over.
  platform::Object::DestroyImmediate(zhFooter);
  // The Chinese set now has a destroyed second entry; going over it must do no harm, and ZhBanner
  // must still come on.
  SetLanguage("zh");
  switcher->SetActive(false);
  switcher->SetActive(true);
  EXPECT_TRUE(switcher->FindChild("ZhBanner")->activeSelf());
}

// A copy switches the objects of its own hierarchy, not the original's.
TEST_F(LocalizationComponentsTest, CopiesResolveTheirOwnObjects) {
  SetLanguage("en");
  SceneObject* original = SceneObject::Create("Badge");
  original->SetActive(false);
  SceneObject::Create("Zh")->SetParent(original);
  // Only one set is given; `others` may be left out.
  Add<AutoLocalizeSceneObjects>(original, "AutoLocalizeSceneObjects", R"({"zhs": ["Zh"]})");
  Add<platform::Text>(original, "Text", R"({})");
  Add<AutoLocalizeUIText>(original, "AutoLocalizeUIText", R"({"key": "title"})");
  original->SetActive(true);
  EXPECT_FALSE(original->FindChild("Zh")->activeSelf());
  // Turned on by hand so that the copy starts with an active child. If the copy switched the
  // original's objects, its own "Zh" would stay on and this one would go off, the reverse of both
  // checks below.
  original->FindChild("Zh")->SetActive(true);

  SceneObject* copy = SceneObject::Instantiate(*original);
  EXPECT_FALSE(copy->FindChild("Zh")->activeSelf());
  EXPECT_TRUE(original->FindChild("Zh")->activeSelf());
  EXPECT_EQ(copy->GetComponent<platform::Text>()->text(), "Fernvale");
  // One subscription for the original and one for the copy, so a single event has to update both
  // labels.
  EXPECT_EQ(table->onLanguageChanged.Count(), 2u);
  SwitchTo("fr");
  EXPECT_EQ(copy->GetComponent<platform::Text>()->text(), "Val-des-Fougeres");
  EXPECT_EQ(original->GetComponent<platform::Text>()->text(), "Val-des-Fougeres");
}

TEST_F(LocalizationComponentsTest, ContentFieldsAreChecked) {
  // Messages are compared whole, and each names the type and the field. In the second row the type
  // is "Text", because that field comes from the kind of component LocalizationText builds on.
  // Unknown fields are refused, so `key` and `keyString`, which belong to different components,
  // cannot be mixed up unnoticed.
  const struct {
    const char* type;
    const char* fields;
    const char* error;
  } rows[] = {
      {"LocalizationText", R"({"keyString": 3})", "LocalizationText.keyString must be a text"},
      {"LocalizationText", R"({"text": 3})", "Text.text must be a text"},
      {"LocalizationText", R"({"key": "a"})", "LocalizationText has no field \"key\""},
      {"AutoLocalizeUIText", R"({"key": null})", "AutoLocalizeUIText.key must be a text"},
      {"AutoLocalizeUIText", R"({"keyString": "a"})", "AutoLocalizeUIText has no field \"keyString\""},
      {"AutoLocalizeUIImage", R"({"zhSprite": 1})",
       "AutoLocalizeUIImage.zhSprite must be a sprite name or {\"name\", \"size\"}"},
      {"AutoLocalizeUIImage", R"({"otherSprite": {"size": [1, -1]}})",
       "AutoLocalizeUIImage.otherSprite.size must be two numbers, neither negative"},
      {"AutoLocalizeUIImage", R"({"setNativeSize": 1})", "AutoLocalizeUIImage.setNativeSize must be true or false"},
      {"AutoLocalizeSceneObjects", R"({"zhs": "A"})", "AutoLocalizeSceneObjects.zhs must be a list of object paths"},
      {"AutoLocalizeSceneObjects", R"({"others": ["A", 2]})",
       "AutoLocalizeSceneObjects.others must be a list of object paths"},
      {"AutoLocalizeSceneObjects", R"({"zh": []})", "AutoLocalizeSceneObjects has no field \"zh\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.fields);
    // Declared inside the loop, so a message from the row before cannot pass for this one's.
    std::string error;
    EXPECT_EQ(platform::ComponentFactory::Create(row.type, nlohmann::json::parse(row.fields), error), nullptr);
    EXPECT_EQ(error, row.error);
  }
}

TEST_F(LocalizationComponentsTest, ScriptsSetKeysAndFindTheComponentsByName) {
  auto env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
  BindApp(*env);
  LogicContext::Instance()->set_UserName("Bo");
  SceneObject* o = SceneObject::Create("Title");
  auto* label = Add<LocalizationText>(o, "LocalizationText", R"({"keyString": "title"})");
  SceneObject* other = SceneObject::Create("Other");
  Add<platform::Text>(other, "Text", R"({})");
  auto* follower = Add<AutoLocalizeUIText>(other, "AutoLocalizeUIText", R"({"key": "title"})");
  Add<AutoLocalizeSceneObjects>(other, "AutoLocalizeSceneObjects", R"({})");
  // Asking for 'Text' finds the LocalizationText. `SetText(nil)` does what the empty string does
  // in C++: the key goes and the shown text stays. On the follower, `SetText()` takes no text; it
  // puts the text of the key assigned just before into the label.
  platform::LuaStatus s = env->DoString(R"(
    local t = SceneObject.Find('Title'):GetComponent('Text')   -- a kind of Text
    assert(t.keyString == 'title' and t.text == 'Fernvale')
    t:SetText('hello')
    assert(t.text == 'Hello Bo' and t.keyString == 'hello')
    t:SetText(nil)
    assert(t.keyString == '' and t.text == 'Hello Bo')
    local other = SceneObject.Find('Other')
    local follower = other:GetComponent('AutoLocalizeUIText')
    follower.key = 'hello'
    follower:SetText()
    assert(other:GetComponent('Text').text == 'Hello Bo')
    assert(other:GetComponent('AutoLocalizeSceneObjects') ~= nil)
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  // Read from the C++ side to show that the script changed these very components: the label's key
  // was cleared by nil, and the follower kept the key it was given.
  EXPECT_EQ(label->keyString, "");
  EXPECT_EQ(follower->key, "hello");
}

}  // namespace
}  // namespace fv::test

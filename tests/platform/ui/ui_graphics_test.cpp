// The interface graphics read from content: field decoding through the component factory,
// and copies made by instantiation.

#include "platform/ui/ui_graphics.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv::platform {
namespace {

// Gives each test a live Runtime and a component factory that can build the interface types from
// JSON. The destructor takes Image and Text out of the factory again, because the registrations
// belong to the factory's static interface and not to the fixture.
class UiGraphicsTest : public ::testing::Test {
 protected:
  UiGraphicsTest() {
    Console::SetEcho(false);
    RegisterUiComponentTypes();
  }
  ~UiGraphicsTest() override {
    ComponentFactory::Unregister("Image");
    ComponentFactory::Unregister("Text");
  }
  Runtime runtime;
};

TEST_F(UiGraphicsTest, ImageFields) {
  // A row with an error text uses zeros as filler in the other columns, since they are compared
  // for accepted rows only. The accepted rows fix the defaults (fill 1, no sprite, 100 x 100) and
  // the clamping of fillAmount: 7 becomes 1 and -1 becomes 0, without an error.
  const struct {
    const char* fields;
    const char* error;  // empty: accepted
    float fill;
    const char* sprite;
    Vector2 spriteSize;
    Vector2 size;
  } rows[] = {
      {R"({})", "", 1.0f, "", {}, {100, 100}},
      {R"({"fillAmount": 0.5, "sprite": "bar"})", "", 0.5f, "bar", {}, {100, 100}},
      {R"({"fillAmount": 7})", "", 1.0f, "", {}, {100, 100}},
      {R"({"fillAmount": -1})", "", 0.0f, "", {}, {100, 100}},
      {R"({"sprite": {"name": "logo_zh", "size": [256, 128]}})", "", 1.0f, "logo_zh", {256, 128}, {100, 100}},
      {R"({"sprite": {"name": "logo"}, "size": [4, 5.5]})", "", 1.0f, "logo", {}, {4, 5.5f}},
      {R"({"fillAmount": "half"})", "Image.fillAmount must be a number", 0, "", {}, {}},
      {R"({"sprite": 3})", "Image.sprite must be a sprite name or {\"name\", \"size\"}", 0, "", {}, {}},
      {R"({"sprite": {"name": "a", "size": [1]}})", "Image.sprite.size must be two numbers, neither negative", 0, "", {}, {}},
      {R"({"sprite": {"name": "a", "pivot": [0, 0]}})", "Image.sprite has an unknown or malformed field \"pivot\"", 0, "", {}, {}},
      {R"({"sprite": {"name": 5}})", "Image.sprite has an unknown or malformed field \"name\"", 0, "", {}, {}},
      {R"({"size": [-1, 2]})", "Image.size must be two numbers, neither negative", 0, "", {}, {}},
      {R"({"size": "big"})", "Image.size must be two numbers, neither negative", 0, "", {}, {}},
      {R"({"fill": 0.5})", "Image has no field \"fill\"", 0, "", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fields);
    std::string error;
    auto made = ComponentFactory::Create("Image", nlohmann::json::parse(row.fields), error);
    EXPECT_EQ(error, row.error);
    // A refused block must yield no component at all, not a half-filled one. The loop has to move
    // on here, because the cast below would give null and the ASSERT would end the whole test,
    // skipping the remaining rows.
    if (*row.error) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    auto* image = dynamic_cast<Image*>(made.get());
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->fillAmount(), row.fill);
    EXPECT_EQ(image->sprite(), row.sprite);
    // The sprite's own size and the graphic's size are separate values: logo_zh records 256 x 128
    // while the graphic stays at 100 x 100.
    EXPECT_EQ(image->spriteInfo().size, row.spriteSize);
    EXPECT_EQ(image->size(), row.size);
  }
}

TEST_F(UiGraphicsTest, TextFields) {
  // The last row shows that one unknown key refuses the whole block, even though the valid "text"
  // stands beside it.
  const struct {
    const char* fields;
    const char* error;
    const char* text;
  } rows[] = {
      {R"({})", "", ""},
      {R"({"text": "Loading..."})", "", "Loading..."},
      {R"({"text": 5})", "Text.text must be a text", ""},
      {R"({"text": "a", "keyString": "k"})", "Text has no field \"keyString\"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fields);
    std::string error;
    auto made = ComponentFactory::Create("Text", nlohmann::json::parse(row.fields), error);
    EXPECT_EQ(error, row.error);
    if (*row.error) continue;
    auto* text = dynamic_cast<Text*>(made.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), row.text);
  }
}

// Copies carry the graphics' state (a component that cannot be copied is left out).
TEST_F(UiGraphicsTest, InstantiatedCopiesKeepTheirState) {
  SceneObject* original = SceneObject::Create("Bar");
  Image* image = original->AddComponent<Image>();
  // The values differ from the defaults (fill 1, no sprite size, empty text), so a copy that was
  // merely default-constructed would fail the checks below.
  image->set_sprite(SpriteRef{"bar", {30, 4}});
  image->set_fillAmount(0.25f);
  original->AddComponent<Text>()->set_text("25%");
  SceneObject* copy = SceneObject::Instantiate(*original);
  ASSERT_NE(copy->GetComponent<Image>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Image>()->spriteInfo().size, Vector2(30, 4));
  EXPECT_FLOAT_EQ(copy->GetComponent<Image>()->fillAmount(), 0.25f);
  ASSERT_NE(copy->GetComponent<Text>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Text>()->text(), "25%");
}

}  // namespace
}  // namespace fv::platform

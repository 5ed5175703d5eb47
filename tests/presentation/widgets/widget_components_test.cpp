// The widgets content places, made from their fields by the component factory inside a
// template's hierarchy, with their references found by path and pointed at the copy's own
// objects when the hierarchy is copied; and the fields the factory refuses.

#include "presentation/widgets/widget_components.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "presentation/widgets/bubble_text.h"
#include "presentation/widgets/fading_msg.h"
#include "presentation/widgets/input_widgets.h"
#include "presentation/widgets/layout_fitters.h"
#include "presentation/widgets/text_widgets.h"
#include "presentation/widgets/turn_table_component.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using platform::ComponentFactory;
using platform::SceneObject;

class WidgetComponentsTest : public WidgetsFixture {
 protected:
  // This runs before each test while the factory is reached through static calls, so registering
  // the same types again has to work.
  WidgetComponentsTest() { RegisterWidgetComponents(); }
  // The cast is unchecked, so T must be the class registered under the given type name. The object
  // takes ownership of the new component, and the returned pointer is only borrowed. Fields the
  // factory refuses fail the test with its error text and give null.
  template <class T>
  T* Add(SceneObject* object, const char* type, const char* fields) {
    std::string error;
    auto made = ComponentFactory::Create(type, nlohmann::json::parse(fields), error);
    EXPECT_TRUE(made) << type << ": " << error;
    if (!made) return nullptr;
    return static_cast<T*>(object->AddComponent(std::move(made)));
  }
};

TEST_F(WidgetComponentsTest, FieldsAreReadAndReferencesFollowACopy) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* bubbleObject = MakeRect(canvas, "Bubble", {0, 0}, {200, 80});
  // Body and Arrow are made first because the component's fields name them by path and the
  // reference is read straight after, with no frame in between.
  MakeRect(bubbleObject, "Body", {0, 0}, {200, 80});
  MakeRect(bubbleObject, "Arrow", {0, 0}, {10, 10});
  // Keys have to match the registered spelling exactly, "arrowTrnas" included; an unknown key
  // makes the factory refuse the component.
  auto* bubble = Add<CorvinaGame::BubbleText>(bubbleObject, "BubbleText",
                                               R"({"itemTrans": "Body", "arrowTrnas": "Arrow"})");
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(&bubble->itemTrans->sceneObject(), bubbleObject->FindChild("Body"));

  // If the reference were copied as it stands, the copied bubble would still hold the original's
  // Body, and work on the copy would change the original.
  SceneObject* copy = SceneObject::Instantiate(*bubbleObject, canvas);
  auto* copied = copy->GetComponent<CorvinaGame::BubbleText>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(&copied->itemTrans->sceneObject(), copy->FindChild("Body")) << "pointed at the copy's own body";

  SceneObject* reelObject = MakeRect(canvas, "Reel", {0, 0}, {400, 100});
  // The path is taken from the object that carries the component, so the item template has to be a
  // child of the reel.
  SceneObject* item = MakeRect(reelObject, "Template", {0, 0}, {100, 100});
  auto* reel = Add<CorvinaGame::TurnTableComponent>(
      reelObject, "TurnTableComponent",
      R"({"itemPrefab": "Template", "maxSpeed": 900, "minSpeed": 100, "accelerateTime": 2})");
  ASSERT_NE(reel, nullptr);
  EXPECT_EQ(reel->itemPrefab.Get(), item);
  EXPECT_EQ(reel->maxSpeed, 900);
  EXPECT_EQ(reel->accelerateTime, 2);

  auto* label = MakeRect(canvas, "Label", {0, 0}, {100, 20});
  // The text comes before the widgets that work on it: UITextNumberAnimation is given no m_text
  // field, yet is expected below to hold the text component of its own object.
  label->AddComponent<platform::Text>();
  auto* spacing = Add<TextSpacing>(label, "TextSpacing", R"({"Spacing": 4})");
  EXPECT_EQ(spacing->Spacing, 4);
  auto* fade = Add<FadingMsg>(label, "FadingMsg", R"({"Duration": 3})");
  EXPECT_EQ(fade->Duration, 3);
  auto* count = Add<UITextNumberAnimation>(label, "UITextNumberAnimation", R"({"endNum": 5, "duration": 0.2})");
  EXPECT_EQ(count->endNum, 5);
  EXPECT_EQ(count->m_text.Get(), label->GetComponent<platform::Text>());
  auto* fitter = Add<CorvinaGame::CustomContentSizeFitter>(label, "CustomContentSizeFitter",
                                                           R"({"m_nMinWidth": 50, "m_nMaxWidth": 300})");
  EXPECT_EQ(fitter->m_nMaxWidth, 300);

  SceneObject* fieldObject = MakeRect(canvas, "Field", {0, 0}, {100, 20});
  // The input field is added first, because InputCharacterLimit picks it up from the same object
  // without a field naming it. Its codingType is given as a number, and 2 stands for ASCII.
  Add<CorvinaGame::ExInputField>(fieldObject, "ExInputField", R"({"characterLimit": 8})");
  auto* limit = Add<InputCharacterLimit>(fieldObject, "InputCharacterLimit", R"({"BYTE_LIMIT": 6, "codingType": 2})");
  EXPECT_EQ(limit->codingType, InputCharacterLimit::CodingType::ASCII);
  EXPECT_NE(limit->inputField.Get(), nullptr);

  // These types are only checked for being registered; a name missing here would make content that
  // uses it fail to load its widget.
  for (const char* type : {"TypeWriter", "TalkMsgLocator", "CircleText", "ShrinkText", "BText", "UITipChecker",
                           "ContentSizeFitterCtrl", "SetCanvasBounds"}) {
    EXPECT_TRUE(ComponentFactory::IsRegistered(type)) << type;
  }
}

TEST_F(WidgetComponentsTest, WrongFieldsAreRefused) {
  struct Row {
    const char* type;
    const char* fields;
  };
  // One fault in each row: a key in the wrong case (the right one is "Spacing"), a string where a
  // number belongs, a fraction for a whole-number limit, and a number in place of a path.
  const Row rows[] = {{"TextSpacing", R"({"spacing": 4})"},
                      {"CircleText", R"({"radius": "big"})"},
                      {"InputCharacterLimit", R"({"BYTE_LIMIT": 1.5})"},
                      {"TurnTableComponent", R"({"itemPrefab": 3})"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    std::string error;
    // Refusal is reported by a null result together with a message in error, not by an exception,
    // so callers have to look at the result before they use it.
    EXPECT_EQ(ComponentFactory::Create(row.type, nlohmann::json::parse(row.fields), error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace fv::test

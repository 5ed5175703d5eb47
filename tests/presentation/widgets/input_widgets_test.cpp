// Input widgets: the byte budget under each counting rule, an edit typed on the virtual
// clock and cut at its end, the selection callbacks, the press checker driven from Lua
// with a callback that unregisters, and the tip checker's touches.

#include "presentation/widgets/input_widgets.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/input.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using platform::InputField;
using platform::SceneObject;
using platform::Vector2;
using Rule = InputCharacterLimit::CodingType;

// Puts real widgets on a canvas and feeds them queued mouse and touch input, so that hit testing,
// focus and callbacks run as they do in a frame. Objects are placed relative to the canvas centre
// while input is given in screen pixels, so a point on the canvas is this centre plus its offset.
// Lua globals carry the results of script callbacks back to the C++ checks. Input takes effect
// when a frame runs, which is why the helpers step frames themselves.
constexpr float kCx = 960, kCy = 540;  // screen centre

class InputWidgetsTest : public WidgetsFixture {
 protected:
  InputWidgetsTest() {
    SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    canvas = MakeCanvas();
  }
  // The checker is one shared instance that Lua creates on demand. Destroying it here keeps its
  // registered items, whose rectangles and callbacks belong to this test, from reaching the next
  // one.
  ~InputWidgetsTest() override {
    if (UIInputChecker::instance) platform::Object::DestroyImmediate(UIInputChecker::instance);
  }
  // The image gives the field an area that a touch can hit, and the text has to exist before it is
  // set as the field's text component. Field may be a subclass, as in the selection test.
  template <class Field = InputField>
  Field* MakeField(const std::string& name, const Vector2& position) {
    platform::Image* image = MakeImage(canvas, name, position, {300, 60});
    auto* text = MakeRect(&image->sceneObject(), "Text", {0, 0}, {300, 60})->AddComponent<platform::Text>();
    auto* field = image->sceneObject().AddComponent<Field>();
    field->set_textComponent(text);
    return field;
  }
  // Down and up go into separate frames, so a widget sees a press that starts in one frame and
  // ends in the next. Two frames have passed on return.
  void Press(const Vector2& at) {
    platform::Input::SetMousePosition({at.x, at.y, 0});
    platform::Input::QueueMouseButtonDown(0);
    Frames(1);
    platform::Input::QueueMouseButtonUp(0);
    Frames(1);
  }
  void Touch(const Vector2& at) {
    platform::Input::QueueTouch(0, platform::TouchPhase::Began, at);
    Frames(1);
    platform::Input::QueueTouch(0, platform::TouchPhase::Ended, at);
    Frames(1);
  }

  SceneObject* canvas = nullptr;
};

TEST_F(InputWidgetsTest, TheBudgetUnderEachRule) {
  InputField* field = MakeField("Field", {0, 0});
  auto* limit = field->sceneObject().AddComponent<InputCharacterLimit>();
  const std::string emoji = "\U0001F600";
  // The rule is kept as a plain int so that a row can hold 7, which names no rule. A text is cut
  // before the first character that would exceed the budget: "abc" and three Chinese characters
  // cost 3 + 6 = 9, a fourth would make 11, so it is dropped although 1 is left over.
  struct Row {
    const char* what;
    int rule;
    int budget;
    std::string text;
    std::string kept;
  };
  const Row rows[] = {
      {"UTF8: ASCII past the budget", 1, 10, "abcdefghijkl", "abcdefghij"},
      {"UTF8: five Chinese fit exactly", 1, 10, "一二三四五", "一二三四五"},
      {"UTF8: a sixth is dropped", 1, 10, "一二三四五六", "一二三四五"},
      {"UTF8: mixed, the fourth would make 11", 1, 10, "abc一二三四五", "abc一二三"},
      {"UTF8: a pair costs 4 and goes whole", 1, 4, "a" + emoji, "a"},
      {"UTF8: a pair that fits", 1, 5, "a" + emoji + "b", "a" + emoji},
      {"UTF8: the pre-cut never splits a pair", 1, 2, "ab" + emoji, "ab"},
      {"UTF8: the field holds an ill-formed byte as U+FFFD, cost 2", 1, 3, std::string("a\xff" "b"), "a\uFFFD"},
      {"ASCII: question marks cost 2", 2, 10, "???????????", "?????"},
      {"ASCII: outside ASCII costs 2", 2, 5, "ab一c", "ab一c"},
      {"ASCII: a pair", 2, 3, "ab" + emoji, "ab"},
      {"Unicode: codes up to 255 cost 1", 3, 10, "ééééééééééé", "éééééééééé"},
      {"Unicode: above 255 costs 2", 3, 5, "一二三", "一二"},
      {"Unicode: a pair", 3, 4, emoji + "x", emoji},
      {"GB: as UTF8", 4, 3, "中文", "中"},
      {"a budget below 0 counts as 0", 1, -1, "abc", ""},
      {"an unknown rule", 7, 10, "abc", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // One component serves all rows, so the budget has to be set before each query.
    limit->BYTE_LIMIT = row.budget;
    // Sets the text without raising the field's change event, so that the query below is what does
    // the cutting.
    field->SetTextWithoutNotify(row.text);
    EXPECT_EQ(limit->GetCodingResult(static_cast<Rule>(row.rule)), row.kept);
  }
}

TEST_F(InputWidgetsTest, AnEditIsCutWhenItEndsAndTheScriptsHearIt) {
  InputField* field = MakeField("Name", {0, 0});
  auto* limit = field->sceneObject().AddComponent<InputCharacterLimit>();
  // The default budget of 10 is logged as soon as the component is added. The edit below relies on
  // that default.
  EXPECT_TRUE(console.Contains("BYTE_LIMIT:10"));
  Lua().SetGlobal("limit", limit);
  // The handler is a named function because Remove further down has to be given the same one.
  Run("heard = {} function onEnd(s) heard[#heard + 1] = s end limit.onEndEditCallBack:Add(onEnd)");
  Touch({kCx, kCy});
  ASSERT_TRUE(field->isFocused());
  for (const char* typed : {"abcd", "efgh", "ijkl"}) {
    field->ProcessText(typed);
    Frames(1);
  }
  // All 12 characters are still there: typing past the budget is allowed while the edit lasts.
  EXPECT_EQ(field->text(), "abcdefghijkl");
  // A line break ends the edit in this field, and the cut to 10 happens then.
  field->ProcessText("\n");
  Frames(1);
  EXPECT_EQ(field->text(), "abcdefghij");
  // Scripts hear the end once, and with the text already cut. A handler called before the cut
  // would have received all 12 characters.
  Run("assert(#heard == 1 and heard[1] == 'abcdefghij', tostring(heard[1]))");
  EXPECT_TRUE(console.Contains("CodingByUTF8:abcdefghij"));
  // Lua passes the rule as its number; 2 is the ASCII rule, under which ten plain letters cost 10
  // as well.
  Run("limit.onEndEditCallBack:Remove(onEnd) assert(limit:GetCodingResult(2) == 'abcdefghij')");
}

TEST_F(InputWidgetsTest, ASecretIsNeverLogged) {
  InputField* field = MakeField("Pin", {0, 0});
  // The content type decides what is logged: for a Pin field the log gives the number of
  // characters in place of the text, while the caller still gets the full result.
  field->set_contentType(InputField::ContentType::Pin);
  auto* limit = field->sceneObject().AddComponent<InputCharacterLimit>();
  field->SetTextWithoutNotify("4321");
  EXPECT_EQ(limit->GetCodingResult(Rule::UTF8), "4321");
  EXPECT_TRUE(console.Contains("CodingByUTF8:(4 characters hidden)"));
  // Searches the whole console, so a second message that spelled the digits out would fail the
  // test too.
  EXPECT_FALSE(console.Contains("4321"));
}

TEST_F(InputWidgetsTest, WithoutAFieldTheLimitSaysSoAndDoesNothing) {
  SceneObject* bare = MakeRect(canvas, "Bare", {0, 0}, {10, 10});
  auto* limit = bare->AddComponent<InputCharacterLimit>();
  // Counted before the query, so this error comes from adding the component to an object without a
  // field. The query then returns an empty string.
  EXPECT_EQ(CountLines(platform::LogType::Error, "input field is null!!!"), 1);
  EXPECT_EQ(limit->GetCodingResult(Rule::UTF8), "");
}

TEST_F(InputWidgetsTest, TheExtendedFieldReportsSelection) {
  auto* field = MakeField<CorvinaGame::ExInputField>("Ex", {0, 0});
  Lua().SetGlobal("field", field);
  Run("log = '' field.onSelect = function() log = log .. 's' end field.onDeSelect = function() log = log .. 'd' end");
  Touch({kCx, kCy});
  EXPECT_TRUE(field->isFocused()) << "the field's own handling runs first";
  // Both handlers must cope with a nil event. The touch gave the first "s", so one deselect and
  // one select make "sds".
  Run("field:OnDeselect(nil) field:OnSelect(nil)");
  EXPECT_EQ(Global<std::string>("log"), "sds");
}

TEST_F(InputWidgetsTest, ThePressCheckerWalksItsItemsAsTheyWere) {
  MakeImage(canvas, "A", {0, 0}, {200, 200});
  MakeImage(canvas, "B", {0, 0}, {100, 100});
  MakeImage(canvas, "Ignore", {300, 0}, {100, 100});
  MakeImage(canvas, "Wide", {400, 0}, {500, 100});
  // A's callback changes the list while the checker walks it: it removes B, which has not had its
  // turn, and adds a new item on A's own rectangle. The ids are Lua globals, so the callback finds
  // idB although B is registered after it.
  Run("checker = UIInputChecker.Instance "
      "local function rect(name) return SceneObject.Find('Canvas/' .. name).transform end "
      "calls = '' "
      "idB = nil "
      "idA = checker:RegisterCheck(rect('A'), nil, function() calls = calls .. 'A' checker:UnregisterCheck(idB) "
      "  checker:RegisterCheck(rect('A'), nil, function() calls = calls .. 'late' end, nil) end, nil) "
      "idB = checker:RegisterCheck(rect('B'), nil, function() calls = calls .. 'B' end, nil) "
      "idW = checker:RegisterCheck(rect('Wide'), nil, function() calls = calls .. 'W' end, rect('Ignore'))");
  EXPECT_TRUE(console.Contains("+++add input checker , cur count = 3"));
  Press({kCx, kCy});
  EXPECT_EQ(Global<std::string>("calls"), "A") << "B was unregistered during the pass, the late one waits";
  Run("checker:UnregisterCheck(idA) calls = ''");
  // Inside A's rectangle, which reaches 100 from the centre, and left of Wide, which starts at
  // 150. With A's own item gone, the late item is the one that answers.
  Press({kCx + 50, kCy + 50});
  EXPECT_EQ(Global<std::string>("calls"), "late");
  Run("calls = ''");
  // Wide covers offsets 150 to 650 and Ignore 250 to 350. At 300 the press hits both and is
  // swallowed; at 420 it hits Wide alone.
  Press({kCx + 300, kCy});
  EXPECT_EQ(Global<std::string>("calls"), "") << "inside the ignored rectangle";
  Press({kCx + 420, kCy});
  EXPECT_EQ(Global<std::string>("calls"), "W");
  // Removing A has already logged a count of 2. Clearing the console makes sure the line checked
  // next comes from the unknown id.
  console.Clear();
  // An unknown id removes nothing: the late item and Wide remain. The highest id stays at 4 after
  // four registrations, so removals do not give ids back.
  Run("checker:UnregisterCheck(999) assert(checker.maxId == 4)");
  EXPECT_TRUE(console.Contains("---remote input checker , cur count = 2"));
  EXPECT_EQ(UIInputChecker::Instance(), UIInputChecker::instance.Get()) << "one instance";
}

TEST_F(InputWidgetsTest, TheTipClosesOnATouchOutsideIt) {
  platform::Image* tip = MakeImage(canvas, "Tip", {0, 0}, {200, 200});
  MakeImage(&tip->sceneObject(), "Child", {50, 50}, {40, 40});
  MakeImage(canvas, "Other", {500, 0}, {100, 100});
  auto* checker = tip->sceneObject().AddComponent<UITipChecker>();
  // Lets the new objects live through one frame before the first touch.
  Frames(1);
  Lua().SetGlobal("tip", checker);
  struct Row {
    const char* what;
    Vector2 at;
    bool withHandler;
    bool open;
    int handled;
  };
  // A touch counts as outside when it lands on an element that is neither the tip nor below it. At
  // (10, 10) there is no element at all, so the tip stays open. A handler replaces the closing: it
  // is called once and the tip remains active.
  const Row rows[] = {
      {"on the tip", {kCx, kCy}, false, true, 0},
      {"on a child of it", {kCx + 50, kCy + 50}, false, true, 0},
      {"on nothing", {10, 10}, false, true, 0},
      {"outside, with a handler", {kCx + 500, kCy}, true, true, 1},
      {"outside, without one", {kCx + 500, kCy}, false, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Rows share one tip, and a row may have closed it, so it is opened again. The callback is set
    // anew as well, or a handler from an earlier row would keep the tip open.
    tip->sceneObject().SetActive(true);
    Run(row.withHandler ? "handled = 0 tip:SetCallback(function() handled = handled + 1 end)"
                        : "handled = 0 tip:SetCallback(nil)");
    Touch(row.at);
    EXPECT_EQ(tip->sceneObject().activeSelf(), row.open);
    EXPECT_EQ(Global<int>("handled"), row.handled);
  }
  tip->sceneObject().SetActive(true);
  // The last row left no handler, so this same touch would close the tip if checking were still
  // on.
  Run("tip:SetRaycastEnable(false)");
  Touch({kCx + 500, kCy});
  EXPECT_TRUE(tip->sceneObject().activeSelf()) << "switched off";
}

}  // namespace
}  // namespace fv::test

// The typewriter driven from Lua as the scripts drive it: localized paragraphs whose keys
// hold {n} and {s}, typed frame by frame at the rising rate, the automatic advance, clicks
// while typing and while waiting, the extra click, a reset during the wait, an emoji at
// the cut, and paragraph JSON that is refused.

#include "presentation/widgets/type_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/hub/logic_context.h"
#include "app/localization/localization.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::TypeWriter;

constexpr const char* kExtraClick = "TypeWriter: Extra click may cause errors!!!!";

// Localization and LogicContext are singletons that outlive a test, so the constructor installs a
// small text table and the destructor takes it out again and resets both.
class TypeWriterTest : public WidgetsFixture {
 protected:
  TypeWriterTest() {
    Localization::SetTextTableLookup([](const std::string& name) -> std::optional<std::string> {
      if (name != "story") return std::nullopt;
      // The tokens become characters when a text is shown: {n} a line break and {s} a space, so
      // "go" reads "Go on". The lookup has to be in place before LoadFile asks for "story".
      return std::string("hello=Hi{n}there\ngo=Go{s}on\nemoji=a\U0001F600bc\nA=A\nB=B\n");
    });
    Localization::Instance()->Init();
    Localization::Instance()->LoadFile("story");
    platform::SceneObject* story = MakeRect(MakeCanvas(), "Story", {0, 0}, {800, 200});
    text = story->AddComponent<platform::Text>();
    writer = story->AddComponent<TypeWriter>();
    Frames(1);
    Lua().SetGlobal("writer", writer);
  }
  ~TypeWriterTest() override {
    Localization::SetTextTableLookup(nullptr);
    Localization::Instance()->Init();
    LogicContext::SetPlayerNameSink(nullptr);
    LogicContext::Instance()->Destroy();
  }

  // Paragraph JSON from (key, delay) pairs, set from Lua.
  void Set(const std::vector<std::pair<std::string, float>>& paragraphs) {
    // Keys are pasted into the JSON unescaped, so they must not hold quotes or backslashes. The
    // result reaches Lua as a global, which avoids quoting it a second time inside the script.
    std::string json = "{\"paragraphs\": [";
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      json += std::string(i ? "," : "") + "{\"TextKey\": \"" + paragraphs[i].first +
              "\", \"LetterDelay\": 0.05, \"AutoNextDelay\": " + std::to_string(paragraphs[i].second) + "}";
    }
    json += "]}";
    Lua().SetGlobal("json", json);
    Run("writer:SetParagraphs(json, {})");
  }
  // Asks through the Lua binding, so the binding is tested along with the state.
  bool Finished() {
    Run("finished = writer:IsFinished()");
    return Global<bool>("finished");
  }
  std::string Shown() const { return text->text(); }

  platform::Text* text = nullptr;
  TypeWriter* writer = nullptr;
};

TEST_F(TypeWriterTest, TypesFrameByFrameThenAdvancesByItself) {
  Set({{"hello", 1}, {"go", 0}});
  // "Hi\nthere" is 8 units: 2, 5, then all of it; the frame after, typing ends.
  const std::vector<std::string> frames = {"Hi", "Hi\nth", "Hi\nthere", "Hi\nthere"};
  // The first entry is checked before any frame runs, since SetParagraphs already shows the first
  // units. The loop then runs three frames for the other three entries.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(Shown(), frames[i]);
    if (i + 1 < frames.size()) Frames(1);
  }
  EXPECT_FALSE(writer->isInAnimation);
  EXPECT_TRUE(writer->isInWaiting);
  Run("assert(writer:HasNext() and not writer:IsFinished())");
  int waited = 0;
  // The count should be 60, the paragraph's delay of 1 s in frames; the limit of 200 only keeps a
  // wait that never ends from hanging the test.
  while (writer->isInWaiting && waited < 200) {
    Frames(1);
    ++waited;
  }
  EXPECT_EQ(waited, 60) << "one second at 60 frames a second";
  EXPECT_EQ(Shown(), "Hi\nthereGo") << "the first paragraph stays in front";
  Frames(1);
  // "Go on" is 5 units: 2 appeared in the frame that ended the wait, and the next cut, at 5, shows
  // the rest. As the last paragraph it needs no wait, so one more frame finishes the text.
  EXPECT_EQ(Shown(), "Hi\nthereGo on");
  EXPECT_FALSE(Finished()) << "typing ends a frame after the whole paragraph is shown";
  Frames(1);
  EXPECT_TRUE(Finished());
  Run("writer:HandleClick()");
  EXPECT_EQ(CountLines(platform::LogType::Error, kExtraClick), 0) << "a finished text takes clicks silently";
}

TEST_F(TypeWriterTest, ClicksCompleteTheParagraphAndSkipTheWait) {
  // The second call replaces the first while "A" is still set up; none of the old paragraphs may
  // turn up in the text later.
  Set({{"A", 1}, {"B", 0}});
  Set({{"hello", 1}, {"go", 0}});
  Frames(1);
  ASSERT_EQ(Shown(), "Hi\nth");
  // A click means different things by state: while typing it shows the whole paragraph and starts
  // the wait, while waiting it starts the next paragraph at once, and on the last paragraph it
  // finishes the text without the extra frame.
  Run("writer:HandleClick()");
  EXPECT_EQ(Shown(), "Hi\nthere");
  EXPECT_TRUE(writer->isInWaiting);
  Run("writer:HandleClick()");
  EXPECT_FALSE(writer->isInWaiting);
  EXPECT_EQ(Shown(), "Hi\nthereGo");
  Run("writer:HandleClick()");
  EXPECT_EQ(Shown(), "Hi\nthereGo on") << "each paragraph once";
  EXPECT_TRUE(Finished());
  // Two seconds is longer than the skipped wait of one, so a timer still running would show itself
  // by adding text.
  Frames(120);
  EXPECT_EQ(Shown(), "Hi\nthereGo on");
}

TEST_F(TypeWriterTest, AParagraphWithoutDelayWaitsForNothingAndAClickThereIsExtra) {
  // With a delay of 0 and another paragraph to come, the writer is neither typing, waiting nor
  // finished. A click in that state is logged as extra and does not move on, so paragraphIndex
  // stays 0.
  Set({{"A", 0}, {"B", 0}});
  Frames(3);
  EXPECT_EQ(Shown(), "A");
  EXPECT_FALSE(Finished());
  Run("writer:HandleClick()");
  EXPECT_EQ(CountLines(platform::LogType::Error, kExtraClick), 1);
  EXPECT_EQ(Shown(), "A");
  EXPECT_EQ(writer->paragraphIndex, 0);
}

TEST_F(TypeWriterTest, AResetDuringTheWaitFinishesAndStaysQuiet) {
  Set({{"hello", 1}, {"go", 0}});
  Run("writer:HandleClick()");
  ASSERT_TRUE(writer->isInWaiting);
  Run("writer:ResetParams()");
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Shown(), "");
  // After a reset a click counts as extra and is logged, unlike a click on a text that was typed
  // to its end.
  Run("writer:HandleClick()");
  EXPECT_EQ(CountLines(platform::LogType::Error, kExtraClick), 1);
  Frames(120);
  EXPECT_EQ(Shown(), "") << "the wait was stopped with the reset";
  EXPECT_TRUE(Finished());
}

TEST_F(TypeWriterTest, DestroyStopsTheTypingAndKeepsTheObject) {
  Set({{"hello", 1}, {"go", 0}});
  Run("writer:Destroy()");
  Frames(5);
  // Only the units shown at once by SetParagraphs remain: Destroy ends the typing but neither
  // clears the text nor removes the scene object.
  EXPECT_EQ(Shown(), "Hi");
  EXPECT_FALSE(writer->sceneObject().IsDestroyPending());
}

TEST_F(TypeWriterTest, NeverShowsHalfAnEmoji) {
  Set({{"emoji", 0}});
  // Cuts count UTF-16 units, and the emoji takes two, so the text has 1 + 2 + 2 = 5. The first
  // cut, at 2, falls between the emoji's halves and is moved back to 1; the next, at 5, shows
  // everything.
  EXPECT_EQ(Shown(), "a") << "a cut inside the pair shows one unit less";
  Frames(1);
  EXPECT_EQ(Shown(), "a\U0001F600bc");
}

TEST_F(TypeWriterTest, RefusedParagraphJsonLeavesNothingToType) {
  // Four ways to have no paragraphs: no JSON at all, a root that is an array, a missing list and
  // an empty one. Each logs one error and leaves a text that counts as finished.
  const char* rows[] = {"not json", "[1, 2]", "{}", "{\"paragraphs\": []}"};
  for (const char* json : rows) {
    SCOPED_TRACE(json);
    console.Clear();
    Lua().SetGlobal("json", std::string(json));
    Run("writer:SetParagraphs(json)");
    EXPECT_EQ(CountLines(platform::LogType::Error, "TypeWriter.SetParagraphs"), 1);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(Finished());
    Run("writer:HandleClick()");
    EXPECT_EQ(CountLines(platform::LogType::Error, kExtraClick), 1);
  }
}

TEST(ParagraphList, ReadsTheRecordsAndIgnoresOtherKeys) {
  auto list = CorvinaGame::ParagraphList::Deserialize(
      R"({"paragraphs": [{"TextKey": "k", "LetterDelay": 0.5, "AutoNextDelay": 2, "x": 1}, {"TextKey": 3}]})");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Get(0)->TextKey, "k");
  EXPECT_FLOAT_EQ(list->Get(0)->LetterDelay, 0.5f);
  EXPECT_FLOAT_EQ(list->Get(0)->AutoNextDelay, 2);
  EXPECT_EQ(list->Get(1)->TextKey, "") << "a value of another type keeps the default";
  // An index past the end gives null rather than an error, so callers have to check it.
  EXPECT_EQ(list->Get(2), nullptr);
}

}  // namespace
}  // namespace fv::test

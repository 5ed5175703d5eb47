// The objects half of the scripts' GameUtil facade: the keyed input blocker on the virtual
// clock, text fitting against real font metrics, the transform setters, canvases, render
// textures lent to the interface, materials, the device members, and the script binding
// (including IsNull on destroyed objects).

#include "app/scenes/game_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "engine/containers/script_containers_lua.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/legacy_animation.h"
#include "platform/core/input.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/utf8_validate.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::GameUtil;
using platform::LogType;
using platform::Quaternion;
using platform::SceneObject;
using platform::Vector3;

// Quarter-second frames with the hub's scheduler on the engine root.
class GameUtilObjectsTest : public AppFixture {
 protected:
  // The base fixture comes first because the scheduler is attached to its root. GameUtil's static
  // members are then emptied, so that a test does not start with keys, a canvas or textures left
  // by the one before.
  void SetUp() override {
    AppFixture::SetUp();
    ResetStatics();
    MainApplication::scheduler = root->AddComponent<Scheduler>();
  }
  // Undoes SetUp in the opposite direction: GameUtil's statics and the scheduler pointer are
  // dropped before the base fixture takes its objects down, so no static is left naming a
  // component of this test's root. The texture pool is reset as well because tests compare
  // temporaryCount() with absolute numbers.
  void TearDown() override {
    ResetStatics();
    MainApplication::scheduler = nullptr;
    platform::RenderTexture::ResetPool();
    AppFixture::TearDown();
  }
  // The texture list is replaced rather than cleared, so a holder of the previous shared list does
  // not see textures lent in a later test. The counter goes back to 0 because one test expects an
  // exact value from it.
  static void ResetStatics() {
    GameUtil::lockedKeys.clear();
    GameUtil::BLOCK_CANVAS = nullptr;
    GameUtil::RtxCacheList = std::make_shared<UObjectList>();
    GameUtil::RenderTextureCounter = 0;
  }
  // The canvas is made on demand and can be destroyed with its scene, so a null handle counts as
  // hidden. Only the object's own active flag is read.
  static bool Shown() {
    SceneObject* c = GameUtil::BLOCK_CANVAS.Get();
    return c && c->activeSelf();
  }
  // Error lines add up until console.Clear() is called, so a test that expects a growing count
  // relies on the order of its failing calls.
  std::vector<std::string> Errors() const { return console.Messages(LogType::Error); }
};

// ---- input blocker ---------------------------------------------------------------------------

// Each row is a script of holds, releases and frames; after every step the blocker's
// visibility and IsBlockAllActive are checked.
TEST_F(GameUtilObjectsTest, BlockAllKeyScenariosOnTheVirtualClock) {
  // One step of a row: either a BlockAll call or a run of frames, followed by the state expected
  // right after it.
  struct Op {
    float duration;  // a BlockAll, unless frames > 0
    // Not used by a step that runs frames.
    const char* key;
    // Above 0 the step advances this many frames and ignores duration and key; at 0 it is a
    // BlockAll call.
    int frames;
    bool shown;
    bool active;
  };
  auto Block = [](float d, const char* k, bool shown, bool active) { return Op{d, k, 0, shown, active}; };
  auto Frames = [](int n, bool shown, bool active) { return Op{0, "", n, shown, active}; };
  struct Row {
    const char* what;
    std::vector<Op> ops;
  };
  // Durations read as follows: a positive one holds the key for that many seconds, -1 holds it
  // until released, and 0 releases it. With four frames to a second, the "3 s then 1 s" row is
  // still shown after 3 frames (0.75 s), hides on the 4th (1 s), and the 12 further frames reach 4
  // s, past the point where the replaced 3 s timer would have fired. In the first row the 2 + 12
  // frames make 3.5 s, which is past the cancelled 2 s timer.
  const std::vector<Row> rows = {
      {"2 s under A, then 0 under A early: hidden at once, the cancelled timer never runs",
       {Block(2, "A", true, true), Frames(2, true, true), Block(0, "A", false, false),
        // A held for good now: had the old timer run it would have released A.
        Block(-1, "A", true, true), Frames(12, true, true)}},
      {"-1 under A, then 1 s under B: A still holds after B's second",
       {Block(-1, "A", true, true), Block(1, "B", true, true), Frames(4, true, true), Block(0, "A", false, false)}},
      {"3 s then 1 s under A: hides after 1 s, not 3",
       {Block(3, "A", true, true), Block(1, "A", true, true), Frames(3, true, true), Frames(1, false, false),
        Frames(12, false, false)}},
      {"-1 twice under A, then 0 once: hidden",
       {Block(-1, "A", true, true), Block(-1, "A", true, true), Block(0, "A", false, false)}},
      {"-0.5 holds with a timer released on the next timer pass",
       {Block(-0.5f, "A", true, true), Frames(1, false, false)}},
      {"a release of a key that holds nothing leaves the others",
       {Block(-1, "A", true, true), Block(0, "B", true, true), Block(0, "A", false, false)}},
      {"two timed keys: shown until the later one fires",
       {Block(1, "A", true, true), Block(2, "B", true, true), Frames(4, true, true), Frames(4, false, false)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Confirms that no key was carried over from the row before.
    EXPECT_FALSE(GameUtil::IsBlockAllActive());
    int step = 0;
    for (const Op& op : row.ops) {
      SCOPED_TRACE("step " + std::to_string(step++));
      if (op.frames > 0) {
        Step(op.frames);
      } else {
        GameUtil::BlockAll(op.duration, op.key);
      }
      // Visibility and keys are checked separately because they are separate state: the canvas
      // could stay up with no key held, or be hidden while one still is.
      EXPECT_EQ(Shown(), op.shown);
      EXPECT_EQ(GameUtil::IsBlockAllActive(), op.active);
    }
    // The rows share one fixture, so keys are emptied by hand. The canvas itself is not hidden
    // here, which does no harm because each row opens with a hold that expects it shown.
    GameUtil::lockedKeys.clear();
    // Rows reuse the names A and B, so a timer still pending from one row could release the same
    // key in the next.
    MainApplication::scheduler->Clear();
  }
  EXPECT_TRUE(Errors().empty());
}

// Checks how the blocker is built after the first hold, then that a second call reuses the same
// object and reorders it.
TEST_F(GameUtilObjectsTest, TheBlockerIsATransparentFullScreenTargetOnTopMadeOnce) {
  // Made before the canvas so that it can be moved behind the canvas later and force the next call
  // to reorder the roots.
  SceneObject* other = SceneObject::Create("later root");
  GameUtil::BlockAll(-1, "A");
  SceneObject* canvas = GameUtil::BLOCK_CANVAS.Get();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->name(), "BLOCK_CANVAS");
  auto* c = canvas->GetComponent<platform::Canvas>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->renderMode(), platform::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(c->sortingLayerName(), "UI_EFFECT");
  EXPECT_EQ(c->planeDistance(), 1.0f);
  EXPECT_NE(canvas->GetComponent<platform::CanvasScaler>(), nullptr);
  EXPECT_NE(canvas->GetComponent<platform::GraphicRaycaster>(), nullptr);
  ASSERT_EQ(canvas->childCount(), 1u);
  SceneObject* mask = canvas->GetChild(0);
  EXPECT_EQ(mask->name(), "BLOCK_MASK");
  auto* image = mask->GetComponent<platform::Image>();
  ASSERT_NE(image, nullptr);
  // Zero alpha keeps the mask invisible, while the raycast target flag below is what makes it
  // catch input.
  EXPECT_EQ(image->color().a, 0.0f);
  EXPECT_TRUE(image->raycastTarget());
  auto* rt = dynamic_cast<platform::RectTransform*>(&mask->transform());
  ASSERT_NE(rt, nullptr);
  // Anchors at (0, 0) and (1, 1) stretch the mask over its parent, so the sizeDelta of 100 is an
  // amount added to the parent's size in each direction and not the size of the mask.
  EXPECT_EQ(rt->anchorMin(), platform::Vector2(0, 0));
  EXPECT_EQ(rt->anchorMax(), platform::Vector2(1, 1));
  EXPECT_EQ(rt->sizeDelta(), platform::Vector2(100, 100));

  // Later calls reuse it and bring it to the front again.
  other->SetAsLastSibling();
  // Even a release that leaves no key held brings the canvas to the front, so the reordering does
  // not depend on the blocker being shown.
  GameUtil::BlockAll(0, "A");
  EXPECT_EQ(GameUtil::BLOCK_CANVAS.Get(), canvas);
  // The other root was last just before the call, so an index one higher than its own makes the
  // canvas the last root.
  EXPECT_EQ(canvas->GetSiblingIndex(), other->GetSiblingIndex() + 1);
}

// Keys outlive a scene change; the canvas goes with its scene, and a timer that fires after
// that only updates the keys.
TEST_F(GameUtilObjectsTest, KeysOutliveTheCanvasAndALateTimerOnlyUpdatesTheKeys) {
  // The scene is registered with an empty builder; all the test needs from it is that loading it
  // replaces the current scene.
  platform::SceneManager::RegisterScene("next", [](platform::Scene&) {});
  GameUtil::BlockAll(-1, "held");
  GameUtil::BlockAll(1, "timed");
  platform::SceneManager::LoadSceneAsync("next");
  // Two frames are half a second: enough for the load to finish, but short of the 1 s timer, so
  // both keys are still held when the canvas is gone.
  Step(2);
  // The handle tests false once its object is destroyed, so BlockAll can tell that it has to build
  // a new canvas.
  EXPECT_FALSE(GameUtil::BLOCK_CANVAS);
  EXPECT_TRUE(GameUtil::IsBlockAllActive());
  // Brings the total to 6 frames, or 1.5 s, which is past the 1 s timer.
  Step(4);  // "timed" fires with no canvas
  // A release erases the entry instead of leaving a zero behind, which is why count() is used
  // here.
  EXPECT_EQ(GameUtil::lockedKeys.count("timed"), 0u);
  EXPECT_EQ(GameUtil::lockedKeys.count("held"), 1u);
  GameUtil::BlockAll(0, "held");  // a new canvas, hidden at once
  ASSERT_TRUE(GameUtil::BLOCK_CANVAS);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(GameUtil::IsBlockAllActive());
  // The scene registry is static, so the entry is taken out again before other tests run.
  platform::SceneManager::UnregisterScene("next");
}

TEST_F(GameUtilObjectsTest, ANaNDurationIsRefusedWithAnErrorLine) {
  // The refusal has to come before any state changes: neither a key nor a canvas may exist
  // afterwards. NaN compares false with everything, so it would slip past plain tests for a
  // positive, zero or negative duration.
  GameUtil::BlockAll(std::numeric_limits<float>::quiet_NaN(), "A");
  EXPECT_FALSE(GameUtil::IsBlockAllActive());
  EXPECT_FALSE(GameUtil::BLOCK_CANVAS);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("NaN"), std::string::npos);
}

TEST_F(GameUtilObjectsTest, AScriptHoldsTheBlockerUnderTwoKeysAndStepsFrames) {
  platform::LuaEnv env;
  GameUtil::Bind(env);
  // The results are assigned without "local", which makes them globals that GetGlobal can read
  // afterwards. The local G ends with its chunk, so the second script has to declare it again.
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    G.BlockAll(-1, "tutorial")
    G.BlockAll(0.5, "popup")
    G.BlockAll(-1)          -- a missing key is the empty key ...
    G.BlockAll(0, "")       -- ... so this releases it
    before = G.IsBlockAllActive()
  )").ok);
  // Two quarter-second frames are exactly the 0.5 s that "popup" was held for; "tutorial" has no
  // timer and keeps the blocker up.
  Step(2);  // "popup" released
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    afterPopup = G.IsBlockAllActive()
    G.BlockAll(0, "tutorial")
    afterAll = G.IsBlockAllActive()
  )").ok);
  EXPECT_EQ(env.GetGlobal<bool>("before"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("afterPopup"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("afterAll"), std::optional<bool>(false));
  EXPECT_FALSE(Shown());
}

// ---- texts -------------------------------------------------------------------------------------

class GameUtilTextTest : public GameUtilObjectsTest {
 protected:
  // Makes a label on its own object with a rectangle of the given width and a height of 30. The
  // width matters to tests that let the fitting code read the limit from the rectangle; the height
  // lets them see that only the width is changed.
  platform::Text* MakeText(float width, int size = 20) {
    SceneObject* go = SceneObject::Create("label");
    auto& rt = platform::RectTransform::Of(*go);
    rt.set_sizeDelta({width, 30});
    auto* text = go->AddComponent<platform::Text>();
    text->set_fontSize(size);
    return text;
  }
  // The unrounded advance of one character in the default font. Expected widths are built from it
  // instead of fixed numbers, so the tests hold for whatever metrics the font has.
  static float Adv(char32_t c, int size = 20) { return platform::Font::Default()->Advance(c, size); }
};

TEST_F(GameUtilTextTest, FitTextContentSizeMeasuresNoBreakSpacesAndKeepsTheText) {
  platform::Text* text = MakeText(500);
  text->set_text("a b");
  // The sum uses the advance of the no-break space where the text has an ordinary one, as the
  // measuring does; the label's own string must still be "a b" afterwards.
  const float expected = Adv(U'a') + Adv(U'\u00A0') + Adv(U'b');
  EXPECT_FLOAT_EQ(GameUtil::FitTextContentSize(text), expected);
  EXPECT_EQ(text->text(), "a b");
  // The measured width is also written to the rectangle, and its height of 30 stays as it was.
  EXPECT_EQ(text->rectTransform()->sizeDelta(), platform::Vector2(expected, 30));

  // Limited to the screen width less 20 pixels.
  platform::Screen::SetResolution(60, 40);
  text->set_text("wide wide wide wide");
  // The screen is 60 wide, so the limit is 60 - 20 = 40, and this text is far wider than that at
  // size 20.
  EXPECT_FLOAT_EQ(GameUtil::FitTextContentSize(text, true), 40.0f);
  // A null text measures 0 instead of failing.
  EXPECT_EQ(GameUtil::FitTextContentSize(nullptr), 0.0f);
}

TEST_F(GameUtilTextTest, ShowLimitStringWithDotsCutsAtCodePoints) {
  // Each dot's advance is rounded before it is multiplied. This can differ from three unrounded
  // advances, so the rows that expect an exact cut take the larger of the two and add 0.5 of
  // slack, which keeps rounding from moving the cut by a character.
  const float dots = 3 * std::round(Adv(U'.'));
  struct Row {
    const char* what;
    std::string content;
    float width;
    std::string expected;  // empty: check only the form of the cut
  };
  // In the third row the width has room for a, b, c and the dots but not for d as well, so the
  // result is "abc...". The literal with bad bytes is written in two pieces because a hex escape
  // takes in every hex digit after it, and the following "c" would otherwise become part of \xfe.
  const std::vector<Row> rows = {
      {"fits: spaces become no-break spaces", "ab cd", 1000, "ab\u00A0cd"},
      {"the first character alone overflows", "abcdef", 1, "..."},
      {"cut before the character that no longer leaves room for the dots", "abcdefgh",
       Adv('a') + Adv('b') + Adv('c') + std::max(dots, 3 * Adv(U'.')) + 0.5f, "abc..."},
      {"Chinese text cuts between characters", "\u4e2d\u6587\u5b57\u7b26\u4e32\u6d4b\u8bd5\u6587\u672c",
       3 * Adv(U'\u4e2d') + dots + 1, ""},
      {"characters above U+FFFF are never split", "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605", 40,
       ""},
      {"an ill-formed byte is a character of its own", std::string("ab\xff\xfe" "cdefghijkl"), 3 * Adv('a') + dots, ""},
      // Rich-text size tags make the laid-out line far wider than the walk's advances: the
      // walk finds no cut and characters go from the end until the text fits.
      {"no cut found by the walk", "<size=200>W</size>", 150, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::Text* text = MakeText(100);
    GameUtil::ShowLimitStringWithDots(text, row.content, row.width);
    const std::string shown = text->text();
    // The result must be well-formed UTF-8, except in the row whose content has a 0xff byte, since
    // that byte may be carried into the kept part.
    EXPECT_TRUE(platform::IsValidUtf8(shown.data(), shown.size()) || row.content.find('\xff') != std::string::npos)
        << shown;
    // Rows with an exact result skip the checks of form below. The row that fits could not pass
    // them, as it has no dots and its space has been replaced.
    if (!row.expected.empty()) {
      EXPECT_EQ(shown, row.expected);
      continue;
    }
    // Guards the subtraction that follows: size() is unsigned, so size() - 3 would wrap to a huge
    // number for a shorter string.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    // The kept part can be compared byte for byte because the rows that get here contain no
    // spaces, so no space has been exchanged for a no-break one.
    EXPECT_EQ(row.content.compare(0, kept.size(), kept), 0) << "a prefix of the content";
    // With nothing cut off there is no next byte to look at, and with nothing kept there is no
    // sequence the cut could have split.
    if (kept.size() < row.content.size() && !kept.empty()) {
      // The cut is at a code point boundary of the content.
      const unsigned char next = static_cast<unsigned char>(row.content[kept.size()]);
      // Continuation bytes in UTF-8 have the form 10xxxxxx. A next byte of 0xE4 gives 0xC0 and
      // passes, as it starts a character; 0xB8 gives 0x80 and shows that the cut fell inside one.
      EXPECT_NE(next & 0xC0, 0x80) << "cut inside a sequence";
    }
    // The width is measured with the dots included; the 0.01 only absorbs float error.
    EXPECT_LE(text->preferredWidth(), row.width + 0.01f);
  }
}

TEST_F(GameUtilTextTest, ANegativeWidthIsTheRectanglesWidth) {
  // The rectangle has room for a, b and the dots in either rounding, plus 0.5. The call below
  // leaves the width out, so the default applies and the limit comes from this rectangle, giving
  // "ab...".
  platform::Text* text = MakeText(Adv('a') + Adv('b') + std::max(3 * std::round(Adv(U'.')), 3 * Adv(U'.')) + 0.5f);
  GameUtil::ShowLimitStringWithDots(text, "abcdefgh");
  EXPECT_EQ(text->text(), "ab...");
}

TEST_F(GameUtilTextTest, CharCountCountsTextElements) {
  struct Row {
    const char* what;
    std::string s;
    int expected;
  };
  // A combining mark joins the element before it, so "e", U+0301, "x" gives 2, while a mark at the
  // very start has nothing to join and counts as one. Bytes that do not decode count singly: E4 B8
  // lacks its third byte and gives 2. The literal around \xff is split because the "b" after it
  // would be read as another hex digit.
  const std::vector<Row> rows = {
      {"empty", "", 0},
      {"ASCII", "abc", 3},
      {"a base with a combining acute (Mn)", "e\u0301x", 2},
      {"a base with two marks", "a\u0301\u0323", 1},
      {"a spacing mark (Mc) joins its base", "\u0915\u093e", 1},
      {"an enclosing mark (Me) joins its base", "1\u20dd", 1},
      {"a code point above U+FFFF is one", "\U0001F600\U0001F601", 2},
      {"Chinese", "\u4e2d\u6587", 2},
      {"an ill-formed byte counts one", std::string("a\xff" "b"), 3},
      {"a mark with no base counts one", "\u0301a", 2},
      {"a truncated sequence is one per byte", std::string("\xe4\xb8"), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(GameUtil::GetLocalizationCharCount(row.s), row.expected);
  }
}

// ---- transform setters ---------------------------------------------------------------------

// One object under a moved, turned parent, so local and world values differ; each row acts
// on a fresh copy and checks what it changed and what it kept.
TEST_F(GameUtilObjectsTest, TransformSettersAsOneTable) {
  // One setter call with its check; the parts are kept as functions so that calls with different
  // arguments fit in one table.
  struct Row {
    const char* what;
    std::function<void(SceneObject*)> act;
    // Gets the changed transform and an untouched copy, so that a row setting one world axis can
    // compare the other two with their earlier values.
    std::function<void(const platform::Transform&, const platform::Transform& before)> check;
  };
  // Compares each axis to within 0.001, because angles go through quaternions and world positions
  // through the parent's rotation, and neither comes back exact.
  auto Near = [](const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
  };
  using T = const platform::Transform&;
  // Every row starts from local position (1, 2, 3), local rotation 10 about z and scale (2, 3, 4),
  // under a parent turned 30 about z. A single-axis setter must therefore leave the other two
  // numbers standing, and the world angle before a call is 10 + 30 = 40. The check functions
  // capture Near by reference, which works because the table is used only inside this test.
  const std::vector<Row> rows = {
      {"SetLocalPosition", [](SceneObject* g) { GameUtil::SetLocalPosition(g, 4, 5, 6); },
       [&](T t, T) { Near(t.localPosition(), {4, 5, 6}); }},
      {"SetPosition", [](SceneObject* g) { GameUtil::SetPosition(g, 11, 22, 33); },
       [&](T t, T) { Near(t.position(), {11, 22, 33}); }},
      {"SetLocalPositionZero", [](SceneObject* g) { GameUtil::SetLocalPositionZero(g); },
       [&](T t, T) { Near(t.localPosition(), {0, 0, 0}); }},
      {"SetPositionZero", [](SceneObject* g) { GameUtil::SetPositionZero(g); },
       [&](T t, T) { Near(t.position(), {0, 0, 0}); }},
      {"SetLocalPositionX", [](SceneObject* g) { GameUtil::SetLocalPositionX(g, 9); },
       [&](T t, T) { Near(t.localPosition(), {9, 2, 3}); }},
      {"SetLocalPositionY", [](SceneObject* g) { GameUtil::SetLocalPositionY(g, 9); },
       [&](T t, T) { Near(t.localPosition(), {1, 9, 3}); }},
      {"SetLocalPositionZ", [](SceneObject* g) { GameUtil::SetLocalPositionZ(g, 9); },
       [&](T t, T) { Near(t.localPosition(), {1, 2, 9}); }},
      {"SetPositionX", [](SceneObject* g) { GameUtil::SetPositionX(g, 7); },
       [&](T t, T b) { Near(t.position(), {7, b.position().y, b.position().z}); }},
      {"SetPositionY", [](SceneObject* g) { GameUtil::SetPositionY(g, 7); },
       [&](T t, T b) { Near(t.position(), {b.position().x, 7, b.position().z}); }},
      {"SetPositionZ", [](SceneObject* g) { GameUtil::SetPositionZ(g, 7); },
       [&](T t, T b) { Near(t.position(), {b.position().x, b.position().y, 7}); }},
      {"MoveLocalPositionX", [](SceneObject* g) { GameUtil::MoveLocalPositionX(g, 2.5f); },
       [&](T t, T) { Near(t.localPosition(), {3.5f, 2, 3}); }},
      {"SetLocalRotation hands the quaternion over", [](SceneObject* g) { GameUtil::SetLocalRotation(g, 0, 0, 0.6f, 0.8f); },
       [&](T t, T) { Near(t.localEulerAngles(), Quaternion(0, 0, 0.6f, 0.8f).eulerAngles()); }},
      {"SetRotation", [](SceneObject* g) { GameUtil::SetRotation(g, 0, 0, 0, 1); },
       [&](T t, T) { Near(t.eulerAngles(), {0, 0, 0}); }},
      {"SetEulerAngles", [](SceneObject* g) { GameUtil::SetEulerAngles(g, 0, 0, 45); },
       [&](T t, T) { Near(t.eulerAngles(), {0, 0, 45}); }},
      {"SetLocalEulerAnglesZero", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesZero(g); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 0, 0}); }},
      {"SetLocalEulerAnglesX", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesX(g, 20); },
       [&](T t, T) { Near(t.localEulerAngles(), {20, 0, 10}); }},
      {"SetLocalEulerAnglesY", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesY(g, 20); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 20, 10}); }},
      {"SetLocalEulerAnglesZ", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesZ(g, 20); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 0, 20}); }},
      {"SetLocalEulerAnglesX_Add", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesX_Add(g, 5); },
       [&](T t, T) { Near(t.localEulerAngles(), {5, 0, 10}); }},
      {"SetLocalEulerAnglesY_Add", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesY_Add(g, 5); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 5, 10}); }},
      {"SetLocalEulerAnglesZ_Add on the object", [](SceneObject* g) { GameUtil::SetLocalEulerAnglesZ_Add(g, 15); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 0, 25}); }},
      {"SetLocalEulerAnglesZ_Add on a component",
       [](SceneObject* g) { GameUtil::SetLocalEulerAnglesZ_Add(&g->transform(), 15); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 0, 25}); }},
      {"SetLocalEulerAnglesZ_Add on another kind does nothing",
       [](SceneObject*) { GameUtil::SetLocalEulerAnglesZ_Add(platform::RenderTexture::Make(4, 4), 15); },
       [&](T t, T) { Near(t.localEulerAngles(), {0, 0, 10}); }},
      {"SetEulerAnglesX (world)", [](SceneObject* g) { GameUtil::SetEulerAnglesX(g, 0); },
       [&](T t, T) { Near(t.eulerAngles(), {0, 0, 40}); }},
      {"SetEulerAnglesY (world)", [](SceneObject* g) { GameUtil::SetEulerAnglesY(g, 0); },
       [&](T t, T) { Near(t.eulerAngles(), {0, 0, 40}); }},
      {"SetEulerAnglesZ (world, the parent's 30 counts)", [](SceneObject* g) { GameUtil::SetEulerAnglesZ(g, 50); },
       [&](T t, T) {
         // World 50 less the parent's 30 leaves a local angle of 20. Checking both tells a world
         // setter from one that writes the local angle.
         Near(t.eulerAngles(), {0, 0, 50});
         Near(t.localEulerAngles(), {0, 0, 20});
       }},
      {"SetEulerAnglesX_Add", [](SceneObject* g) { GameUtil::SetEulerAnglesX_Add(g, 10); },
       [&](T t, T) { Near(t.eulerAngles(), {10, 0, 40}); }},
      {"SetEulerAnglesY_Add", [](SceneObject* g) { GameUtil::SetEulerAnglesY_Add(g, 10); },
       [&](T t, T) { Near(t.eulerAngles(), {0, 10, 40}); }},
      {"SetEulerAnglesZ_Add", [](SceneObject* g) { GameUtil::SetEulerAnglesZ_Add(g, 5); },
       [&](T t, T) { Near(t.eulerAngles(), {0, 0, 45}); }},
      {"SetLocalScale", [](SceneObject* g) { GameUtil::SetLocalScale(g, 5, 6, 7); },
       [&](T t, T) { Near(t.localScale(), {5, 6, 7}); }},
      {"SetLocalScaleOne", [](SceneObject* g) { GameUtil::SetLocalScaleOne(g); },
       [&](T t, T) { Near(t.localScale(), {1, 1, 1}); }},
      {"SetLocalScaleX", [](SceneObject* g) { GameUtil::SetLocalScaleX(g, 7); },
       [&](T t, T) { Near(t.localScale(), {7, 3, 4}); }},
      {"SetLocalScaleY", [](SceneObject* g) { GameUtil::SetLocalScaleY(g, 7); },
       [&](T t, T) { Near(t.localScale(), {2, 7, 4}); }},
      {"SetLocalScaleZ", [](SceneObject* g) { GameUtil::SetLocalScaleZ(g, 7); },
       [&](T t, T) { Near(t.localScale(), {2, 3, 7}); }},
      {"a NaN value is refused by the transform", [](SceneObject* g) {
         // NaN and infinity are tried on a single axis of position and rotation; the refusal must
         // leave the whole earlier value in place, not only the axis that was named.
         GameUtil::SetLocalPositionY(g, std::numeric_limits<float>::quiet_NaN());
         GameUtil::SetLocalEulerAnglesZ(g, std::numeric_limits<float>::infinity());
       },
       [&](T t, T) {
         Near(t.localPosition(), {1, 2, 3});
         Near(t.localEulerAngles(), {0, 0, 10});
       }},
      {"a null object does nothing", [](SceneObject*) { GameUtil::SetPosition(nullptr, 1, 1, 1); },
       [&](T t, T) { Near(t.localPosition(), {1, 2, 3}); }},
  };
  // With the parent at (10, 20, 30) and turned 30 degrees, the local point (1, 2, 3) lies at about
  // (9.866, 22.232, 33) in the world. SetPositionX with 7 must keep 22.232 and 33, and those
  // differ clearly from the local 2 and 3.
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().set_position({10, 20, 30});
  parent->transform().set_eulerAngles({0, 0, 30});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SceneObject* go = SceneObject::Create("go");
    go->SetParent(parent);
    go->transform().set_localPosition({1, 2, 3});
    go->transform().set_localEulerAngles({0, 0, 10});
    go->transform().set_localScale({2, 3, 4});
    // The copy is made after the pose is set and before the setter runs, under the same parent, so
    // its local and world values are those the object had at the start.
    SceneObject* before = SceneObject::Instantiate(*go, parent);
    row.act(go);
    row.check(go->transform(), before->transform());
    // Both objects go at once, so they do not pile up under the shared parent from row to row.
    platform::Object::DestroyImmediate(go);
    platform::Object::DestroyImmediate(before);
  }
}

TEST_F(GameUtilObjectsTest, ScriptsCallTheSettersAndNilIsABadArgument) {
  platform::LuaEnv env;
  GameUtil::Bind(env);
  SceneObject* go = SceneObject::Create("go");
  SceneObject* gone = SceneObject::Create("gone");
  env.SetGlobal("go", go);
  env.SetGlobal("gone", gone);
  // Destroyed after it was handed to the script, so the global still refers to an object that no
  // longer exists; that is a different case from nil, tested further down.
  platform::Object::DestroyImmediate(gone);
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    G.SetLocalPosition(go, 1, 2, 3)
    G.MoveLocalPositionX(go, 4)
    G.SetLocalEulerAnglesZ_Add(go, 30)
    G.SetLocalScaleY(go, 2)
    G.SetPosition(gone, 1, 1, 1)   -- destroyed: nothing
    goneIsNull = gone:IsNull()
    liveIsNull = go:IsNull()
  )").ok);
  // x is the 1 that was set plus the move of 4; y and z keep their values.
  EXPECT_EQ(go->transform().localPosition(), Vector3(5, 2, 3));
  EXPECT_NEAR(go->transform().localEulerAngles().z, 30.0f, 1e-3f);
  EXPECT_EQ(go->transform().localScale(), Vector3(1, 2, 1));
  EXPECT_EQ(env.GetGlobal<bool>("goneIsNull"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("liveIsNull"), std::optional<bool>(false));

  // A destroyed object is skipped quietly, but nil is not an object at all, so the binding raises
  // an error that names the argument's position, the full function name and the expected type.
  const platform::LuaStatus nilGo = env.DoString("CorvinaGame.GameUtil.SetPositionX(nil, 1)");
  ASSERT_FALSE(nilGo.ok);
  EXPECT_NE(nilGo.message.find("bad argument #1 to 'CorvinaGame.GameUtil.SetPositionX' (SceneObject expected, got nil)"),
            std::string::npos)
      << nilGo.message;
}

// IsNull answers on every engine object once destroyed: components, assets, the object
// itself; other uses of a destroyed one still raise.
TEST_F(GameUtilObjectsTest, IsNullIsAMethodOfEveryEngineObject) {
  // GameUtil is not bound here, which shows that IsNull comes with the script environment and does
  // not depend on the facade.
  platform::LuaEnv env;
  SceneObject* go = SceneObject::Create("go");
  env.SetGlobal("go", go);
  env.SetGlobal("image", go->AddComponent<platform::Image>());
  // The texture does not belong to the object, so it is the one that must still answer false after
  // the object is destroyed.
  env.SetGlobal("rt", platform::RenderTexture::Make(8, 8));
  // The answers are joined with "or", so the result is false only if all four objects report that
  // they are alive.
  ASSERT_TRUE(env.DoString("before = go:IsNull() or image:IsNull() or rt:IsNull() or go.transform:IsNull()").ok);
  EXPECT_EQ(env.GetGlobal<bool>("before"), std::optional<bool>(false));
  // The transform is fetched while the object is alive, because reading a member of a destroyed
  // object raises an error.
  ASSERT_TRUE(env.DoString("t = go.transform").ok);
  // The image and the transform are components of this object and go with it.
  platform::Object::DestroyImmediate(go);
  ASSERT_TRUE(env.DoString("after = go:IsNull() and image:IsNull() and t:IsNull() and not rt:IsNull()").ok);
  EXPECT_EQ(env.GetGlobal<bool>("after"), std::optional<bool>(true));
  EXPECT_FALSE(env.DoString("return go.name").ok);
}

// ---- canvases and objects --------------------------------------------------------------------

TEST_F(GameUtilObjectsTest, CanvasFactories) {
  // The tagged camera has to exist before the first canvas is made, since CreateCanvas is expected
  // to attach it as the world camera.
  SceneObject* camObject = SceneObject::Create("Main Camera");
  camObject->set_tag("MainCamera");
  auto* camera = camObject->AddComponent<platform::Camera>();

  SceneObject* made = GameUtil::CreateCanvas("Hud");
  auto* canvas = made->GetComponent<platform::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->renderMode(), platform::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera(), camera);
  EXPECT_EQ(canvas->sortingLayerName(), "SCENE_BG");
  EXPECT_EQ(canvas->planeDistance(), 1.0f);
  EXPECT_NE(made->GetComponent<platform::GraphicRaycaster>(), nullptr);
  // An active object of that name is returned as it is, whatever it carries.
  SceneObject* plain = SceneObject::Create("Plain");
  // The lookup goes by name alone: the object is returned although it has no canvas, and the
  // component count shows that none was added.
  EXPECT_EQ(GameUtil::CreateCanvas("Plain"), plain);
  EXPECT_EQ(plain->componentCount(), 1u);
  // The same holds when a different second argument is given: the existing canvas comes back and
  // no second one is made.
  EXPECT_EQ(GameUtil::CreateCanvas("Hud", "Other"), made);

  SceneObject* world = GameUtil::CreateWorldCanvas("Sign");
  EXPECT_EQ(world->GetComponent<platform::Canvas>()->renderMode(), platform::RenderMode::WorldSpace);
  EXPECT_EQ(world->GetComponent<platform::Canvas>()->sortingLayerName(), "Default");
  // At a scale of 0.01, 100 units of layout take up one unit of the world.
  EXPECT_EQ(world->transform().localScale(), Vector3(0.01f, 0.01f, 0.01f));

  // The third argument picks a scaler that follows the screen size against a 1280 x 720 reference.
  // The call without arguments further down leaves it out and gets constant pixel size.
  SceneObject* ui = GameUtil::FindOrAddCanvas("Menus", "UI_TOP", true);
  SceneObject* child = SceneObject::Create("child");
  child->SetParent(ui);
  auto* scaler = ui->GetComponent<platform::CanvasScaler>();
  EXPECT_EQ(scaler->uiScaleMode(), platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution(), platform::Vector2(1280, 720));
  EXPECT_EQ(scaler->screenMatchMode(), platform::CanvasScaler::ScreenMatchMode::Expand);
  // Masked with the one bit of interest, so that other channels may be switched on as well.
  EXPECT_EQ(ui->GetComponent<platform::Canvas>()->additionalShaderChannels() & platform::Canvas::kTexCoord1,
            platform::Canvas::kTexCoord1);
  EXPECT_EQ(ui->layer(), 5);  // "UI"
  SceneObject* defaults = GameUtil::FindOrAddCanvas();
  EXPECT_EQ(defaults->name(), "Canvas");
  EXPECT_EQ(defaults->GetComponent<platform::CanvasScaler>()->uiScaleMode(),
            platform::CanvasScaler::ScaleMode::ConstantPixelSize);

  // The mode arrives as a number, where 0 is the overlay; without an argument the call below falls
  // back to world space.
  GameUtil::SetCanvasRenderMode(canvas, 0);
  EXPECT_EQ(canvas->renderMode(), platform::RenderMode::ScreenSpaceOverlay);
  GameUtil::SetCanvasRenderMode(canvas);
  EXPECT_EQ(canvas->renderMode(), platform::RenderMode::WorldSpace);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(GameUtilObjectsTest, ObjectsLayersAndComponentsBelow) {
  SceneObject* tagged = SceneObject::Create("t");
  tagged->set_tag("Player");
  EXPECT_EQ(GameUtil::FindGOByTag("Player"), tagged);
  EXPECT_EQ(GameUtil::FindGOByTag("Nobody"), nullptr);
  // The whole list is compared, which also proves that the successful lookup before it logged
  // nothing.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"GameUtil.FindGOByTag: Can not find sceneobject by tag: Nobody"}));
  console.Clear();

  SceneObject* go = SceneObject::Create("go");
  SceneObject* child = SceneObject::Create("child");
  child->SetParent(go);
  GameUtil::ModifySceneObjectLayer(go, "UI");
  EXPECT_EQ(go->layer(), 5);
  EXPECT_EQ(child->layer(), 0);  // the object itself only
  // An unknown layer name leaves the layer as it was and logs one error; the console was cleared
  // above so that this one can be counted alone.
  GameUtil::ModifySceneObjectLayer(go, "NoSuchLayer");
  EXPECT_EQ(go->layer(), 5);
  EXPECT_EQ(Errors().size(), 1u);

  // Three renderers cover the three cases: on the object itself, on an active child and on an
  // inactive child. Only the first two are meant to change.
  auto* r1 = go->AddComponent<platform::SpriteRenderer>();
  auto* r2 = child->AddComponent<platform::SpriteRenderer>();
  SceneObject* off = SceneObject::Create("off");
  off->SetParent(go);
  auto* r3 = off->AddComponent<platform::SpriteRenderer>();
  off->SetActive(false);
  GameUtil::SetAllChildrenSpriteMaskInteraction(go, 1);
  EXPECT_EQ(r1->maskInteraction(), platform::SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_EQ(r2->maskInteraction(), platform::SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_EQ(r3->maskInteraction(), platform::SpriteMaskInteraction::None);  // inactive: left

  // The particle system sits on the child that is still inactive, so showing it works only if the
  // search takes in inactive objects. Visibility is switched through the active flag of the object
  // that carries it.
  auto* p = off->AddComponent<platform::ParticleSystem>();
  GameUtil::SetParticleSystemVisible(go, true);  // inactive ones included
  EXPECT_TRUE(p->sceneObject().activeSelf());
  GameUtil::SetParticleSystemVisible(go, false);
  EXPECT_FALSE(off->activeSelf());

  auto* animator = go->AddComponent<platform::Animator>();
  auto* childAnimator = child->AddComponent<platform::Animator>();
  // Only the animator on the object itself is reset. The one on the child stays at AlwaysAnimate,
  // so a caller has to handle nested animators separately.
  GameUtil::ResetCullMode(go);
  EXPECT_EQ(animator->cullingMode(), platform::AnimatorCullingMode::CullUpdateTransforms);
  EXPECT_EQ(childAnimator->cullingMode(), platform::AnimatorCullingMode::AlwaysAnimate);
}

// ---- render textures -------------------------------------------------------------------------

TEST_F(GameUtilObjectsTest, RenderTexturesAreLentWithinBoundsAndRecycled) {
  struct Row {
    int w, h;
    bool made;
  };
  // Both sides must lie from 1 to 16384 inclusive. The rows take each limit itself and values
  // beyond it for width and height separately, so a check missing on one side would show.
  for (const Row& row : std::vector<Row>{{1, 1, true}, {16384, 2, true}, {0, 8, false}, {8, -1, false},
                                         {16385, 8, false}, {8, 16385, false}}) {
    SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h));
    console.Clear();
    platform::RenderTexture* t = GameUtil::CreateUIRenderTexture(row.w, row.h);
    EXPECT_EQ(t != nullptr, row.made);
    // A refused size gives null and exactly one error line, and an accepted one logs no error.
    EXPECT_EQ(Errors().size(), row.made ? 0u : 1u);
    // Accepted textures are given back at once, so that the list and the pool's count are both
    // back at zero after the loop.
    if (t) GameUtil::RecycleUIRenderTexture(t);
  }
  EXPECT_TRUE(GameUtil::RtxCacheList->empty());
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);

  platform::RenderTexture* a = GameUtil::CreateUIRenderTexture(64, 32);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->depth(), 24);
  EXPECT_EQ(a->antiAliasing(), 4);
  EXPECT_FALSE(a->useMipMap());
  EXPECT_FALSE(a->autoGenerateMips());
  // A second request of the same size while the first is still lent must add another texture, so
  // both the list and the pool count 2.
  platform::RenderTexture* b = GameUtil::CreateUIRenderTexture(64, 32);
  EXPECT_EQ(GameUtil::RtxCacheList->size(), 2u);
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 2);

  GameUtil::RecycleUIRenderTexture(a);
  GameUtil::RecycleUIRenderTexture(a);  // twice: a warning from the pool, nothing else
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 1);
  // An object of another kind and a null are both ignored; the list still has its one entry, which
  // is b.
  GameUtil::RecycleUIRenderTexture(SceneObject::Create("not a texture"));
  GameUtil::RecycleUIRenderTexture(nullptr);
  EXPECT_EQ(GameUtil::RtxCacheList->size(), 1u);

  // A texture that is not in the list still goes back to the pool.
  GameUtil::RtxCacheList->clear();
  GameUtil::RecycleUIRenderTexture(b);
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);

  GameUtil::CreateUIRenderTexture(16, 16);
  GameUtil::CreateUIRenderTexture(16, 16);
  // Recycling everything has to do two things: empty the list and give each texture back to the
  // pool. Each is checked on its own, as the list could be emptied while the textures stayed lent.
  GameUtil::RecycleAllRenderTexture();
  EXPECT_TRUE(GameUtil::RtxCacheList->empty());
  EXPECT_EQ(platform::RenderTexture::temporaryCount(), 0);
}

TEST_F(GameUtilObjectsTest, ScriptsShareTheRenderTextureListAndCounter) {
  platform::LuaEnv env;
  // Gives scripts the methods of the list type, such as GetItemCount and GetItem; GameUtil::Bind
  // supplies the facade that holds the list.
  BindScriptContainers(env);
  GameUtil::Bind(env);
  // GetItem counts from 0, unlike Lua's own tables. The width of 20000 is above the 16384 limit,
  // so the script gets nil back and not an error that would end the chunk.
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    local t = G.CreateUIRenderTexture(32, 32)
    listed = G.RtxCacheList:GetItemCount()
    same = G.RtxCacheList:GetItem(0) == t
    G.RenderTextureCounter = G.RenderTextureCounter + 3
    tooBig = G.CreateUIRenderTexture(20000, 4) == nil
    G.RecycleUIRenderTexture(t)
    after = G.RtxCacheList:GetItemCount()
  )").ok);
  EXPECT_EQ(env.GetGlobal<int>("listed"), std::optional<int>(1));
  EXPECT_EQ(env.GetGlobal<bool>("same"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("tooBig"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<int>("after"), std::optional<int>(0));
  // Exactly the 3 the script added, so lending and recycling a texture did not move the counter;
  // keeping it is left to its users.
  EXPECT_EQ(GameUtil::RenderTextureCounter, 3);
  // The list native code appends to is the one the scripts hold.
  GameUtil::CreateUIRenderTexture(8, 8);
  ASSERT_TRUE(env.DoString("seen = CorvinaGame.GameUtil.RtxCacheList:GetItemCount()").ok);
  EXPECT_EQ(env.GetGlobal<int>("seen"), std::optional<int>(1));
}

// ---- materials and shaders -------------------------------------------------------------------

TEST_F(GameUtilObjectsTest, MaterialsAndShaders) {
  // The registry is shared beyond this test, so the shader is unregistered again at the end.
  auto shader = platform::ShaderRegistry::Register("Custom/Glow");
  auto mat = std::make_shared<platform::Material>(platform::Shader::Find("Interface/Default"));
  mat->set_name("Custom/Glow");
  // SetShader compares the material's own name with the requested shader name and returns early
  // when they match, even if the material uses a different shader, as it does here.
  GameUtil::SetShader(mat, "Custom/Glow");  // named like the shader: unchanged
  EXPECT_EQ(mat->shader()->name(), "Interface/Default");
  mat->set_name("glow material");
  GameUtil::SetShader(mat, "Custom/Glow");
  EXPECT_EQ(mat->shader(), shader);
  // A shader that cannot be found leaves the current one in place and logs a line.
  GameUtil::SetShader(mat, "Missing/Shader");
  EXPECT_EQ(mat->shader(), shader);
  GameUtil::SetShader(nullptr, "Custom/Glow");
  // One line in all: the missing shader was reported, while the null material was passed over
  // without a message.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Missing/Shader:shader not found"}));

  // CreateMaterial gives a new material and leaves the source alone. If the shader is missing it
  // returns the source itself, so a caller cannot take for granted that the result is its own
  // copy.
  auto made = GameUtil::CreateMaterial(mat, "Custom/Glow");
  ASSERT_NE(made, mat);
  EXPECT_EQ(made->shader(), shader);
  EXPECT_EQ(GameUtil::CreateMaterial(mat, "Missing/Shader"), mat);
  EXPECT_EQ(Errors().size(), 2u);

  SceneObject* go = SceneObject::Create("spine");
  SceneObject* child = SceneObject::Create("child");
  child->SetParent(go);
  auto* graphic = child->AddComponent<platform::SkeletonGraphic>();
  // Kept to show that a failed update leaves the material alone and that a successful one puts a
  // different material on the graphic instead of changing the shader of the old one.
  auto original = graphic->material();
  GameUtil::UpdateMaterialShader(go, "Missing/Shader");
  EXPECT_EQ(graphic->material(), original);
  EXPECT_EQ(Errors().size(), 3u);
  // The call is made on the parent and the graphic sits on a child, so the update searches below
  // the object it is given.
  GameUtil::UpdateMaterialShader(go, "Custom/Glow");
  ASSERT_NE(graphic->material(), original);
  EXPECT_EQ(graphic->material()->shader(), shader);
  platform::ShaderRegistry::Unregister("Custom/Glow");
}

// ---- device ------------------------------------------------------------------------------------

TEST_F(GameUtilObjectsTest, OpenUrlOpensWebAddressesAndLogsThemWithoutQueries) {
  struct Row {
    const char* url;
    bool opened;
    const char* logged;  // the info line, or the error line's address part
  };
  const std::vector<Row> rows = {
      {"https://example.org/help?token=secret#top", true, "try to open url = https://example.org/help"},
      {"HTTP://example.org/a#frag", true, "try to open url = HTTP://example.org/a"},
      {"http://example.org/", true, "try to open url = http://example.org/"},
      {"file:///data/app/secret.db", false, "file:///data/app/secret.db"},
      {"javascript:alert(1)", false, "javascript:alert(1)"},
      {"intent://scan?x=1", false, "intent://scan"},
      {"https://", false, "https://"},
      {"", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    console.Clear();
    // Opened addresses are recorded in static state and would add up over the rows.
    platform::Application::ResetToDefaults();
    GameUtil::OpenUrl(row.url);
    // Only the log line is shortened; the address is opened in full, query and fragment included.
    EXPECT_EQ(platform::Application::openedURLs(),
              row.opened ? std::vector<std::string>{row.url} : std::vector<std::string>{});
    if (row.opened) {
      EXPECT_EQ(console.Messages(LogType::Log), (std::vector<std::string>{row.logged}));
    } else {
      ASSERT_EQ(Errors().size(), 1u);
      // The address is looked for inside quotes, so an address logged with its query still
      // attached would not match.
      EXPECT_NE(Errors()[0].find(std::string("'") + row.logged + "'"), std::string::npos) << Errors()[0];
      EXPECT_EQ(Errors()[0].find("token"), std::string::npos);
    }
  }
}

TEST_F(GameUtilObjectsTest, DeviceMembersFromScripts) {
  platform::LuaEnv env;
  GameUtil::Bind(env);
  // Set explicitly, so that the value the script reads does not depend on what ran earlier; it is
  // switched on again at the end because the setting is global.
  platform::Input::set_multiTouchEnabled(true);
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    G.Vibrate()
    G.Vibrate()
    wasOn = G.GetMultiTouchEnabled()
    G.SetMultiTouchEnabled(false)
    G.OpenUrl("https://example.org/page?session=1")
  )").ok);
  EXPECT_EQ(platform::Application::vibrationCount(), 2);
  EXPECT_EQ(env.GetGlobal<bool>("wasOn"), std::optional<bool>(true));
  EXPECT_FALSE(platform::Input::multiTouchEnabled());
  EXPECT_EQ(platform::Application::openedURLs(), (std::vector<std::string>{"https://example.org/page?session=1"}));
  platform::Input::set_multiTouchEnabled(true);
}

TEST_F(GameUtilObjectsTest, PlayEngineAnimationPlaysTheFirstActiveLegacyAnimation) {
  // The inactive child comes first and carries the same clip, so code that took the first
  // animation regardless of activity would pick the wrong one.
  SceneObject* go = SceneObject::Create("go");
  SceneObject* off = SceneObject::Create("off");
  off->SetParent(go);
  auto* hidden = off->AddComponent<platform::Animation>();
  off->SetActive(false);
  SceneObject* on = SceneObject::Create("on");
  on->SetParent(go);
  auto* shown = on->AddComponent<platform::Animation>();
  // Adopt takes over ownership from the unique_ptr and returns a plain pointer, which is why both
  // animations can be given the same clip.
  auto* clip = platform::Asset::Adopt(std::make_unique<platform::AnimationClip>("wave"));
  clip->set_length(1.0f);
  shown->AddClip(clip, "wave");
  // Without this clip, the hidden animation could fail to play for a reason other than being
  // inactive.
  hidden->AddClip(clip, "wave");
  GameUtil::PlayEngineAnimation(go, "wave");
  EXPECT_TRUE(shown->IsPlaying("wave"));
  EXPECT_FALSE(hidden->IsPlaying("wave"));
}

}  // namespace
}  // namespace fv::test

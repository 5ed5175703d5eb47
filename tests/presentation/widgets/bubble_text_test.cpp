// The speech bubble over a speaker seen by an orthographic world camera (one world unit a
// screen pixel): it is placed at the speaker's point until measured, then clamped inside
// the root rectangle, its arrow kept inside the body and flipped towards the speaker;
// mirroring, dots mode and the speaker without a locator.

#include "presentation/widgets/bubble_text.h"

#include <gtest/gtest.h>

#include "app/scenes/game_util.h"
#include "platform/render/camera.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::BubbleText;
using CorvinaGame::GameUtil;
using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// Builds one bubble and one speaker in code, drives them through Lua or direct calls and reads
// back the transforms that result. Lua sees the same two objects as the globals bubble and
// speaker, so both routes act on one pair. A test picks the speaker first, shows a text second and
// lets a frame run before it reads positions, because the bubble follows in the frame and not at
// the moment the speaker moves.
constexpr float kRootW = 1280, kRootH = 720, kBodyW = 200, kBodyH = 80, kArrowW = 40, kArrowH = 20;

class BubbleTextTest : public WidgetsFixture {
 protected:
  BubbleTextTest() {
    SceneObject* camObject = SceneObject::Create("WorldCamera");
    camObject->transform().set_position({0, 0, -10});
    auto* camera = camObject->AddComponent<platform::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(540);
    GameUtil::set_WorldCamera(camera);

    SceneObject* root = MakeRect(nullptr, "Root", {0, 0}, {kRootW, kRootH});
    bubbleObject = MakeRect(root, "Bubble", {0, 0}, {kBodyW, kBodyH});
    // With the pivot in its lower left corner the bubble's anchored position is that corner. The
    // limits in the tests follow from it: unmirrored, the body reaches from x to x + 200.
    RectTransform::Of(*bubbleObject).set_pivot({0, 0});
    // Body and arrow are placed from the bubble's corner, in the bubble's own space.
    body = MakeRect(bubbleObject, "Body", {0, 0}, {kBodyW, kBodyH});
    RectTransform::Of(*body).set_pivot({0, 0});
    PlaceFromCorner(body);
    label = MakeRect(body, "Text", {0, 0}, {kBodyW, kBodyH})->AddComponent<platform::Text>();
    arrow = MakeRect(bubbleObject, "Arrow", {0, 0}, {kArrowW, kArrowH});
    PlaceFromCorner(arrow);
    dots = MakeRect(bubbleObject, "Dots", {0, 0}, {60, 20});
    dots->SetActive(false);
    bubble = bubbleObject->AddComponent<BubbleText>();
    // Nothing is loaded from a prefab here, so the references are wired by hand. This stays ahead
    // of Frames(1) below, so the first frame the bubble lives through finds them set.
    bubble->itemTrans = platform::Ref<RectTransform>(&RectTransform::Of(*body));
    bubble->textTrans = platform::Ref<RectTransform>(&RectTransform::Of(label->sceneObject()));
    bubble->arrowTrnas = platform::Ref<RectTransform>(&RectTransform::Of(*arrow));
    bubble->dotsImage = platform::Ref<SceneObject>(dots);

    speaker = SceneObject::Create("Speaker");
    SceneObject* head = SceneObject::Create("Head");
    // The locator sits on a child, not on the speaker itself, so SetRenderTarget(speaker) has to
    // find it further down. The head stays at the speaker's origin, which leaves OffsetY as the
    // whole distance between speaker and bubble point.
    head->SetParent(speaker);
    locator = head->AddComponent<TalkMsgLocator>();
    locator->OffsetY = 50;
    Frames(1);
    Lua().SetGlobal("bubble", bubble);
    Lua().SetGlobal("speaker", speaker);
  }
  // The world camera is handed over through a static call, so it would outlast this fixture and
  // point at the camera of a finished test.
  ~BubbleTextTest() override { GameUtil::set_WorldCamera(nullptr); }

  // Puts both anchors on the parent's lower left corner, which makes anchoredPosition count from
  // there. The arrow limits, such as 23 to 170, are measured in that space.
  static void PlaceFromCorner(SceneObject* o) {
    RectTransform& rt = RectTransform::Of(*o);
    rt.set_anchorMin({0, 0});
    rt.set_anchorMax({0, 0});
    rt.set_anchoredPosition({0, 0});
  }
  Vector2 Anchored(SceneObject* o) const { return RectTransform::Of(*o).anchoredPosition(); }
  Vector3 Scale(SceneObject* o) const { return o->transform().localScale(); }

  SceneObject* bubbleObject = nullptr;
  SceneObject* body = nullptr;
  SceneObject* arrow = nullptr;
  SceneObject* dots = nullptr;
  SceneObject* speaker = nullptr;
  platform::Text* label = nullptr;
  TalkMsgLocator* locator = nullptr;
  BubbleText* bubble = nullptr;
};

TEST_F(BubbleTextTest, FollowsASpeakerToTheRightEdgeAndKeepsTheArrowInsideTheBody) {
  Run("bubble:SetRenderTarget(speaker) bubble:ShowText('hello', true)");
  EXPECT_EQ(label->text(), "hello");
  EXPECT_EQ(Scale(body), Vector3(1, 1, 1)) << "true shows it unmirrored";
  // Furthest right the corner may go: the root's right edge lies at 640 from its centre, less the
  // body's 200, so 440. A speaker at 400 is still followed exactly, one at 500 leaves the bubble
  // at 440.
  const float edge = kRootW / 2 - kBodyW;
  // Read before the first frame, since the turn of the arrow is decided by where the arrow stood
  // when the frame began. The loop carries the value on from step to step.
  float arrowBefore = Anchored(arrow).x;
  for (float x = 0; x <= 1000; x += 100) {
    SCOPED_TRACE("speaker x " + std::to_string(x));
    speaker->transform().set_position({x, 0, 0});
    Frames(1);
    const Vector2 at = Anchored(bubbleObject);
    EXPECT_NEAR(at.x, std::min(x, edge), 1e-3);
    EXPECT_NEAR(at.y, 50, 1e-3);
    const float arrowX = Anchored(arrow).x;
    EXPECT_GE(arrowX, 23);
    // The upper limit keeps half the arrow, 20, and a margin of 10 inside the body: 200 - 20 - 10
    // = 170.
    EXPECT_LE(arrowX, kBodyW - kArrowW / 2 - 10);
    // Above the speaker: body raised, arrow upright.
    EXPECT_EQ(Anchored(body), Vector2(0, 9));
    EXPECT_FLOAT_EQ(Anchored(arrow).y, 7.5f);
    EXPECT_EQ(Scale(arrow).y, 1);
    // The arrow turns when the speaker lies right of it (where the frame found it: the
    // bubble already moved, the arrow not yet).
    EXPECT_EQ(Scale(arrow).x, x > at.x + arrowBefore ? -1 : 1);
    arrowBefore = arrowX;
  }
  EXPECT_EQ(Scale(arrow).x, -1);
  // At x 1000 the speaker is 560 right of the bubble's corner, far beyond the body, so the arrow
  // rests on its upper limit of 170.
  EXPECT_NEAR(Anchored(arrow).x, kBodyW - kArrowW / 2 - 10, 1e-3);
}

TEST_F(BubbleTextTest, BelowTheSpeakerTheArrowHangsFlippedUnderTheBody) {
  // A negative offset puts the bubble's point under the speaker. The arrow then moves to the
  // body's upper side, at 80 + 10 - 1 = 89, and the body loses the raise of 9 it has when above.
  locator->OffsetY = -50;
  bubble->SetRenderTarget(speaker);
  bubble->ShowText("low", true);
  Frames(1);
  EXPECT_EQ(Anchored(body), Vector2(0, 0));
  EXPECT_FLOAT_EQ(Anchored(arrow).y, kBodyH + kArrowH / 2 - 1);
  EXPECT_EQ(Scale(arrow).y, -1);
}

TEST_F(BubbleTextTest, UntilMeasuredItSitsAtTheSpeakersPoint) {
  // A body of size zero stands for one that layout has not measured yet. Without a size there is
  // nothing to clamp with, so the bubble takes the raw point: speaker y 100 plus offset 50 gives
  // 150.
  RectTransform::Of(*body).set_sizeDelta({0, 0});
  speaker->transform().set_position({300, 100, 0});
  bubble->SetRenderTarget(speaker);
  bubble->ShowText("wait", true);
  const Vector2 arrowBefore = Anchored(arrow);
  Frames(2);
  // Still set after two frames: the bubble goes on waiting for a size.
  EXPECT_TRUE(bubble->enableRefresh);
  EXPECT_EQ(bubbleObject->transform().position(), Vector3(300, 150, 0));
  EXPECT_EQ(Anchored(arrow), arrowBefore) << "the arrow is not adjusted";
}

TEST_F(BubbleTextTest, MirroringDotsModeAndHiding) {
  Run("bubble:SetRenderTarget(speaker) bubble:ShowText('mirrored', false)");
  EXPECT_TRUE(bubble->reverse);
  // The text is a child of the body, so its own -1 cancels the body's -1 and the words still read
  // the right way round.
  for (SceneObject* o : {body, &label->sceneObject()}) EXPECT_EQ(Scale(o), Vector3(-1, 1, 1));
  Frames(1);
  // A mirrored body extends to the left of its point, so the allowed range moves by one body
  // width: from 200 - 640 = -440 up to 640, where unmirrored it ends at 440.
  EXPECT_FLOAT_EQ(bubble->minPos.x, kBodyW - kRootW / 2);
  EXPECT_FLOAT_EQ(bubble->maxPos.x, kRootW / 2);

  Run("bubble:EnableDotsMode(true)");
  EXPECT_EQ(Scale(bubbleObject), Vector3(0.7f, 0.7f, 0.7f));
  EXPECT_FALSE(label->sceneObject().activeSelf());
  EXPECT_TRUE(dots->activeSelf());
  Run("bubble:EnableDotsMode(false)");
  EXPECT_EQ(Scale(bubbleObject), Vector3(1, 1, 1));
  EXPECT_TRUE(label->sceneObject().activeSelf());
  EXPECT_FALSE(dots->activeSelf());

  // Hide stops the updates but leaves the object active. The speaker's move to -400 below must
  // therefore leave the bubble where it was.
  Run("bubble:Hide() assert(not bubble.enableUpdate and not bubble.enableRefresh)");
  const Vector2 before = Anchored(bubbleObject);
  speaker->transform().set_position({-400, 0, 0});
  Frames(1);
  EXPECT_EQ(Anchored(bubbleObject), before);
  EXPECT_TRUE(bubbleObject->activeSelf());
}

TEST_F(BubbleTextTest, ASpeakerWithoutALocatorCannotSpeak) {
  SceneObject* mute = SceneObject::Create("Mute");
  // Drops any locator the bubble may hold, so that the speaker with one cannot stand in for the
  // mute one.
  bubble->talkMsgLocator = {};
  bubble->SetRenderTarget(mute);
  bubble->ShowText("...", true);
  // The message says, in Chinese, that Mute cannot speak because its prefab lacks a
  // TalkMsgLocator. ShowText then leaves updating off.
  EXPECT_TRUE(console.Contains("Mute不能说话，因为预制体里面缺TalkMsgLocator"));
  EXPECT_FALSE(bubble->enableUpdate);
  platform::Object::DestroyImmediate(mute);
  Run("bubble:SetRenderTarget(nil)");  // a speaker that is gone reads as nil: ignored
  // The name was taken over although that speaker had no locator, and the nil target neither
  // clears nor replaces it.
  EXPECT_EQ(bubble->renderName, "Mute");
}

}  // namespace
}  // namespace fv::test

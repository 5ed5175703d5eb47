// The move-entry sequence as frame timelines: a vertical list of 20 rows of 60 in a view of
// 300 (five rows), a moving object of one row beside the content, quarter-second frames.
// Frame numbers count from the frame after the call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/scroll/scroll_list_renderer.h"
#include "tests/presentation/scroll/scroll_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::UI::MoveStatus;
using platform::RectTransform;
using platform::SceneObject;
using Lines = std::vector<std::string>;

const char* Name(MoveStatus s) {
  switch (s) {
    case MoveStatus::Null: return "Null";
    case MoveStatus::Init: return "Init";
    case MoveStatus::Prepare: return "Prepare";
    case MoveStatus::Start: return "Start";
    case MoveStatus::Move: return "Move";
    case MoveStatus::End: return "End";
  }
  return "?";
}

class ScrollListMoveTest : public ScrollFixture {
 protected:
  void MakeMoveList(int entries) {
    MakeList({.view = {300, 300}, .cell = {300, 60}});
    Init(entries);
    mover = SceneObject::Create("Mover");
    mover->SetParent(listObject);
    RectTransform& rt = RectTransform::Of(*mover);
    rt.set_localScale(Vector3::one());
    rt.set_anchorMin({0, 1});
    rt.set_anchorMax({0, 1});
    rt.set_pivot({0, 1});
    rt.set_sizeDelta({300, 60});
    rt.set_anchoredPosition({0, 0});
    home = rt.localPosition();
    Step();
  }
  // Starts the move and steps until it ends (or `frames` pass): the states entered, the
  // callbacks, each with the frame it happened in ("0:" is the call itself).
  Lines Play(int source, int target, int frames = 24) {
    frame = 0;
    list->MoveItemToIndex(
        source, target, mover, [this] { events.push_back(std::to_string(frame) + ":complete"); }, 0,
        [this] { events.push_back(std::to_string(frame) + ":flight"); });
    MoveStatus last = list->moveStatus;
    events.push_back("0:" + std::string(Name(last)));
    for (frame = 1; frame <= frames && list->moveStatus != MoveStatus::Null; ++frame) {
      Step();
      if (list->moveStatus != last) {
        last = list->moveStatus;
        events.push_back(std::to_string(frame) + ":" + Name(last));
      }
    }
    return events;
  }
  float CellY(int key) const {
    auto* cell = CellShowing(key);
    return cell ? cell->rectTransform->anchoredPosition().y : 1e9f;
  }
  Vector3 Relative(const platform::Transform& t) const {
    return listObject->transform().InverseTransformPoint(t.position());
  }

  SceneObject* mover = nullptr;
  Vector3 home;
  int frame = 0;
  Lines events;
};

TEST_F(ScrollListMoveTest, SourceEqualsTargetEndsAtOnce) {
  MakeMoveList(20);
  mover->SetActive(false);
  EXPECT_EQ(Play(4, 4), (Lines{"0:complete", "0:Null"}));
  EXPECT_FALSE(mover->activeSelf());
  EXPECT_EQ(mover->transform().localPosition(), home);
}

// A target above the bound: the object flies back home, then the visible cells after the
// source slide one row towards the start, and the sequence ends.
TEST_F(ScrollListMoveTest, TargetPastTheBoundFliesBackAndSlides) {
  MakeMoveList(20);
  EXPECT_EQ(Play(3, 30), (Lines{"0:Start", "4:flight", "4:Move", "9:complete", "9:Null"}));
  EXPECT_EQ(list->direct, -1);
  EXPECT_EQ(CellY(4), -120);
  EXPECT_EQ(CellY(5), -180);
  EXPECT_EQ(CellY(2), -60);
  EXPECT_FALSE(mover->activeSelf());
  EXPECT_EQ(mover->transform().localPosition(), home);
  EXPECT_TRUE(CellShowing(3)->sceneObject().activeSelf());
}

// A target in view: the object starts on the source's cell, flies to the target's, and the
// cells between slide up one row.
TEST_F(ScrollListMoveTest, TargetInViewFliesBetweenCells) {
  MakeMoveList(20);
  const Vector3 from = Relative(CellShowing(2)->transform());
  const Vector3 to = Relative(CellShowing(4)->transform());
  list->MoveItemToIndex(2, 4, mover, {}, 0, {});
  EXPECT_FALSE(mover->activeSelf());
  Step(4);
  EXPECT_EQ(list->moveStatus, MoveStatus::Move);
  EXPECT_TRUE(mover->activeSelf());
  EXPECT_FALSE(CellShowing(2)->sceneObject().activeSelf());
  Step(3);
  EXPECT_EQ(Relative(mover->transform()), to);
  EXPECT_NE(from, to);
  Step(2);
  EXPECT_EQ(list->moveStatus, MoveStatus::Null);
  EXPECT_EQ(CellY(3), -60);
  EXPECT_EQ(CellY(4), -120);
  EXPECT_EQ(CellY(5), -240);
  EXPECT_TRUE(CellShowing(2)->sceneObject().activeSelf());
}

// A target out of view: a one-second page turn (eased in) brings it in, then the flight
// and the slide of the cells between that are in view.
TEST_F(ScrollListMoveTest, TargetOutOfViewTurnsThePageFirst) {
  MakeMoveList(20);
  std::vector<float> ys;
  list->MoveItemToIndex(2, 15, mover, {}, 0, {});
  for (int i = 0; i < 8; ++i) {
    Step();
    ys.push_back(Content().anchoredPosition().y);
  }
  // The look-at position of 15 is 60 × (15 − 3); steps at 1/16, 1/4, 9/16 and all of it.
  EXPECT_EQ(ys, (std::vector<float>{0, 0, 0, 45, 180, 405, 720, 720}));
  EXPECT_EQ(BoundKeys(), Range(13, 17));
  Step(6);
  EXPECT_EQ(list->moveStatus, MoveStatus::Null);
  EXPECT_EQ(CellY(13), -660);
  EXPECT_EQ(CellY(15), -780);
  EXPECT_EQ(CellY(16), -900);
}

// Inserting after the last entry: a long list slides the visible cells and remembers the
// new content position; a short one slides the moving object down to the new row.
TEST_F(ScrollListMoveTest, TailInserts) {
  MakeMoveList(20);
  EXPECT_EQ(Play(-1, 21), (Lines{"0:Start", "4:Move", "5:complete", "5:Null"}));
  EXPECT_TRUE(list->isInsertToTail);
  EXPECT_EQ(Content().anchoredPosition().y, 900);
  EXPECT_EQ(list->originalPosition, Vector2(0, 960));
  EXPECT_EQ(CellY(20), -1080);
  platform::Object::DestroyImmediate(listObject);

  events.clear();
  MakeMoveList(3);
  EXPECT_EQ(Play(-1, 4), (Lines{"0:Start", "4:Move", "7:complete", "7:Null"}));
  EXPECT_EQ(mover->parent(), listObject);
  EXPECT_FALSE(mover->activeSelf());
  // The next sequence starts with the tail flag cleared.
  events.clear();
  EXPECT_EQ(Play(1, 2).back(), "9:Null");
  EXPECT_FALSE(list->isInsertToTail);
}

// No cell shows the source: the sequence would stall in Start; it ends instead, with the
// object home and hidden and the callback told.
TEST_F(ScrollListMoveTest, TheStallWithoutASourceCellEnds) {
  MakeMoveList(20);
  EXPECT_EQ(Play(0, 4), (Lines{"0:complete", "0:Null"}));
  EXPECT_TRUE(console.Contains("初始化窗口定位有问题:0"));
  EXPECT_FALSE(mover->activeSelf());
  EXPECT_EQ(mover->transform().localPosition(), home);
}

// A new move mid-flight stops the old one: its tweens die uncompleted, the object goes home,
// the cells are freed, and only the new sequence's callback comes, once.
TEST_F(ScrollListMoveTest, ARestartMidFlightStopsTheFirstSequence) {
  MakeMoveList(20);
  int first = 0, second = 0;
  list->MoveItemToIndex(2, 4, mover, [&] { ++first; }, 0, {});
  Step(5);
  ASSERT_EQ(list->moveStatus, MoveStatus::Move);
  ASSERT_NE(mover->transform().localPosition(), home);
  list->MoveItemToIndex(3, 4, mover, [&] { ++second; }, 0, {});
  EXPECT_EQ(list->oldGoPostion, home);
  Step(12);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(CellY(4), -120);
  EXPECT_EQ(CellY(5), -240);
  EXPECT_EQ(CellY(2), -60);
  EXPECT_TRUE(CellShowing(2)->sceneObject().activeSelf());
}

// A missing moving object, or one destroyed on the way, ends the sequence (not moved).
TEST_F(ScrollListMoveTest, AMissingMovingObjectEndsTheSequence) {
  MakeMoveList(20);
  int calls = 0;
  list->MoveItemToIndex(2, 4, nullptr, [&] { ++calls; }, 0, {});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list->moveStatus, MoveStatus::Null);
  list->MoveItemToIndex(2, 4, mover, [&] { ++calls; }, 0, {});
  Step(5);
  platform::Object::DestroyImmediate(mover);
  Step(2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(list->moveStatus, MoveStatus::Null);
  EXPECT_TRUE(console.Contains("the moving object is missing"));
}

}  // namespace
}  // namespace fv::test

// The prize reel at 60 frames a second: spin-up to full speed, the slow-down after the stop
// request, the stop exactly on the chosen prize (first and last prize, so both stop
// positions are met), driven from Lua as the scripts drive it; and the guards.

#include "presentation/widgets/turn_table_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/layout.h"
#include "tests/presentation/widgets/widgets_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::TurnTableComponent;
using platform::SceneObject;

constexpr float kPitch = 110;   // cell 100 + spacing 10
constexpr float kWindow = 400;
// A build lays the prizes out twice, so 6 prizes give 12 cells, and prize t stands both in cell t
// and in cell t + 6.
constexpr int kPrizes = 6;

class TurnTableTest : public WidgetsFixture {
 protected:
  // The hierarchy is complete before the component is added, and one frame runs before Lua gets
  // the reel. The template's img_diamond_copy starts switched off, so ShinesOn counts only the
  // copies the reel itself has turned on. The Lua globals maxed and completed are counters rather
  // than flags, which lets a test tell one callback from two.
  TurnTableTest() {
    SceneObject* canvas = MakeCanvas();
    SceneObject* reelObject = MakeRect(canvas, "Reel", {0, 0}, {kWindow, 100});
    // Room for both rounds: 2 * 6 * 110 = 1320.
    SceneObject* content = MakeRect(reelObject, "Content", {0, 0}, {2 * kPrizes * kPitch, 100});
    auto* grid = content->AddComponent<platform::GridLayoutGroup>();
    grid->set_cellSize({100, 100});
    grid->set_spacing({10, 0});
    prefab = MakeRect(canvas, "Item", {0, 0}, {100, 100});
    MakeRect(prefab, "text_count", {0, 0}, {100, 30})->AddComponent<platform::Text>();
    MakeRect(prefab, "img_diamond", {0, 20}, {40, 40});
    MakeRect(prefab, "img_diamond_copy", {0, 20}, {40, 40})->SetActive(false);
    prefab->SetActive(false);
    reel = reelObject->AddComponent<TurnTableComponent>();
    reel->itemPrefab = platform::Ref<SceneObject>(prefab);
    Frames(1);
    Lua().SetGlobal("reel", reel);
    Run("maxed, completed = 0, 0 "
        "reel.onMaxSpeed = function() maxed = maxed + 1 end "
        "reel:SetCompletedCallback(function() completed = completed + 1 end)");
  }

  int ShinesOn() const {
    int on = 0;
    for (const auto& item : reel->items) on += item->FindChild("img_diamond_copy")->activeSelf() ? 1 : 0;
    return on;
  }
  float StripX() const { return reel->rtfContent->anchoredPosition().x; }

  SceneObject* prefab = nullptr;
  TurnTableComponent* reel = nullptr;
};

TEST_F(TurnTableTest, SpinsUpSlowsDownAndStopsExactlyOnThePrize) {
  for (int target : {0, kPrizes - 1}) {
    SCOPED_TRACE("prize " + std::to_string(target));
    // Both passes use the same reel, so the flags, the speed and the strip position left by the
    // first prize are put back by hand before the second.
    reel->moveFlag = reel->stopFlag = reel->minSpeedFlg = false;
    reel->addSpeedFlag = true;
    reel->currentSpeed = 0;
    reel->rtfContent->set_anchoredPosition({0, 0});
    Run("maxed, completed = 0, 0 reel:Initialize({'10', '20', '30', '40', '50', '60'}, " + std::to_string(target) +
        ") reel:StartMove()");
    ASSERT_EQ(reel->items.size(), 2u * kPrizes);
    // Cell 7 is in the second round and repeats prize 7 - 6 = 1, the text "20".
    EXPECT_EQ(reel->items[7]->FindChild("text_count")->GetComponent<platform::Text>()->text(), "20");

    Frames(58);
    // Full speed is 1500 and is reached in one second, so each of the 60 frames adds 25; after 58
    // frames the speed is about 1450 and onMaxSpeed has not fired yet.
    EXPECT_NEAR(reel->currentSpeed, 58 * 25, 0.5f);
    EXPECT_EQ(Global<int>("maxed"), 0);
    Frames(4);  // a little past 1 s
    EXPECT_EQ(reel->currentSpeed, 1500);
    EXPECT_EQ(Global<int>("maxed"), 1);
    EXPECT_EQ(ShinesOn(), 2 * kPrizes);
    // Until the reel stops, the final position is zero. On the second pass this also shows that
    // the previous prize was forgotten.
    EXPECT_EQ(reel->GetFinalItemPosition(), platform::Vector3::zero());

    // The second request must change nothing: completed is still expected to be 1 at the end. The
    // shine goes off with the request, not with the stop.
    Run("reel:StopMove() reel:StopMove()");
    EXPECT_EQ(ShinesOn(), 0);
    Frames(58);
    EXPECT_GT(reel->currentSpeed, 250);
    Frames(4);
    EXPECT_EQ(reel->currentSpeed, 250);
    EXPECT_TRUE(reel->minSpeedFlg);

    // The limit of 600 frames, ten seconds, turns a reel that never stops into a failure instead
    // of an endless loop.
    for (int i = 0; i < 600 && reel->moveFlag; ++i) Frames(1);
    ASSERT_FALSE(reel->moveFlag);
    // Half a second more gives a late or repeated completion callback time to show in the counter.
    Frames(30);
    EXPECT_EQ(Global<int>("completed"), 1);
    EXPECT_EQ(Global<int>("maxed"), 1);
    // A stop position is the middle of the prize's cell less half the window: for prize 0, 55 -
    // 200 = -145, or 515 one round later; for prize 5, 405 or 1065. Either round may be met, and
    // the comparison is exact because the reel has to end on the position itself, not near it.
    const float s1 = kPitch / 2 + kPitch * static_cast<float>(target) - kWindow / 2;
    const float s2 = s1 + kPitch * kPrizes;
    SceneObject* final = reel->GetFinalItem();
    ASSERT_NE(final, nullptr);
    if (StripX() == s1) {
      EXPECT_EQ(final, reel->items[static_cast<std::size_t>(target)].Get());
    } else {
      EXPECT_EQ(StripX(), s2);
      EXPECT_EQ(final, reel->items[static_cast<std::size_t>(target + kPrizes)].Get());
    }
    EXPECT_EQ(reel->GetFinalItemPosition(), final->FindChild("img_diamond")->transform().position());
    Run("assert(reel:GetFinalItem() ~= nil)");
  }
}

TEST_F(TurnTableTest, ItemPositionsCountFromTheSecondRound) {
  reel->Initialize({"a", "b", "c", "d", "e", "f"}, 2);
  reel->rtfContent->set_anchoredPosition({30, 0});
  // Index 1 is looked up in the second round, as cell 6 + 1 = 7: 7 * 110 = 770, less the strip's x
  // of 30, gives 740.
  EXPECT_EQ(reel->GetItemPostion(1), platform::Vector2(kPitch * 7 - 30, 0));
}

TEST_F(TurnTableTest, BadBuildsLeaveNoItemsAndNothingToSpin) {
  struct Row {
    const char* what;
    std::vector<std::string> data;
    int target;
  };
  // A valid target lies between 0 and the number of prizes less one, so 2 is already too far for
  // two prizes.
  const Row rows[] = {{"no prizes", {}, 0}, {"target past the end", {"a", "b"}, 2}, {"negative target", {"a"}, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    console.Clear();
    reel->Initialize(row.data, row.target);
    EXPECT_TRUE(reel->items.empty());
    EXPECT_EQ(CountLines(platform::LogType::Error, "TurnTableComponent.Initialize"), 1);
    reel->StartMove();
    EXPECT_FALSE(reel->moveFlag);
  }
}

TEST_F(TurnTableTest, ASecondBuildReplacesTheFirstOnesItems) {
  reel->Initialize({"a", "b", "c"}, 1);
  reel->Initialize({"a", "b", "c", "d", "e", "f"}, 4);
  // Exactly 12 children, not 6 + 12: the first build's items have left the strip already, with no
  // frame run between the builds.
  EXPECT_EQ(reel->rtfContent->sceneObject().childCount(), 2u * kPrizes);
  EXPECT_EQ(reel->items.size(), 2u * kPrizes);
}

TEST_F(TurnTableTest, ABuildBeforeTheFirstFrameFindsTheStripItself) {
  // The fixture's frame has passed, so this second component on the same object has not run one of
  // its own when Initialize is called. It still has to find the strip and read the pitch from its
  // grid.
  auto* early = reel->sceneObject().AddComponent<TurnTableComponent>();
  early->itemPrefab = platform::Ref<SceneObject>(prefab);
  early->Initialize({"a", "b"}, 1);
  EXPECT_EQ(early->items.size(), 4u);
  EXPECT_EQ(early->Pitch(), kPitch);
}

TEST_F(TurnTableTest, AStopAskedForBeforeTheMinimumSpeedStillStops) {
  reel->Initialize({"a", "b", "c", "d", "e", "f"}, 3);
  reel->StartMove();
  Frames(2);
  // Two frames give a speed of about 50, well below the minimum of 250. The stop request then
  // lifts the speed to the minimum in one frame, and the reel goes on to its prize without ever
  // reporting full speed.
  ASSERT_LT(reel->currentSpeed, reel->minSpeed);
  reel->StopMove();
  Frames(1);
  EXPECT_EQ(reel->currentSpeed, 250);
  EXPECT_TRUE(reel->minSpeedFlg);
  for (int i = 0; i < 600 && reel->moveFlag; ++i) Frames(1);
  EXPECT_FALSE(reel->moveFlag);
  EXPECT_EQ(Global<int>("completed"), 1);
  EXPECT_EQ(Global<int>("maxed"), 0);
}

}  // namespace
}  // namespace fv::test

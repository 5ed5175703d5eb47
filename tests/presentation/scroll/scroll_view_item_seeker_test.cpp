// The item seeker's goal, and the seek itself on the engine host: the item ends under the
// marker.

#include "presentation/scroll/scroll_view_item_seeker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presentation/scroll/scroll_fixture.h"

namespace fv::test {
namespace {

using platform::RectTransform;
using platform::SceneObject;

// Builds a view of 400 by 300 with a vertical scroll rect. Twelve items of height 100 exactly fill
// the content of 1200, and the marker is as large as the view, so the content can travel 1200 -
// 300 = 900 units. The numbers expected in the tests rest on these sizes.
class SeekerTest : public ScrollFixture {
 protected:
  void SetUp() override {
    ScrollFixture::SetUp();
    view = SceneObject::Create("View");
    view->SetParent(canvas);
    RectTransform& v = RectTransform::Of(*view);
    v.set_localScale(Vector3::one());
    v.set_sizeDelta({400, 300});
    scroll = view->AddComponent<platform::ScrollRect>();
    scroll->set_horizontal(false);
    // Unrestricted movement and no inertia keep the scroll rect from adding motion of its own, so
    // where the content ends depends on the seek alone.
    scroll->set_movementType(platform::ScrollRect::MovementType::Unrestricted);
    scroll->set_inertia(false);
    content = MakeRect(view, "Content", {400, 1200});
    // Anchors and pivot at the top centre make an anchored y of 0 mean that the content's top edge
    // lies on the view's top edge.
    content->set_anchorMin({0.5f, 1});
    content->set_anchorMax({0.5f, 1});
    content->set_pivot({0.5f, 1});
    content->set_anchoredPosition({0, 0});
    scroll->set_content(content);
    marker = MakeRect(view, "Marker", {400, 300});
    for (int i = 0; i < 12; ++i) {
      RectTransform* item = MakeRect(&content->sceneObject(), "Item" + std::to_string(i), {400, 100});
      item->set_anchorMin({0.5f, 1});
      item->set_anchorMax({0.5f, 1});
      item->set_pivot({0.5f, 1});
      // The top edge of item i lies 100 * i below the content's top, so item 7 spans 700 to 800
      // and has its centre at 750.
      item->set_anchoredPosition({0, -100.0f * static_cast<float>(i)});
      items.push_back(item);
    }
    seeker = view->AddComponent<ScrollViewItemSeeker>();
    seeker->scrollRect = scroll;
    seeker->viewPointTransform = marker;
    seeker->contentTransform = content;
  }
  RectTransform* MakeRect(SceneObject* parent, const std::string& name, const Vector2& size) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent);
    RectTransform& rt = RectTransform::Of(*o);
    // Set after SetParent, so the rect ends with a local scale of one whatever joining the parent
    // did to it.
    rt.set_localScale(Vector3::one());
    rt.set_sizeDelta(size);
    return &rt;
  }
  // Measures in the view's own space, so the canvas's position and scale do not enter the expected
  // values.
  Vector3 InView(const RectTransform& rt) const {
    return view->transform().InverseTransformPoint(ScrollViewItemSeeker::CentreInWorld(rt));
  }

  SceneObject* view = nullptr;
  platform::ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  RectTransform* marker = nullptr;
  std::vector<RectTransform*> items;
  ScrollViewItemSeeker* seeker = nullptr;
};

TEST(SeekerGoal, Table) {
  using V = platform::Vector2;
  // Each axis moves by the item's offset from the marker over the content size minus the marker
  // size. In the second row y is 1 + (-290 + 20) / (1200 - 300) = 0.7, while x has no room to move
  // and keeps its value. Results are clamped to 0..1, and the last two rows keep the current
  // position because there is no positive range to divide by.
  const struct {
    const char* what;
    V item, marker, content, markerSize, now, goal;
  } rows[] = {
      {"already under the marker", {10, -40}, {10, -40}, {800, 1200}, {400, 300}, {0.3f, 0.6f}, {0.3f, 0.6f}},
      {"below the marker: later", {0, -290}, {0, -20}, {400, 1200}, {400, 300}, {0, 1}, {0, 0.7f}},
      {"beyond the ends", {900, -5000}, {0, 0}, {800, 1200}, {400, 300}, {0.5f, 0.5f}, {1, 0}},
      {"beyond the start", {-900, 5000}, {0, 0}, {800, 1200}, {400, 300}, {0.5f, 0.5f}, {0, 1}},
      {"content no larger than the marker", {0, -290}, {0, -20}, {400, 300}, {400, 300}, {0.5f, 0.25f}, {0.5f, 0.25f}},
      {"content smaller than the marker", {0, -290}, {0, -20}, {300, 200}, {400, 300}, {1, 0}, {1, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const V goal = ScrollViewItemSeeker::Goal(row.item, row.marker, row.content, row.markerSize, row.now);
    EXPECT_NEAR(goal.x, row.goal.x, 1e-5);
    EXPECT_NEAR(goal.y, row.goal.y, 1e-5);
  }
}

// The seek waits for the end of the frame, writes both centres, and tweens the normalised
// position over 0.75 s: the item ends centred under the marker.
TEST_F(SeekerTest, TheItemEndsUnderTheMarker) {
  Step();
  seeker->TweenCenterOnItem(items[7]);
  // Nothing is written during the call itself, since the positions are read only at the end of the
  // frame.
  EXPECT_TRUE(console.Lines().empty());
  Step();
  // The view's top is at y = 150 and the centre of item 7 is 750 below it, which gives -600.
  EXPECT_TRUE(console.Contains("Item Anchor Pos In Scroll: (0.00, -600.00, 0.00)"));
  EXPECT_TRUE(console.Contains("Target Anchor Pos In Scroll: (0.00, 0.00, 0.00)"));
  Step(3);
  const Vector3 centre = InView(*items[7]);
  EXPECT_NEAR(centre.y, 0, 1e-3);
  // The content travels 600 of its 900 units, and the normalised position counts down from 1 at
  // the top, so it ends near 0.333.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 600.0f / 900.0f, 1e-5);
}

// Gone by the end of the frame: the seek ends without a word; the tween is bound to the
// scroll view and ends with it.
TEST_F(SeekerTest, MissingPartsEndTheSeek) {
  seeker->TweenCenterOnItem(items[3]);
  // Destroyed in the same frame as the call, before the seek has read the item's position.
  platform::Object::DestroyImmediate(&items[3]->sceneObject());
  Step(2);
  EXPECT_FALSE(console.Contains("Item Anchor Pos In Scroll"));
  seeker->TweenCenterOnItem(items[9]);
  Step(2);
  const float y = content->anchoredPosition().y;
  platform::Object::DestroyImmediate(scroll);
  Step(3);
  // Compared exactly, because a single further write by the tween would show as a difference.
  EXPECT_EQ(content->anchoredPosition().y, y);
  EXPECT_EQ(console.Messages(platform::LogType::Exception), std::vector<std::string>{});
}

}  // namespace
}  // namespace fv::test

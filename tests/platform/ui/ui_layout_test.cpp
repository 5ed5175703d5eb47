// Rectangles, canvas placement and scaling, layout groups and fitters.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/assets/scene_object_description.h"
#include "platform/ui/layout.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"

namespace fv::platform::testing {
namespace {

using UiLayoutTest = UiFixture;

// Along each axis the size is the parent's size times the anchor span, plus sizeDelta. Here the
// width is 400 * (0.75 - 0.25) - 20 = 180 and the height is 200 * 1 + 10 = 210.
TEST_F(UiLayoutTest, RectFollowsParentTimesAnchorSpanPlusSizeDelta) {
  SceneObject* root = MakeRect(nullptr, "Root", {0, 0}, {400, 200});
  SceneObject* child = MakeRect(root, "Child", {0, 0}, {-20, 10});
  RectTransform& rt = RectTransform::Of(*child);
  rt.set_anchorMin({0.25f, 0});
  rt.set_anchorMax({0.75f, 1});
  rt.set_pivot({0, 0});
  EXPECT_FLOAT_EQ(rt.rect().width, 400 * 0.5f - 20);
  EXPECT_FLOAT_EQ(rt.rect().height, 200 + 10);
  // The rect is expressed relative to the pivot, so a pivot at 0 puts its left edge at x = 0; a
  // centred pivot would give minus half the width.
  EXPECT_FLOAT_EQ(rt.rect().x, 0);  // pivot at the bottom left
  // The anchored position is measured from the pivot's point on the anchor box.
  rt.set_anchoredPosition({5, 7});
  // The local position counts from the parent's pivot, which is its centre. The parent's left edge
  // is therefore at -200, the anchor box starts 100 further right, and the anchored offset adds 5,
  // giving -95.
  EXPECT_FLOAT_EQ(rt.localPosition().x, -200 + 400 * 0.25f + 5);
  EXPECT_FLOAT_EQ(rt.localPosition().y, -100 + 7);
  // Growing the parent keeps the child's anchored position and stretches it with the anchors.
  RectTransform::Of(*root).set_sizeDelta({800, 200});
  EXPECT_FLOAT_EQ(rt.anchoredPosition().x, 5);
  EXPECT_FLOAT_EQ(rt.rect().width, 800 * 0.5f - 20);
  // The local position is derived again from the new parent size: -400 + 200 + 5 = -195. The
  // anchored position is the stored value, so it stays at 5.
  EXPECT_FLOAT_EQ(rt.localPosition().x, -400 + 800 * 0.25f + 5);
}

TEST_F(UiLayoutTest, AddingARectReplacesTheTransformInPlace) {
  SceneObject* parent = SceneObject::Create("Parent");
  SceneObject* o = SceneObject::Create("Item");
  o->SetParent(parent);
  SceneObject* kid = SceneObject::Create("Kid");
  kid->SetParent(o);
  o->transform().set_localPosition({3, 4, 5});
  o->transform().set_localScale({2, 2, 2});
  // Taken before the rectangle is added, so that the test can see what happens to handles on the
  // replaced transform. Any code that keeps a Transform across this step must fetch it again.
  Ref<Transform> old(&o->transform());
  RectTransform& rt = RectTransform::Of(*o);
  EXPECT_FALSE(old);  // the old handle reads as null
  EXPECT_EQ(&o->transform(), &rt);
  EXPECT_EQ(rt.localPosition(), Vector3(3, 4, 5));
  EXPECT_EQ(rt.localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(rt.parent(), &parent->transform());
  // The links are repaired in both directions: the new rectangle has the old parent, and the child
  // now points at the rectangle instead of the transform that is gone.
  EXPECT_EQ(kid->transform().parent(), &rt);
  EXPECT_EQ(&RectTransform::Of(*o), &rt);  // a second add is the same rectangle
  // Copies keep the rectangle.
  rt.set_sizeDelta({30, 40});
  SceneObject* copy = SceneObject::Instantiate(*o);
  // The cast checks the copy's actual transform type; a copy with a plain Transform would give
  // null here and would have lost its sizeDelta.
  auto* copied = dynamic_cast<RectTransform*>(&copy->transform());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->sizeDelta(), Vector2(30, 40));
}

TEST_F(UiLayoutTest, NonFiniteValuesAreRefusedWithAnErrorLine) {
  RectTransform& rt = RectTransform::Of(*MakeRect(nullptr, "Bad", {1, 2}, {10, 10}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One bad component refuses the whole vector. The valid 1 in {nan, 1} is not taken over either,
  // so sizeDelta stays {10, 10} and does not become {10, 1}.
  rt.set_sizeDelta({nan, 1});
  rt.set_anchorMin({0, inf});
  rt.set_anchoredPosition({-inf, 0});
  rt.set_pivot({nan, nan});
  EXPECT_EQ(rt.sizeDelta(), Vector2(10, 10));
  EXPECT_EQ(rt.anchorMin(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(rt.anchoredPosition(), Vector2(1, 2));
  EXPECT_EQ(rt.pivot(), Vector2(0.5f, 0.5f));
  // Four refused assignments leave four error lines, one for each setter, and the text names both
  // the property and the object.
  EXPECT_EQ(console.Messages(LogType::Error).size(), 4u);
  EXPECT_TRUE(console.Contains("RectTransform.sizeDelta assign attempt for 'Bad' is not valid"));
}

TEST_F(UiLayoutTest, ContentRectBlockBuildsARectangle) {
  RegisterUiComponentTypes();
  const auto json = nlohmann::json::parse(R"({
    "name": "Panel", "rect": {"sizeDelta": [400, 300]},
    "children": [{"name": "Bar", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                          "sizeDelta": [-20, 40], "anchoredPosition": [0, 10]}}]})");
  SceneObjectDescription d;
  std::string error;
  ASSERT_TRUE(ParseSceneObjectDescription(json, d, error)) << error;
  SceneObject* panel = BuildSceneObject(d, nullptr, false);
  // A "rect" block alone is enough to give the object a RectTransform. The bar is stretched
  // between the left and right edges, so its width is 400 * 1 - 20 = 380.
  auto* bar = dynamic_cast<RectTransform*>(&panel->FindChild("Bar")->transform());
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->rect().width, 380);
  EXPECT_FLOAT_EQ(bar->rect().height, 40);
  EXPECT_EQ(bar->anchoredPosition(), Vector2(0, 10));
  // The panel is 300 high with a centred pivot, so its bottom edge is at -150. The bar's pivot is
  // on its own bottom edge, 10 above that, at -140.
  EXPECT_FLOAT_EQ(bar->localPosition().y, -150 + 10);
}

// The overlay root covers the screen in pixels; a scaler sets its factor from the
// reference resolution 1280 x 720.
TEST_F(UiLayoutTest, OverlayPlacementAndScalerAcrossScreens) {
  // The factor comes from the ratios of screen to reference size. For 2400 x 1080 these are 2400 /
  // 1280 = 1.875 and 1080 / 720 = 1.5. Match 0 takes the width ratio, match 1 the height ratio,
  // and 0.5 their geometric mean, about 1.677. Expand takes the smaller ratio and Shrink the
  // larger one.
  struct Row {
    int w, h;
    CanvasScaler::ScreenMatchMode mode;
    float match;
    float factor;
  };
  const Row rows[] = {
      {1920, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.5f},
      {1920, 1080, CanvasScaler::ScreenMatchMode::Expand, 0.0f, 1.5f},
      {2400, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.875f},
      {2400, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.5f},
      {2400, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.875f * 1.5f)},
      {2400, 1080, CanvasScaler::ScreenMatchMode::Expand, 0.0f, 1.5f},
      {2400, 1080, CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 1.875f},
      {1024, 768, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 0.8f},
      {1024, 768, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 768.0f / 720.0f},
      {1024, 768, CanvasScaler::ScreenMatchMode::Expand, 0.0f, 0.8f},
      {1024, 768, CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 768.0f / 720.0f},
  };
  // One canvas serves all rows, so each row also checks that a changed resolution and mode replace
  // the result of the row before.
  SceneObject* canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->set_referenceResolution({1280, 720});
  // A 100 x 50 badge pinned to the top-right corner.
  SceneObject* badge = MakeRect(canvas, "Badge", {0, 0}, {100, 50});
  RectTransform& b = RectTransform::Of(*badge);
  b.set_anchorMin({1, 1});
  b.set_anchorMax({1, 1});
  b.set_pivot({1, 1});
  // With anchors and pivot all at {1, 1}, a zero anchored position puts the badge's top-right
  // corner exactly on the canvas corner.
  b.set_anchoredPosition({0, 0});
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + " mode " +
                 std::to_string(static_cast<int>(r.mode)) + " match " + std::to_string(r.match));
    Screen::SetResolution(r.w, r.h);
    scaler->set_screenMatchMode(r.mode);
    scaler->set_matchWidthOrHeight(r.match);
    // The frame lets the canvas and scaler take up the new settings before anything is read.
    Frames(1);
    auto* c = canvas->GetComponent<Canvas>();
    auto& root = RectTransform::Of(*canvas);
    EXPECT_NEAR(c->scaleFactor(), r.factor, 1e-4);
    // The root is sized in interface units, that is, pixels divided by the factor. At 2400 x 1080
    // with factor 1.875 it measures 1280 x 576, and its scale brings it back to the full screen.
    EXPECT_NEAR(root.rect().width, r.w / r.factor, 1e-2);
    EXPECT_NEAR(root.rect().height, r.h / r.factor, 1e-2);
    EXPECT_NEAR(root.position().x, r.w / 2.0f, 1e-3);
    EXPECT_NEAR(root.position().y, r.h / 2.0f, 1e-3);
    EXPECT_NEAR(root.localScale().x, r.factor, 1e-5);
    // World units are pixels: the badge touches the screen's corner at 100 x 50 × factor.
    const auto corners = b.GetWorldCorners();
    // Corner 2 is the top right and corner 0 the bottom left, so their difference is the badge's
    // size in pixels.
    EXPECT_NEAR(corners[2].x, r.w, 1e-2);
    EXPECT_NEAR(corners[2].y, r.h, 1e-2);
    EXPECT_NEAR(corners[2].x - corners[0].x, 100 * r.factor, 1e-2);
    EXPECT_NEAR(corners[2].y - corners[0].y, 50 * r.factor, 1e-2);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(b, Vector2(r.w - 1.0f, r.h - 1.0f)));
    // The badge is 100 units wide, so a point 101 units in from the right edge is just outside it.
    // At 1920 and factor 1.5 the badge starts at x = 1770 and the point is at 1768.5.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(b, Vector2(r.w - 101.0f * r.factor, r.h - 1.0f)));
  }
}

TEST_F(UiLayoutTest, ConstantPixelAndPhysicalScalers) {
  // The scaler is used without a canvas or scene object, because ComputeScaleFactor works from its
  // arguments (width, height, dpi) and the scaler's settings.
  CanvasScaler s;
  s.set_scaleFactor(2.0f);
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(1920, 1080, 440), 2.0f);
  s.set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
  s.set_physicalUnit(CanvasScaler::Unit::Points);
  // A point is 1/72 inch, so 144 dpi gives 144 / 72 = 2. The scaleFactor of 2 set earlier does not
  // enter in this mode, or the result would be 4.
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(1920, 1080, 144), 2.0f);
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(1920, 1080, 0), 96.0f / 72.0f);  // the fallback dpi
  s.set_scaleFactor(std::numeric_limits<float>::quiet_NaN());
  s.set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  // The NaN was refused, so the earlier 2 is still stored and shows again once the mode is back to
  // constant pixels.
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(1, 1, 1), 2.0f);
  EXPECT_TRUE(console.Contains("CanvasScaler.scaleFactor"));
}

TEST_F(UiLayoutTest, LocalPointIsFalseOnlyForARayAlongThePlane) {
  SceneObject* canvas = MakeCanvas();
  Frames(1);
  SceneObject* card = MakeRect(canvas, "Card", {0, 0}, {200, 100});
  RectTransform& rt = RectTransform::Of(*card);
  Vector2 local;
  // The card is centred on the canvas at screen point (960, 540), so a pixel 30 to the right and
  // 20 below must come back as local (30, -20).
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {960 + 30, 540 - 20}, nullptr, local));
  EXPECT_NEAR(local.x, 30, 1e-3);
  EXPECT_NEAR(local.y, -20, 1e-3);
  // Turned a quarter about y, the plane holds the overlay's ray: no point.
  rt.set_localEulerAngles({0, 90, 0});
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {960, 540}, nullptr, local));
  // Tilted but not edge-on, there still is one.
  rt.set_localEulerAngles({0, 60, 0});
  // At 60 degrees the plane still crosses the viewing ray at one point. Only the success is
  // checked, because the tilt changes the local coordinates.
  EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {960, 540}, nullptr, local));
}

TEST_F(UiLayoutTest, HorizontalAndVerticalGroupsPlaceChildrenInOrder) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* row = MakeRect(canvas, "Row", {0, 0}, {500, 100});
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->set_spacing(10);
  h->set_padding(RectOffset{5, 5, 8, 8});
  // The row has 240 units to spare (500 minus the 260 its content prefers). With expansion off,
  // that space is not shared out and each child keeps its preferred width.
  h->set_childForceExpandWidth(false);
  h->set_childForceExpandHeight(false);
  const float widths[] = {50, 100, 80};
  std::vector<RectTransform*> kids;
  for (int i = 0; i < 3; ++i) {
    // The 1 x 1 start size is a throwaway value: the checks below pass only if the group itself
    // sizes the children.
    SceneObject* k = MakeRect(row, "K" + std::to_string(i), {0, 0}, {1, 1});
    auto* le = k->AddComponent<LayoutElement>();
    le->set_preferredWidth(widths[i]);
    le->set_preferredHeight(20);
    kids.push_back(&RectTransform::Of(*k));
  }
  SceneObject* ignored = MakeRect(row, "Free", {33, 44}, {7, 7});
  // An ignored child keeps its own place and size and adds neither width nor spacing to the group,
  // as the preferred width of 260 below confirms.
  ignored->AddComponent<LayoutElement>()->set_ignoreLayout(true);
  Frames(1);
  float x = 5;  // left padding, from the row's left edge
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Rect r = kids[static_cast<std::size_t>(i)]->rect();
    EXPECT_FLOAT_EQ(r.width, widths[i]);
    EXPECT_FLOAT_EQ(r.height, 20);
    // Left edge in the row's space.
    const Vector3 left = kids[static_cast<std::size_t>(i)]->localPosition() + Vector3(r.x, 0, 0);
    // The row's pivot is centred, so its left edge is at -250. The children start at 5, 65 and 175
    // from there, which is -245, -185 and -75 in local space.
    EXPECT_NEAR(left.x, -250 + x, 1e-3);
    x += widths[i] + 10;
  }
  EXPECT_FLOAT_EQ(h->preferredWidth(), 5 + 50 + 10 + 100 + 10 + 80 + 5);
  EXPECT_EQ(RectTransform::Of(*ignored).anchoredPosition(), Vector2(33, 44));

  // A vertical list whose height follows its content through a fitter.
  SceneObject* list = MakeRect(canvas, "List", {0, 0}, {300, 10});
  auto* v = list->AddComponent<VerticalLayoutGroup>();
  v->set_spacing(4);
  // Only expansion along the height is switched off. The setting for the width stays at its
  // default, which is why the items end up as wide as the list.
  v->set_childForceExpandHeight(false);
  auto* fit = list->AddComponent<ContentSizeFitter>();
  fit->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
  for (int i = 0; i < 5; ++i) {
    MakeRect(list, "Item" + std::to_string(i), {0, 0}, {1, 1})->AddComponent<LayoutElement>()->set_preferredHeight(30);
  }
  // Lays the list out at once instead of waiting for a frame. It has to come after the items are
  // added, since their heights determine the result.
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(*list));
  // Five items of 30 and four gaps of 4 make 166, which replaces the initial height of 10.
  EXPECT_FLOAT_EQ(RectTransform::Of(*list).rect().height, 5 * 30 + 4 * 4);
  EXPECT_FLOAT_EQ(RectTransform::Of(*list->GetChild(4)).rect().width, 300);  // controlled and expanded across
}

TEST_F(UiLayoutTest, GridPlacesCellsByCellSizeAndSpacing) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* grid = MakeRect(canvas, "Grid", {0, 0}, {400, 400});
  RectTransform& g = RectTransform::Of(*grid);
  // With the pivot at the top left, cell positions can be read as offsets from the grid's corner:
  // x grows to the right, and y becomes more negative with each row.
  g.set_pivot({0, 1});
  auto* layout = grid->AddComponent<GridLayoutGroup>();
  layout->set_cellSize({100, 50});
  layout->set_spacing({10, 20});
  layout->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
  layout->set_constraintCount(3);
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(&RectTransform::Of(*MakeRect(grid, "C" + std::to_string(i), {0, 0}, {1, 1})));
  Frames(1);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const RectTransform& c = *cells[static_cast<std::size_t>(i)];
    EXPECT_EQ(Vector2(c.rect().width, c.rect().height), Vector2(100, 50));
    const int col = i % 3, row = i / 3;
    // Top-left corner relative to the grid's top-left (its pivot).
    const Vector3 topLeft = c.localPosition() + Vector3(c.rect().x, c.rect().y + c.rect().height, 0);
    // Columns repeat every 100 + 10 = 110 units and rows every 50 + 20 = 70. The last cell, index
    // 6, falls in column 0 of row 2, at (0, -140).
    EXPECT_NEAR(topLeft.x, col * 110.0f, 1e-3);
    EXPECT_NEAR(topLeft.y, -row * 70.0f, 1e-3);
  }
  // Seven cells in three columns need three rows, the last one partly filled: 150 for the cells
  // and 40 for the two gaps, 190 in all.
  EXPECT_FLOAT_EQ(layout->preferredHeight(), 3 * 50 + 2 * 20);
}

}  // namespace
}  // namespace fv::platform::testing

#include "platform/render/camera.h"

namespace fv::platform::testing {
namespace {

// A camera-mode canvas stands planeDistance in front of its camera and fills the view, so
// screen pixels still land on the same interface points.
TEST_F(UiLayoutTest, CameraModeCanvasFillsTheViewAtThePlaneDistance) {
  SceneObject* eye = SceneObject::Create("Eye");
  // The eye is moved off the origin and turned, so a canvas that ignored the camera's position or
  // rotation would fail the distance check.
  eye->transform().set_position({5, 2, -3});
  eye->transform().set_eulerAngles({0, 30, 0});
  Camera* camera = eye->AddComponent<Camera>();
  SceneObject* canvasObject = MakeCanvas();
  Canvas* canvas = canvasObject->GetComponent<Canvas>();
  canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(camera);
  canvas->set_planeDistance(10);
  SceneObject* card = MakeRect(canvasObject, "Card", {400, -200}, {100, 100});
  Frames(1);
  RectTransform& root = RectTransform::Of(*canvasObject);
  EXPECT_LT(Vector3::Distance(root.position(), eye->transform().position() + eye->transform().forward() * 10), 1e-3f);
  // Half the view angle is 30 degrees, so at distance 10 the view is 2 * 10 * tan(30°), about
  // 11.55 world units high.
  const float viewHeight = 2 * 10 * std::tan(30 * Mathf::Deg2Rad);
  // The height in units times the root's scale must equal that world height, so the scale shrinks
  // the canvas to fit the view while its width stays 1920 units.
  EXPECT_NEAR(root.rect().height * root.localScale().y, viewHeight, 1e-3);
  EXPECT_NEAR(root.rect().width, 1920, 1e-3);
  // A pixel maps to the interface point it would in an overlay.
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform::Of(*card), {960 + 400, 540 - 200},
                                                                      camera, local));
  EXPECT_NEAR(local.x, 0, 1e-2);
  EXPECT_NEAR(local.y, 0, 1e-2);
  // The way back from world to screen must agree: 960 + 400 = 1360 and 540 - 200 = 340.
  const Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, RectTransform::Of(*card).position());
  EXPECT_NEAR(screen.x, 1360, 1e-2);
  EXPECT_NEAR(screen.y, 340, 1e-2);
  // Without its camera the canvas is laid out as an overlay.
  canvas->set_worldCamera(nullptr);
  Frames(1);
  // As an overlay the root is placed in pixels again, so its x is half of 1920 and no longer
  // depends on the eye.
  EXPECT_NEAR(root.position().x, 960, 1e-3);
}

}  // namespace
}  // namespace fv::platform::testing

// The camera half of the scripts' facade: which camera serves a conversion, the conversions
// on the map's orthographic camera and on overlay, camera and world canvases, a ray along a
// rectangle's plane, framing (the worked example, repeated calls, refused input), scattered
// points, screen metrics, picking, and the script binding.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "platform/core/input.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "tests/app/support/app_fixture.h"
#include "tests/support/math_expect.h"

namespace fv::test {
namespace {

using CorvinaGame::GameUtil;
using CorvinaGame::Vector3Extensions;
using platform::Bounds;
using platform::Camera;
using platform::Canvas;
using platform::LogType;
using platform::RectTransform;
using platform::RenderMode;
using platform::SceneObject;
using platform::Screen;
using platform::Vector2;
using platform::Vector3;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult Vector2Near(const Vector2& a, const Vector2& b, float tolerance = 1e-3f) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << a.x << ", " << a.y << " expected " << b.x << ", " << b.y;
}

// A 1920 x 1080 screen, one frame per 0.25 s.
class GameUtilSpacesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Screen::ResetToDefaults();
    Screen::SetResolution(1920, 1080);
    platform::Physics::ResetToDefaults();
    GameUtil::set_UICamera(nullptr);
    GameUtil::set_WorldCamera(nullptr);
  }
  void TearDown() override {
    GameUtil::set_UICamera(nullptr);
    GameUtil::set_WorldCamera(nullptr);
    Screen::ResetToDefaults();
    AppFixture::TearDown();
  }

  static Camera* MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
    SceneObject* o = SceneObject::Create(name);
    o->set_tag(tag);
    return o->AddComponent<Camera>();
  }
  // The map's camera: orthographic, looking down the view diagonal (-1, -1, 1).
  static Camera* MapCamera() {
    Camera* cam = MakeCamera("MapCamera", "MainCamera");
    cam->transform().set_position({10, 10, -10});
    cam->transform().set_eulerAngles({35.26439f, -45, 0});
    cam->set_orthographic(true);
    cam->set_orthographicSize(8);
    return cam;
  }
  static SceneObject* MakeCanvas(const std::string& name) {
    SceneObject* o = SceneObject::Create(name);
    o->AddComponent<Canvas>();
    o->AddComponent<platform::GraphicRaycaster>();
    return o;
  }
  static RectTransform* MakeRect(SceneObject* parent, const std::string& name, const Vector2& position,
                                 const Vector2& size) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent);
    RectTransform& rt = RectTransform::Of(*o);
    rt.set_localScale(Vector3::one());
    rt.set_sizeDelta(size);
    rt.set_anchoredPosition(position);
    return &rt;
  }
  std::vector<std::string> Errors() const { return console.Messages(LogType::Error); }
};

TEST_F(GameUtilSpacesTest, WorldCameraFollowsTheMainCameraUntilOneIsSet) {
  EXPECT_EQ(GameUtil::WorldCamera(), nullptr);
  Camera* a = MakeCamera("A", "MainCamera");
  EXPECT_EQ(GameUtil::WorldCamera(), a);
  a->set_enabled(false);
  Camera* b = MakeCamera("B", "MainCamera");
  EXPECT_EQ(GameUtil::WorldCamera(), b);  // looked up anew, not stored
  GameUtil::set_WorldCamera(a);
  EXPECT_EQ(GameUtil::WorldCamera(), a);
  platform::Object::DestroyImmediate(&a->sceneObject());
  EXPECT_EQ(GameUtil::WorldCamera(), b);
}

TEST_F(GameUtilSpacesTest, InterfaceCameraIsTheTaggedOneOrACachedWorldCamera) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* other = MakeCamera("Other");
  // No object tagged "UICamera": the world camera, kept after the world camera changes.
  EXPECT_EQ(GameUtil::UICamera(), main);
  GameUtil::set_WorldCamera(other);
  EXPECT_EQ(GameUtil::UICamera(), main);
  // Until it is destroyed...
  platform::Object::DestroyImmediate(&main->sceneObject());
  EXPECT_EQ(GameUtil::UICamera(), other);
  // ...or written.
  Camera* ui = MakeCamera("Ui");
  GameUtil::set_UICamera(ui);
  EXPECT_EQ(GameUtil::UICamera(), ui);

  // A tagged object wins over the world camera; a tagged object without a camera gives none.
  GameUtil::set_UICamera(nullptr);
  SceneObject* tagged = SceneObject::Create("UiRoot");
  tagged->set_tag("UICamera");
  EXPECT_EQ(GameUtil::UICamera(), nullptr);
  Camera* taggedCamera = tagged->AddComponent<Camera>();
  EXPECT_EQ(GameUtil::UICamera(), taggedCamera);
}

TEST_F(GameUtilSpacesTest, WithoutAnyCameraWorldConversionsRaiseAndTheRestDoNothing) {
  struct Row {
    const char* operation;
    std::function<void()> call;
  };
  const std::vector<Row> rows = {
      {"WorldToScreen", [] { GameUtil::WorldToScreen({1, 2, 3}); }},
      {"ScreenToWorld", [] { GameUtil::ScreenToWorld({1, 2, 3}); }},
      {"ScreenToWorldPoint", [] { GameUtil::ScreenToWorldPoint(1, 2); }},
      {"ScreenToViewportPoint", [] { GameUtil::ScreenToViewportPoint({1, 2, 3}); }},
      {"WorldToScreenWithCamera", [] { GameUtil::WorldToScreenWithCamera({1, 2, 3}, nullptr); }},
      {"ScreenToWorldWithCamera", [] { GameUtil::ScreenToWorldWithCamera({1, 2, 3}, nullptr); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.operation), std::string::npos) << e.what();
    }
  }
  const Vector3 ground = GameUtil::GetHitPosOnGround({960, 540, 0});
  EXPECT_EQ(ground.x, -kInf);
  EXPECT_EQ(ground.y, -kInf);
  EXPECT_EQ(ground.z, -kInf);
  EXPECT_TRUE(Vector3Near(GameUtil::GetScreenCenterPositionW(), Vector3::zero()));

  SceneObject* target = SceneObject::Create("Target");
  target->transform().set_position({5, 5, 5});
  SceneObject* follower = SceneObject::Create("Follower");
  GameUtil::FollowMeOnUI(&target->transform(), &follower->transform(), 1, 1);
  EXPECT_TRUE(Vector3Near(follower->transform().position(), Vector3::zero()));

  RectTransform* rect = MakeRect(MakeCanvas("Canvas"), "Rect", {0, 0}, {100, 100});
  Vector2 tPos{7, 7}, end{7, 7};
  EXPECT_FALSE(GameUtil::RotateVectorWithAvgAngle({0, 0, 0}, {0, 0, 0}, 3, 0, {1, 1}, 3, rect, tPos, end));
  EXPECT_TRUE(Vector2Near(tPos, {0, 0}));
  EXPECT_TRUE(Vector2Near(end, {0, 0}));
}

// The map's camera looks down the view diagonal, so points slid along it (`Flat`) share one
// screen point; each conversion undoes the other.
TEST_F(GameUtilSpacesTest, ConversionsOnTheMapCamera) {
  Camera* cam = MapCamera();
  const std::vector<Vector3> points = {{0, 0, 0}, {3, 0, -2}, {-4, 1.5f, 6}};
  for (const Vector3& p : points) {
    SCOPED_TRACE(p.ToString());
    const Vector3 s = GameUtil::WorldToScreen(p);
    const Vector3 lifted = GameUtil::WorldToScreen(Vector3Extensions::Flat(p, 5));
    EXPECT_NEAR(s.x, lifted.x, 1e-2);
    EXPECT_NEAR(s.y, lifted.y, 1e-2);
    EXPECT_TRUE(Vector3Near(GameUtil::ScreenToWorld(s), p, 1e-3f));
    EXPECT_TRUE(Vector3Near(GameUtil::WorldToScreenWithCamera(p, cam), s));
    EXPECT_TRUE(Vector3Near(GameUtil::ScreenToWorldWithCamera(s, cam), p, 1e-3f));
    EXPECT_TRUE(Vector3Near(GameUtil::ScreenToViewportPoint(s), cam->ScreenToViewportPoint(s)));
  }
  // The camera's own point of focus is the screen's centre; 16 world units span the height.
  const Vector3 centre = GameUtil::WorldToScreen({0, 0, 0});
  EXPECT_NEAR(centre.x, 960, 1e-2);
  EXPECT_NEAR(centre.y, 540, 1e-2);
  EXPECT_NEAR(centre.z, 10 * std::sqrt(3.0f), 1e-3);
  const Vector3 up = GameUtil::WorldToScreen(cam->transform().up() * 8);
  EXPECT_NEAR(up.y, 1080, 1e-2);
  EXPECT_TRUE(Vector3Near(GameUtil::ScreenToWorldPoint(960, 540), GameUtil::ScreenToWorld({960, 540, 0})));
}

TEST_F(GameUtilSpacesTest, RectangleConversionsOnOverlayCameraAndWorldCanvases) {
  Camera* map = MapCamera();
  // Overlay: interface world units are pixels.
  SceneObject* overlay = MakeCanvas("Overlay");
  RectTransform* panel = MakeRect(overlay, "Panel", {100, -50}, {400, 300});
  Step();
  // The overlay canvas is drawn by no camera: the interface camera must be none for it.
  GameUtil::set_UICamera(nullptr);
  SceneObject* tagged = SceneObject::Create("NoCamera");
  tagged->set_tag("UICamera");
  ASSERT_EQ(GameUtil::UICamera(), nullptr);

  bool met = false;
  EXPECT_TRUE(Vector2Near(GameUtil::ScreenToUISpaceInRectangle(panel, {960 + 130, 540 - 70}, nullptr, met), {30, -20}));
  EXPECT_TRUE(met);
  // Outside the rectangle but on its plane: still met, beyond the edges.
  EXPECT_TRUE(Vector2Near(GameUtil::ScreenToUISpaceInRectangle(panel, {0, 0}, nullptr, met), {-1060, -490}));
  EXPECT_TRUE(met);
  // The 3D form ignores z and answers z = 0.
  EXPECT_TRUE(Vector3Near(GameUtil::ScreenToUISpace(panel, Vector3(960 + 130, 540 - 70, 55)), {30, -20, 0}));
  EXPECT_TRUE(Vector2Near(GameUtil::ScreenToUISpace(panel, Vector2(960 + 130, 540 - 70)), {30, -20}));
  // A world point of the map on the overlay: where the map camera shows it.
  const Vector3 s = map->WorldToScreenPoint({3, 0, -2});
  EXPECT_TRUE(Vector3Near(GameUtil::WorldToUISpace(panel, {3, 0, -2}), {s.x - 1060, s.y - 490, 0}, 1e-2f));
  // One element in another's space.
  RectTransform* badge = MakeRect(overlay, "Badge", {-200, 150}, {10, 10});
  EXPECT_TRUE(Vector3Near(GameUtil::UIToScreen(badge->position()), {760, 690, 0}, 1e-2f));
  EXPECT_TRUE(Vector3Near(GameUtil::UIToUIAnchoredPosition3D(panel, badge->position()), {-300, 200, 0}, 1e-2f));
  EXPECT_TRUE(Vector2Near(GameUtil::UIToUISpaceAnchoredPosition(panel, badge->position()), {-300, 200}, 1e-2f));

  // A camera canvas: the same pixels land on the same interface points.
  Camera* uiCam = MakeCamera("UiCamera");
  uiCam->transform().set_position({100, 0, 0});
  SceneObject* cameraCanvas = MakeCanvas("CameraCanvas");
  cameraCanvas->GetComponent<Canvas>()->set_renderMode(RenderMode::ScreenSpaceCamera);
  cameraCanvas->GetComponent<Canvas>()->set_worldCamera(uiCam);
  RectTransform* card = MakeRect(cameraCanvas, "Card", {100, -50}, {400, 300});
  Step();
  GameUtil::set_UICamera(uiCam);
  EXPECT_TRUE(Vector2Near(GameUtil::ScreenToUISpace(card, Vector2(960 + 130, 540 - 70)), {30, -20}, 1e-2f));
  EXPECT_TRUE(Vector3Near(GameUtil::UIToScreen(card->position()), {1060, 490, 0}, 1e-2f));
  EXPECT_TRUE(Vector3Near(GameUtil::UIToScreenWithCamera(card->position(), uiCam), {1060, 490, 0}, 1e-2f));

  // A world canvas drawn by the map camera: a world point on its rectangle.
  SceneObject* worldCanvas = MakeCanvas("WorldCanvas");
  worldCanvas->GetComponent<Canvas>()->set_renderMode(RenderMode::WorldSpace);
  RectTransform& board = RectTransform::Of(*worldCanvas);
  board.set_sizeDelta({20, 20});
  board.set_position({0, 0, 0});
  board.set_rotation(map->transform().rotation());  // facing the camera
  Step();
  const Vector3 onBoard = board.TransformPoint({2, 3, 0});
  EXPECT_TRUE(Vector2Near(GameUtil::WorldToWorldUISpace(&board, onBoard, map), {2, 3}, 1e-3f));
  // A point off the board's plane lands where the camera's ray meets it.
  const Vector3 behind = onBoard + map->transform().forward() * 4;
  EXPECT_TRUE(Vector2Near(GameUtil::WorldToWorldUISpace(&board, behind, map), {2, 3}, 1e-3f));
}

TEST_F(GameUtilSpacesTest, ARayAlongTheRectanglesPlaneMeetsNothing) {
  SceneObject* overlay = MakeCanvas("Overlay");
  RectTransform* panel = MakeRect(overlay, "Panel", {0, 0}, {400, 300});
  Step();
  panel->set_localEulerAngles({0, 90, 0});  // edge-on to the overlay's rays
  bool met = true;
  EXPECT_TRUE(Vector2Near(GameUtil::ScreenToUISpaceInRectangle(panel, {960 + 30, 540}, nullptr, met), {0, 0}));
  EXPECT_FALSE(met);
  EXPECT_TRUE(Vector2Near(GameUtil::ScreenToUISpaceWithCamera(panel, {960 + 30, 540}, nullptr), {0, 0}));
  EXPECT_THROW(GameUtil::ScreenToUISpaceInRectangle(nullptr, {0, 0}, nullptr, met), std::invalid_argument);
}

TEST_F(GameUtilSpacesTest, VectorHelpers) {
  const Vector3 v{1.5f, -2, 4};
  EXPECT_TRUE(Vector2Near(GameUtil::ToV2(v), {1.5f, 4}));
  EXPECT_TRUE(Vector3Near(GameUtil::ToV3(GameUtil::ToV2(v)), {1.5f, 0, 4}));
  EXPECT_TRUE(Vector3Near(GameUtil::RotateVector({1, 0, 0}, {0, 1, 0}, 90), {0, 0, -1}));
  // z first, then x, then y: (1, 0, 0) about z to (0, 1, 0), about x to (0, 0, 1), about y to (1, 0, 0).
  EXPECT_TRUE(Vector3Near(GameUtil::RotateVector3({1, 0, 0}, {90, 90, 90}), {1, 0, 0}));
  EXPECT_TRUE(Vector3Near(GameUtil::RotateVector3({1, 0, 0}, {0, 0, 90}), {0, 1, 0}));
}

TEST_F(GameUtilSpacesTest, SafeAreaAndScreenMetrics) {
  struct Row {
    int w, h;
    platform::Rect expected;
  };
  const std::vector<Row> rows = {
      {2400, 1080, {86.4f, 0, 2227.2f, 1080}},  // wider than 1.78
      {1920, 1080, {0, 0, 1920, 1080}},         // 1.777...: the full screen
      {1780, 1000, {0, 0, 1780, 1000}},         // exactly 1.78 keeps it
      {1080, 1920, {0, 0, 1080, 1920}},         // portrait
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
    Screen::SetResolution(row.w, row.h);
    Screen::set_safeArea({10, 10, 100, 100});  // the device's notch is not consulted
    const platform::Rect r = GameUtil::GetSafeArea();
    EXPECT_NEAR(r.x, row.expected.x, 1e-2);
    EXPECT_NEAR(r.y, row.expected.y, 1e-2);
    EXPECT_NEAR(r.width, row.expected.width, 1e-2);
    EXPECT_NEAR(r.height, row.expected.height, 1e-2);
    EXPECT_FLOAT_EQ(GameUtil::GetScreenRadio(), static_cast<float>(row.w) / static_cast<float>(row.h));
    EXPECT_FLOAT_EQ(GameUtil::GetScreenWidth(), static_cast<float>(row.w));
  }
}

// newSize 10 on an orthographic camera of aspect 0.5: size 20, 20 units behind, far 30,
// near 10.
TEST_F(GameUtilSpacesTest, FramingTheWorkedExample) {
  Camera* cam = MakeCamera("Cam");
  cam->set_orthographic(true);
  cam->set_aspect(0.5f);
  cam->transform().set_eulerAngles({30, 45, 0});
  const Vector3 point{1, 2, 3};
  GameUtil::LookAt(cam, point, 10, 1);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 20);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 30);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 10);
  EXPECT_TRUE(Vector3Near(cam->transform().position(), point - cam->transform().forward() * 20));
  EXPECT_TRUE(Vector3Near(cam->transform().eulerAngles(), {30, 45, 0}, 1e-3f));
  // multiSize divides the framed size, not the clip margin.
  GameUtil::LookAt(cam, point, 10, 2);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 10);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 20);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0);
}

// On a portrait screen the widened view is computed from the view the framing started with,
// so a second call changes nothing; a field of view set in between starts a new framing.
TEST_F(GameUtilSpacesTest, RepeatedFramingOnAPortraitScreenGivesOneResult) {
  Camera* cam = MakeCamera("Cam");
  cam->set_fieldOfView(60);
  cam->set_aspect(0.5f);
  GameUtil::LookAt(cam, Vector3(0, 0, 0), 5);
  const float widened = 2 * std::atan(2 * std::tan(30 * 0.01745329f)) * 57.29578f;
  EXPECT_NEAR(cam->fieldOfView(), widened, 1e-3);
  EXPECT_TRUE(Vector3Near(cam->transform().position(), {0, 0, -10}, 1e-3f));  // 5 / sin 30°
  GameUtil::LookAt(cam, Vector3(0, 0, 0), 5);
  EXPECT_NEAR(cam->fieldOfView(), widened, 1e-3);
  EXPECT_TRUE(Vector3Near(cam->transform().position(), {0, 0, -10}, 1e-3f));
  cam->set_fieldOfView(40);
  GameUtil::LookAt(cam, Vector3(0, 0, 0), 5);
  EXPECT_NEAR(cam->fieldOfView(), 2 * std::atan(2 * std::tan(20 * 0.01745329f)) * 57.29578f, 1e-3);
  // A landscape screen keeps the field of view.
  Camera* wide = MakeCamera("Wide");
  wide->set_aspect(2);
  GameUtil::LookAt(wide, Vector3(0, 0, 0), 5);
  EXPECT_FLOAT_EQ(wide->fieldOfView(), 60);
}

TEST_F(GameUtilSpacesTest, FramingRefusesInputThatWouldDivideByZero) {
  struct Row {
    const char* what;
    float multiSize;
    float fov;
  };
  const std::vector<Row> rows = {
      {"multiSize 0", 0, 60}, {"negative multiSize", -1, 60}, {"NaN multiSize", kNaN, 60},
      {"infinite multiSize", kInf, 60}, {"field of view 0", 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Camera* cam = MakeCamera("Cam");
    cam->set_fieldOfView(row.fov);
    cam->transform().set_position({1, 1, 1});
    const std::size_t before = Errors().size();
    GameUtil::LookAt(cam, Vector3(0, 0, 0), 5, row.multiSize);
    EXPECT_EQ(Errors().size(), before + 1);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), row.fov);
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 1000);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.3f);
    EXPECT_TRUE(Vector3Near(cam->transform().position(), {1, 1, 1}));
  }
  // A size that is not finite is refused the same way.
  Camera* cam = MakeCamera("Cam");
  GameUtil::LookAt(cam, Vector3(0, 0, 0), kInf);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 1000);
  EXPECT_TRUE(Vector3Near(cam->transform().position(), {0, 0, 0}));
}

TEST_F(GameUtilSpacesTest, FramingATargetUsesItsActiveRenderers) {
  Camera* cam = MakeCamera("Cam");
  cam->set_orthographic(true);
  cam->set_aspect(2);
  SceneObject* house = SceneObject::Create("House");
  house->transform().set_position({4, 0, 4});
  // No renderer: a 0.01 box at the object.
  GameUtil::LookAt(cam, house, 1);
  EXPECT_NEAR(cam->orthographicSize(), std::sqrt(3.0f) * 0.005f, 1e-5);
  EXPECT_TRUE(Vector3Near(cam->transform().position(), {4, 0, 4 - 2 * std::sqrt(3.0f) * 0.005f}, 1e-4f));
  // A component stands for its object; the bounds are those of the sprites it holds.
  SceneObject* sprite = SceneObject::Create("Roof");
  sprite->SetParent(house);
  sprite->transform().set_localPosition({0, 0, 0});
  auto* r = sprite->AddComponent<platform::SpriteRenderer>();
  const Bounds b = r->bounds();
  GameUtil::LookAt(cam, &house->transform(), 1);
  EXPECT_NEAR(cam->orthographicSize(), b.extents.magnitude(), 1e-4);
  // Anything else does nothing.
  const Vector3 before = cam->transform().position();
  GameUtil::LookAt(cam, static_cast<platform::Object*>(nullptr), 1);
  EXPECT_TRUE(Vector3Near(cam->transform().position(), before));
}

TEST_F(GameUtilSpacesTest, ScatterCountsAndRefusals) {
  MapCamera();
  RectTransform* rect = MakeRect(MakeCanvas("Overlay"), "Rect", {0, 0}, {100, 100});
  Step();
  struct Row {
    float rotCount;
    std::optional<std::size_t> points;
    bool error;
  };
  const std::vector<Row> rows = {
      {0, std::nullopt, false},  {-2, std::nullopt, false},  {2.5f, 2, false},          {kNaN, std::nullopt, true},
      {kInf, std::nullopt, true}, {-kInf, std::nullopt, true}, {1e6f, std::nullopt, true}, {100000, 100000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rotCount);
    using Call = std::function<std::optional<std::vector<Vector2>>(Vector2&, Vector2&)>;
    const std::vector<Call> forms = {
        [&](Vector2& t, Vector2& e) {
          return GameUtil::RotateVectorWithRandomAngle({960, 540, 0}, {0, 0, 0}, row.rotCount, rect, {1, 2}, t, e);
        },
        [&](Vector2& t, Vector2& e) {
          return GameUtil::RotateVectorWithSelectedAngle({0, 0, 0}, {0, 0, 0}, row.rotCount, rect, {1, 2}, {0, 90}, t,
                                                         e);
        },
        [&](Vector2& t, Vector2& e) {
          return GameUtil::RotateVectorWithAvgAngle({0, 0, 0}, {0, 0, 0}, row.rotCount, 0, {1, 1}, 4, rect, t, e);
        },
    };
    for (const Call& form : forms) {
      const std::size_t before = Errors().size();
      Vector2 tPos{5, 5}, end{5, 5};
      const auto result = form(tPos, end);
      EXPECT_EQ(Errors().size(), before + (row.error ? 1 : 0));
      ASSERT_EQ(result.has_value(), row.points.has_value());
      if (result) {
        EXPECT_EQ(result->size(), *row.points);
      } else {
        EXPECT_TRUE(Vector2Near(tPos, {0, 0}));
        EXPECT_TRUE(Vector2Near(end, {0, 0}));
      }
    }
  }
  Vector2 tPos, end;
  const std::size_t before = Errors().size();
  EXPECT_FALSE(GameUtil::RotateVectorWithAvgAngle({0, 0, 0}, {0, 0, 0}, 3, 0, {1, 1}, 0, rect, tPos, end));
  EXPECT_FALSE(GameUtil::RotateVectorWithAvgAngle({0, 0, 0}, {0, 0, 0}, 3, 0, {1, 1}, kNaN, rect, tPos, end));
  EXPECT_EQ(Errors().size(), before + 2);
}

TEST_F(GameUtilSpacesTest, ScatteredPoints) {
  MapCamera();
  RectTransform* rect = MakeRect(MakeCanvas("Overlay"), "Rect", {0, 0}, {100, 100});
  Step();
  GameUtil::set_UICamera(nullptr);
  SceneObject::Create("Overlay marker")->set_tag("UICamera");  // the overlay: no interface camera

  // The random-angle form spreads sideways only; every point within 100 × radius.
  Vector2 tPos, end;
  auto sideways = GameUtil::RotateVectorWithRandomAngle({960 + 10, 540 + 20, 0}, {960, 0, 0}, 20, rect, {1, 2}, tPos, end);
  ASSERT_TRUE(sideways);
  EXPECT_TRUE(Vector2Near(tPos, {10, 20}));
  EXPECT_TRUE(Vector2Near(end, {0, -540}));
  for (const Vector2& p : *sideways) {
    EXPECT_NEAR(p.y, 20, 1e-3);
    EXPECT_LE(std::fabs(p.x - 10), 200.01f);
  }

  // Within the first second every seed is 0: equal arguments give equal points.
  const auto again = GameUtil::RotateVectorWithRandomAngle({970, 560, 0}, {960, 0, 0}, 20, rect, {1, 2}, tPos, end);
  EXPECT_EQ(*again, *sideways);
  Step(6);  // 1.75 s of unscaled time
  const auto later1 = GameUtil::RotateVectorWithRandomAngle({970, 560, 0}, {960, 0, 0}, 20, rect, {1, 2}, tPos, end);
  const auto later2 = GameUtil::RotateVectorWithRandomAngle({970, 560, 0}, {960, 0, 0}, 20, rect, {1, 2}, tPos, end);
  EXPECT_NE(*later1, *later2);  // the seed index differs

  // Selected angles: the interface position moved by d × r in its own plane's units.
  auto selected = GameUtil::RotateVectorWithSelectedAngle({0, 0, 0}, {960, 540, 0}, 8, rect, {10, 10}, {90, 90}, tPos,
                                                          end);
  ASSERT_TRUE(selected);
  EXPECT_TRUE(Vector2Near(tPos, {-960, -540}));  // the position (0, 0) is the screen's corner
  EXPECT_TRUE(Vector2Near(end, {0, 0}));
  for (const Vector2& p : *selected) EXPECT_TRUE(Vector2Near(p, {-950, -540}, 1e-2f));  // (sin 90, 0, cos 90) × 10

  // Average angles with one item in all: entry 0 is the origin, the rest stay zero.
  auto single = GameUtil::RotateVectorWithAvgAngle({0, 0, 0}, {960, 540, 0}, 3, 0, {1, 1}, 1, rect, tPos, end);
  ASSERT_TRUE(single);
  ASSERT_EQ(single->size(), 3u);
  EXPECT_TRUE(Vector2Near((*single)[0], tPos));
  EXPECT_TRUE(Vector2Near(tPos, {0, 0}));  // the map camera looks at the origin
  EXPECT_TRUE(Vector2Near((*single)[1], {0, 0}));
  // Four around the circle: each at its own angle, inside radius × ortho size / 3 on the ground.
  auto ring = GameUtil::RotateVectorWithAvgAngle({0, 0, 0}, {960, 540, 0}, 4, 0, {3, 3}, 4, rect, tPos, end);
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->size(), 4u);
  for (std::size_t i = 0; i < ring->size(); ++i) {
    for (std::size_t j = i + 1; j < ring->size(); ++j) EXPECT_FALSE(Vector2Near((*ring)[i], (*ring)[j], 1.0f));
  }
}

TEST_F(GameUtilSpacesTest, FrustumAndRectangleTests) {
  Camera* cam = MakeCamera("Cam", "MainCamera");
  EXPECT_TRUE(GameUtil::CheckInScreen(Bounds({0, 0, 10}, {1, 1, 1}), cam));
  EXPECT_FALSE(GameUtil::CheckInScreen(Bounds({0, 0, -10}, {1, 1, 1}), cam));
  EXPECT_FALSE(GameUtil::CheckInScreen(Bounds({500, 0, 10}, {1, 1, 1}), cam));

  // Through the main camera, whatever UICamera is.
  SceneObject* canvasObject = MakeCanvas("CameraCanvas");
  canvasObject->GetComponent<Canvas>()->set_renderMode(RenderMode::ScreenSpaceCamera);
  canvasObject->GetComponent<Canvas>()->set_worldCamera(cam);
  RectTransform* card = MakeRect(canvasObject, "Card", {0, 0}, {100, 100});
  Step();
  GameUtil::set_UICamera(MakeCamera("Elsewhere"));
  EXPECT_TRUE(GameUtil::IsUIRectContainsScreenPoint(card, {960 + 40, 540 - 40}));
  EXPECT_FALSE(GameUtil::IsUIRectContainsScreenPoint(card, {960 + 60, 540}));
  EXPECT_FALSE(GameUtil::IsUIRectContainsScreenPoint(nullptr, {960, 540}));
}

TEST_F(GameUtilSpacesTest, FollowingAndPicking) {
  Camera* cam = MapCamera();
  SceneObject* ground = SceneObject::Create("Ground");
  ground->transform().set_position({0, -0.5f, 0});
  ground->AddComponent<platform::BoxCollider>()->set_size({40, 1, 40});

  SceneObject* target = SceneObject::Create("Target");
  target->transform().set_position({3, 0, -2});
  SceneObject* follower = SceneObject::Create("Follower");
  GameUtil::FollowMe(&target->transform(), &follower->transform(), 1, 2);
  EXPECT_TRUE(Vector3Near(follower->transform().position(), {4, 2, -2}));
  GameUtil::FollowMeOnUI(&target->transform(), &follower->transform(), 1, 2);
  EXPECT_TRUE(Vector3Near(follower->transform().position(), cam->WorldToScreenPoint({3, 0, -2}) + Vector3(1, 2, 0)));

  EXPECT_TRUE(Vector3Near(GameUtil::GetHitPosOnGround(cam->WorldToScreenPoint({3, 0, -2})), {3, 0, -2}, 1e-3f));
  EXPECT_TRUE(Vector3Near(GameUtil::GetScreenCenterPositionW(), {0, 0, 0}, 1e-3f));
  // Over the sky: negative infinity; the ignore-raycast layer is not seen.
  const Vector3 sky = GameUtil::GetHitPosOnGround({960, 100000, 0});
  EXPECT_EQ(sky.y, -kInf);
  ground->set_layer(2);
  EXPECT_EQ(GameUtil::GetHitPosOnGround({960, 540, 0}).x, -kInf);
  EXPECT_TRUE(Vector3Near(GameUtil::GetScreenCenterPositionW(), Vector3::zero()));
}

TEST_F(GameUtilSpacesTest, TopmostInterfaceObjectUnderTheMouse) {
  EXPECT_EQ(GameUtil::CurrentRaycastObject(), nullptr);  // no event system
  SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
  SceneObject* canvas = MakeCanvas("Overlay");
  RectTransform* back = MakeRect(canvas, "Back", {0, 0}, {400, 400});
  back->sceneObject().AddComponent<platform::Image>();
  RectTransform* front = MakeRect(canvas, "Front", {100, 0}, {100, 100});
  front->sceneObject().AddComponent<platform::Image>();
  Step();
  platform::Input::SetMousePosition({960 + 100, 540, 0});
  Step();  // the position is latched by the frame
  EXPECT_EQ(GameUtil::CurrentRaycastObject(), &front->sceneObject());
  platform::Input::SetMousePosition({960 - 100, 540, 0});
  Step();
  EXPECT_EQ(GameUtil::CurrentRaycastObject(), &back->sceneObject());
  platform::Input::SetMousePosition({10, 10, 0});
  Step();
  EXPECT_EQ(GameUtil::CurrentRaycastObject(), nullptr);
  ASSERT_TRUE(GameUtil::m_RaycastLis);
  EXPECT_TRUE(GameUtil::m_RaycastLis->empty());
}

// The ray from `pos` slid up to height 40 along the view diagonal, through `pos`.
TEST_F(GameUtilSpacesTest, SlantedRayAgainstBoxColliders) {
  SceneObject* house = SceneObject::Create("House");
  house->transform().set_position({10, 0, 10});
  house->transform().set_localScale({2, 2, 2});
  auto* box = house->AddComponent<platform::BoxCollider>();
  box->set_center({0, 0.5f, 0});
  box->set_size({1, 1, 1});  // world box (9..11, 0..2, 9..11)
  SceneObject* chimney = SceneObject::Create("Chimney");
  chimney->SetParent(house);
  chimney->AddComponent<platform::BoxCollider>()->set_center({10, 0, 0});
  struct Row {
    const char* what;
    Vector3 pos;
    bool gizmos;
    bool hit;
  };
  const std::vector<Row> rows = {
      {"through the box", {10, 1, 10}, false, true},
      {"behind it on the ground, seen over it", {9, 0, 11}, false, true},
      {"beside it", {14, 0, 10}, false, false},
      {"the third argument changes nothing", {14, 0, 10}, true, false},
      {"a child's box does not count", {30, 0, 10}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(GameUtil::CastBounds(house, row.pos, row.gizmos), row.hit);
  }
  // A second box on the object merges with the first.
  house->AddComponent<platform::BoxCollider>()->set_center({3, 0.5f, 0});  // world (15..17, ...)
  EXPECT_TRUE(GameUtil::CastBounds(house, {13, 1, 10}, false));
  EXPECT_TRUE(GameUtil::CastBounds(chimney, {30, 1, 10}, false));  // its own box
  EXPECT_FALSE(GameUtil::CastBounds(nullptr, {10, 1, 10}, false));
  EXPECT_FALSE(GameUtil::CastBounds(SceneObject::Create("Bare"), {0, 0, 0}, false));
}

// What a script does with the camera half: cameras as properties, a world point in a
// rectangle, the out parameter as a second result, methods on vectors and cameras, and the
// missing-camera error.
TEST_F(GameUtilSpacesTest, ScriptsUseTheCameraHalf) {
  Camera* map = MapCamera();
  RectTransform* panel = MakeRect(MakeCanvas("Overlay"), "Panel", {100, -50}, {400, 300});
  SceneObject::Create("Overlay marker")->set_tag("UICamera");  // the overlay: no interface camera
  Step();
  const Vector3 s = map->WorldToScreenPoint({3, 0, -2});  // before the script frames the camera
  platform::LuaEnv env;
  GameUtil::Bind(env);
  env.SetGlobal("panel", panel);
  env.SetGlobal("other", MakeCamera("Other"));
  env.SetGlobal("target", SceneObject::Create("Target"));
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    G.UICamera = nil
    worldIsMain = G.WorldCamera == Camera.main
    local p = G.WorldToUISpace(panel, Vector3(3, 0, -2))
    wx, wy, wz = p.x, p.y, p.z
    local s = G.WorldToScreen(Vector3(3, 0, -2))
    sx, sy = s.x, s.y
    local local2, met = G.ScreenToUISpaceInRectangle(panel, Vector2(960 + 130, 540 - 70), nil)
    lx, ly, lmet = local2.x, local2.y, met
    local v2 = Vector3(1.5, -2, 4):ToV2()
    v2x, v2y = v2.x, v2.y
    local v3 = v2:ToV3()
    v3x, v3y, v3z = v3.x, v3.y, v3.z
    local pts, tPos, finish = G.RotateVectorWithRandomAngle(Vector3(960, 540, 0), Vector3(0, 0, 0), 3, panel, Vector2(1, 1))
    count = #pts
    tx = tPos.x
    none, t2 = G.RotateVectorWithRandomAngle(Vector3(960, 540, 0), Vector3(0, 0, 0), 0, panel, Vector2(1, 1))
    noneIsNil = none == nil and t2.x == 0
    local cam = Camera.main
    cam.orthographic = true
    cam.aspect = 0.5
    cam:LookAt(Vector3(0, 0, 0), 10)
    size = cam.orthographicSize
    far = cam.farClipPlane
    area = G.GetSafeArea()
  )")) << "script failed";
  EXPECT_EQ(env.GetGlobal<bool>("worldIsMain"), true);
  EXPECT_NEAR(*env.GetGlobal<double>("sx"), s.x, 1e-3);
  EXPECT_NEAR(*env.GetGlobal<double>("wx"), s.x - 1060, 1e-2);
  EXPECT_NEAR(*env.GetGlobal<double>("wy"), s.y - 490, 1e-2);
  EXPECT_EQ(*env.GetGlobal<double>("wz"), 0);
  EXPECT_NEAR(*env.GetGlobal<double>("lx"), 30, 1e-3);
  EXPECT_NEAR(*env.GetGlobal<double>("ly"), -20, 1e-3);
  EXPECT_EQ(env.GetGlobal<bool>("lmet"), true);
  EXPECT_EQ(*env.GetGlobal<double>("v2x"), 1.5);
  EXPECT_EQ(*env.GetGlobal<double>("v2y"), 4);
  EXPECT_EQ(*env.GetGlobal<double>("v3y"), 0);
  EXPECT_EQ(*env.GetGlobal<double>("v3z"), 4);
  EXPECT_EQ(*env.GetGlobal<double>("count"), 3);
  EXPECT_NEAR(*env.GetGlobal<double>("tx"), -100, 1e-3);
  EXPECT_EQ(env.GetGlobal<bool>("noneIsNil"), true);
  EXPECT_FLOAT_EQ(static_cast<float>(*env.GetGlobal<double>("size")), 20);
  EXPECT_FLOAT_EQ(static_cast<float>(*env.GetGlobal<double>("far")), 30);

  // Cameras by property; the target form of LookAt takes any scene object or component.
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    G.WorldCamera = other
    sameWorld = G.WorldCamera == other
    G.UICamera = other
    sameUi = G.UICamera == other
    other:LookAt(nil)
    other:LookAt(target, 2)
  )")) << "script failed";
  EXPECT_EQ(env.GetGlobal<bool>("sameWorld"), true);
  EXPECT_EQ(env.GetGlobal<bool>("sameUi"), true);

  // Without any camera a world conversion is a script error naming the operation; a missing
  // rectangle is the binding's bad argument.
  platform::Object::DestroyImmediate(&map->sceneObject());
  ASSERT_TRUE(env.DoString(R"(
    local G = CorvinaGame.GameUtil
    G.WorldCamera = nil
    ok1, err1 = pcall(G.WorldToScreen, Vector3(0, 0, 0))
    ok2, err2 = pcall(G.WorldToUISpace, nil, Vector3(0, 0, 0))
  )")) << "script failed";
  EXPECT_EQ(env.GetGlobal<bool>("ok1"), false);
  EXPECT_NE(env.GetGlobal<std::string>("err1")->find("WorldToScreen"), std::string::npos);
  EXPECT_EQ(env.GetGlobal<bool>("ok2"), false);
  EXPECT_NE(env.GetGlobal<std::string>("err2")->find("bad argument"), std::string::npos)
      << *env.GetGlobal<std::string>("err2");
}

}  // namespace
}  // namespace fv::test

// Scene utility components: particle wrapping, fixed-size sprites, canvas matching,
// visibility-driven colliders, layouts frozen from Lua and the curve asset.

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assets/settings_asset.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/assets/component_factory.h"
#include "platform/ui/widgets.h"
#include "presentation/controls/pointer_events.h"
#include "presentation/scene_util/scene_utilities.h"
#include "presentation/scene_util/screen_components.h"
#include "tests/presentation/screen_lua_fixture.h"

namespace fv {
namespace {

using platform::Particle;
using platform::SceneObject;
using platform::Vector3;

// Checks small scene components against a live runtime and camera, some driven directly from C++
// and some through Lua snippets that find the same objects by name. The fixture builds the screen
// and camera first, then a test adds objects and either steps frames or calls the component
// itself, so it controls whether time passes before a result is read. The curve and factory tests
// stand apart from the fixture: they feed JSON text to a parser or factory and expect either a
// working object or null with an error message.
class SceneUtilitiesTest : public ::testing::Test {
 protected:
  SceneUtilitiesTest() {
    platform::Console::SetEcho(false);
    platform::Screen::ResetToDefaults();
    platform::Screen::SetResolution(1920, 1080);
    SceneObject* o = SceneObject::Create("Cam");
    o->set_tag("MainCamera");
    o->transform().set_position({0, 0, -10});
    cam = o->AddComponent<platform::Camera>();
  }
  // Screen settings are static and outlive the fixture, so they are put back here for whichever
  // test runs next in the process.
  ~SceneUtilitiesTest() override { platform::Screen::ResetToDefaults(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  // A motionless particle at a viewport position. The camera stands at z = -10 and the depth is
  // 10, so the particle lies on the plane z = 0, and WorldToViewportPoint can turn a wrapped
  // position back into viewport units.
  Particle At(float vx, float vy) {
    Particle p;
    p.position = cam->ViewportToWorldPoint(Vector3(vx, vy, 10));
    p.velocity = Vector3(0, 0, 0);
    p.startLifetime = p.remainingLifetime = 5;
    return p;
  }

  // Members are built in this order before the constructor body runs, so a runtime already exists
  // when the body creates the camera object. They are destroyed in reverse, which keeps the
  // console capture alive until the runtime is gone.
  platform::ConsoleCapture console;
  platform::Runtime runtime;
  platform::Camera* cam = nullptr;
};

TEST_F(SceneUtilitiesTest, ParticlesWrapAroundTheViewRectIncludingOnesBornLater) {
  SceneObject* o = SceneObject::Create("Snow");
  auto* ps = o->AddComponent<platform::ParticleSystem>();
  ps->set_maxParticles(8);
  // With emission off, the system holds just the particles a case hands it, which the count of 1
  // below relies on.
  ps->set_emissionEnabled(false);
  auto* move = o->AddComponent<ParticleMove>();
  move->cam = cam;
  Frames(1);  // enabled with no particle alive
  EXPECT_EQ(move->maxParCount(), 8);
  struct Case {
    platform::Rect view;
    float x, y;
    float wantX, wantY, lifeFraction;
  };
  // Leaving by the right edge moves 1.05 to 0.05 at full life, while leaving by the bottom moves
  // -0.2 to 0.8 and leaves 0.8 of the life, 4 of 5 seconds. At 1.005 the particle is barely
  // outside and stays put. For the inset rectangle, the expected 0.25 is the remainder of 0.95 by
  // the width 0.8, which is 0.15, plus the left edge 0.1.
  const Case cases[] = {
      {{0, 0, 1, 1}, 1.05f, 0.5f, 0.05f, 0.5f, 1.0f},
      {{0, 0, 1, 1}, 0.5f, -0.2f, 0.5f, 0.8f, 0.8f},
      {{0, 0, 1, 1}, 1.005f, 0.5f, 1.005f, 0.5f, 1.0f},
      {{0.1f, 0.1f, 0.8f, 0.8f}, 0.95f, 0.5f, 0.25f, 0.5f, 1.0f},
      {{0, 0, 0, 1}, 3.0f, 0.5f, 3.0f, 0.5f, 1.0f},  // no width: x is not wrapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    move->viewRect = c.view;
    ps->SetParticles({At(c.x, c.y)});
    // Called directly with no frame in between, so no lifetime is lost to ageing and any change
    // measured below comes from the wrap.
    move->Wrap();
    std::vector<Particle> live;
    ASSERT_EQ(ps->GetParticles(live), 1);
    const Vector3 v = cam->WorldToViewportPoint(live[0].position);
    EXPECT_NEAR(v.x, c.wantX, 1e-3);
    EXPECT_NEAR(v.y, c.wantY, 1e-3);
    EXPECT_NEAR(live[0].remainingLifetime, 5 * c.lifeFraction, 1e-3);
  }
  // Scripts set the rectangle and the camera.
  {
    testing::ScreenLua lua;
    // The last table case left a rectangle of zero width, which does not wrap x. The particle at
    // 1.05 can therefore reach 0.05 only if the script's viewRect assignment took effect.
    lua.Run(R"(
      local m = SceneObject.Find("Snow"):GetComponent("ParticleMove")
      m.viewRect = Rect(0, 0, 1, 1)
      m.cam = SceneObject.Find("Cam"):GetComponent("Camera")
    )");
    ps->SetParticles({At(1.05f, 0.5f)});
    move->Wrap();
    std::vector<Particle> wrapped;
    ps->GetParticles(wrapped);
    EXPECT_NEAR(cam->WorldToViewportPoint(wrapped[0].position).x, 0.05f, 1e-3);
  }
  // Without a camera nothing moves.
  move->cam = nullptr;
  // The script's full-view rectangle is still set, so with a camera this particle would be moved
  // to 0.5.
  ps->SetParticles({At(1.5f, 0.5f)});
  move->Wrap();
  std::vector<Particle> live;
  ps->GetParticles(live);
  EXPECT_NEAR(cam->WorldToViewportPoint(live[0].position).x, 1.5f, 1e-4);
}

TEST_F(SceneUtilitiesTest, SpritesCoverTheirExpectedPixelsAndEmptyOnesKeepScaleOne) {
  testing::ScreenLua lua;
  SceneObject* o = SceneObject::Create("Icon");
  o->AddComponent<platform::SpriteRenderer>();
  auto* autoSize = o->AddComponent<CorvinaGame::SpriteRendererAutoSize>();
  auto* tex = platform::Asset::Adopt(std::make_unique<platform::Texture2D>("icon", 150, 150));
  lua.env().SetGlobal("iconSprite", platform::Sprite::Create(tex, platform::Rect(0, 0, 150, 150), "icon", 100));
  // The sprite is 150 pixels wide and its expected size comes out as 75, hence the scale 75 / 150
  // = 0.5. Lua prints a float with a whole value as "75.0", so the text also shows that the
  // binding returns a float.
  lua.Run(R"(
    local a = SceneObject.Find("Icon"):GetComponent("CorvinaGame.SpriteRendererAutoSize")
    a:SetSprite(iconSprite)
    expected = a.ExpectSize.x
  )");
  EXPECT_EQ(lua.Text("expected"), "75.0");
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.5f);
  // The scale is 0.5 at this point, so reading one afterwards proves a reset and not an untouched
  // default.
  autoSize->SetSprite(nullptr);
  EXPECT_EQ(o->transform().localScale(), Vector3::one());
}

TEST_F(SceneUtilitiesTest, CanvasesMatchHeightOnlyWhenNarrowerThanTheDesign) {
  struct Case {
    int w, h;
    float match;
  };
  // The design is 1280 x 720, a ratio of about 1.78. 1024 x 768 is 1.33, narrower, so it matches
  // height (1); 2340 x 1080 is 2.17 and matches width (0). 1920 x 1080 has exactly the design
  // ratio and pins the boundary to width.
  for (const Case& c : {Case{1024, 768, 1}, Case{2340, 1080, 0}, Case{1920, 1080, 0}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    platform::Screen::SetResolution(c.w, c.h);
    SceneObject* o = SceneObject::Create("Canvas");
    o->AddComponent<platform::Canvas>();
    auto* scaler = o->AddComponent<platform::CanvasScaler>();
    // Added last, after the resolution is set and the scaler is in place, because the values are
    // read straight away without stepping a frame.
    o->AddComponent<CanvasAutoScale>();
    EXPECT_EQ(scaler->uiScaleMode(), platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution(), platform::Vector2(1280, 720));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.match);
  }
  EXPECT_FLOAT_EQ(CanvasAutoScale::MatchFor(0, 0), 0);  // no width: match width
}

TEST_F(SceneUtilitiesTest, CollidersFollowVisibilityAndMeasureWhileDisabled) {
  testing::ScreenLua lua;
  auto* cube = platform::Asset::Adopt(std::make_unique<platform::Mesh>("cube"));
  // Two opposite corners are enough to span a unit cube. Its half size of 0.5 differs from the
  // collider's on purpose of the check below: extents of 1 2 1 can only come from the box.
  cube->set_vertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
  SceneObject* o = SceneObject::Create("Tree");
  o->AddComponent<platform::MeshFilter>()->set_sharedMesh(cube);
  o->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(
      std::make_shared<platform::Material>(platform::Shader::Find("Sprites/Default")));
  auto* box = o->AddComponent<platform::BoxCollider>();
  box->set_size({2, 4, 2});
  o->AddComponent<ColliderSetter>();
  Frames(2);
  EXPECT_TRUE(box->enabled());
  // Moving the camera 100 units sideways takes the tree out of view, and one frame is enough for
  // the collider to follow.
  cam->transform().set_position({100, 0, -10});
  Frames(1);
  EXPECT_FALSE(box->enabled());
  // Asking for the collider while the tree is hidden must not switch it on. The measurements still
  // have to be real: half of the size 2 4 2 gives extents 1 2 1, and the top is 0 + 2 = 2.
  lua.Run(R"(
    local s = SceneObject.Find("Tree"):GetComponent("ColliderSetter")
    s:SetColliderEnable(true)
    local e = s:GetExtents()
    extents = string.format("%g %g %g", e.x, e.y, e.z)
    top = s:GetBoundsTop().y
  )");
  EXPECT_FALSE(box->enabled());  // still off screen, and the measurement put it back
  EXPECT_EQ(lua.Text("extents"), "1 2 1");
  EXPECT_EQ(lua.Text("top"), "2.0");
  cam->transform().set_position({0, 0, -10});
  Frames(1);
  EXPECT_TRUE(box->enabled());
}

TEST_F(SceneUtilitiesTest, LayoutsUnderATargetFreezeFromLuaInactiveOnesIncluded) {
  testing::ScreenLua lua;
  SceneObject* row = SceneObject::Create("Row");
  auto* group = row->AddComponent<platform::HorizontalLayoutGroup>();
  row->AddComponent<CorvinaGame::RewardContainer>();
  SceneObject* hidden = SceneObject::Create("Hidden");
  hidden->SetParent(row);
  // An inactive child is the case a search limited to active objects would miss, so its fitter
  // must end up disabled too.
  hidden->SetActive(false);
  auto* fitter = hidden->AddComponent<platform::ContentSizeFitter>();
  SceneObject* item = SceneObject::Create("Item");
  item->transform().set_localPosition({5, 0, 0});
  // DisableLayout is called with a dot, as a function of the class table that takes the container
  // as its argument. The nil call has to return quietly, since Run fails the test on any Lua
  // error.
  lua.Run(R"(
    local c = SceneObject.Find("Row"):GetComponent("CorvinaGame.RewardContainer")
    c:AddItem(SceneObject.Find("Item"))
    c:SetSpacing(12)
    CorvinaGame.RewardContainer.DisableLayout(c)
    CorvinaGame.RewardContainer.DisableLayout(nil)
  )");
  EXPECT_EQ(item->parent(), row);
  EXPECT_EQ(item->transform().localPosition(), Vector3(5, 0, 0));
  EXPECT_FLOAT_EQ(group->spacing(), 12);
  EXPECT_FALSE(group->enabled());
  EXPECT_FALSE(fitter->enabled());
}

TEST(CurveAssetTest, ContentCurvesEvaluateAsHermiteSegmentsClampedOutside) {
  std::string error;
  auto asset = platform::SettingsAsset::Parse("Ease", R"({"class": "CurveAsset", "fields": {"curve": {"keys": [
      {"time": 0, "value": 0}, {"time": 1, "value": 1}, {"time": 2, "value": 3, "inTangent": 2}]}}})",
                                              error);
  ASSERT_TRUE(asset) << error;
  std::unique_ptr<CurveAsset> curveAsset = CurveAsset::FromSettings(*asset, error);
  ASSERT_TRUE(curveAsset) << error;
  EXPECT_EQ(curveAsset->name(), "Ease");
  const platform::HermiteCurve& curve = curveAsset->curve;
  struct Case {
    float t, v;
  };
  // Tangents left out of the JSON count as 0. In the first segment 0.25 gives 3t² - 2t³ = 0.1875 -
  // 0.03125 = 0.15625. At 1.5 the second segment is halfway from 1 to 3, which is 2, and the
  // incoming tangent 2 adds -0.125 x 2, giving 1.75. Times -1 and 9 take the end values 0 and 3.
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.25f, 0.15625f}, Case{0.5f, 0.5f}, Case{1, 1},
                        Case{1.5f, 1.75f}, Case{2, 3}, Case{9, 3}}) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(curve.Evaluate(c.t), c.v, 1e-5f);
  }
  EXPECT_FLOAT_EQ(platform::HermiteCurve().Evaluate(3), 0);
  // The arguments are start time, start value, end time and end value: from (0, 2) to (4, 6) the
  // slope is 1, so time 1 gives 3.
  EXPECT_FLOAT_EQ(platform::HermiteCurve::Linear(0, 2, 4, 6).Evaluate(1), 3);

  struct Bad {
    const char* json;
  };
  for (const Bad& b : {Bad{R"({"class": "Other", "fields": {"curve": {"keys": []}}})"}, Bad{R"({"fields": {}})"},
                       Bad{R"({"fields": {"curve": {"keys": [{"time": 0}]}}})"},
                       Bad{R"({"fields": {"curve": {"keys": [{"time": "0", "value": 1}]}}})"}}) {
    SCOPED_TRACE(b.json);
    auto bad = platform::SettingsAsset::Parse("Bad", b.json, error);
    ASSERT_TRUE(bad);
    // Cleared after a successful parse, so the message checked below must come from FromSettings.
    error.clear();
    EXPECT_EQ(CurveAsset::FromSettings(*bad, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace fv

namespace fv {
namespace {

// Factory names carry no namespace prefix, unlike the "CorvinaGame." names the Lua snippets use.
// An empty field object must be enough for each listed type, so none of them may have a required
// field.
TEST(ScreenComponentFactoryTest, ContentMakesEveryScreenPieceAndResolvesItsPaths) {
  platform::Console::SetEcho(false);
  platform::Runtime runtime;
  RegisterScreenComponents();
  std::string error;
  for (const char* name :
       {"TextureAtlasManager", "RawImageAgent", "MeshRendererAgent", "ImageMaskHoles", "GuideMaskComponent", "Hole",
        "HoleImage", "ButtonComponent", "NonRectangularButtonImage", "PanelFader", "BaseFader", "ProgressHandler",
        "ProgressBarTextSetter", "ChestGraySetter", "UIGray", "SetColorGroup", "GraphicFader", "UIEventListener",
        "UILongPress", "DragAndRaycast", "DragableInScrollRect", "UIPointerClickPassThrough", "VisibilityListener",
        "ParticleMove", "ColliderSetter", "RotationController", "Billboard", "SpriteRendererAutoSize",
        "CanvasAutoScale", "EmptyImage", "RewardContainer"}) {
    SCOPED_TRACE(name);
    error.clear();
    EXPECT_NE(platform::ComponentFactory::Create(name, nlohmann::json::object(), error), nullptr) << error;
  }
  struct Bad {
    const char* type;
    const char* fields;
  };
  // The field texts are all well-formed JSON, so the refusal comes from the factory: text for a
  // time, for instance, or a rectangle with three numbers instead of four.
  for (const Bad& b : {Bad{"UILongPress", R"({"startTime": "soon"})"}, Bad{"DragAndRaycast", R"({"layer": 8})"},
                       Bad{"ParticleMove", R"({"viewRect": [0, 0, 1]})"}, Bad{"PanelFader", R"({"BounceBack": 1})"},
                       Bad{"ButtonComponent", R"({"keepTransation": "yes"})"}}) {
    SCOPED_TRACE(b.type);
    error.clear();
    EXPECT_EQ(platform::ComponentFactory::Create(b.type, nlohmann::json::parse(b.fields), error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  // A path field finds its object when the component wakes.
  SceneObject* row = SceneObject::Create("Row");
  SceneObject* view = SceneObject::Create("View");
  view->SetParent(row);
  auto* scroll = view->AddComponent<platform::ScrollRect>();
  auto made = platform::ComponentFactory::Create("DragableInScrollRect", nlohmann::json::parse(R"({"scrollRect": "View"})"),
                                                 error);
  ASSERT_NE(made, nullptr) << error;
  // The hierarchy must be complete before this call, because "View" is looked up below Row as the
  // component is added, and the result is read without a frame. Ownership passes to Row, which
  // leaves `item` as a plain pointer.
  auto* item = static_cast<DragableInScrollRect*>(row->AddComponent(std::move(made)));
  EXPECT_EQ(item->scrollRect.Get(), scroll);
}

}  // namespace
}  // namespace fv

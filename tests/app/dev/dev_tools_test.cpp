// The development components: the frame-rate window at 2048 pixels and its controls, the
// gizmo boxes and arrows in the line log, the mask picture read back by libpng, and the
// scripts' and content's reach to them.

#include "app/dev/dev_tools.h"

#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/hub/app_bindings.h"
#include "platform/assets/component_factory.h"
#include "platform/core/application.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/ui/immediate_gui.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using platform::Gui;
using platform::GuiRecord;
using platform::Rect;
using platform::SceneObject;
using platform::Vector3;

class DevToolsTest : public AppFixture {
 protected:
  // The screen and the GUI records are static, so they are reset first. The data path points into
  // the temporary folder, which keeps files written below it out of the source tree. Registering
  // the component types is what lets scripts and the factory make them by name.
  void SetUp() override {
    AppFixture::SetUp();
    platform::Screen::ResetToDefaults();
    platform::Screen::SetResolution(2048, 1536);
    platform::Gui::Reset();
    platform::Application::set_dataPath(temp.path().string());
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindApp(*env);
    RegisterAppComponentTypes();
  }
  void TearDown() override {
    // The gizmo and mask tests turn this static pass on, so it is turned off for the next test.
    // The Lua environment goes before the fixture's own teardown, since its globals may refer to
    // scene objects.
    platform::SceneViewPass::set_enabled(false);
    env.reset();
    platform::Screen::ResetToDefaults();
    AppFixture::TearDown();
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // Returns the first record of the kind whose text contains the given part; an empty text accepts
  // any record of that kind. The pointer leads into the list of GUI records, so use it before the
  // next Step() draws again.
  const GuiRecord* Find(GuiRecord::Kind kind, const std::string& text = {}) {
    for (const GuiRecord& r : Gui::records()) {
      if (r.kind == kind && (text.empty() || r.text.find(text) != std::string::npos)) return &r;
    }
    return nullptr;
  }

  std::unique_ptr<platform::LuaEnv> env;
};

TEST_F(DevToolsTest, FpsCounterAt2048PixelsUsesScaleTwo) {
  auto* fps = SceneObject::Create("fps")->AddComponent<FPSCounter>();
  Step();
  EXPECT_FLOAT_EQ(fps->_scale, 2.0f);
  EXPECT_EQ(fps->fontSize, 32);
  const GuiRecord* window = Find(GuiRecord::Kind::Window);
  ASSERT_NE(window, nullptr);
  // The window is centred across the screen: (2048 - 512) / 2 = 768.
  EXPECT_EQ(window->rect, Rect(768, 0, 512, 96));
  EXPECT_EQ(fps->clientSourceRc, Rect(768, 0, 512, 96));
}

TEST_F(DevToolsTest, TheRateIsMeasuredEveryPeriodAndColouredAndAZeroFrameAddsNothing) {
  auto* fps = SceneObject::Create("fps")->AddComponent<FPSCounter>();
  fps->UserData = "me";
  Step(3);  // 0.25 s frames: 4 per second
  EXPECT_EQ(fps->sFPS, "4.0");
  EXPECT_EQ(fps->color, platform::Color(1, 0, 0, 1));
  ASSERT_NE(Find(GuiRecord::Kind::Label, "user:me fps:4.0/"), nullptr);
  const int before = fps->frames;
  // A frame that takes no time must not be counted, or the next rate would be too high.
  StepSeconds(0.0);
  EXPECT_EQ(fps->frames, before);
  EXPECT_EQ(fps->sFPS, "4.0");
}

TEST_F(DevToolsTest, TheContentsButtonHidesTheListAndSetContentsResetsThePlace) {
  auto* fps = SceneObject::Create("fps")->AddComponent<FPSCounter>();
  Step();
  fps->SetContents({"first line", "second line"});
  Step();
  EXPECT_NE(Find(GuiRecord::Kind::ScrollView), nullptr);
  EXPECT_NE(Find(GuiRecord::Kind::Label, "second line"), nullptr);
  ASSERT_TRUE(Gui::ClickByText("enabled contents"));
  Step(3);  // the click spans two passes; the third draws the new state
  EXPECT_FALSE(fps->isShowContents);
  EXPECT_NE(Find(GuiRecord::Kind::Button, "disabled contests"), nullptr);
  EXPECT_EQ(Find(GuiRecord::Kind::ScrollView), nullptr);
  // Stands for a window that was moved away; SetContents puts it back even when the list is empty.
  fps->clientRc = Rect(10, 10, 512, 96);
  fps->SetContents({});
  EXPECT_EQ(fps->clientRc, fps->clientSourceRc);
}

TEST_F(DevToolsTest, CoordinatesKeepGroupSeparators) {
  // Rounding comes before grouping, so 999.96 gains a separator as 1,000.0, and -0.01 loses its
  // sign when it rounds to zero. 12.25 is exact in binary, and the tie goes to the even digit,
  // 12.2.
  const struct {
    float value;
    const char* text;
  } rows[] = {{1234.56f, "1,234.6"}, {-1234567.8f, "-1,234,567.8"}, {0.04f, "0.0"}, {-0.01f, "0.0"},
              {999.96f, "1,000.0"}, {12.25f, "12.2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FPSCounter::FormatN1(row.value), row.text);
  }
}

// Draws what a test asks for in the scene-view pass.
class Drawer : public platform::Component, public platform::IDrawGizmos {
 public:
  std::function<void()> draw;
  void OnDrawGizmos() override {
    if (draw) draw();
  }
};

TEST_F(DevToolsTest, BoxesHaveTwelveEdgesBottomTopThenUprightsAndArrowsTwoHeadStrokes) {
  platform::SceneViewPass::set_enabled(true);
  SceneObject* boxed = SceneObject::Create("boxed");
  boxed->transform().set_position(Vector3(10, 0, 0));
  auto* box = boxed->AddComponent<platform::BoxCollider>();
  box->set_size(Vector3(2, 2, 2));
  auto* drawer = SceneObject::Create("drawer")->AddComponent<Drawer>();
  drawer->draw = [&] {
    GizmosHelper::DrawBoxCollider(boxed->transform(), *box);
    GizmosUtil::DrawArrow(Vector3(0, 0, 0), Vector3(1, 0, 0));
  };
  Step();
  const auto& lines = platform::Gizmos::lines();
  // 12 edges for the box, then one shaft and two head strokes for the arrow. Indexes 0 to 3 are
  // the bottom, 4 to 7 the top and 8 to 11 the uprights. A wrong count has to stop the test
  // because the indexes below rely on it.
  ASSERT_EQ(lines.size(), 15u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(lines[i].start.y, -1.0f);
    EXPECT_FLOAT_EQ(lines[i].end.y, -1.0f);
    EXPECT_FLOAT_EQ(lines[4 + i].start.y, 1.0f);
    EXPECT_FLOAT_EQ(lines[8 + i].start.y, -1.0f);
    EXPECT_FLOAT_EQ(lines[8 + i].end.y, 1.0f);
    // The box is 2 wide around x = 10, so it begins at 9; a value below that would mean the
    // object's position was not applied.
    EXPECT_GE(lines[i].start.x, 9.0f);
  }
  // Without a main camera the head turns as seen from above.
  EXPECT_EQ(lines[12].end, Vector3(1, 0, 0));
  EXPECT_EQ(lines[13].start, Vector3(1, 0, 0));
  // Each head stroke goes back 0.2 along the shaft, from 1 to 0.8, and sideways by 0.2 * tan(20
  // degrees), about 0.073. The two strokes lie on opposite sides, hence the opposite z.
  EXPECT_NEAR(lines[13].end.x, 0.8f, 1e-5f);
  EXPECT_NEAR(std::abs(lines[13].end.z), 0.2f * std::tan(20.0f * 3.14159265f / 180.0f), 1e-5f);
  EXPECT_NEAR(lines[13].end.z, -lines[14].end.z, 1e-6f);
}

TEST_F(DevToolsTest, BoundsArePlacedByTheFullMatrixOrTakenInTheWorld) {
  platform::SceneViewPass::set_enabled(true);
  auto* drawer = SceneObject::Create("drawer")->AddComponent<Drawer>();
  drawer->draw = [] {
    GizmosHelper::DrawBounds(platform::Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    GizmosHelper::DrawBounds(platform::Matrix4x4::Translate(Vector3(5, 0, 0)),
                             platform::Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2)));
  };
  Step();
  const auto& lines = platform::Gizmos::lines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0].start, Vector3(-1, -1, -1));
  // Index 12 starts the second box, whose corner at x = -1 is moved by 5 to 4.
  EXPECT_EQ(lines[12].start, Vector3(4, -1, -1));
}

TEST_F(DevToolsTest, TheMaskIsReadBackByLibpngWithAlphaFromTheCentre) {
  platform::SceneViewPass::set_enabled(true);
  auto* camera = SceneObject::Create("tool")->AddComponent<MainCityCamera>();
  camera->Generate = true;
  Step();
  EXPECT_FALSE(camera->Generate);
  png_image image{};
  // libpng's simplified reader needs a zeroed struct with its version set before the first call,
  // and the format set between the two calls, since that fixes the size of the buffer.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, MainCityCamera::MaskPath().c_str())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, 8u);
  ASSERT_EQ(image.height, 8u);
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  // PNG rows start at the top while the mask counts from the bottom, hence 7 - yFromBottom. Each
  // pixel has four bytes with alpha last, so (4, 4) is byte (3 * 8 + 4) * 4 + 3 = 115.
  auto alphaAt = [&](int x, int yFromBottom) { return pixels[((7 - yFromBottom) * 8 + x) * 4 + 3]; };
  EXPECT_EQ(alphaAt(4, 4), 128);
  EXPECT_EQ(alphaAt(0, 0), 0);
  EXPECT_EQ(alphaAt(4, 0), 0);
  // Alpha falls by 32, a quarter of 128, for one pixel away from the centre, and has reached 0 at
  // a distance of 4.
  EXPECT_EQ(alphaAt(5, 4), 96);
  EXPECT_EQ(pixels[(3 * 8 + 4) * 4], 0) << "black";
  EXPECT_EQ(MainCityCamera::MaskAlpha(2, 2, 5), 128) << "odd sizes centre on a pixel";
}

TEST_F(DevToolsTest, AMaskSizeBelowOneIsAnErrorLine) {
  platform::SceneViewPass::set_enabled(true);
  auto* camera = SceneObject::Create("tool")->AddComponent<MainCityCamera>();
  camera->size = 0;
  camera->Generate = true;
  Step();
  EXPECT_TRUE(console.Contains("MainCityCamera: the mask size must be 1 to 16384 pixels, not 0"));
  EXPECT_FALSE(std::filesystem::exists(MainCityCamera::MaskPath()));
}

TEST_F(DevToolsTest, ScriptsAndContentReachTheTools) {
  Run("go = SceneObject.Create('tools') fps = go:AddComponent('FPSCounter') fps.UserData = 'lua' "
      "fps.nbDecimal = 0 fps:SetContents({'a', 'b'}) "
      "cam = go:AddComponent('MainCityCamera') cam.size = 4 cam.Generate = true "
      "h = GizmosHelper.Instance() h:DrawNodes(3, {Vector3(1, 2, 3)}, Color(1, 0, 0, 1), Vector3(0, 1, 0)) "
      "assert(GizmosHelper.Instance() == h)");
  platform::SceneViewPass::set_enabled(true);
  Step(3);
  EXPECT_NE(Find(GuiRecord::Kind::Label, "user:lua fps:4/"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(MainCityCamera::MaskPath()));
  GizmosHelper* helper = GizmosHelper::Instance();
  EXPECT_EQ(helper->sceneObject().name(), "GizmosHelper");
  ASSERT_EQ(helper->paths().count(3), 1u);
  // The script stored one point under id 3. Drawing under the same id replaces that path, so two
  // points remain and not three.
  helper->DrawNodes(3, {Vector3(0, 0, 0), Vector3(1, 0, 0)}, platform::Color(0, 1, 0, 1), Vector3(0, 0, 0));
  EXPECT_EQ(helper->paths().at(3).path.size(), 2u);

  std::string error;
  auto made = platform::ComponentFactory::Create("FPSCounter", nlohmann::json::parse(R"({"fontSize": 20})"), error);
  ASSERT_NE(made, nullptr) << error;
  EXPECT_EQ(static_cast<FPSCounter*>(made.get())->fontSize, 20);
  // A misspelt field is refused instead of being ignored, so an error in the content shows up at
  // once.
  EXPECT_EQ(platform::ComponentFactory::Create("MainCityCamera", nlohmann::json::parse(R"({"sise": 2})"), error),
            nullptr);
  for (const char* type : {"LuaFileWatcher", "GizmosHelper", "EventTriggerForLua", "ObjectManager"}) {
    EXPECT_TRUE(platform::ComponentFactory::IsRegistered(type)) << type;
  }
}

}  // namespace
}  // namespace fv::test

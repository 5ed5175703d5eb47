// The colour utilities and the faders' and pointer components' script members, driven from
// Lua as game scripts do.

#include <gtest/gtest.h>

#include <string>

#include "platform/render/material.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "presentation/controls/faders.h"
#include "presentation/controls/pointer_events.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"
#include "tests/presentation/screen_lua_fixture.h"

namespace fv {
namespace {

using platform::Color;
using platform::SceneObject;

// Checks that script calls on colour, fade and pointer components reach the native objects. The
// fixture builds a small tree of images that the greying test recolours, and the other test builds
// its own bar beside it. Each test attaches components, runs a Lua chunk that finds them by object
// and component name, steps frames where the work is spread over time, and then reads the result
// in C++. The shader registry outlives a test, so the shader registered in the constructor is
// removed in the destructor.
class ColourUtilitiesTest : public platform::testing::UiFixture {
 protected:
  ColourUtilitiesTest() {
    platform::ShaderRegistry::Register(UIGray::kShaderName, {"_Gray"});
    canvas = MakeCanvas();
    root = MakeRect(canvas, "Chest", {0, 0}, {100, 100});
    lid = MakeImage(root, "Lid", {0, 0}, {10, 10});
    lid->set_color(Color(1, 0.5f, 1, 1));
    badge = MakeImage(root, "Badge", {0, 0}, {10, 10});
    badge->set_color(Color(0.2f, 0.2f, 0.2f, 0.5f));
    badge->sceneObject().set_tag("IgnoreColorGroup");
    shadow = lid->sceneObject().AddComponent<platform::Shadow>();
    shadow->set_effectColor(Color(1, 1, 1, 1));
  }
  ~ColourUtilitiesTest() override { platform::ShaderRegistry::Unregister(UIGray::kShaderName); }
  SceneObject* canvas = nullptr;
  SceneObject* root = nullptr;
  platform::Image* lid = nullptr;
  platform::Image* badge = nullptr;
  platform::Shadow* shadow = nullptr;
};

// SetColor halves red, green and blue and leaves alpha: the lid's (1, 0.5, 1, 1) becomes (0.5,
// 0.25, 0.5, 1), and its shadow's effect colour is halved in the same call.
TEST_F(ColourUtilitiesTest, GreyingAndColourGroupsFromLua) {
  testing::ScreenLua lua;
  root->AddComponent<SetColorGroup>();
  lua.Run(R"(
    local chest = SceneObject.Find("Chest")
    chest:GetComponent("SetColorGroup"):SetColor()
  )");
  EXPECT_EQ(lid->color(), Color(0.5f, 0.25f, 0.5f, 1));
  EXPECT_EQ(shadow->effectColor(), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(badge->color(), Color(0.2f, 0.2f, 0.2f, 0.5f));  // tagged: left alone
  lua.Run(R"(SceneObject.Find("Chest"):GetComponent("SetColorGroup"):ResetColor())");
  EXPECT_EQ(lid->color(), Color(1, 0.5f, 1, 1));

  // UIGray greys once started, restores when disabled, and follows SetGray.
  auto* gray = root->AddComponent<UIGray>();
  // The grey material is read only after a frame has run, since the component greys once started.
  Frames(1);
  ASSERT_NE(gray->grayMaterial, nullptr);
  EXPECT_EQ(lid->material(), gray->grayMaterial);
  lua.Run(R"(SceneObject.Find("Chest"):GetComponent("UIGray"):SetGray(false))");
  EXPECT_EQ(lid->material(), platform::Material::defaultInterfaceMaterial());
  // Grey must be on again before the component is disabled, or the restore checked next would have
  // nothing to undo.
  lua.Run(R"(SceneObject.Find("Chest"):GetComponent("UIGray"):SetGray(true))");
  gray->set_enabled(false);
  // The badge carries the tag that SetColorGroup skips, yet UIGray changes its material like the
  // lid's.
  EXPECT_EQ(badge->material(), platform::Material::defaultInterfaceMaterial());
  gray->set_enabled(true);
  EXPECT_EQ(badge->material(), gray->grayMaterial);
  // Removed at once, so that two components do not both set the materials of the same images.
  platform::Object::DestroyImmediate(gray);

  // One shared grey material for the chest's images.
  root->AddComponent<CorvinaGame::ChestGraySetter>();
  lua.Run(R"(SceneObject.Find("Chest"):GetComponent("CorvinaGame.ChestGraySetter"):SetGray(0.75))");
  EXPECT_EQ(lid->material(), badge->material());
  EXPECT_FLOAT_EQ(lid->material()->GetFloat("_Gray"), 0.75f);

  // A graphic fader's group follows its graphic's alpha every frame.
  lid->sceneObject().AddComponent<GraphicFader>();
  // The alpha changes after the fader was added, so the group can only reach 0.3 by following the
  // graphic during the frame.
  lid->set_color(Color(1, 1, 1, 0.3f));
  Frames(1);
  EXPECT_FLOAT_EQ(lid->sceneObject().GetComponent<platform::CanvasGroup>()->alpha(), 0.3f);
}

TEST_F(ColourUtilitiesTest, ScriptsDriveFadersProgressAndPointerSettings) {
  testing::ScreenLua lua;
  SceneObject* bar = MakeRect(canvas, "Bar", {0, 0}, {100, 10});
  auto* scrollbar = bar->AddComponent<platform::Scrollbar>();
  bar->AddComponent<CorvinaGame::ProgressHandler>();
  bar->AddComponent<CorvinaGame::BaseFader>();
  SceneObject* label = MakeRect(bar, "text_current", {0, 0}, {10, 10});
  auto* text = label->AddComponent<platform::Text>();
  bar->AddComponent<CorvinaGame::ProgressBarTextSetter>();
  auto* press = bar->AddComponent<UILongPress>();
  auto* drag = bar->AddComponent<DragAndRaycast>();
  auto* item = bar->AddComponent<DragableInScrollRect>();
  // The script copies the bar's size into a global before AnimateToPercent, which moves the size
  // from 0 to 1.
  lua.Run(R"(
    local bar = SceneObject.Find("Bar")
    local p = bar:GetComponent("CorvinaGame.ProgressHandler")
    p.duration = 0.1
    p:SetToPercent(0.25)
    first = bar:GetComponent("Scrollbar").size
    p:AnimateToPercent(0, 1, function() table.insert(log, "filled") end)
    local f = bar:GetComponent("CorvinaGame.BaseFader")
    f:SetStartAlpha(0.5)
    f:FadeIn(0.05, function(v) table.insert(log, "faded " .. v) end)
    local t = bar:GetComponent("CorvinaGame.ProgressBarTextSetter")
    t.completeColor = Color(0, 1, 0, 1)
    t:SetTextStyle(7, 9)
    local lp = bar:GetComponent("UILongPress")
    lp.startTime = 2
    lp.internalTime = 0.25
    lp.onLongPress = function(e) end
    local d = bar:GetComponent("DragAndRaycast")
    d.layerMask = 8
    d.onDrag = function(e, hit) end
    local s = bar:GetComponent("DragableInScrollRect")
    s.onBeginDrag = function(e) end
    started = tostring(s.startDrag)
  )");
  EXPECT_EQ(lua.Text("first"), "0.25");
  EXPECT_EQ(lua.Text("started"), "false");
  Frames(5);
  EXPECT_FLOAT_EQ(scrollbar->size(), 1.0f);
  // The fader hands its callback a float zero, which Lua joins to the text as 0.0.
  EXPECT_EQ(lua.Log(), "filled,faded 0.0");
  EXPECT_FLOAT_EQ(bar->GetComponent<platform::CanvasGroup>()->alpha(), 1.0f);
  // Of the three labels only text_current exists here. With 7 of 9 reached it shows the number and
  // takes the complete colour, which the script set before calling SetTextStyle.
  EXPECT_EQ(text->text(), "7");
  EXPECT_EQ(text->color(), Color(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(press->startTime, 2);
  EXPECT_FLOAT_EQ(press->internalTime, 0.25f);
  // No touch is sent in this test, so this shows only that the script's function was stored as a
  // callable.
  EXPECT_TRUE(static_cast<bool>(press->onLongPress));
  EXPECT_EQ(drag->layerMask, 8);
  EXPECT_TRUE(static_cast<bool>(drag->onDrag));
  EXPECT_TRUE(static_cast<bool>(item->onBeginDrag));
}

}  // namespace
}  // namespace fv

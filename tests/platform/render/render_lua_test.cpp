// Rendering from scripts, the way game scripts use it: material values, render textures and
// blits, command buffers on a camera, renderers and their own materials, particles, and the
// interface's camera arguments.

#include <gtest/gtest.h>

#include <string_view>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform {
namespace {

// Scripts run in a LuaEnv and check themselves with Lua asserts; Run turns a failed script into a
// test failure, and the C++ side then checks the console and the draw log. Lua globals survive
// from one Run to the next, so a test can set up a scene, step the runtime and go on in a second
// script. The texture pool, draw log, shader registry and screen size are static, so the fixture
// prepares them before a test and resets the pool, registry and screen after it. Component types
// must be registered before a script adds one by name.
class RenderLuaTest : public ::testing::Test {
 protected:
  RenderLuaTest() : env(LuaEnvOptions{.checkStack = true}) {
    Console::SetEcho(false);
    // The canvas test counts on this size: its screen centre is (400, 300).
    Screen::SetResolution(800, 600);
    RegisterRenderComponentTypes();
    RegisterUiComponentTypes();
    RenderTexture::ResetPool();
    // The tests index log entries from 0 and compare totals, so nothing from an earlier test may
    // remain.
    DrawLog::Clear();
    ShaderRegistry::Register("Hidden/Blur", {"_offsets"})->set_passCount(2);
  }
  // The body runs before the members are destroyed, so the runtime and the Lua state still exist
  // while the pool and registry are emptied.
  ~RenderLuaTest() override {
    RenderTexture::ResetPool();
    ShaderRegistry::Reset();
    Screen::ResetToDefaults();
  }
  void Run(std::string_view code) {
    // The leading = makes Lua show the chunk name as plain test in its messages.
    LuaStatus s = env.DoString(code, "=test");
    // A fatal assertion leaves only Run, not the test that called it, so later lines of the test
    // still execute after a failed script.
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // Members are destroyed in reverse order: env goes first, while the runtime that holds the
  // objects its scripts used is still there, and console goes last.
  ConsoleCapture console;
  Runtime runtime;
  LuaEnv env;
};

TEST_F(RenderLuaTest, ScriptSetsMaterialValuesAndBlitsThroughTemporaries) {
  // The value set by property id is read back by name, so both address the same slot. The material
  // is changed between the two blits on purpose, to show that the log keeps the values each blit
  // was made with. The second blit leaves src active, so the clear goes there.
  Run(R"(
    local shader = Shader.Find('Hidden/Blur')
    assert(shader.isSupported and shader.passCount == 2)
    assert(Shader.Find('Nope') == nil)
    local mat = Material(shader)
    local id = Shader.PropertyToID('_percent')
    mat:SetFloat(id, 0.25)
    assert(mat:GetFloat('_percent') == 0.25)
    mat:SetVector('_offsets', Vector4(0, 2, 0, 0))
    assert(mat:GetVector('_offsets').y == 2)
    mat:SetMatrix('_ImageMVP', Matrix4x4.Translate(Vector3(1, 0, 0)))
    assert(mat:GetMatrix('_ImageMVP'):Get(0, 3) == 1)
    mat:SetTextureOffset('_MainTex', Vector2(0, 5))
    assert(mat.mainTextureOffset.y == 5)
    mat:EnableKeyword('BLUR_ON')
    mat.renderQueue = RenderQueue.Transparent
    local copy = Material(mat)
    assert(copy:IsKeywordEnabled('BLUR_ON') and copy.renderQueue == 3000)
    mat:SetTexture('_MaskTex', Texture2D.blackTexture)
    assert(mat:GetTexture('_MaskTex') == Texture2D.blackTexture)

    local src = RenderTexture.GetTemporary(64, 32, 0)
    local dst = RenderTexture.GetTemporary(32, 16, 0, RenderTextureFormat.ARGB32)
    assert(RenderTexture.temporaryCount == 2)
    Graphics.Blit(src, dst, mat, 0)
    mat:SetVector('_offsets', Vector4(2, 0, 0, 0))
    Graphics.Blit(dst, src, mat)
    assert(RenderTexture.active == src)
    GL.Clear(true, true, Color(0, 0, 0, 0))
    RenderTexture.ReleaseTemporary(src)
    RenderTexture.ReleaseTemporary(dst)
    assert(RenderTexture.temporaryCount == 0)
    assert(RenderTexture(0, 10, 24) == nil)
    assert(Texture2D(20000, 4) == nil)
    assert(Texture2D(8, 4).width == 8)
    local rt = RenderTexture(128, 128, 24)
    rt.filterMode = FilterMode.Point
    rt.wrapMode = TextureWrapMode.Clamp
    assert(rt.width == 128 and rt.depth == 24 and rt.filterMode == 0 and rt.wrapMode == 1)
  )");
  // Two constructors in the script are refused and give nil: a render texture of width 0 and a
  // texture 20000 wide.
  EXPECT_EQ(2u, console.Messages(LogType::Error).size());
  const auto log = DrawLog::entries();
  // Two blits and one clear; setting material values and taking temporaries add no entries.
  ASSERT_EQ(3u, log.size());
  // By now the material holds (2, 0, 0, 0); the first entry still has the value from its own blit.
  EXPECT_EQ(Vector4(0, 2, 0, 0), log[0].GetVector("_offsets"));
  EXPECT_EQ(0, log[0].pass);
  EXPECT_EQ(Vector4(2, 0, 0, 0), log[1].GetVector("_offsets"));
  EXPECT_EQ(DrawLogEntry::Kind::Clear, log[2].kind);
}

// A script counts the blits through one shader from a point it marked, and reads the last
// one's value; plain copies, clears, other shaders and entries that fell out are not counted.
TEST_F(RenderLuaTest, ScriptCountsBlitsThroughAShaderInTheDrawLog) {
  // A second shader supplies blits that a count by shader name has to leave out.
  ShaderRegistry::Register("Hidden/Other", {});
  // One blur blit comes before the mark, so the mark is 1. The loop adds three each of blur,
  // other, plain copy and clear, which gives 3 blur blits since the mark and 4 in all, the last
  // with 3 / 4 = 0.75. The 1100 further blits push out everything before them, as the log keeps
  // 1024 entries. A mark is a running total, not a position in the log: mark 1 is still valid
  // then, but only the 1024 kept blits count, not all 1103.
  Run(R"(
    local blur = Material(Shader.Find('Hidden/Blur'))
    local other = Material(Shader.Find('Hidden/Other'))
    local src = RenderTexture.GetTemporary(8, 8, 0)
    local dst = RenderTexture.GetTemporary(8, 8, 0)
    assert(DrawLog.CountBlits('Hidden/Blur', 0) == 0 and DrawLog.LastBlitFloat('Hidden/Blur', '_Value') == nil)
    blur:SetFloat('_Value', 0.25)
    Graphics.Blit(src, dst, blur)
    local mark = DrawLog.TotalCount()
    assert(mark == 1)
    for i = 1, 3 do
      blur:SetFloat('_Value', i / 4)
      Graphics.Blit(src, dst, blur)
      Graphics.Blit(src, dst, other)
      Graphics.Blit(src, dst)
      GL.Clear(true, true, Color(0, 0, 0, 0))
    end
    assert(DrawLog.CountBlits('Hidden/Blur', mark) == 3, 'since the mark')
    assert(DrawLog.CountBlits('Hidden/Blur', 0) == 4, 'all kept')
    assert(DrawLog.CountBlits('Hidden/Other', mark) == 3)
    assert(DrawLog.CountBlits('Nope', 0) == 0)
    assert(DrawLog.LastBlitFloat('Hidden/Blur', '_Value') == 0.75)
    for i = 1, 1100 do Graphics.Blit(src, dst, other) end
    assert(DrawLog.CountBlits('Hidden/Blur', 0) == 0, 'fell out of the log')
    assert(DrawLog.CountBlits('Hidden/Other', mark) == 1024)
    RenderTexture.ReleaseTemporary(src)
    RenderTexture.ReleaseTemporary(dst)
  )");
}

TEST_F(RenderLuaTest, ScriptDrivesCamerasRenderersAndParticles) {
  // The names buffer, renderer and ps are assigned without local, which makes them globals that
  // the second script can reach. The first read of r.material makes a material of the renderer's
  // own, and later reads return that same one, so colouring it leaves the shared material alone.
  Run(R"(
    local camObj = SceneObject.Create('Main')
    camObj.transform.position = Vector3(0, 0, -10)
    local cam = camObj:AddComponent('Camera')
    local box = SceneObject.Create('box')
    local r = box:AddComponent('SpriteRenderer')
    r.sortingOrder = 3
    r.maskInteraction = SpriteMaskInteraction.VisibleInsideMask
    assert(r.maskInteraction == 1)
    local shared = r.sharedMaterial
    local own = r.material
    assert(own ~= shared and r.material == own)
    own:SetColor('_Color', Color(1, 0, 0, 1))
    local block = MaterialPropertyBlock()
    block:SetFloat('_Fade', 0.5)
    r:SetPropertyBlock(block)
    assert(r:HasPropertyBlock())

    buffer = CommandBuffer()
    buffer.name = 'redraw'
    buffer:ClearRenderTarget(true, false, Color(0, 0, 0, 1))
    buffer:DrawRenderer(r, own)
    cam:AddCommandBuffer(CameraEvent.AfterImageEffectsOpaque, buffer)
    assert(cam.commandBufferCount == 1)
    renderer = r

    local fx = SceneObject.Create('fx')
    ps = fx:AddComponent('ParticleSystem')
    ps.rateOverTime = 60
    ps.startColor = Color(0, 1, 0, 1)
    ps.maxParticles = 100
  )");
  // This frame emits one particle at 60 per second and renders the camera, which executes the
  // attached buffer and marks the renderer visible.
  runtime.Step();
  // The list holds three particles but the size given is 2, so two are kept. The buffer is removed
  // before cam:Render(), so that extra render does not run it again. The camera is fetched anew
  // because cam was local to the first script.
  Run(R"(
    assert(renderer.isVisible)
    assert(ps.isPlaying and ps.particleCount == 1)
    local list = ps:GetParticles()
    assert(#list == 1 and list[1].startColor.g == 1)
    ps:SetParticles({Particle(), Particle(), Particle()}, 2)
    assert(ps.particleCount == 2)
    ps:Stop(true)
    assert(ps.particleCount == 0 and not ps.isPlaying)
    local cam = Camera.main or Camera.allCameras[1]
    cam:RemoveCommandBuffer(CameraEvent.AfterImageEffectsOpaque, buffer)
    assert(cam.commandBufferCount == 0)
    cam.targetTexture = RenderTexture(256, 128, 24)
    assert(cam.pixelWidth == 256)
    cam:Render()
  )");
  const auto log = DrawLog::entries();
  // Both entries come from the buffer in the single frame: the clear first, then the draw.
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(DrawLogEntry::Kind::DrawRenderer, log[1].kind);
  // The draw used the material passed to DrawRenderer, which the script had coloured red, and not
  // the shared one.
  EXPECT_EQ(Color(1, 0, 0, 1), log[1].material->GetColor("_Color"));
}

TEST_F(RenderLuaTest, CanvasWorldCameraAndRectUtilityCameraArguments) {
  // The point (0, 0, 10) lies on the axis of a camera at (0, 0, -10), so it lands on the screen
  // centre, (400, 300). Converting the panel's position to the screen and back must give local (0,
  // 0). With nil for the camera only the presence of a result is checked, not its value. Called
  // with a vector alone, WorldToScreenPoint passes x through as 3.
  Run(R"(
    local camObj = SceneObject.Create('UICamera')
    camObj.transform.position = Vector3(0, 0, -10)
    local cam = camObj:AddComponent('Camera')
    cam.orthographic = true
    local root = SceneObject.Create('Canvas')
    local canvas = root:AddComponent('Canvas')
    canvas.renderMode = RenderMode.ScreenSpaceCamera
    canvas.worldCamera = cam
    assert(canvas.worldCamera == cam)
    local go = SceneObject.Create('panel')
    go:SetParent(root)
    local rect = go:AddComponent('RectTransform')
    rect.sizeDelta = Vector2(2, 2)
    local p = RectTransformUtility.WorldToScreenPoint(cam, Vector3(0, 0, 10))
    assert(math.abs(p.x - 400) < 0.01 and math.abs(p.y - 300) < 0.01)
    local centre = RectTransformUtility.WorldToScreenPoint(cam, rect.position)
    local ok, inside = RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, centre, cam)
    assert(ok and math.abs(inside.x) < 0.01 and math.abs(inside.y) < 0.01)
    assert(RectTransformUtility.RectangleContainsScreenPoint(rect, centre, cam))
    assert(RectTransformUtility.RectangleContainsScreenPoint(rect, centre, nil) ~= nil)
    assert(RectTransformUtility.WorldToScreenPoint(Vector3(3, 4, 0)).x == 3)
  )");
}

}  // namespace
}  // namespace fv::platform

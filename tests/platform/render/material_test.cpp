// Shaders and materials: the registry, typed values, arrays, matrices, texture tiling,
// keywords, property blocks, the "shader" and "material" assets and the built-in textures.

#include "platform/render/material.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/material_assets.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

// Shader registry and the LOD limit are static, so the destructor puts both back; a limit left at
// 200 would make shaders unsupported in later tests.
class MaterialTest : public ::testing::Test {
 protected:
  MaterialTest() {
    Console::SetEcho(false);
    RegisterRenderComponentTypes();
  }
  ~MaterialTest() override {
    ShaderRegistry::Reset();
    // The largest int, so that no shader's LOD can exceed the limit.
    Shader::set_globalMaximumLOD(2147483647);
  }
  Runtime runtime;
};

TEST_F(MaterialTest, ShaderRegistryAndStableIds) {
  EXPECT_EQ(nullptr, Shader::Find("FernVale/Glow"));
  auto glow = ShaderRegistry::Register("FernVale/Glow", {"_GlowColor"});
  glow->set_passCount(2);
  glow->set_LOD(300);
  EXPECT_EQ(glow, Shader::Find("FernVale/Glow"));
  EXPECT_TRUE(glow->isSupported());
  EXPECT_EQ(2, glow->passCount());
  // A LOD of 300 is over the limit of 200, so the shader is unsupported. A limit of exactly 300
  // lets it through, as the bound is inclusive.
  Shader::set_globalMaximumLOD(200);
  EXPECT_FALSE(glow->isSupported());
  Shader::set_globalMaximumLOD(300);
  EXPECT_TRUE(glow->isSupported());
  // The shader's own flag is enough to turn it off, even though its LOD is within the limit.
  glow->set_supported(false);
  EXPECT_FALSE(glow->isSupported());

  const int a = Shader::PropertyToID("_MainTex");
  const int b = Shader::PropertyToID("_offsets");
  EXPECT_NE(a, b);
  EXPECT_EQ(a, Shader::PropertyToID("_MainTex"));
  EXPECT_EQ("_offsets", Shader::PropertyName(b));
  // An id that was not handed out gives an empty name, not a failure.
  EXPECT_EQ("", Shader::PropertyName(-5));

  // Drops what the test registered, while the built-in shaders can still be found.
  ShaderRegistry::Reset();
  EXPECT_EQ(nullptr, Shader::Find("FernVale/Glow"));
  EXPECT_NE(nullptr, Shader::Find("Interface/Default"));
  EXPECT_EQ(RenderQueue::Transparent, Shader::Find("Sprites/Default")->renderQueue());
}

TEST_F(MaterialTest, TypedValuesArraysMatrixAndTiling) {
  auto shader = ShaderRegistry::Register("FernVale/Water", {"_Wave"});
  Material m(shader);
  EXPECT_TRUE(m.HasProperty("_Wave"));  // declared
  EXPECT_FALSE(m.HasProperty("_Foam"));
  EXPECT_EQ(RenderQueue::Geometry, m.renderQueue());
  // The material's own queue overrides the shader's. Setting -1 removes the override, so the
  // shader's Geometry queue shows again.
  m.set_renderQueue(3100);
  EXPECT_EQ(3100, m.renderQueue());
  m.set_renderQueue(-1);
  EXPECT_EQ(RenderQueue::Geometry, m.renderQueue());

  // Written by id and read by name: both ways reach the same value.
  m.SetFloat(Shader::PropertyToID("_Value"), 0.5f);
  EXPECT_FLOAT_EQ(0.5f, m.GetFloat("_Value"));
  EXPECT_EQ(0, m.GetInt("_Missing"));
  EXPECT_EQ(Vector4(), m.GetVector("_Value"));  // another type reads as the default

  Matrix4x4 mvp = Matrix4x4::Translate({1, 2, 3});
  m.SetMatrix("_ImageMVP", mvp);
  EXPECT_EQ(mvp, m.GetMatrix("_ImageMVP"));
  EXPECT_EQ(Matrix4x4::identity(), m.GetMatrix("_Unset"));

  // An array keeps the length it first had.
  m.SetFloatArray("_Weights", {1, 2, 3});
  m.SetFloatArray("_Weights", {9, 8, 7, 6});
  EXPECT_EQ((std::vector<float>{9, 8, 7}), m.GetFloatArray("_Weights"));
  m.SetFloatArray("_Weights", {5});
  EXPECT_EQ((std::vector<float>{5, 8, 7}), m.GetFloatArray("_Weights"));
  m.SetVectorArray("_Points", {{1, 0, 0, 0}});
  EXPECT_EQ(1u, m.GetVectorArray("_Points").size());

  EXPECT_EQ(Vector2(0, 0), m.GetTextureOffset("_MainTex"));
  EXPECT_EQ(Vector2(1, 1), m.GetTextureScale("_MainTex"));
  m.set_mainTextureOffset({0.25f, 5.0f});
  m.SetTextureScale("_MainTex", {2, 2});
  EXPECT_EQ(Vector2(0.25f, 5.0f), m.mainTextureOffset());
  // Tiling can also be read as one vector under the texture's name plus `_ST`: scale in x and y,
  // offset in z and w.
  EXPECT_EQ(Vector4(2, 2, 0.25f, 5.0f), m.GetVector("_MainTex_ST"));

  // Enabling twice keeps one entry, and a disabled keyword leaves the list altogether.
  m.EnableKeyword("GLOW_ON");
  m.EnableKeyword("GLOW_ON");
  m.EnableKeyword("FOG");
  m.DisableKeyword("FOG");
  EXPECT_EQ((std::vector<std::string>{"GLOW_ON"}), m.shaderKeywords());

  // A copy has everything and stays apart.
  Material copy(m);
  copy.SetFloat("_Value", 1.0f);
  EXPECT_FLOAT_EQ(0.5f, m.GetFloat("_Value"));
  EXPECT_TRUE(copy.IsKeywordEnabled("GLOW_ON"));
  EXPECT_EQ(Vector2(0.25f, 5.0f), copy.mainTextureOffset());
  // Values are copied, but the shader is the same shared object.
  EXPECT_EQ(shader, copy.shader());
}

TEST_F(MaterialTest, ContentShadersAndMaterials) {
  test::TempDir dir;
  dir.Write("Shaders/Blur.shader",
            R"({"name": "Hidden/Blur", "properties": ["_offsets"], "passCount": 2, "renderQueue": 3000})");
  dir.Write("Materials/Wipe.mat", R"({"shader": "Hidden/Blur", "floats": {"_Value": 0.5},
      "colors": {"_Color": [1, 0, 0, 1]}, "vectors": {"_Spot": [0.5, 0.5, 0, 0]},
      "textures": {"_MaskTex": "Core/Effect/dissolve"}, "keywords": ["WIPE"], "ints": {"_Stencil": 2}})");
  // Resource paths are resolved against this static root, so it is set back at the end, before the
  // temporary directory goes away.
  Resources::SetRoot(dir.path());
  // Loading the shader asset registers it under the "name" in its content, not its path. It has to
  // come before the material, which finds its shader by that name.
  ASSERT_NE(nullptr, Resources::Load<ShaderAsset>("Shaders/Blur").Get());
  auto shader = Shader::Find("Hidden/Blur");
  ASSERT_NE(nullptr, shader);
  EXPECT_EQ(2, shader->passCount());
  Ref<MaterialAsset> asset = Resources::Load<MaterialAsset>("Materials/Wipe");
  ASSERT_NE(nullptr, asset.Get());
  const auto& m = asset->material();
  EXPECT_EQ(shader, m->shader());
  // The material's content gives no queue, so this one comes from the shader.
  EXPECT_EQ(3000, m->renderQueue());
  EXPECT_FLOAT_EQ(0.5f, m->GetFloat("_Value"));
  EXPECT_EQ(Color(1, 0, 0, 1), m->GetColor("_Color"));
  EXPECT_EQ(Vector4(0.5f, 0.5f, 0, 0), m->GetVector("_Spot"));
  EXPECT_EQ(2, m->GetInt("_Stencil"));
  EXPECT_TRUE(m->IsKeywordEnabled("WIPE"));
  // No such texture was written to the temporary directory, so the path resolves to a built-in
  // one.
  ASSERT_NE(nullptr, m->GetTexture("_MaskTex"));
  EXPECT_EQ("dissolve", m->GetTexture("_MaskTex")->name());

  const struct {
    const char* what;
    const char* json;
    const char* error;
  } bad[] = {
      {"unknown shader", R"({"shader": "Nope"})", "no shader \"Nope\""},
      {"no shader", R"({})", "material.shader must name a shader"},
      {"missing texture", R"({"shader": "Hidden/Blur", "textures": {"_MainTex": "none/here"}})",
       "material.textures._MainTex"},
      {"colour of three", R"({"shader": "Hidden/Blur", "colors": {"_Color": [1, 0, 0]}})", "material.colors._Color"},
      {"float text", R"({"shader": "Hidden/Blur", "floats": {"_Value": "x"}})", "material.floats._Value"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    std::string error;
    EXPECT_EQ(nullptr, MaterialAsset::Parse("m", b.json, error));
    EXPECT_NE(std::string::npos, error.find(b.error)) << error;
  }
  std::string error;
  EXPECT_EQ(nullptr, ShaderAsset::Parse("s", R"({"passCount": 0})", error));
  Resources::SetRoot("Resources");
}

TEST_F(MaterialTest, BuiltInTextures) {
  for (const char* path : {"Core/Effect/dissolve", "Core/Effect/dream_mask", "Core/Effect/Distort",
                           "Core/Effect/screen_mask"}) {
    SCOPED_TRACE(path);
    Ref<Texture2D> t = Resources::Load<Texture2D>(path);
    ASSERT_NE(nullptr, t.Get());
    // A second load returns the same object, so the textures are not made again for each caller.
    EXPECT_EQ(t.Get(), Resources::Load<Texture2D>(path).Get());
    EXPECT_GT(t->width(), 0);
  }
  EXPECT_EQ(nullptr, Resources::Load<Texture2D>("Core/Effect/missing").Get());
  ASSERT_NE(nullptr, Texture2D::blackTexture());
  EXPECT_EQ(Texture2D::blackTexture(), Texture2D::blackTexture());
}

TEST_F(MaterialTest, PropertyBlockValues) {
  MaterialPropertyBlock b;
  EXPECT_TRUE(b.isEmpty());
  b.SetFloat("_Fade", 0.5f);
  b.SetInt("_Index", 3);
  // An int can be read back as a float of the same value. The other way round drops the fraction.
  EXPECT_FLOAT_EQ(3.0f, b.GetFloat("_Index"));
  EXPECT_EQ(0, b.GetInt("_Fade"));  // 0.5 truncated
  EXPECT_TRUE(b.HasProperty("_Fade"));
  b.Clear();
  EXPECT_TRUE(b.isEmpty());
}

}  // namespace
}  // namespace fv::platform

// Render textures: refused sizes, the temporary pool (exact reuse, outstanding count, 15 idle
// frames, a release of one not lent), pixels, blits and clears in the draw log, and the
// projection adjustment for texture targets.

#include "platform/render/render_texture.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/assets/sprite_assets.h"
#include "platform/render/graphics.h"

namespace fv::platform {
namespace {

// Render textures come from Make, which gives one outside the pool, or from GetTemporary, which
// lends one that ReleaseTemporary takes back. The pool and the draw log are static, so the fixture
// empties the pool before and after a test and clears the log at the start. Refusals show up as
// null results or unchanged values plus console lines, which the capture counts. Runtime steps are
// what age the idle temporaries.
class RenderTextureTest : public ::testing::Test {
 protected:
  RenderTextureTest() {
    Console::SetEcho(false);
    RenderTexture::ResetPool();
    DrawLog::Clear();
  }
  ~RenderTextureTest() override { RenderTexture::ResetPool(); }
  ConsoleCapture console;
  Runtime runtime;
};

TEST_F(RenderTextureTest, SizesOutsideOneTo16384AreNullWithAnErrorLine) {
  // Both sides are tried just past the limit, at 16385, and the width also exactly on it.
  const struct {
    int w, h;
    bool ok;
  } rows[] = {{0, 10, false}, {10, -1, false}, {16385, 4, false}, {4, 16385, false}, {1, 1, true}, {16384, 16, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    // Cleared for each row, so that the count below covers this row alone.
    console.Clear();
    EXPECT_EQ(r.ok, RenderTexture::Make(r.w, r.h) != nullptr);
    EXPECT_EQ(r.ok, RenderTexture::GetTemporary(r.w, r.h) != nullptr);
    // A refused size writes one line from Make and one from GetTemporary, hence 2.
    EXPECT_EQ(r.ok ? 0u : 2u, console.Messages(LogType::Error).size());
  }
  RenderTexture* t = RenderTexture::Make(64, 32, 16, RenderTextureFormat::Default);
  // Default is resolved when the texture is made, so format() never reports it here.
  EXPECT_EQ(RenderTextureFormat::ARGB32, t->format());
  EXPECT_EQ(16, t->depth());
  t->set_antiAliasing(3);  // refused
  EXPECT_EQ(1, t->antiAliasing());
  t->Create();
  t->set_width(128);  // refused once created
  EXPECT_EQ(64, t->width());
}

TEST_F(RenderTextureTest, TemporariesAreReusedByExactDescriptionAndDroppedAfter15IdleFrames) {
  RenderTexture* a = RenderTexture::GetTemporary(256, 256, 24);
  RenderTexture* b = RenderTexture::GetTemporary(256, 256, 24);
  EXPECT_NE(a, b);
  EXPECT_EQ(2, RenderTexture::temporaryCount());
  RenderTexture::ReleaseTemporary(a);
  // Only lent textures count; the released one stays in the pool, idle.
  EXPECT_EQ(1, RenderTexture::temporaryCount());
  // Another depth, format or sample count is another description.
  RenderTexture* other = RenderTexture::GetTemporary(256, 256, 0);
  EXPECT_NE(a, other);
  // This texture and the one with 4 samples on the next line are never given back; they are the
  // two still lent at the end.
  EXPECT_NE(a, RenderTexture::GetTemporary(256, 256, 24, RenderTextureFormat::ARGBHalf));
  EXPECT_NE(a, RenderTexture::GetTemporary(256, 256, 24, RenderTextureFormat::Default, RenderTextureReadWrite::Default, 4));
  // Default names ARGB32: the same description.
  EXPECT_EQ(a, RenderTexture::GetTemporary(256, 256, 24, RenderTextureFormat::ARGB32));
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
  RenderTexture::ReleaseTemporary(other);
  // A Ref reads as null once its object is destroyed, whereas the plain pointer a would dangle and
  // could not be tested.
  const Ref<RenderTexture> kept(a);
  // Fourteen idle frames are one short of the limit.
  for (int i = 0; i < 14; ++i) runtime.Step();
  EXPECT_NE(nullptr, kept.Get());
  // Reuse restarts the idle count.
  RenderTexture::ReleaseTemporary(RenderTexture::GetTemporary(256, 256, 24));
  // That makes 28 frames since the first release, but only 14 since the reuse. Both a and b were
  // idle and fit the request, so the check on kept holds only because a, released first, was the
  // one handed out.
  for (int i = 0; i < 14; ++i) runtime.Step();
  EXPECT_NE(nullptr, kept.Get());
  runtime.Step();
  EXPECT_EQ(nullptr, kept.Get());
  EXPECT_EQ(2, RenderTexture::temporaryCount());  // the two lent ones stay
}

TEST_F(RenderTextureTest, ReleasingOneNotLentIsAWarningOnly) {
  RenderTexture* own = RenderTexture::Make(8, 8);
  RenderTexture* lent = RenderTexture::GetTemporary(8, 8);
  RenderTexture::ReleaseTemporary(own);
  RenderTexture::ReleaseTemporary(lent);
  RenderTexture::ReleaseTemporary(lent);
  // One warning is for own, which never came from the pool, and one for the second release of
  // lent.
  EXPECT_EQ(2u, console.Messages(LogType::Warning).size());
  // The surplus releases do not push the count below 0, and lent can still be borrowed again.
  EXPECT_EQ(0, RenderTexture::temporaryCount());
  EXPECT_EQ(lent, RenderTexture::GetTemporary(8, 8));
}

TEST_F(RenderTextureTest, PixelsAreSizedOnFirstWrite) {
  RenderTexture* t = RenderTexture::Make(4, 2);
  EXPECT_TRUE(t->pixels().empty());
  // Asking for writable pixels allocates 4 bytes per pixel, 4 x 2 x 4 = 32 here, and also creates
  // the texture, which is why IsCreated() holds without a call to Create.
  auto& px = t->WritablePixels();
  ASSERT_EQ(4u * 2u * 4u, px.size());
  px[0] = 255;
  EXPECT_EQ(255, t->pixels()[0]);
  EXPECT_TRUE(t->IsCreated());
  t->Release();
  EXPECT_TRUE(t->pixels().empty());
}

TEST_F(RenderTextureTest, BlitsAndClearsEnterTheBoundedLogWithTheValuesOfTheMoment) {
  auto m = std::make_shared<Material>(ShaderRegistry::Register("Hidden/Copy"));
  RenderTexture* target = RenderTexture::Make(16, 16, 0);
  m->SetFloat("_Value", 1.0f);
  Graphics::Blit(Texture2D::blackTexture(), target, m, 1);
  m->SetFloat("_Value", 2.0f);
  // A blit leaves its destination active, and that is how the clear below reaches target.
  EXPECT_EQ(target, RenderTexture::active());
  GL::Clear(false, true, Color::red());
  const auto entries = DrawLog::entries();
  ASSERT_EQ(2u, entries.size());
  EXPECT_FLOAT_EQ(1.0f, entries[0].GetFloat("_Value"));
  EXPECT_EQ(1, entries[0].pass);
  EXPECT_EQ(DrawLogEntry::Kind::Clear, entries[1].kind);
  EXPECT_EQ(target, entries[1].destination);
  EXPECT_EQ(Color::red(), entries[1].backgroundColor);
  // The blit and the clear each count as one write.
  EXPECT_EQ(2u, target->writeCount());

  // The total becomes 2 + kCapacity + 5, while the size stops at kCapacity. The oldest entry kept
  // is then one of these depth-only clears, so its clearColor is false; the blit and the red clear
  // are gone.
  for (std::size_t i = 0; i < DrawLog::kCapacity + 5; ++i) GL::Clear(true, false, Color::black());
  EXPECT_EQ(DrawLog::kCapacity, DrawLog::size());
  EXPECT_EQ(DrawLog::kCapacity + 7, DrawLog::totalCount());
  EXPECT_FALSE(DrawLog::entries().front().clearColor);
  // The fixture does not touch the shader registry, so the shader registered above is removed
  // here.
  ShaderRegistry::Reset();
}

TEST_F(RenderTextureTest, ProjectionForATextureTargetFlipsYAndMapsDepthToZeroOne) {
  const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
  // The view looks along negative z, so the near plane is at z = -0.3 and the far one at -1000. A
  // y other than 0 is needed for the flip to show.
  const Vector4 nearPoint(0, 0.1f, -0.3f, 1);
  const Vector4 farPoint(0, 0.1f, -1000, 1);
  const Matrix4x4 screen = GL::GetGPUProjectionMatrix(p, false);
  const Matrix4x4 texture = GL::GetGPUProjectionMatrix(p, true);
  const Vector4 sn = screen * nearPoint;
  const Vector4 sf = screen * farPoint;
  // Depth is compared after the division by w: 0 on the near plane, 1 on the far one.
  EXPECT_NEAR(0.0f, sn.z / sn.w, 1e-4f);
  EXPECT_NEAR(1.0f, sf.z / sf.w, 1e-4f);
  const Vector4 tn = texture * nearPoint;
  // For a texture only the sign of y changes; the depth mapping is the same as for the screen.
  EXPECT_NEAR(-(screen * nearPoint).y, tn.y, 1e-6f);
  EXPECT_NEAR(sn.z, tn.z, 1e-6f);
}

}  // namespace
}  // namespace fv::platform

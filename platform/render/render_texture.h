#pragma once
// Render textures: the pictures cameras, blits and video frames write.
//
// Nothing is drawn on a device; a render texture keeps its description (size, depth bits,
// format, sampling, mipmaps, anti-aliasing) and an RGBA byte buffer that writers which do
// make pixels (video frames) fill and tests read. The buffer is empty until first written.
//
// Sizes must be 1..16384 on each side: `Make` and `GetTemporary` give null with an error line
// for anything else, so a bad size from content or a script never reaches a writer.
//
// Temporaries come from a pool: `GetTemporary` lends an idle texture of exactly the same
// description or makes one; `ReleaseTemporary` gives it back (one not lent is a warning and
// nothing else); a returned texture nobody asks for again within 15 frames is destroyed.
// The pool keeps every texture it made alive (held), so unloading unused assets never takes
// one from under a borrower. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/texture.h"

namespace fv::platform {

// The renderer's numbering. `Default` is `ARGB32`, `DefaultHDR` is `ARGBHalf`.
enum class RenderTextureFormat : int {
  ARGB32 = 0, Depth = 1, ARGBHalf = 2, Shadowmap = 3, RGB565 = 4, ARGB4444 = 5, ARGB1555 = 6,
  Default = 7, ARGB2101010 = 8, DefaultHDR = 9, ARGB64 = 10, ARGBFloat = 11, RGFloat = 12, RGHalf = 13,
  RFloat = 14, RHalf = 15, R8 = 16, ARGBInt = 17, RGInt = 18, RInt = 19, BGRA32 = 20
};
enum class RenderTextureReadWrite : int { Default = 0, Linear = 1, sRGB = 2 };

class RenderTexture final : public Texture {
 public:
  static constexpr std::string_view kTypeName = "rendertexture";
  static constexpr int kMaxSize = 16384;

  // A new render texture (adopted as an asset), or null with an error line when a side is
  // outside 1..16384, depth is not 0, 16, 24 or 32 or antiAliasing is not 1, 2, 4 or 8.
  static RenderTexture* Make(int width, int height, int depth = 24,
                             RenderTextureFormat format = RenderTextureFormat::Default,
                             RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);

  std::string_view TypeName() const override { return kTypeName; }

  // Width and height change only while the texture is not created; a created one writes an
  // error line and keeps its size.
  void set_width(int width);
  void set_height(int height);
  int depth() const { return m_Depth; }
  void set_depth(int depth);
  RenderTextureFormat format() const { return m_Format; }
  void set_format(RenderTextureFormat format) { m_Format = Resolve(format); }
  RenderTextureReadWrite readWrite() const { return m_ReadWrite; }
  bool useMipMap() const { return m_UseMipMap; }
  void set_useMipMap(bool on) { m_UseMipMap = on; }
  bool autoGenerateMips() const { return m_AutoGenerateMips; }
  void set_autoGenerateMips(bool on) { m_AutoGenerateMips = on; }
  int antiAliasing() const { return m_AntiAliasing; }
  void set_antiAliasing(int samples);

  // Made on the device: at `Create`, or at the first write or the first use as a target.
  bool Create();
  bool IsCreated() const { return m_Created; }
  // Frees the device copy (the pixels go); the description stays and it can be created again.
  void Release();
  // Marks the contents as not needed (the next pass need not load them).
  void DiscardContents() { ++m_Discards; }
  int discardCount() const { return m_Discards; }

  // The pixels, RGBA 8 bits per channel, rows bottom up: empty until first written.
  const std::vector<std::uint8_t>& pixels() const { return m_Pixels; }
  // The buffer sized to width × height × 4 (zeros on first use, contents kept after), for a
  // writer to fill; creates the texture.
  std::vector<std::uint8_t>& WritablePixels();
  // Counts writes of any kind (blits, clears, frames), so readers know something changed.
  std::uint64_t writeCount() const { return m_Writes; }
  void MarkWritten() { ++m_Writes; }

  // The current target of immediate drawing (`GL.Clear`, `Graphics.Blit` sets it); null is
  // the screen.
  static RenderTexture* active();
  static void set_active(RenderTexture* texture);

  // Lends a texture of exactly this description from the pool (see above).
  static RenderTexture* GetTemporary(int width, int height, int depth = 0,
                                     RenderTextureFormat format = RenderTextureFormat::Default,
                                     RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default,
                                     int antiAliasing = 1);
  static void ReleaseTemporary(RenderTexture* texture);
  // Temporaries lent and not yet returned.
  static int temporaryCount();
  // Textures in the pool, lent or idle (tests).
  static int pooledCount();
  // One frame of the pool's clock: idle textures age and go after 15 frames. Runs at the end
  // of every frame; tests without a runtime call it themselves.
  static void AgeTemporaries();
  // Destroys the whole pool, lent ones included (tests).
  static void ResetPool();

 protected:
  void DestroyNow() override;

 private:
  RenderTexture(int width, int height, int depth, RenderTextureFormat format, RenderTextureReadWrite readWrite);
  static RenderTextureFormat Resolve(RenderTextureFormat format);
  static bool CheckSize(int width, int height, const char* what);

  int m_Depth;
  RenderTextureFormat m_Format;
  RenderTextureReadWrite m_ReadWrite;
  bool m_UseMipMap = false;
  bool m_AutoGenerateMips = true;
  int m_AntiAliasing = 1;
  bool m_Created = false;
  int m_Discards = 0;
  std::uint64_t m_Writes = 0;
  std::vector<std::uint8_t> m_Pixels;
};

}  // namespace fv::platform

/*
 * Keeps the description and byte buffer of render textures, and runs a pool of temporaries behind
 * static methods. Sizes pass `CheckSize` before a texture is made or resized, and formats pass
 * `Resolve`, so the two default formats are stored as concrete ones. The pool's entries and the
 * active target live in one process-wide `Pool`. An entry is lent by `GetTemporary`, idles after
 * `ReleaseTemporary` and is dropped by `AgeTemporaries`; `DestroyNow` clears what the pool still
 * knows of a texture.
 */
#include "platform/render/render_texture.h"

#include <algorithm>
#include <string>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"

namespace fv::platform {

namespace {

// The description as `GetTemporary` settled it, kept beside the texture for matching. `idleFrames`
// counts only while `lent` is false.
struct Pooled {
  StrongRef<RenderTexture> texture;
  int width, height, depth;
  RenderTextureFormat format;
  RenderTextureReadWrite readWrite;
  int antiAliasing;
  bool lent;
  int idleFrames;
};

struct Pool {
  std::vector<Pooled> entries;
  // A plain pointer that keeps nothing alive, so `DestroyNow` must clear it when its texture goes.
  RenderTexture* active = nullptr;
};

Pool& P() {
  // Made at first use and never freed, so it is there whatever order statics are set up or torn
  // down in.
  static auto* pool = new Pool;
  return *pool;
}

constexpr int kIdleFramesBeforeDrop = 15;

const int g_AgeHook = FrameHooks::Add(FramePhase::EndOfFrame, [] { RenderTexture::AgeTemporaries(); });

bool ValidDepth(int depth) { return depth == 0 || depth == 16 || depth == 24 || depth == 32; }
bool ValidSamples(int samples) { return samples == 1 || samples == 2 || samples == 4 || samples == 8; }

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : Texture({}, width, height), m_Depth(depth), m_Format(Resolve(format)), m_ReadWrite(readWrite) {
  (void)g_AgeHook;
}

// Makes `Default` and `ARGB32` the same request; without it the pool would treat them as different
// descriptions.
RenderTextureFormat RenderTexture::Resolve(RenderTextureFormat format) {
  if (format == RenderTextureFormat::Default) return RenderTextureFormat::ARGB32;
  if (format == RenderTextureFormat::DefaultHDR) return RenderTextureFormat::ARGBHalf;
  return format;
}

bool RenderTexture::CheckSize(int width, int height, const char* what) {
  if (width > 0 && height > 0 && width <= kMaxSize && height <= kMaxSize) return true;
  Console::Error(std::string(what) + ": render texture size " + std::to_string(width) + "x" + std::to_string(height) +
                 " is not valid (each side must be 1.." + std::to_string(kMaxSize) + ").");
  return false;
}

RenderTexture* RenderTexture::Make(int width, int height, int depth, RenderTextureFormat format,
                                   RenderTextureReadWrite readWrite) {
  if (!CheckSize(width, height, "RenderTexture")) return nullptr;
  if (!ValidDepth(depth)) {
    Console::Error("RenderTexture: depth " + std::to_string(depth) + " is not valid (0, 16, 24 or 32).");
    return nullptr;
  }
  // The constructor is private, so `std::make_unique` cannot reach it.
  return Asset::Adopt(std::unique_ptr<RenderTexture>(new RenderTexture(width, height, depth, format, readWrite)));
}

void RenderTexture::set_width(int width) {
  if (m_Created) {
    Console::Error("Setting width of already created render texture is not supported!");
    return;
  }
  // The new width is checked together with the present height; a refused value leaves the size
  // alone.
  if (CheckSize(width, height(), "RenderTexture.width")) SetSize(width, height());
}

void RenderTexture::set_height(int height) {
  if (m_Created) {
    Console::Error("Setting height of already created render texture is not supported!");
    return;
  }
  if (CheckSize(width(), height, "RenderTexture.height")) SetSize(width(), height);
}

void RenderTexture::set_depth(int depth) {
  if (!ValidDepth(depth)) {
    Console::Error("RenderTexture.depth " + std::to_string(depth) + " is not valid (0, 16, 24 or 32).");
    return;
  }
  m_Depth = depth;
}

void RenderTexture::set_antiAliasing(int samples) {
  if (!ValidSamples(samples)) {
    Console::Error("RenderTexture.antiAliasing " + std::to_string(samples) + " is not valid (1, 2, 4 or 8).");
    return;
  }
  m_AntiAliasing = samples;
}

bool RenderTexture::Create() {
  // Only the flag is set: the byte buffer waits for `WritablePixels`.
  m_Created = true;
  return true;
}

void RenderTexture::Release() {
  m_Created = false;
  // With the buffer empty, the next `WritablePixels` fills it with zeros again.
  m_Pixels = {};
}

std::vector<std::uint8_t>& RenderTexture::WritablePixels() {
  Create();
  // At the largest size this is 16384 × 16384 × 4 = 1,073,741,824 bytes.
  const std::size_t size = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) * 4;
  if (m_Pixels.size() != size) m_Pixels.assign(size, 0);
  ++m_Writes;
  return m_Pixels;
}

RenderTexture* RenderTexture::active() { return P().active; }
void RenderTexture::set_active(RenderTexture* texture) {
  if (texture) texture->Create();
  P().active = texture;
}

void RenderTexture::DestroyNow() {
  Pool& pool = P();
  if (pool.active == this) pool.active = nullptr;
  // A pooled texture destroyed by hand leaves the pool (its entry's hold goes with it).
  auto it = std::find_if(pool.entries.begin(), pool.entries.end(),
                         [this](const Pooled& e) { return e.texture.Get() == this; });
  if (it != pool.entries.end()) {
    StrongRef<RenderTexture> hold = std::move(it->texture);
    pool.entries.erase(it);
    (void)hold;  // released before the asset goes: the hold count no longer matters
  }
  Texture::DestroyNow();
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format,
                                           RenderTextureReadWrite readWrite, int antiAliasing) {
  if (!CheckSize(width, height, "RenderTexture.GetTemporary")) return nullptr;
  // Unlike in `Make`, odd values are adjusted, not refused: depth -1 becomes 0, 20 becomes 24 and
  // 40 becomes 32, and 3 samples become 1. This comes before the search so that settled values are
  // compared.
  if (!ValidDepth(depth)) depth = depth <= 0 ? 0 : depth <= 16 ? 16 : depth <= 24 ? 24 : 32;
  if (!ValidSamples(antiAliasing)) antiAliasing = 1;
  format = Resolve(format);
  Pool& pool = P();
  for (Pooled& e : pool.entries) {
    if (!e.lent && e.width == width && e.height == height && e.depth == depth && e.format == format &&
        e.readWrite == readWrite && e.antiAliasing == antiAliasing && e.texture) {
      // Nothing is cleared here: pixels the last borrower wrote are still in the buffer.
      e.lent = true;
      e.idleFrames = 0;
      return e.texture.Get();
    }
  }
  auto* made = Asset::Adopt(std::unique_ptr<RenderTexture>(new RenderTexture(width, height, depth, format, readWrite)));
  // With two entries in the pool, a 256 by 128 request is named "TempBuffer 3 256x128".
  made->set_name("TempBuffer " + std::to_string(pool.entries.size() + 1) + " " + std::to_string(width) + "x" +
                 std::to_string(height));
  made->m_AntiAliasing = antiAliasing;
  made->Create();
  pool.entries.push_back(Pooled{StrongRef<RenderTexture>(made), width, height, depth, format, readWrite,
                                antiAliasing, true, 0});
  return made;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  for (Pooled& e : P().entries) {
    if (e.texture.Get() == texture) {
      // Already returned: this leads to the same warning as a texture the pool never made.
      if (!e.lent) break;
      e.lent = false;
      e.idleFrames = 0;
      return;
    }
  }
  Console::Warning("Attempting to release RenderTexture that was not gotten as a temp buffer");
}

int RenderTexture::temporaryCount() {
  int n = 0;
  for (const Pooled& e : P().entries) n += e.lent ? 1 : 0;
  return n;
}

int RenderTexture::pooledCount() { return static_cast<int>(P().entries.size()); }

void RenderTexture::AgeTemporaries() {
  Pool& pool = P();
  for (std::size_t i = 0; i < pool.entries.size();) {
    Pooled& e = pool.entries[i];
    // `&&` stops at a lent entry, so only idle ones count up. An entry returned with 0 goes on the
    // 15th call after that.
    if (!e.lent && ++e.idleFrames >= kIdleFramesBeforeDrop) {
      RenderTexture* texture = e.texture.Get();
      // The entry leaves the pool and its hold is let go before the destroy, because `DestroyNow`
      // searches and erases in the same vector. `e` must not be used after the erase.
      StrongRef<RenderTexture> hold = std::move(e.texture);
      pool.entries.erase(pool.entries.begin() + static_cast<std::ptrdiff_t>(i));
      hold = StrongRef<RenderTexture>();
      if (texture) Object::DestroyImmediate(texture);
      // The next entry has moved into slot `i`, so `i` stays.
      continue;
    }
    ++i;
  }
}

void RenderTexture::ResetPool() {
  Pool& pool = P();
  // Taken out first, so `DestroyNow` finds an empty pool and cannot erase from the vector being
  // walked.
  std::vector<Pooled> entries = std::move(pool.entries);
  pool.entries.clear();
  for (Pooled& e : entries) {
    RenderTexture* texture = e.texture.Get();
    e.texture = StrongRef<RenderTexture>();
    if (texture) Object::DestroyImmediate(texture);
  }
  pool.active = nullptr;
}

}  // namespace fv::platform

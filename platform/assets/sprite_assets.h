#pragma once
// The picture assets: textures, sprites cut from them and sprite atlases, with the
// engine's late binding of atlases.
//
// No pixels are decoded here: a texture keeps its size, a sprite its texture and rectangle,
// an atlas its tag and the names of the sprites packed in it — what the game's code reads
// and unloads. Stored forms (AssetTypes):
// - "texture" (".png"): the PNG file; its size is read from the header.
// - "sprite" (".sprite"): JSON {"texture": "<built-in resource path>", "rect": {"x", "y",
//   "width", "height"}, "pixelsPerUnit": 100, "packed": false, "packingMode": 0,
//   "textureRect": {...}}; the texture is the built-in resource, looked up once, at first
//   use. `textureRect` is the rectangle in the (atlas) texture, `rect` unless given.
// - "spriteatlas" (".spriteatlas"): JSON {"tag": "<tag>", "sprites": ["<name>", ...]}; the
//   tag defaults to the asset's name.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/render/texture.h"

namespace fv::platform {

class Texture2D : public Texture {
 public:
  static constexpr std::string_view kTypeName = "texture";

  Texture2D(std::string name, int width, int height);
  // Reads the size from a PNG header; null with `error` set for anything else.
  static std::unique_ptr<Texture2D> FromPng(std::string name, std::string_view bytes, std::string& error);
  // Built-in 4 × 4 textures, one each for the process: opaque black, opaque white.
  static Texture2D* blackTexture();
  static Texture2D* whiteTexture();

  std::string_view TypeName() const override { return kTypeName; }

  // Pixels written at run time (tools that make pictures). A texture holds no pixels until
  // the first write; unwritten pixels read as transparent black. Writes outside the texture
  // are dropped, as reads outside it give transparent black.
  void SetPixel(int x, int y, const Color& color);
  Color GetPixel(int x, int y) const;
  // Kept for scripts that upload after writing: pixels are used as they are written.
  void Apply() {}
  // The pixels as an 8-bit RGBA PNG file (row 0 of the texture is the bottom row, as
  // pixel coordinates count; the file's first row is the top one). Empty when encoding fails.
  std::vector<unsigned char> EncodeToPNG() const;
  // Replaces size and pixels with the PNG or JPEG picture in `bytes` (within the default
  // `PictureCaps`). False, the texture unchanged and `error` set (when given) on failure.
  bool LoadImage(std::string_view bytes, std::string* error = nullptr);
  // Takes a decoded picture as the texture's size and pixels.
  void SetPicture(int width, int height, std::vector<Color32> pixels);
  // The pixels, row by row from the bottom; empty when none were written.
  const std::vector<Color32>& pixels32() const { return m_Pixels; }

 private:
  std::vector<Color32> m_Pixels;  // width × height, row by row from the bottom; empty: none written
};

// How a packed sprite sits in its atlas (the renderer's numbering).
enum class SpritePackingMode : int { Tight = 0, Rectangle = 1 };

class Sprite : public Asset {
 public:
  static constexpr std::string_view kTypeName = "sprite";

  // A sprite made at run time over `texture` (null allowed).
  static Sprite* Create(Texture2D* texture, const Rect& rect, std::string name = {}, float pixelsPerUnit = 100.0f);
  // The same with a pivot, as a fraction of `rect` ((0.5, 0.5): its centre).
  static Sprite* CreateWithPivot(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);
  static std::unique_ptr<Sprite> Parse(std::string name, std::string_view json, std::string& error);

  std::string_view TypeName() const override { return kTypeName; }
  // Null when it has none or it was destroyed.
  Texture2D* texture();
  const Rect& rect() const { return m_Rect; }
  // The pivot as a fraction of `rect` ((0, 0) unless made with one).
  const Vector2& pivot() const { return m_Pivot; }
  // Pixels per world unit (100 unless content says otherwise).
  float pixelsPerUnit() const { return m_PixelsPerUnit; }
  const Rect& textureRect() const { return m_TextureRectSet ? m_TextureRect : m_Rect; }
  bool packed() const { return m_Packed; }
  SpritePackingMode packingMode() const { return m_PackingMode; }

 private:
  Sprite(std::string name, Rect rect) : Asset(std::move(name)), m_Rect(rect) {}
  Ref<Texture2D> m_Texture;
  std::string m_TexturePath;  // a built-in resource still to look up ("" once looked up)
  Rect m_Rect;
  Vector2 m_Pivot{0.0f, 0.0f};
  float m_PixelsPerUnit = 100.0f;
  Rect m_TextureRect;
  bool m_TextureRectSet = false;
  bool m_Packed = false;
  SpritePackingMode m_PackingMode = SpritePackingMode::Tight;
};

class SpriteAtlas : public Asset {
 public:
  static constexpr std::string_view kTypeName = "spriteatlas";

  SpriteAtlas(std::string name, std::string tag, std::vector<std::string> spriteNames);
  static std::unique_ptr<SpriteAtlas> Parse(std::string name, std::string_view json, std::string& error);

  std::string_view TypeName() const override { return kTypeName; }
  const std::string& tag() const { return m_Tag; }
  int spriteCount() const { return static_cast<int>(m_SpriteNames.size()); }
  const std::vector<std::string>& spriteNames() const { return m_SpriteNames; }
  bool CanBindTo(std::string_view spriteName) const;

 private:
  std::string m_Tag;
  std::vector<std::string> m_SpriteNames;
};

// Late binding: a sprite packed in an atlas that is not loaded asks for it by tag. Every
// handler hears each request with a callback; handing an atlas to the callback binds it to
// the tag (a null atlas binds nothing). With no handler, a request writes a warning.
class SpriteAtlasManager {
 public:
  using AtlasCallback = std::function<void(SpriteAtlas* atlas)>;
  using RequestHandler = std::function<void(const std::string& tag, AtlasCallback action)>;

  // Returns an id for `RemoveAtlasRequested`.
  static int AddAtlasRequested(RequestHandler handler);
  static void RemoveAtlasRequested(int id);
  static int requestHandlerCount();

  // Raises a request for `tag` (what a sprite with an unbound atlas does).
  static void RequestAtlas(const std::string& tag);
  // The atlas bound to `tag` (null when none is, or it was destroyed).
  static SpriteAtlas* BoundAtlas(std::string_view tag);
  // Forgets the bound atlases (tests; handlers stay with their owners).
  static void ClearBindings();
};

}  // namespace fv::platform

// The picture assets: a texture's size from its PNG header, sprites and atlases from their
// JSON forms, the types the packer gives their files, and the engine's atlas requests.

#include "platform/assets/sprite_assets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/asset_types.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"

namespace fv::platform {
namespace {

// Gives the first 29 bytes of a PNG: signature, IHDR length and name, width, height and the five
// bytes that close the IHDR data. There is no checksum and no pixel data, so a decoder that
// accepts this reads the size from the header alone.
std::string Png(unsigned width, unsigned height) {
  // The explicit count keeps the zero bytes, at which a plain C string would end.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  for (unsigned v : {width, height}) {
    // PNG numbers are big-endian, so the highest byte goes first: 640 is 0x280 and becomes 00 00
    // 02 80.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xff));
  }
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

class SpriteAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override { Console::SetEcho(false); }
  Runtime runtime;
  ConsoleCapture console;
};

TEST_F(SpriteAssetsTest, TexturesReadTheirSizeFromThePngHeader) {
  struct Row {
    const char* what;
    std::string bytes;
    int width;  // 0: refused
    int height;
  };
  // 0x7fffffff is the largest width that fits a 32-bit int, and 0x80000000 is one more, which
  // would turn negative if it were merely cast. The truncated row keeps 20 bytes: 16 before the
  // size and 4 of width, so the height is missing.
  const std::vector<Row> rows = {
      {"a PNG", Png(640, 360), 640, 360},
      {"the largest size", Png(0x7fffffff, 1), 0x7fffffff, 1},
      {"zero width", Png(0, 4), 0, 0},
      {"too wide", Png(0x80000000u, 4), 0, 0},
      {"truncated", Png(4, 4).substr(0, 20), 0, 0},
      {"not a PNG", "GIF89a..................", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string error;
    auto asset = AssetTypes::Decode("texture", "ui/bg.png", row.bytes, error);
    if (row.width == 0) {
      EXPECT_EQ(asset, nullptr);
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_NE(asset, nullptr) << error;
    ASSERT_TRUE(asset->Is<Texture2D>());
    EXPECT_EQ(asset->As<Texture2D>()->width(), row.width);
    EXPECT_EQ(asset->As<Texture2D>()->height(), row.height);
    // The name is the file name without folder and extension.
    EXPECT_EQ(asset->name(), "bg");
  }
}

TEST_F(SpriteAssetsTest, TheFilesTypesComeFromTheirExtensions) {
  // The extension is matched without regard to case.
  EXPECT_EQ(AssetTypes::ForPath("a/b.PNG").name, "texture");
  EXPECT_EQ(AssetTypes::ForPath("a/b.sprite").name, "sprite");
  EXPECT_EQ(AssetTypes::ForPath("prefab/spriteatlas/Icons.spriteatlas").name, "spriteatlas");
}

TEST_F(SpriteAssetsTest, SpritesAndAtlasesParseTheirJsonAndRefuseOtherShapes) {
  std::string error;
  auto sprite = Sprite::Parse("s", R"({"rect": {"x": 1, "y": 2, "width": 3, "height": 4}})", error);
  ASSERT_NE(sprite, nullptr) << error;
  EXPECT_EQ(sprite->rect(), Rect(1, 2, 3, 4));
  // A sprite without a "texture" field still parses and has no texture.
  EXPECT_EQ(sprite->texture(), nullptr);

  auto atlas = SpriteAtlas::Parse("Icons", R"({"sprites": ["a", "b"]})", error);
  ASSERT_NE(atlas, nullptr) << error;
  EXPECT_EQ(atlas->tag(), "Icons");  // the name when no tag is given
  EXPECT_EQ(atlas->spriteCount(), 2);
  // An atlas can bind to exactly the sprite names in its list.
  EXPECT_TRUE(atlas->CanBindTo("b"));
  EXPECT_FALSE(atlas->CanBindTo("c"));

  // In turn: not an object, a rect that is no object, a coordinate given as text, a texture that
  // is a number, and JSON that breaks off.
  for (const char* bad : {"[]", R"({"rect": 3})", R"({"rect": {"x": "1"}})", R"({"texture": 1})", "{"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Sprite::Parse("s", bad, error), nullptr);
  }
  for (const char* bad : {"[]", R"({"tag": 1})", R"({"sprites": "a"})", R"({"sprites": [1]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SpriteAtlas::Parse("a", bad, error), nullptr);
  }
}

TEST_F(SpriteAssetsTest, AtlasRequestsReachEveryHandlerAndTheAnswerBindsTheTag) {
  // Bindings are reached through static calls and outlive a test, so they are cleared before and
  // after.
  SpriteAtlasManager::ClearBindings();
  SpriteAtlasManager::RequestAtlas("Icons");
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 1u);  // nobody listens

  auto* atlas = Asset::Adopt(std::make_unique<SpriteAtlas>("Icons", "Icons", std::vector<std::string>{"a"}));
  std::vector<std::string> heard;
  // This handler never answers. The request must still go on to the second one, in the order in
  // which they were added.
  const int first = SpriteAtlasManager::AddAtlasRequested([&](const std::string& tag, SpriteAtlasManager::AtlasCallback) {
    heard.push_back("first:" + tag);
  });
  const int second = SpriteAtlasManager::AddAtlasRequested([&](const std::string& tag, SpriteAtlasManager::AtlasCallback cb) {
    heard.push_back("second:" + tag);
    cb(nullptr);  // binds nothing
    cb(atlas);
  });
  SpriteAtlasManager::RequestAtlas("Icons");
  EXPECT_EQ(heard, (std::vector<std::string>{"first:Icons", "second:Icons"}));
  EXPECT_EQ(SpriteAtlasManager::BoundAtlas("Icons"), atlas);
  EXPECT_EQ(SpriteAtlasManager::BoundAtlas("Shop"), nullptr);
  Object::DestroyImmediate(atlas);
  // Destroying the atlas ends its binding, so the manager does not hand out a dead pointer.
  EXPECT_EQ(SpriteAtlasManager::BoundAtlas("Icons"), nullptr);
  // Both handlers capture locals of this test by reference, so they must be gone before the test
  // returns.
  SpriteAtlasManager::RemoveAtlasRequested(first);
  SpriteAtlasManager::RemoveAtlasRequested(second);
  EXPECT_EQ(SpriteAtlasManager::requestHandlerCount(), 0);
  SpriteAtlasManager::ClearBindings();
}

}  // namespace
}  // namespace fv::platform

namespace fv::platform {
namespace {

TEST(Texture2DPixelsTest, WritesInsideTheTextureAndEncodesThemAsPng) {
  Texture2D texture("t", 3, 2);
  EXPECT_EQ(texture.GetPixel(0, 0), Color(0, 0, 0, 0));
  texture.SetPixel(2, 1, Color(1, 0, 0, 1));
  // Column 3 is one past the end. Without a bounds check, 0 * 3 + 3 would hit index 3, the first
  // pixel of the next row.
  texture.SetPixel(3, 0, Color(1, 1, 1, 1));   // outside: dropped
  texture.SetPixel(-1, 0, Color(1, 1, 1, 1));  // outside: dropped
  EXPECT_EQ(texture.GetPixel(2, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(texture.GetPixel(3, 0), Color(0, 0, 0, 0));
  const std::vector<unsigned char> png = texture.EncodeToPNG();
  // The first 24 bytes of a PNG run up to the end of its height, so a real file must be longer.
  ASSERT_GT(png.size(), 24u);
  std::string error;
  // The view does not own the bytes, so png has to stay alive during the call.
  auto decoded = Texture2D::FromPng("back", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error);
  ASSERT_NE(decoded, nullptr) << error;
  EXPECT_EQ(decoded->width(), 3);
  EXPECT_EQ(decoded->height(), 2);
}

}  // namespace
}  // namespace fv::platform

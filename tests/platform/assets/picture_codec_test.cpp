/*
 * Decodes small PNG and JPEG pictures made in memory and checks their size, their colours and the
 * order of their rows, which starts at the bottom. Bad or oversized bytes must come back as no
 * picture plus an error text. The same bytes then go through a texture's own loader and encoder,
 * and the last test leaves pictures aside to check a sprite's pivot.
 */
#include "platform/assets/picture_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/assets/sprite_assets.h"
#include "tests/platform_services/picture/picture_test_support.h"

namespace fv::platform {
namespace {

namespace pt = services::test;

TEST(PictureCodecTest, DecodesPngAndJpegBottomRowFirst) {
  Texture2D source("s", 3, 2);
  source.SetPixel(0, 0, Color32{255, 0, 0, 255});    // bottom left
  source.SetPixel(2, 1, Color32{0, 0, 255, 128});    // top right
  const std::vector<unsigned char> png = source.EncodeToPNG();
  std::string error;
  auto picture = DecodePicture(std::string(png.begin(), png.end()), PictureCaps{}, error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->pixels[0], (Color32{255, 0, 0, 255}));
  // Pixels lie row by row from the bottom, so x 2, y 1 in a picture 3 wide is index 1 * 3 + 2 = 5.
  // Blue stays at 255 beside alpha 128: colours are not multiplied by alpha.
  EXPECT_EQ(picture->pixels[5], (Color32{0, 0, 255, 128}));

  auto jpeg = DecodePicture(pt::Jpeg(7, 5, 100), PictureCaps{}, error);
  ASSERT_TRUE(jpeg) << error;
  EXPECT_EQ(jpeg->width, 7);
  EXPECT_EQ(jpeg->height, 5);
  // JPEG is lossy, hence the tolerance, and it stores no alpha, so the decoder has to fill in 255.
  EXPECT_NEAR(jpeg->pixels[0].r, 100, 3);
  EXPECT_EQ(jpeg->pixels[0].a, 255);
}

TEST(PictureCodecTest, RefusesBadInputWithAReason) {
  const std::string png = pt::Png(4, 4, {1, 2, 3, 255});
  const std::string jpeg = pt::Jpeg(4, 4, 50);
  struct Row {
    const char* name;
    std::string bytes;
    PictureCaps caps;
    const char* reason;  // a part of the error text
  };
  // The first 33 bytes of a PNG are its signature (8) and its whole IHDR chunk (25), so that row
  // has a valid size but no pixel data. The PngClaiming rows must fail on the size they state, and
  // 4097 is one past the default side cap.
  const Row rows[] = {
      {"empty", "", {}, "not a PNG or JPEG"},
      {"html", "<html></html>", {}, "not a PNG or JPEG"},
      {"truncated png", png.substr(0, png.size() - 20), {}, "bad PNG"},
      {"png header only", png.substr(0, 33), {}, "bad PNG"},
      {"truncated jpeg", jpeg.substr(0, 30), {}, "bad JPEG"},
      {"jpeg signature only", std::string("\xff\xd8\xff\xe0", 4), {}, "bad JPEG"},
      {"bomb", pt::PngClaiming(100000, 100000), {}, "exceeds 4096x4096"},
      {"one side too long", pt::PngClaiming(4097, 1), {}, "exceeds"},
      {"zero width", pt::PngClaiming(0, 4), {}, "PNG"},
      {"over byte cap", png, {.maxBytes = 10}, "bytes exceeds 10"},
      {"over side cap", pt::Jpeg(9, 2, 1), {.maxSide = 8}, "exceeds 8x8"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string error;
    EXPECT_FALSE(DecodePicture(row.bytes, row.caps, error));
    EXPECT_NE(error.find(row.reason), std::string::npos) << error;
  }
}

TEST(PictureCodecTest, LoadImageResizesOrLeavesTheTextureAsItWas) {
  Texture2D texture("t", 2, 2);
  texture.SetPixel(0, 0, Color32{9, 9, 9, 255});
  std::string error;
  EXPECT_FALSE(texture.LoadImage("garbage", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(texture.width(), 2);
  EXPECT_EQ(texture.GetPixel(0, 0), Color(Color32{9, 9, 9, 255}));
  ASSERT_TRUE(texture.LoadImage(pt::Png(5, 6, {4, 5, 6, 255})));
  EXPECT_EQ(texture.width(), 5);
  EXPECT_EQ(texture.height(), 6);
  // The far corner of the 5x6 picture lies outside the old 2x2 texture, so this read proves that
  // the storage grew along with the size.
  EXPECT_EQ(texture.GetPixel(4, 5), Color(Color32{4, 5, 6, 255}));
  // Round trip through the encoder.
  const std::vector<unsigned char> again = texture.EncodeToPNG();
  Texture2D copy("c", 1, 1);
  ASSERT_TRUE(copy.LoadImage(std::string(again.begin(), again.end())));
  // PNG is lossless, so this comparison can be exact, unlike the JPEG one.
  EXPECT_EQ(copy.pixels32(), texture.pixels32());
}

TEST(PictureCodecTest, SpriteWithAPivot) {
  Texture2D* texture = Asset::Adopt(std::make_unique<Texture2D>("t", 8, 4));
  Sprite* sprite = Sprite::CreateWithPivot(texture, Rect{0, 0, 8, 4}, Vector2{0.5f, 0.5f}, 100.0f);
  EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->texture(), texture);
  EXPECT_EQ(Sprite::Create(texture, Rect{0, 0, 1, 1})->pivot(), (Vector2{0.0f, 0.0f}));
  Object::DestroyImmediate(sprite);
  Object::DestroyImmediate(texture);
}

}  // namespace
}  // namespace fv::platform

/*
 * Turns PNG or JPEG bytes into RGBA pixels stored bottom row first. DecodePicture caps the byte
 * count, then picks a decoder by the leading bytes. Both decoders read the header and pass its
 * dimensions through CheckSize before sizing the pixel buffer. PNG failures come back as return
 * values, while JPEG failures jump out of libjpeg to a setjmp point.
 */
#include "platform/assets/picture_codec.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace fv::platform {
namespace {

// Returns an empty string for a size that fits. A side equal to the cap passes: with maxSide 4096,
// 4096x4096 is accepted and 5000x100 gives "picture of 5000x100 exceeds 4096x4096".
std::string CheckSize(long long width, long long height, const PictureCaps& caps) {
  if (width <= 0 || height <= 0) return "picture has no pixels";
  if (width > caps.maxSide || height > caps.maxSide) {
    return "picture of " + std::to_string(width) + "x" + std::to_string(height) + " exceeds " +
           std::to_string(caps.maxSide) + "x" + std::to_string(caps.maxSide);
  }
  return {};
}

std::optional<DecodedPicture> DecodePng(std::string_view bytes, const PictureCaps& caps, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("bad PNG: ") + image.message;
    return std::nullopt;
  }
  error = CheckSize(image.width, image.height, caps);
  if (!error.empty()) {
    // A successful begin leaves read state allocated; finish_read is not reached on this path, so
    // it must be released here.
    png_image_free(&image);
    return std::nullopt;
  }
  // Set after begin, which fills in the file's own format; libpng then converts to four bytes per
  // pixel, as the stride assumes.
  image.format = PNG_FORMAT_RGBA;
  DecodedPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  // A negative stride stores the file's top row last: texture rows count from the bottom.
  const png_int_32 stride = -static_cast<png_int_32>(picture.width) * 4;
  // The buffer pointer is still its lowest address, even with a negative stride. For a width of 3
  // the stride is -12, and libpng itself starts at the last row.
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), stride, nullptr)) {
    error = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// mgr must stay the first member: libjpeg only knows that part, and JpegErrorExit casts its
// address back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this hook never returns, and its stock version ends the process. The text
// is formatted before the jump, while the decompressor still holds the error's details.
void JpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void JpegSilence(j_common_ptr /*info*/, int /*level*/) {}

// Only trivially destructible objects live between setjmp and a longjmp; the pixel buffer
// and the error text belong to the caller.
bool DecodeJpegInto(std::string_view bytes, const PictureCaps& caps, DecodedPicture& out, std::string& error) {
  jpeg_decompress_struct info;
  JpegError err;
  // Zeroed so that a failure inside jpeg_create_decompress can still go through
  // jpeg_destroy_decompress, which skips a struct with no memory manager.
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = &JpegErrorExit;
  err.mgr.emit_message = &JpegSilence;
  err.message[0] = '\0';
  // Returns 0 when first called; a later libjpeg error lands here again with 1. It has to precede
  // the library calls that can fail, or the jump would have no target.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    error.assign("bad JPEG: ").append(err.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (std::string size = CheckSize(info.image_width, info.image_height, caps); !size.empty()) {
    jpeg_destroy_decompress(&info);
    error = std::move(size);
    return false;
  }
  // Must sit between these two calls: reading the header resets the output colour space to a
  // default, and starting the decompressor fixes it. The extended RGBA format also fills alpha
  // with 255.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  while (info.output_scanline < info.output_height) {
    // Flips the picture: with a height of 4, scanline 0 goes to row 3 and scanline 3 to row 0.
    // jpeg_read_scanlines advances output_scanline, which ends the loop.
    const std::size_t row = static_cast<std::size_t>(out.height) - 1 - info.output_scanline;
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(out.pixels.data() + row * static_cast<std::size_t>(out.width))};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<DecodedPicture> DecodePicture(std::string_view bytes, const PictureCaps& caps, std::string& error) {
  error.clear();
  if (bytes.size() > caps.maxBytes) {
    error = "picture of " + std::to_string(bytes.size()) + " bytes exceeds " + std::to_string(caps.maxBytes);
    return std::nullopt;
  }
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) {
    return DecodePng(bytes, caps, error);
  }
  // Plain char may be signed, where byte 0xFF would compare as -1, hence the casts.
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
      static_cast<unsigned char>(bytes[2]) == 0xFF) {
    DecodedPicture picture;
    if (!DecodeJpegInto(bytes, caps, picture, error)) return std::nullopt;
    return picture;
  }
  error = "not a PNG or JPEG picture";
  return std::nullopt;
}

}  // namespace fv::platform

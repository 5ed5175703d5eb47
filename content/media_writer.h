#pragma once
// Small videos written with libavcodec's encoders, each frame one flat grey, so a decoded
// pixel tells which frame it came from: the demo's clip (written at build time) and the
// media tests' videos.

#include <filesystem>
#include <string>

namespace fv::media {

struct VideoRecipe {
  const char* container = "avi";  // a muxer name: "avi", "mp4", "matroska"
  bool mjpeg = true;              // MJPEG, else MPEG-4 part 2
  int frames = 8;
  int fps = 8;
  int width = 64;
  int height = 48;
  int (*greyOf)(int frame) = nullptr;  // the luma of each frame; null: `GreyOf`
};

// The default luma of frame `frame` (the decoded red, green and blue come back close to it).
int GreyOf(int frame);
bool WriteVideo(const std::filesystem::path& file, const VideoRecipe& recipe, std::string& error);

}  // namespace fv::media

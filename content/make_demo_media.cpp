// Writes the demo's sound and video into a content folder at build time, so the repository
// holds no binary media: make_demo_media <content folder>
//   art/assets/fernvale/art/media/bell.wav   a quarter second of a 660 Hz bell, 16-bit mono
//   art/assets/fernvale/art/media/sunrise.avi 12 frames of MJPEG at 12 fps, 64 x 48, each a
//                                             lighter grey than the last
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "content/media_writer.h"

namespace {

namespace fs = std::filesystem;

bool WriteBell(const fs::path& file) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) return false;
  std::vector<float> samples(2000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / info.samplerate;
    samples[i] = static_cast<float>(0.5 * std::exp(-8.0 * t) * std::sin(2.0 * std::numbers::pi * 660.0 * t));
  }
  const bool ok = sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                  static_cast<sf_count_t>(samples.size());
  return sf_close(out) == 0 && ok;
}

bool WriteSunrise(const fs::path& file) {
  fv::media::VideoRecipe recipe;
  recipe.frames = 12;
  recipe.fps = 12;
  recipe.greyOf = [](int frame) { return 40 + 16 * frame; };  // lighter each frame
  std::string error;
  return fv::media::WriteVideo(file, recipe, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_media <content folder>\n";
    return 2;
  }
  const fs::path media = fs::path(argv[1]) / "art/assets/fernvale/art/media";
  std::error_code ec;
  fs::create_directories(media, ec);
  if (ec) {
    std::cerr << "make_demo_media: " << media << ": " << ec.message() << "\n";
    return 1;
  }
  if (!WriteBell(media / "bell.wav") || !WriteSunrise(media / "sunrise.avi")) {
    std::cerr << "make_demo_media: could not write the media into " << media << "\n";
    return 1;
  }
  return 0;
}

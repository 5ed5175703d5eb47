#pragma once
// A video file as an asset: its bytes, and the facts its container states (frame rate,
// frame count, length, picture size), read when the clip is made so a file that cannot be
// decoded never becomes a clip. Players decode from the bytes (shared, so a preparation on
// a pool thread reads them while the clip lives or not).
//
// Stored form (AssetTypes "videoclip"): the video file itself (".mp4", ".m4v", ".mov",
// ".webm", ".mkv", ".avi"). Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/asset.h"

namespace fv::platform {

class VideoClip : public Asset {
 public:
  static constexpr std::string_view kTypeName = "videoclip";

  // Null with `error` set when the bytes hold no decodable video or its frame rate is not
  // above 0.
  static std::unique_ptr<VideoClip> FromBytes(std::string name, std::string bytes, std::string& error);
  static std::unique_ptr<VideoClip> FromFile(const std::filesystem::path& file, std::string& error);

  std::string_view TypeName() const override { return kTypeName; }
  double frameRate() const { return m_FrameRate; }
  std::uint64_t frameCount() const { return m_FrameCount; }
  double length() const { return m_Length; }
  std::uint32_t width() const { return static_cast<std::uint32_t>(m_Width); }
  std::uint32_t height() const { return static_cast<std::uint32_t>(m_Height); }
  // Where it came from, as the asset table knows it ("" for one made from a file at run time).
  const std::string& originalPath() const { return path(); }
  const std::shared_ptr<const std::string>& bytes() const { return m_Bytes; }


 private:
  VideoClip(std::string name, std::shared_ptr<const std::string> bytes) : Asset(std::move(name)), m_Bytes(std::move(bytes)) {}
  std::shared_ptr<const std::string> m_Bytes;
  double m_FrameRate = 0;
  std::uint64_t m_FrameCount = 0;
  double m_Length = 0;
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace fv::platform

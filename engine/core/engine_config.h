#pragma once
// The framework's constants, and the one switch the launcher sets before the engine context
// starts.

#include <atomic>
#include <cstdint>

#include "engine/core/write_once.h"

namespace fv {

struct EngineConfig {
  // Sides of `Resolution::Autofit()`.
  static constexpr int Autofit_Resolution_Width = 1920;
  static constexpr int Autofit_Resolution_Height = 1080;
  // Bundle loads in flight at once.
  static constexpr int Max_Asset_Load_Session_Count = 6;
  // Downloads in flight at once.
  static constexpr int Web_Max_Session_Count = 4;
  // Milliseconds. The downloader's request time-out is twice this; the update check uses it
  // in whole seconds.
  static constexpr int Web_Response_TimeOut = 4000;
  // Milliseconds; nothing reads it.
  static constexpr int Web_ReadWrite_TimeOut = 8000;
  // Milliseconds. The downloader's read and write time-out is twice this.
  static constexpr int WEB_DOWNLOAD_TIMEOUT = 30000;
  // Bytes per read of a download and of an MD5 pass.
  static constexpr int Web_Buffer_Size = 4096;
  // Bytes; nothing reads it.
  static constexpr int Web_Buffer_Size_Max = 10240;
  // Attempts per download.
  static constexpr int Web_Retry_Count = 3;
  // Downloads accept compressed transfer.
  static constexpr bool Web_GZip = true;
  // Nothing reads it.
  static constexpr bool EnableOnlineCrashReport = true;

  // Caps on what an update server may send, in decompressed bytes. Generous: the largest
  // bundle the packer makes is far below them; they only stop endless or absurd input.
  // Settable (tests shrink them); any thread reads them.
  // A file named by an index: an entry whose size is above it (or below 0) is refused.
  static inline std::atomic<std::int64_t> Max_Content_File_Bytes{std::int64_t{4} << 30};
  // The remote file index of an update.
  static inline std::atomic<std::int64_t> Max_Remote_Index_Bytes{std::int64_t{64} << 20};

  // Whether bundle files carry their content hash in their stored and remote names. Set
  // once by the launcher, just before the engine context starts. Main thread only.
  static inline WriteOnce<bool> AssetBundlesNameWithGUID{false};
};

}  // namespace fv

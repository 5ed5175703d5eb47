#pragma once
// A text asset: the raw bytes of a file in a bundle or the resources folder (scripts,
// text tables, version files, any file without a more specific type).

#include <string>
#include <string_view>

#include "platform/assets/asset.h"

namespace fv::platform {

class TextAsset : public Asset {
 public:
  static constexpr std::string_view kTypeName = "text";

  TextAsset(std::string name, std::string bytes);

  std::string_view TypeName() const override { return kTypeName; }

  // The file's bytes exactly as stored.
  const std::string& bytes() const { return m_Bytes; }
  // The bytes as UTF-8 text, without a leading UTF-8 byte-order mark.
  std::string_view text() const;

 private:
  std::string m_Bytes;
};

}  // namespace fv::platform

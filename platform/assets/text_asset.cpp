/*
 * Keeps a file's bytes unchanged and offers them as text through a view that skips a leading
 * byte-order mark; the view points into the asset and must not outlive it.
 */
#include "platform/assets/text_asset.h"

namespace fv::platform {

TextAsset::TextAsset(std::string name, std::string bytes)
    : Asset(std::move(name)), m_Bytes(std::move(bytes)) {}

std::string_view TextAsset::text() const {
  std::string_view view = m_Bytes;
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  return view;
}

}  // namespace fv::platform

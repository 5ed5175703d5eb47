// The update check's reply comes from the update server: its reader must hold for any bytes.
// Input: a reply text. Properties checked: a reply that reads without failure and announces
// an update is either refused or names a 32-hex MD5 and a download base the URL rules allow;
// the remote index URL made from it never leaves the base; every refusal line is printable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/update/update_check.h"
#include "engine/files/file_util.h"
#include "engine/files/version.h"
#include "platform/core/console.h"

using namespace fv;

namespace {
void CheckPrintable(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::Console::SetEcho(false), true);
  (void)quiet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  bool update = false;
  std::string host;
  std::string md5;
  int target = -7;
  bool notObject = false;
  const std::string failure = update_check::ReadReply(input, update, host, md5, target, notObject);
  CheckPrintable(failure);
  if (notObject && (update || !host.empty() || !md5.empty() || target != -7)) std::abort();
  if (!failure.empty() || !update) return 0;

  const std::string refusal = update_check::RefuseDownload(host, md5);
  CheckPrintable(refusal);
  if (!refusal.empty()) return 0;
  if (!FileUtil::IsMd5Text(md5)) std::abort();
  const VersionPtr version = Version::Make(1, 2, target);
  const std::string base = update_check::BundleBase(host, "Linux", version);
  const std::string index = update_check::RemoteIndexUrl(host, "Linux", version, md5);
  if (index.compare(0, base.size(), base) != 0 || index.find("..", base.size()) != std::string::npos) std::abort();
  return 0;
}

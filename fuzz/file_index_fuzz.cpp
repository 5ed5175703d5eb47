// File indices come from the update server: the reader must hold for any bytes. Input: an
// index text. Properties checked: every entry read has safe names and a safe hash; what is
// written from the entries reads back to the same text (after one pass a text is stable);
// reading through a stream gives the same entries as reading the text; the update's checks
// of a remote index (`CheckRemoteIndex`, `CheckContentEntry`) hold for any entry, and an
// entry they accept has a 32-hex MD5, a size within the cap and a stored name that is not
// one of the update's own files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/engine_config.h"
#include "engine/download/http_download_queue.h"
#include "engine/download/update_task_support.h"
#include "engine/files/file_index.h"
#include "engine/files/file_util.h"
#include "engine/files/file_names.h"
#include "platform/core/console.h"

using namespace fv;

namespace {
void CheckNames(const OrderedNameSet& names) {
  for (const std::string_view name : names) {
    if (!IsSafeContentName(name)) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::Console::SetEcho(false), true);
  (void)quiet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  FileIndices first;
  first.LoadText(input);
  for (const BundleFileInfoPtr& entry : first.FileList()) {
    if (entry == nullptr || !IsSafeContentName(entry->FileName()) || !IsSafeContentHash(entry->ContentHash())) {
      std::abort();
    }
    CheckNames(entry->AssetNames());
    CheckNames(entry->Dependences());
    if (CheckContentEntry(*entry).empty()) {
      const bool sound = FileUtil::IsMd5Text(entry->FileMd5()) && entry->Size() >= 0 &&
                         entry->Size() <= EngineConfig::Max_Content_File_Bytes.load() &&
                         !IsUpdateOwnFile(StoredFileName(entry->FileName(), entry->ContentHash()));
      if (!sound) std::abort();
    }
  }
  (void)CheckRemoteIndex(first);

  const std::string written = first.ToText();
  FileIndices second;
  second.LoadText(written);
  if (second.FileList().size() != first.FileList().size() || second.ToText() != written) std::abort();

  std::istringstream stream{std::string(input)};
  FileIndices streamed;
  if (!streamed.Load(&stream) || streamed.ToText() != written) std::abort();
  return 0;
}

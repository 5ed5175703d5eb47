#pragma once
// File and path helpers of the framework, and the safe replacement by which the version
// file and the file index are rewritten.
//
// Stateless; any thread (downloads and index workers call them on pool threads).

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/file_io.h"

namespace fv {

class FileUtil {
 public:
  // `a` + "/" + `b` when both are non-empty; the non-empty one when only one is; "" when
  // neither is. Nothing else is normalised: a trailing "/" on `a` gives a double "/".
  static std::string PathCombine(std::string_view a, std::string_view b);
  // `PathCombine(PathCombine(a, b), c)`.
  static std::string PathCombine(std::string_view a, std::string_view b, std::string_view c);

  // When the last part of the path has an extension (a "." followed by at least one
  // character; ".fetch" counts) its folder is used instead. True when the folder exists or
  // was made with its parents; an error writes an error line with its text and gives false.
  static bool CreateDirectory(const std::string& fileOrFolder);
  // True at once for a missing folder; otherwise deletes it with everything below. A
  // failure writes "DeleteDirectoryAndFiles: " + the message and gives false.
  static bool DeleteDirectory(const std::string& path);

  // 32 upper-case hex digits of the MD5 of the text's bytes; "" for no text.
  static std::string StringMD5(std::string_view text);
  static std::string StringMD5(const std::string* text);
  // MD5 text of the stream's bytes from its position to its end; "" for no stream.
  static std::string GetMD5(std::istream* stream);
  // MD5 text of the file; "" when it does not exist. An error writes
  // "Compute MD5 {0} Failed For {1}" and gives "".
  static std::string GetMD5(const std::string& path);
  // MD5 texts compare without regard to letter case.
  static bool SameMD5(std::string_view a, std::string_view b);
  // True for an MD5 text: exactly 32 hex digits, either case.
  static bool IsMd5Text(std::string_view text);
  // True when `path` is a regular file whose MD5 is `md5` (without regard to case); false
  // for an empty `md5`, so nothing without a known MD5 counts as in place.
  static bool FileHasMD5(const std::string& path, std::string_view md5);

  // False, doing nothing, when the texts are equal; otherwise moves the file. A failure
  // (destination exists, source missing, I/O error) goes to `Log::LogException`: false.
  static bool MoveFile(const std::string& source, const std::string& destination);

  // Steps of `SafeReplace`, named for fault injection in tests.
  enum class ReplaceStep {
    CreateFolder,
    WriteTemp,    // write F.tmp (truncating a left-over one)
    SyncTemp,     // flush F.tmp to the device and close it
    Backup,       // copy F to F.bak (overwriting)
    Rename,       // rename F.tmp over F (atomic; F is never missing)
    SyncFolder,   // flush the folder entry
    DeleteBackup  // remove F.bak
  };
  struct ReplaceResult {
    bool ok = false;
    ReplaceStep failedAt = ReplaceStep::CreateFolder;  // meaningful when !ok
    std::string error;                                  // the system's error text
  };
  // Replaces file F with `content` so that at every instant F, or F.bak, holds the old or
  // the new content in full. On failure F is untouched (or restorable from F.bak) and
  // F.tmp is removed when it was written.
  static ReplaceResult SafeReplace(const std::string& path, std::string_view content);
  // A whole-file read: `Ok` with the bytes, `Missing` when nothing is there, `Unreadable`
  // (with the reason) for a folder or a failing read.
  using ReadResult = platform::FileReadResult;
  using ReadStatus = platform::FileReadStatus;
  static ReadResult ReadFile(const std::string& path);
  // The whole file at `path`, or at `path` + ".bak" when `path` is missing; `Missing` when
  // neither exists. An unreadable `path` is `Unreadable` (the backup is not tried: it may
  // be older than what cannot be read).
  static ReadResult ReadWithBackup(const std::string& path);
  // Tests only: called before each step; returning false makes that step fail.
  using ReplaceFault = std::function<bool(ReplaceStep)>;
  static void SetReplaceFaultForTest(ReplaceFault fault);
};

// String helpers used by the index reader, configuration and localization.
class StringExtensions {
 public:
  enum class SplitOptions { None, RemoveEmptyEntries };
  // Composite format with positional "{0}", "{1}" placeholders.
  template <class... Args>
  static std::string FormatWith(std::string_view format, const Args&... args);
  static bool IsNullOrEmpty(const std::string* text) { return text == nullptr || text->empty(); }
  static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
  static bool IsNotNullOrEmpty(std::string_view text) { return !text.empty(); }
  // Splits at every occurrence of the separator, keeping empty pieces unless told not to.
  static std::vector<std::string> Split(std::string_view text, std::string_view separator,
                                        SplitOptions options = SplitOptions::None);
  static std::vector<std::string> Split(std::string_view text, char separator,
                                        SplitOptions options = SplitOptions::None);
};

}  // namespace fv

#include <fmt/format.h>

// Positional placeholders as fmt reads them ("{0}", "{1:x}"); a malformed format throws
// fmt::format_error.
template <class... Args>
std::string fv::StringExtensions::FormatWith(std::string_view format, const Args&... args) {
  return fmt::format(fmt::runtime(format), args...);
}

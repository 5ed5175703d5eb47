#pragma once
// Whole-file reads and atomic file writes: the one place the system writes a file so that a
// crash or a power loss leaves either the old content or the new one, never a mix.
//
// `WriteFileAtomically` writes a temporary file beside the target, flushes it to the device,
// renames it over the target (atomic on one file system) and flushes the folder so the
// rename itself survives a power loss. Callers with a step of their own between the flush
// and the rename (the engine keeps a ".bak" copy there) pass it as `beforeRename`.
// `ReadWholeFile` tells a missing file apart from one that exists and cannot be read, so
// callers need no separate existence check. Any thread; no shared state.

#include <functional>
#include <string>
#include <string_view>

namespace fv::platform {

enum class AtomicWriteStep {
  CreateFolder,  // the target's folder (and its parents)
  WriteTemp,     // the temporary file, truncated or made new
  SyncTemp,      // the temporary file flushed to the device and closed
  BeforeRename,  // the caller's step
  Rename,        // the temporary file renamed over the target
  SyncFolder     // the folder entry flushed
};

struct AtomicWriteOptions {
  unsigned mode = 0644;  // of a new file (the temporary file's mode becomes the target's)
  // false: a missing folder fails the write at `CreateFolder` instead of being made.
  bool createFolders = true;
  // false: the temporary file is "<target>.tmp", replacing a left-over one. true: a fresh
  // "<target>.tmp-XXXXXX" made exclusively, for folders that others write in too.
  bool uniqueTemp = false;
  // Runs after the temporary file is on the device, before the rename; false (with `error`
  // set) fails the write at `BeforeRename`, and the temporary file is removed.
  std::function<bool(std::string& error)> beforeRename = nullptr;
  // Tests: asked before each step; false fails that step with the error "injected fault".
  std::function<bool(AtomicWriteStep)> fault = nullptr;
};

struct AtomicWriteResult {
  bool ok = false;
  AtomicWriteStep failedAt = AtomicWriteStep::CreateFolder;  // meaningful when !ok
  std::string error;                                          // the system's error text
  explicit operator bool() const { return ok; }
};

// Replaces (or creates) `path` with `bytes`. Before the rename a failure leaves the target
// as it was and removes the temporary file; a failure at `SyncFolder` comes after the
// rename, so the new content is in place but may not survive a power loss.
[[nodiscard]] AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                                    const AtomicWriteOptions& options = {});

enum class FileReadStatus {
  Ok,
  Missing,     // nothing at the path
  Unreadable,  // something is there but cannot be read (a folder, no permission, I/O error)
};

struct FileReadResult {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;  // the whole file when `Ok`
  std::string error;  // the reason when `Unreadable`
  bool ok() const { return status == FileReadStatus::Ok; }
};

// The whole file at `path`.
FileReadResult ReadWholeFile(const std::string& path);

}  // namespace fv::platform

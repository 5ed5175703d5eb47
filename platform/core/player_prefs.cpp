/*
 * Keeps one in-memory map of preferences for the process behind static calls that share a single
 * lock. Apart from `Reload`, each call goes through `WithStore`, which takes the lock, lets
 * `Loaded` read the file if the path is new, and runs a small lambda on the entries. Changes touch
 * only the map and raise `dirty`; `Save` encodes and writes the map when that flag is up. `Reload`
 * just empties the state, so the following call reads again.
 */
#include "platform/core/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/player_prefs_format.h"
#include "platform/io/file_io.h"

namespace fv::platform {

namespace {

// Far above what a game keeps; a bigger file is not ours.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;

using detail::PrefEntries;

struct PrefsState {
  std::mutex lock;  // guards everything below
  std::optional<std::string> loadedFrom;  // none: nothing read yet
  PrefEntries entries;
  bool dirty = false;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

// ---- Files ----

PrefEntries LoadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  // On failure `file_size` returns the largest `uintmax_t`, so `ec` has to be tested before the
  // size, or the error would be reported as "too large".
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::string reason;
  if (ec) {
    reason = ec.message();
  } else if (size > kMaxFileSize) {
    reason = "too large";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank since it was measured gives a short read and fails here; an empty one
    // reads zero bytes successfully and is refused by the decoder.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      reason = "unreadable";
    } else {
      PrefEntries entries;
      if (detail::DecodePreferences(bytes, entries, reason)) return entries;
    }
  }
  Console::Warning("PlayerPrefs: the preference file " + path + " is damaged (" + reason +
                   "); starting with no preferences");
  return {};
}


// The store for the current preference file, read on first use. The caller holds the lock.
PrefEntries& Loaded(PrefsState& s) {
  const std::string path = Application::preferencesFile();
  if (!s.loadedFrom || *s.loadedFrom != path) {
    s.entries = LoadFile(path);
    // Remembered even when the load failed, so a damaged file is warned about once, not on each
    // call.
    s.loadedFrom = path;
    s.dirty = false;
  }
  return s.entries;
}

// Returns by value (plain `auto`), so no reference into the map is handed out past the lock. The
// mutex is not recursive: `f` must not call back into `PlayerPrefs`.
template <class F>
auto WithStore(F&& f) {
  PrefsState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return f(s, Loaded(s));
}

template <class T>
T GetTyped(std::string_view key, T defaultValue) {
  return WithStore([&](PrefsState&, PrefEntries& entries) {
    const auto it = entries.find(key);
    if (it == entries.end()) return defaultValue;
    // Null when the key holds another type. Nothing is converted: after `SetInt("a", 3)`,
    // `GetFloat("a", 1.5f)` gives 1.5.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
  });
}

template <class T>
void SetTyped(std::string_view key, T value) {
  WithStore([&](PrefsState& s, PrefEntries& entries) {
    const auto it = entries.find(key);
    if (it != entries.end()) {
      it->second = std::move(value);
    } else {
      entries.emplace(std::string(key), std::move(value));
    }
    s.dirty = true;
  });
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { SetTyped<int>(key, value); }
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return GetTyped<int>(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { SetTyped<float>(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return GetTyped<float>(key, defaultValue); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  SetTyped<std::string>(key, std::string(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return GetTyped<std::string>(key, std::string(defaultValue));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  return WithStore([&](PrefsState&, PrefEntries& entries) { return entries.find(key) != entries.end(); });
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  WithStore([&](PrefsState& s, PrefEntries& entries) {
    const auto it = entries.find(key);
    // A missing key leaves `dirty` alone, so it causes no write at the next `Save`.
    if (it == entries.end()) return;
    entries.erase(it);
    s.dirty = true;
  });
}

void PlayerPrefs::DeleteAll() {
  WithStore([](PrefsState& s, PrefEntries& entries) {
    if (entries.empty()) return;
    entries.clear();
    s.dirty = true;
  });
}

bool PlayerPrefs::Save() {
  return WithStore([](PrefsState& s, PrefEntries& entries) {
    if (!s.dirty) return true;
    // Private to the player: the file may hold tokens the game keeps.
    const AtomicWriteResult written =
        WriteFileAtomically(*s.loadedFrom, detail::EncodePreferences(entries), AtomicWriteOptions{.mode = 0600});
    if (!written) {
      Console::Error("PlayerPrefs: could not save " + *s.loadedFrom + ": " + written.error);
      return false;
    }
    // Cleared only after a successful write, so the next `Save` tries again after a failure. The
    // lock is held throughout: no change can slip in between encoding and this line.
    s.dirty = false;
    return true;
  });
}

void PlayerPrefs::Reload() {
  PrefsState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.loadedFrom.reset();
  s.entries.clear();
  s.dirty = false;
}

}  // namespace fv::platform

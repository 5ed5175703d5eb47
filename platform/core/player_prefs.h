#pragma once
// The engine's key-value preference store: typed int, float and string entries.
//
// One file (`Application::preferencesFile()`, outside the persistent data folder), read at
// first use and written by `Save` only: a temporary file beside it is written and flushed to
// disk, renamed over the old one, and the folder flushed, so a crash leaves either the old
// or the new file, never a mix. A missing file is an empty store; a damaged or truncated one
// (wrong header, bad lengths, checksum mismatch) is also an empty store, with a warning on
// the console. When `Application::preferencesFile()` changes, the next use reads the new
// file (unsaved changes for the old one are dropped, as with `Reload`).
//
// As in the engine, a key holds one type at a time: setting it with another type replaces
// the entry, and reading it as another type gives the caller's default. Thread safe.
//
// File layout (little endian): "FVPREFS1", u32 entry count, entries sorted by key (u8 type
// 1 int / 2 float / 3 string, u32 key length, key bytes, then an i32, the float's 32 bits,
// or u32 length and bytes), u32 CRC-32 of everything before it. Keys and strings are bytes.

#include <string>
#include <string_view>

namespace fv::platform {

class PlayerPrefs {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store when it changed since it was read or last saved. Returns false (and
  // logs an error) when the file could not be written; the entries stay in memory.
  static bool Save();

  // Forgets the entries in memory (unsaved changes included); the next use reads the file.
  static void Reload();
};

}  // namespace fv::platform

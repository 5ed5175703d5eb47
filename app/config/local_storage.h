#pragma once
// Typed access to the engine's preference store (`platform::PlayerPrefs`), keyed by
// `StorageKey`; the stored key is the enumerator's name ("kUID"), never its number. The store
// lies outside the persistent data folder, so a new build's wipe of downloaded content keeps
// the player's id and the launch counters. Nothing is enciphered. The store is saved when the
// application quits.
//
// Threads: any (the store is thread safe); `GetSequence` is a read and a write, so two
// threads raising the same sequence at once may read the same value (only the crash-report
// start-up raises one).

#include <string>
#include <string_view>

namespace fv {

namespace platform {
class LuaEnv;
}

class LocalStorage {
 public:
  // The numbers 3 and 4 carry no key.
  enum class StorageKey : int {
    kUID = 0,        // text: player id
    kUserName = 1,   // text: player name
    kAppBundle = 2,  // text: app version of the last run
    kLanguage = 5,   // text: language code
    kSession = 6,    // integer: launch counter
    kAPM = 7,        // integer: launch sequence of the crash reports
  };

  // The preference key of `key` (the enumerator's name); "" for a number without a key.
  static std::string_view KeyName(StorageKey key);

  static std::string GetString(StorageKey key, std::string_view defaultValue);
  static void SetString(StorageKey key, std::string_view value);
  static int GetInt(StorageKey key, int defaultValue);
  static void SetInt(StorageKey key, int value);
  static void DeleteKey(StorageKey key);
  // Reads the integer (the default when absent), stores that value plus one and returns the
  // value read: on an empty store the first call returns `defaultValue` and leaves
  // `defaultValue + 1`.
  static int GetSequence(StorageKey key, int defaultValue);

  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv

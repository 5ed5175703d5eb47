#include "app/config/local_storage.h"

#include <limits>

#include "platform/core/player_prefs.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

using platform::PlayerPrefs;

std::string_view LocalStorage::KeyName(StorageKey key) {
  switch (key) {
    case StorageKey::kUID: return "kUID";
    case StorageKey::kUserName: return "kUserName";
    case StorageKey::kAppBundle: return "kAppBundle";
    case StorageKey::kLanguage: return "kLanguage";
    case StorageKey::kSession: return "kSession";
    case StorageKey::kAPM: return "kAPM";
  }
  return {};
}

std::string LocalStorage::GetString(StorageKey key, std::string_view defaultValue) {
  return PlayerPrefs::GetString(KeyName(key), defaultValue);
}
void LocalStorage::SetString(StorageKey key, std::string_view value) { PlayerPrefs::SetString(KeyName(key), value); }
int LocalStorage::GetInt(StorageKey key, int defaultValue) { return PlayerPrefs::GetInt(KeyName(key), defaultValue); }
void LocalStorage::SetInt(StorageKey key, int value) { PlayerPrefs::SetInt(KeyName(key), value); }
void LocalStorage::DeleteKey(StorageKey key) { PlayerPrefs::DeleteKey(KeyName(key)); }

int LocalStorage::GetSequence(StorageKey key, int defaultValue) {
  const int value = GetInt(key, defaultValue);
  // The counter stops at the largest integer instead of wrapping to a negative sequence.
  SetInt(key, value == std::numeric_limits<int>::max() ? value : value + 1);
  return value;
}

void LocalStorage::Bind(platform::LuaEnv& env) {
  platform::LuaEnum<StorageKey>(env, "LocalStorage.StorageKey")
      .Value("kUID", StorageKey::kUID)
      .Value("kUserName", StorageKey::kUserName)
      .Value("kAppBundle", StorageKey::kAppBundle)
      .Value("kLanguage", StorageKey::kLanguage)
      .Value("kSession", StorageKey::kSession)
      .Value("kAPM", StorageKey::kAPM);
  platform::LuaNamespace(env, "LocalStorage")
      .Function("GetString", [](StorageKey k, const std::string& d) { return GetString(k, d); },
                platform::LuaDefaults(std::string()))
      .Function("SetString", [](StorageKey k, const std::string& v) { SetString(k, v); })
      .Function("GetInt", [](StorageKey k, int d) { return GetInt(k, d); }, platform::LuaDefaults(0))
      .Function("SetInt", [](StorageKey k, int v) { SetInt(k, v); })
      .Function("DeleteKey", [](StorageKey k) { DeleteKey(k); })
      .Function("GetSequence", [](StorageKey k, int d) { return GetSequence(k, d); }, platform::LuaDefaults(0));
}

}  // namespace fv

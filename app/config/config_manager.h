#pragma once
// The build's feature switches (named booleans) and parameters (named texts).
//
//   if (ConfigManager::Instance()->IsOpened("Ad", false)) ...
//
// They come from the built-in text resource "config" (a JSON object with "switchers",
// "parameters" and "whitelist"). In builds that are not distribution builds, a device with
// a network also fetches a remote override from the key-value service once, when the
// configuration is first used (`SyncRpc`, blocking the calling thread for at most its
// time-out); an entry chosen by app id, build version and player id replaces the built-in
// configuration. Remote failures never replace it and never stop the boot.
//
// Configuration text:
// - "switchers": members with a JSON boolean value become switches; others are dropped;
// - "parameters": a string stays as it is, a number becomes the text of its single-precision
//   value in the invariant form ("1", "0.5"), a boolean "True" or "False"; objects, arrays
//   and null are dropped;
// - "whitelist": an array of strings (kept, read by nothing).
// A built-in text without both "switchers" and "parameters" writes one error line and
// leaves the configuration empty, so every caller's default applies. A remote record never
// supplies the parameter "Script" (the development launcher runs it as code).
//
// Read once and never reloaded. `Instance` may be called from any thread (the singleton
// lock); the fetch runs on the thread of the first use (the main thread at boot).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/singleton_not_mono.h"

namespace fv {

class ConfigManager : public SingletonNotMono<ConfigManager> {
 public:
  struct Config {
    std::map<std::string, std::string> parameters;
    std::vector<std::string> whitelist;
    std::map<std::string, bool> switchers;
  };

  // The app id and build version that pick the remote entry.
  static constexpr std::string_view kAppId = "qvo";
  static constexpr std::string_view kBuildVersion = "18.1.0";

  bool IsOpened(std::string_view key, bool defaultValue) const;
  std::string GetParam(std::string_view key, std::string_view defaultValue) const;
  const Config& config() const { return m_config; }

  // The built-in configuration (the text resource "config").
  static Config LoadConfigInApp();
  // One configuration text as a record; nothing when the text is not a JSON object or lacks
  // "switchers" or "parameters" (`failure` then says why).
  static std::optional<Config> Deserialize(std::string_view text, std::string* failure = nullptr);
  // The record chosen from a key-value listing (first present of appId/version/uid,
  // appId/version/*, appId/*); nothing for no entry or any failure (written as an info line).
  static std::optional<Config> Deserializes(std::string_view listing, std::string_view appId,
                                            std::string_view version, std::string_view uid);

 private:
  friend class SingletonNotMono<ConfigManager>;
  ConfigManager();

  Config m_config;
};

// Small rules of the same area.
class Rules {
 public:
  // True when `args` (a query-like text such as a deep link) holds `key` with the value
  // "true": `key` "=" a run of letters, digits or "_", where the key starts the text or
  // follows "?" or "&", and the run ends the text or is followed by "&".
  static bool IsEnable(std::string_view args, std::string_view key);
  // The update-check address as it is.
  static std::string GetUpdateUrl(std::string_view url) { return std::string(url); }
};

}  // namespace fv

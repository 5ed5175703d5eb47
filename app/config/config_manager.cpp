/*
 * Holds the game's switches and parameters, and reads true/false flags from a query string. The
 * constructor loads the built-in configuration, then may replace it with a record fetched from the
 * key-value service: `Deserializes` picks the record for this app, version and user out of the
 * listing, and `Deserialize` reads it by the same rules as the built-in text. Lookups then read
 * `m_config` and fall back to the caller's default.
 */
#include "app/config/config_manager.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <exception>
#include <set>

#include "app/config/game_const.h"
#include "app/hub/logic_context.h"
#include "app/http/sync_rpc.h"
#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/lua/utf8_validate.h"
#include "platform/serialization/base64.h"

namespace fv {

using nlohmann::json;

namespace {

// The invariant text of a single-precision number: the shortest digits that read back.
std::string FloatText(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  // "1e+20" is written "1E+20", as the device's number format does.
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

// How record values read: white space anywhere is skipped; whole groups of four only.
constexpr platform::Base64Rules kRecordBase64{.skipWhitespace = true};

bool IsBlank(std::string_view s) {
  for (char c : s) {
    // The cast matters: `isspace` is undefined for a negative `char`, which a byte of UTF-8 text
    // can be.
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string MemberText(const json& element, const char* name) {
  auto it = element.find(name);
  // Missing and null both read as empty, which the caller skips; a number or other value gives its
  // JSON text, so 5 reads as "5".
  if (it == element.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

ConfigManager::ConfigManager() {
  // Loaded first, so that each early return below, and a reply that cannot be used, leaves the
  // built-in configuration in place.
  m_config = LoadConfigInApp();
  if (GameConst::IsDistributeVersion()) return;
  if (platform::Application::internetReachability() == platform::NetworkReachability::NotReachable) return;
  const std::string uid = LogicContext::Instance()->UID();
  std::string reply;
  try {
    reply = SyncRpc::Invoke(kAppId, uid);
    if (reply.empty()) return;
    if (std::optional<Config> remote = Deserializes(reply, kAppId, kBuildVersion, uid)) {
      // Remote records never carry code to run.
      remote->parameters.erase("Script");
      // Replaces the whole configuration without merging: a switch found only in the built-in text
      // then reads as the caller's default.
      m_config = std::move(*remote);
    }
  } catch (const std::exception& e) {
    // The reply's length, not the listing: it may be large and is the service's data.
    platform::Console::Info("ConfigManager.OnlineFetch:" + std::string(e.what()) + " content:" +
                            std::to_string(reply.size()) + " bytes");
  }
}

bool ConfigManager::IsOpened(std::string_view key, bool defaultValue) const {
  auto it = m_config.switchers.find(std::string(key));
  return it == m_config.switchers.end() ? defaultValue : it->second;
}

std::string ConfigManager::GetParam(std::string_view key, std::string_view defaultValue) const {
  auto it = m_config.parameters.find(std::string(key));
  return it == m_config.parameters.end() ? std::string(defaultValue) : it->second;
}

ConfigManager::Config ConfigManager::LoadConfigInApp() {
  platform::Ref<platform::TextAsset> asset = platform::Resources::LoadText("config");
  // A missing asset becomes empty text, which is not JSON, so it ends in the error line below too.
  const std::string text = asset ? std::string(asset->text()) : std::string();
  std::string failure;
  if (std::optional<Config> config = Deserialize(text, &failure)) return std::move(*config);
  platform::Console::Error("ConfigManager: the built-in configuration cannot be used (" + failure +
                           "); every switch and parameter has its default");
  return {};
}

std::optional<ConfigManager::Config> ConfigManager::Deserialize(std::string_view text, std::string* failure) {
  auto fail = [failure](std::string why) -> std::optional<Config> {
    if (failure) *failure = std::move(why);
    return std::nullopt;
  };
  const json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return fail("not a JSON object");
  auto switchers = root.find("switchers");
  auto parameters = root.find("parameters");
  if (switchers == root.end() || !switchers->is_object()) return fail("no \"switchers\" object");
  if (parameters == root.end() || !parameters->is_object()) return fail("no \"parameters\" object");
  Config config;
  for (const auto& [name, value] : switchers->items()) {
    // Other types are dropped, so `IsOpened` gives the caller's default for them.
    if (value.is_boolean()) config.switchers[name] = value.get<bool>();
  }
  for (const auto& [name, value] : parameters->items()) {
    if (value.is_string()) {
      config.parameters[name] = value.get<std::string>();
    } else if (value.is_number()) {
      // Goes through single precision: 0.1 gives "0.1" and 3 gives "3", but 16777217 gives
      // "16777216".
      config.parameters[name] = FloatText(value.get<float>());
    } else if (value.is_boolean()) {
      config.parameters[name] = value.get<bool>() ? "True" : "False";
    }
  }
  if (auto whitelist = root.find("whitelist"); whitelist != root.end() && whitelist->is_array()) {
    for (const json& entry : *whitelist) {
      if (entry.is_string()) config.whitelist.push_back(entry.get<std::string>());
    }
  }
  return config;
}

// An element holds a name in `Key` and a configuration as base64 JSON in `Value`. Blank ones are
// skipped; one malformed element rejects the whole listing, even when the wanted record is good.
std::optional<ConfigManager::Config> ConfigManager::Deserializes(std::string_view listing, std::string_view appId,
                                                                 std::string_view version, std::string_view uid) {
  auto fail = [](const std::string& why) -> std::optional<Config> {
    platform::Console::Info(why);
    return std::nullopt;
  };
  const json root = json::parse(listing.begin(), listing.end(), nullptr, false);
  if (root.is_discarded()) return std::nullopt;
  if (!root.is_array()) return fail("ConfigManager.Deserializes: the listing is not an array");
  std::map<std::string, std::string> entries;
  for (const json& element : root) {
    if (!element.is_object()) return fail("ConfigManager.Deserializes: a listing element is not an object");
    const std::string key = MemberText(element, "Key");
    const std::string value = MemberText(element, "Value");
    if (IsBlank(key) || IsBlank(value)) continue;
    std::optional<std::string> decoded = platform::DecodeBase64(value, kRecordBase64);
    if (!decoded) return fail("ConfigManager.Deserializes: the value of " + key + " is not valid base64");
    if (!platform::IsValidUtf8(decoded->data(), decoded->size())) {
      return fail("ConfigManager.Deserializes: the value of " + key + " is not UTF-8 text");
    }
    // Refusing duplicates keeps the result independent of the listing's order.
    if (!entries.emplace(key, std::move(*decoded)).second) {
      return fail("ConfigManager.Deserializes: the key " + key + " is listed twice");
    }
  }
  const std::string a(appId);
  const std::string candidates[] = {a + "/" + std::string(version) + "/" + std::string(uid),
                                    a + "/" + std::string(version) + "/*", a + "/*"};
  for (const std::string& name : candidates) {
    auto it = entries.find(name);
    if (it == entries.end()) continue;
    std::string failure;
    if (std::optional<Config> config = Deserialize(it->second, &failure)) return config;
    // The first name present decides: a broken user record does not fall through to the broader
    // ones.
    return fail("ConfigManager.Deserializes: the entry " + name + " cannot be used: " + failure);
  }
  return std::nullopt;
}

// Looks for the key at the start of the text or after '?' or '&', then '=' and a word that runs up
// to '&' or the end. In "?debug=true&x=1" the key "debug" is found at 1, '=' at 6, and the word at
// 7 to 10 is "true". A hit that fails a test is passed over and the search goes on.
bool Rules::IsEnable(std::string_view args, std::string_view key) {
  // An empty key would otherwise match at every position.
  if (key.empty()) return false;
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = args.find(key); at != std::string_view::npos; at = args.find(key, at + 1)) {
    if (at != 0 && args[at - 1] != '?' && args[at - 1] != '&') continue;
    std::size_t p = at + key.size();
    if (p >= args.size() || args[p] != '=') continue;
    const std::size_t runStart = ++p;
    while (p < args.size() && isWord(args[p])) ++p;
    if (p == runStart) continue;
    if (p != args.size() && args[p] != '&') continue;
    // The first well-formed hit decides, and case counts: "a=false&a=true" is off, and so is
    // "a=True".
    return args.substr(runStart, p - runStart) == "true";
  }
  return false;
}

}  // namespace fv

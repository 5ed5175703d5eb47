#pragma once
// A settings asset: named values that a subsystem reads at start (the SDKs' settings
// assets, game configuration). Stored as JSON (docs/content-format.md):
//
//   { "class": "CommSetting", "fields": { "appIdAndroid": "…", "timeout": 8 } }
//
// "class" names the settings class the reader expects (it may check it); "fields" is an
// object of any JSON values.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"

namespace fv::platform {

class SettingsAsset : public Asset {
 public:
  static constexpr std::string_view kTypeName = "settings";

  SettingsAsset(std::string name, std::string className, nlohmann::json fields);

  // Parses the JSON form. Returns null and sets `error` for anything else than an object
  // with an optional text "class" and an optional object "fields".
  static std::unique_ptr<SettingsAsset> Parse(std::string name, std::string_view json,
                                              std::string& error);

  std::string_view TypeName() const override { return kTypeName; }

  const std::string& className() const { return m_ClassName; }
  // Always a JSON object.
  const nlohmann::json& fields() const { return m_Fields; }

  bool Has(std::string_view key) const { return m_Fields.contains(key); }
  // The field converted to `T`, or `fallback` when it is missing or of another type.
  template <class T>
  T Get(std::string_view key, T fallback) const {
    const auto it = m_Fields.find(key);
    if (it == m_Fields.end()) return fallback;
    try {
      return it->get<T>();
    } catch (const nlohmann::json::exception&) {
      return fallback;
    }
  }

 private:
  std::string m_ClassName;
  nlohmann::json m_Fields;
};

}  // namespace fv::platform

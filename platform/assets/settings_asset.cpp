/*
 * Reads a settings document into a class name and a JSON object of fields, checking only the outer
 * shape; the values themselves are converted when a reader asks for them through Get.
 */
#include "platform/assets/settings_asset.h"

#include "platform/assets/json_util.h"

namespace fv::platform {

SettingsAsset::SettingsAsset(std::string name, std::string className, nlohmann::json fields)
    : Asset(std::move(name)), m_ClassName(std::move(className)), m_Fields(std::move(fields)) {}

std::unique_ptr<SettingsAsset> SettingsAsset::Parse(std::string name, std::string_view json,
                                                    std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = "settings: the document is not a JSON object";
    return nullptr;
  }
  std::string className;
  // A missing "class" gives an empty name rather than an error, so a reader that checks it must
  // expect that.
  if (const auto it = doc.find("class"); it != doc.end()) {
    if (!it->is_string()) {
      error = "settings: \"class\" is not text";
      return nullptr;
    }
    className = it->get<std::string>();
  }
  // Starts as an empty object, not null, to keep the promise of `fields()` when the key is
  // missing. An explicit null is refused below.
  nlohmann::json fields = nlohmann::json::object();
  if (const auto it = doc.find("fields"); it != doc.end()) {
    if (!it->is_object()) {
      error = "settings: \"fields\" is not an object";
      return nullptr;
    }
    fields = std::move(*it);
  }
  return std::make_unique<SettingsAsset>(std::move(name), std::move(className), std::move(fields));
}

}  // namespace fv::platform

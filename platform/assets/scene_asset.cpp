/*
 * Parses a scene's JSON into a list of root object descriptions, which Build later turns into
 * objects. Parsing is all or nothing: one bad root yields null and no asset.
 */
#include "platform/assets/scene_asset.h"

#include "platform/assets/json_util.h"

namespace fv::platform {

SceneAsset::SceneAsset(std::string name, std::vector<SceneObjectDescription> roots)
    : Asset(std::move(name)), m_Roots(std::move(roots)) {}

std::unique_ptr<SceneAsset> SceneAsset::Parse(std::string name, std::string_view json, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!IsObjectWithOnly(doc, "roots", error) || !doc["roots"].is_array()) {
    // IsObjectWithOnly fills error when it fails, so an empty error here means "roots" exists but
    // is not an array.
    error = "scene: " + (error.empty() ? std::string("\"roots\" is not a list") : error);
    return nullptr;
  }
  const nlohmann::json* roots = &doc["roots"];
  std::vector<SceneObjectDescription> descriptions(roots->size());
  for (std::size_t i = 0; i < roots->size(); ++i) {
    if (!ParseSceneObjectDescription((*roots)[i], descriptions[i], error)) {
      error = "scene: " + error;
      return nullptr;
    }
  }
  return std::make_unique<SceneAsset>(std::move(name), std::move(descriptions));
}

void SceneAsset::Build() const {
  // The null second argument marks each description as a root; they are built in document order.
  for (const SceneObjectDescription& root : m_Roots) BuildSceneObject(root, nullptr);
}

}  // namespace fv::platform

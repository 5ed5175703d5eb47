#include "platform/assets/scene_object_template.h"

#include "platform/assets/json_util.h"

namespace fv::platform {

SceneObjectTemplate::SceneObjectTemplate(std::string name, SceneObjectSpec root)
    : Asset(std::move(name)), m_Root(std::move(root)) {}

std::unique_ptr<SceneObjectTemplate> SceneObjectTemplate::Parse(std::string name, std::string_view json,
                                                                std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object() || !doc.contains("root")) {
    error = "template: the document is not an object with a \"root\"";
    return nullptr;
  }
  for (const auto& item : doc.items()) {
    if (item.key() != "root") {
      error = "template: unknown field \"" + item.key() + "\"";
      return nullptr;
    }
  }
  SceneObjectSpec root;
  if (!ParseSceneObjectSpec(doc["root"], root, error)) {
    error = "template: " + error;
    return nullptr;
  }
  return std::make_unique<SceneObjectTemplate>(std::move(name), std::move(root));
}

SceneObject* SceneObjectTemplate::Instantiate(SceneObject* parent) const { return BuildSceneObject(m_Root, parent); }

}  // namespace fv::platform

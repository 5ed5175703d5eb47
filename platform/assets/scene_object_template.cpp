/*
 * Wraps one parsed object hierarchy as an asset: Parse checks the whole tree once at load, and
 * Instantiate builds a fresh set of live objects from it on each call.
 */
#include "platform/assets/scene_object_template.h"

#include "platform/assets/json_util.h"

namespace fv::platform {

SceneObjectTemplate::SceneObjectTemplate(std::string name, SceneObjectDescription root)
    : Asset(std::move(name)), m_Root(std::move(root)) {}

std::unique_ptr<SceneObjectTemplate> SceneObjectTemplate::Parse(std::string name, std::string_view json,
                                                                std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!IsObjectWithOnly(doc, "root", error)) {
    error = "template: " + error;
    return nullptr;
  }
  SceneObjectDescription root;
  // A null "root" fails here as not being an object. Messages end up like `template: /Button:
  // "tag" is not text`.
  if (!ParseSceneObjectDescription(doc["root"], root, error)) {
    error = "template: " + error;
    return nullptr;
  }
  return std::make_unique<SceneObjectTemplate>(std::move(name), std::move(root));
}

// `m_Root` is only read, so changes to one built hierarchy don't reach the next.
SceneObject* SceneObjectTemplate::Instantiate(SceneObject* parent, bool instantiateInWorldSpace) const {
  return BuildSceneObject(m_Root, parent, instantiateInWorldSpace);
}

}  // namespace fv::platform

#pragma once
// A template of scene objects (".prefab"): a hierarchy in the content JSON form, built into
// live objects by `Instantiate`. Stored as (docs/content-format.md):
//
//   { "root": { "name": "Button", "layer": 5, "components": [ … ], "children": [ … ] } }

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/assets/scene_object_description.h"

namespace fv::platform {

class SceneObjectTemplate : public Asset {
 public:
  static constexpr std::string_view kTypeName = "template";

  SceneObjectTemplate(std::string name, SceneObjectDescription root);

  // Parses the JSON form; null with `error` (naming the object path) when it is not one.
  static std::unique_ptr<SceneObjectTemplate> Parse(std::string name, std::string_view json, std::string& error);

  std::string_view TypeName() const override { return kTypeName; }
  const SceneObjectDescription& root() const { return m_Root; }

  // A new hierarchy from the template, named like its root, under `parent` (null: a root of
  // the scene being built, else of the active scene). Its components wake once the whole
  // hierarchy is built. The root's position, rotation and scale are the template's, local
  // to the parent, or with `instantiateInWorldSpace` in world space.
  SceneObject* Instantiate(SceneObject* parent = nullptr, bool instantiateInWorldSpace = false) const;

 private:
  SceneObjectDescription m_Root;
};

}  // namespace fv::platform

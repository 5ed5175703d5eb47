#pragma once
// A scene (".scene"): the root objects of a scene in the content JSON form. A bundle that
// holds scenes registers each with the scene manager under the asset's name for as long as
// the bundle is open, so `SceneManager::LoadSceneAsync(name)` builds it. Stored as
// (docs/content-format.md):
//
//   { "roots": [ { "name": "Main Camera", … }, { "name": "Town", … } ] }

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/assets/scene_object_description.h"

namespace fv::platform {

class Scene;

class SceneAsset : public Asset {
 public:
  static constexpr std::string_view kTypeName = "scene";

  SceneAsset(std::string name, std::vector<SceneObjectDescription> roots);

  static std::unique_ptr<SceneAsset> Parse(std::string name, std::string_view json, std::string& error);

  std::string_view TypeName() const override { return kTypeName; }
  const std::vector<SceneObjectDescription>& roots() const { return m_Roots; }

  // Builds every root object, in order, into the scene being built (call it from a scene
  // builder) or else the active scene.
  void Build() const;

 private:
  std::vector<SceneObjectDescription> m_Roots;
};

}  // namespace fv::platform

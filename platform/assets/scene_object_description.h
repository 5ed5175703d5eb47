#pragma once
// The content form of a scene object hierarchy (docs/content-format.md), shared by
// templates and scenes: parsed and checked once when the asset loads, built into live
// scene objects as often as needed. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace fv::platform {

class SceneObject;

struct ComponentDescription {
  std::string type;
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();
};

struct SceneObjectDescription {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vector3 position = Vector3::zero();
  Quaternion rotation = Quaternion::identity();
  Vector3 scale = Vector3::one();
  // The "rect" block of an interface object: fields of a "RectTransform" component that
  // replaces the transform before the other components are added (null: none).
  nlohmann::json rect;
  std::vector<ComponentDescription> components;
  std::vector<SceneObjectDescription> children;
};

// Deepest accepted hierarchy.
inline constexpr int kMaxSceneObjectDepth = 64;

// Parses one object (and its children). False with `error` naming the object's path.
[[nodiscard]] bool ParseSceneObjectDescription(const nlohmann::json& json, SceneObjectDescription& out, std::string& error);

// Builds the hierarchy under `parent` (null: a root of the scene being built, else of the
// active scene). The top object's transform values are local to the parent, or with
// `inWorldSpace` world values (its world pose is kept as it moves under the parent). The
// whole hierarchy is built before any of its components wakes: the top object is held
// inactive until the end, then takes its own active flag. A component whose type is not
// registered or whose fields are refused is left out with an error line naming the object
// and the type. Returns the top object.
SceneObject* BuildSceneObject(const SceneObjectDescription& description, SceneObject* parent, bool inWorldSpace = false);

}  // namespace fv::platform

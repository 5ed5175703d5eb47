#pragma once
// Transform operations for objects that move in the screen plane (x and y, turns about z),
// and the clean-up of an object before it goes back to a pool. Angles in degrees. Every
// operation takes null (a missing or destroyed object) as nothing to do.
//
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "platform/math/vector3.h"

namespace fv::platform {
class LuaEnv;
class SceneObject;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class GOUtil {
 public:
  // World position (x, y, current world z).
  static void SetPos(platform::SceneObject* go, float x, float y);
  static void SetLocalPostion(platform::SceneObject* go, float x, float y, float z);
  static void SetPosWithTarget(platform::SceneObject* go, platform::SceneObject* target);
  static void SetRotationWithTarget(platform::SceneObject* go, platform::SceneObject* target);
  // World rotation: (zAngle - 90) degrees about z, so 90 is unrotated.
  static void SetRotate(platform::SceneObject* go, float zAngle);
  static void SetLocalRotation2D(platform::SceneObject* go, float zAngle);
  // Turns by `zAngle` about the object's own z axis.
  static void RotateAngle(platform::SceneObject* go, float zAngle);
  // Current rotation × the shortest turn taking the object's up direction onto (x, y, 0).
  static void RotateToDirection(platform::SceneObject* go, float x, float y);
  // Moves by (x, y, 0) × speed along the object's own axes.
  static void Translate(platform::SceneObject* go, float x, float y, float speed);
  // Moves `speed` along the object's own axes in the x-y direction from its world position
  // towards (x, y); not at all when the two coincide.
  static void TranslateTo(platform::SceneObject* go, float x, float y, float speed);
  // Local position zero, scale one, rotation identity.
  static void ResetLocalTransform(platform::SceneObject* go);
  // The world point in the object's local space, multiplied by its local scale; null: the
  // point itself.
  static platform::Vector3 WorldPositionToLocal(platform::SceneObject* go, const platform::Vector3& worldPos);
  // The object's local point in world space; null: the point itself.
  static platform::Vector3 LocalPositionToWorld(platform::SceneObject* go, const platform::Vector3& localPos);
  // Destroys (at the end of the frame) every direct child whose name does not start with
  // `skipPrefixName` (an ordinal test; the empty prefix keeps all); with no prefix at all
  // every direct child goes.
  static void ClearChildren(platform::SceneObject* go, const std::optional<std::string>& skipPrefixName);
  // The layer of that name on the object and everything below it, inactive included. An
  // unknown name is an error line and no change.
  static void SetLayer(platform::SceneObject* go, std::string_view layerName);
  // ResetLocalTransform, ClearChildren, then the new name.
  static void BeforeRecyle(platform::SceneObject* go, std::string_view name,
                           const std::optional<std::string>& skipPrefixName);

  // Registers `CorvinaGame.GOUtil` with the scripts.
  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv::CorvinaGame

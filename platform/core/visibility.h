#pragma once
// Whether an object's renderers were seen this frame, asked by layers that sit below the
// render layer (an animator that culls while unseen). The render layer installs the answer:
// drawn by some camera's pass this frame. Until it does, everything counts as seen, so
// culling never freezes work in a program that draws nothing. Main thread only.

namespace fv::platform {

class SceneObject;

class Visibility {
 public:
  // True when some renderer on `root` or below it was drawn this frame.
  using Query = bool (*)(const SceneObject& root);

  static void SetQuery(Query query);  // nullptr restores "everything is seen"
  static bool AnyRendererVisible(const SceneObject& root);
};

}  // namespace fv::platform

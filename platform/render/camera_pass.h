#pragma once
// The camera pass: each frame, after layout (`FramePhase::Render`), every enabled camera on
// an active object, by depth and then creation order, runs
//   `OnPreRender` on its object's components → cull (enabled renderers on active objects,
//   layer in the culling mask, world bounds in the frustum) → opaque (queue ≤ 2500: queue,
//   then front to back) → command buffers before/after opaque, before/after image effects
//   on opaque → transparent (queue, sorting layer, sorting order, back to front) → command
//   buffers after alpha → the image hooks of its object's components in component order,
//   each handed a (source, destination) pair of temporaries and the last writing the
//   camera's target → command buffers after image effects and after everything →
//   `OnPostRender`.
// Then every renderer's visibility is settled for the frame (renderer.h). `Camera::Render`
// runs one camera's pass at once; a pass may run another (a label camera rendered from
// `OnPreRender`). The render layer also answers `Visibility` for the layers below it.
// Main thread only.

namespace fv::platform {

class Camera;

class CameraPass {
 public:
  // The frame's passes and visibility (the Render phase runs this).
  static void RunFrame();
  // One camera's pass.
  static void Render(Camera& camera);
  // Passes run since start (tests).
  static int passCount();
};

}  // namespace fv::platform

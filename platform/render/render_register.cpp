/*
 * Ties type names to the component classes of the render code by registering each pair with
 * `ComponentFactory`, then has `RegisterRenderAssetTypes` add the asset types.
 */
#include "platform/assets/component_factory.h"
#include "platform/render/camera.h"
#include "platform/render/material_assets.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace fv::platform {

void RegisterRenderComponentTypes() {
  // The string is a name content uses, so it must stay even if the class is renamed.
  ComponentFactory::Register<Camera>("Camera");
  ComponentFactory::Register<MeshFilter>("MeshFilter");
  ComponentFactory::Register<MeshRenderer>("MeshRenderer");
  ComponentFactory::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  ComponentFactory::Register<SpriteRenderer>("SpriteRenderer");
  ComponentFactory::Register<TrailRenderer>("TrailRenderer");
  ComponentFactory::Register<ParticleSystem>("ParticleSystem");
  RegisterRenderAssetTypes();
}

}  // namespace fv::platform

/*
 * Creates one engine context hosted by this component and keeps its scene object alive across
 * scene changes.
 */
#include "app/boot/engine_behaviour.h"

#include "engine/core/engine_system.h"
#include "platform/core/scene_object.h"

namespace fv {

// Defined here because unique_ptr needs the complete EngineSystem to delete it.
EngineBehaviour::~EngineBehaviour() = default;

void EngineBehaviour::Awake() {
  if (m_system) return;
  m_system = std::make_unique<EngineSystem>();
  m_system->Init(this, false, nullptr);
  platform::SceneObject::DontDestroyOnLoad(&sceneObject());
  m_system->SetRelativePath(std::string_view(""));
}

}  // namespace fv

#pragma once
// A scene for the audio manager's frame step (its allocation test and its bench): an engine
// in development mode whose built-in resources hold `voices` clips, a manager with all of
// them cached, and a third of the voices each looping, paused and finishing. The manager
// is switched off so that only the caller runs its frame step; `Replay` plays the
// finishing third again and steps a frame so that it ends.

#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/dev_resource_manager.h"
#include "engine/core/engine_system.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "presentation/audio_manager.h"

namespace fv::test {

class AudioSceneHost : public platform::Component {};

inline std::string SilentWav(int samples) {
  const auto data = static_cast<std::uint32_t>(samples * 2);
  std::string out = "RIFF";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  out += "data";
  u32(data);
  out.append(data, '\0');
  return out;
}

struct AudioScene {
  explicit AudioScene(int voices) {
    platform::Console::SetEcho(false);
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = 0.25});
    auto* root = platform::SceneObject::Create("__EngineRoot__");
    platform::SceneObject::DontDestroyOnLoad(root);
    engine = std::make_unique<EngineSystem>();
    engine->Init(root->AddComponent<AudioSceneHost>(), true, nullptr);
    auto dev = std::make_unique<DevResourceManager>();
    dev->Init(engine.get());
    engine->SetResourceManager(std::move(dev));
    runtime->Step();
    const std::string shortClip = SilentWav(800);   // 0.1 s: over within a frame
    const std::string longClip = SilentWav(80000);  // 10 s
    for (int i = 0; i < voices; ++i) {
      const std::string name = "bench/voice" + std::to_string(i);
      const std::string& bytes = i % 3 == 2 ? shortClip : longClip;
      platform::Resources::AddBuiltIn(name, [name, bytes]() -> std::unique_ptr<platform::Asset> {
        std::string error;
        return platform::AudioClip::FromBytes(name, bytes, error);
      });
      names.push_back(name);
      if (i % 3 == 2) finishing.push_back(name);
    }
    manager = platform::SceneObject::Create("AudioRoot")->AddComponent<CorvinaGame::AudioManager>();
    manager->set_enabled(false);
    bool loaded = false;
    manager->LoadAudioClips(&names, [&loaded] { loaded = true; });
    for (int i = 0; i < voices + 10 && !loaded; ++i) runtime->Step();
    for (int i = 0; i < voices; ++i) {
      const std::string& name = names[static_cast<std::size_t>(i)];
      manager->PlayEffectAudio(name, false, i % 3 == 0);
      if (i % 3 == 1) manager->PauseAudio(name);
    }
    runtime->Step();
  }
  ~AudioScene() {
    engine.reset();
    runtime.reset();
  }
  AudioScene(const AudioScene&) = delete;
  AudioScene& operator=(const AudioScene&) = delete;

  void Replay() {
    for (const std::string& name : finishing) manager->PlayEffectAudio(name, false, false);
    runtime->Step();
  }

  std::unique_ptr<platform::Runtime> runtime;
  std::unique_ptr<EngineSystem> engine;
  CorvinaGame::AudioManager* manager = nullptr;
  std::vector<std::string> names;
  std::vector<std::string> finishing;
};

}  // namespace fv::test

#include "platform/ui/skeleton.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/time.h"

namespace fv::platform {

SkeletonData::SkeletonData(std::vector<SkeletonAnimationClip> animations) : m_Animations(std::move(animations)) {}

const SkeletonAnimationClip* SkeletonData::FindAnimation(std::string_view name) const {
  for (const SkeletonAnimationClip& clip : m_Animations) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

bool SkeletonData::FromFields(const nlohmann::json& fields, SkeletonData& out, std::string& error) {
  auto it = fields.find("animations");
  if (it == fields.end()) return true;
  if (!it->is_object()) {
    error = "Skeleton.animations must be an object of name to seconds";
    return false;
  }
  std::vector<SkeletonAnimationClip> clips;
  for (const auto& [name, value] : it->items()) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
      error = "Skeleton.animations." + name + " must be a duration of 0 seconds or more";
      return false;
    }
    clips.push_back({name, value.get<float>()});
  }
  out = SkeletonData(std::move(clips));
  return true;
}

TrackEntry::TrackEntry(int trackIndex, SkeletonAnimationClip animation, bool loop)
    : m_TrackIndex(trackIndex), m_Animation(std::move(animation)), m_Loop(loop) {}

int TrackEntry::Advance(float delta) {
  const double before = m_TrackTime;
  m_TrackTime = static_cast<float>(before + delta);
  const double duration = m_Animation.duration;
  int crossed = 0;
  if (duration <= 0) {
    // A zero-length animation is at its end all the time.
    crossed = (m_Loop || m_Completions == 0) ? 1 : 0;
  } else if (m_Loop) {
    crossed = static_cast<int>(std::floor(m_TrackTime / duration) - std::floor(before / duration));
  } else {
    crossed = (before < duration && m_TrackTime >= duration) ? 1 : 0;
  }
  m_Completions += crossed;
  return crossed;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
  if (trackIndex < 0) throw std::invalid_argument("trackIndex must be >= 0");
  const SkeletonAnimationClip* clip = m_Data ? m_Data->FindAnimation(animationName) : nullptr;
  if (!clip) throw std::invalid_argument("Animation not found: " + std::string(animationName));
  if (m_Tracks.size() <= static_cast<std::size_t>(trackIndex)) m_Tracks.resize(trackIndex + 1);
  auto entry = std::make_shared<TrackEntry>(trackIndex, *clip, loop);
  m_Tracks[trackIndex] = entry;
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
  if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= m_Tracks.size()) return nullptr;
  return m_Tracks[trackIndex];
}

void AnimationState::Update(float delta) {
  // Handlers may replace entries or clear tracks: walk by index, hold each entry while it
  // runs, and raise only for entries that are still current.
  // Tracks a handler adds start next frame.
  const std::size_t count = m_Tracks.size();
  for (std::size_t track = 0; track < count && track < m_Tracks.size(); ++track) {
    const std::shared_ptr<TrackEntry> entry = m_Tracks[track];
    if (!entry) continue;
    const int crossed = entry->Advance(delta);
    for (int i = 0; i < crossed; ++i) {
      if (GetCurrent(entry->trackIndex()) != entry || !entry->m_Complete) break;
      TrackEntry::CompleteHandler handler = entry->m_Complete;
      handler(*entry);
    }
  }
}

SkeletonComponent::SkeletonComponent(const SkeletonComponent& other) : Component(other), m_Data(other.m_Data) {}

void SkeletonComponent::set_skeletonData(SkeletonData data) {
  m_State.reset();
  m_Data = std::move(data);
}

void SkeletonComponent::Initialize(bool overwrite) {
  if (m_State && !overwrite) return;
  m_State.reset();
  if (m_Data.animations().empty()) return;
  m_State = std::make_shared<platform::AnimationState>(&m_Data);
}

bool SkeletonComponent::ApplyFields(const nlohmann::json& fields, std::string& error) {
  SkeletonData data;
  if (!SkeletonData::FromFields(fields, data, error)) return false;
  set_skeletonData(std::move(data));
  return true;
}

void SkeletonComponent::Update() {
  if (std::shared_ptr<platform::AnimationState> state = m_State) state->Update(Time::deltaTime());
}

void SkeletonAnimation::OnBecameVisible() {
  if (m_Culling) set_enabled(true);
}

void SkeletonAnimation::OnBecameInvisible() {
  if (m_Culling) set_enabled(false);
}

void RegisterSkeletonComponentTypes() {
  ComponentFactory::Register<SkeletonAnimation>("SkeletonAnimation");
  ComponentFactory::Register<SkeletonGraphic>("SkeletonGraphic");
}

}  // namespace fv::platform

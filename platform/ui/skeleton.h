#pragma once
// Skeletal animation, headless: the two skeleton components the game plays animations on
// (`SkeletonAnimation` in the world, `SkeletonGraphic` in the interface) keep what a renderer
// would pose — the skeleton's data and an animation state — and advance it by frame time,
// so the game's animation logic (which animation plays, when it completes) runs and can be
// observed without bones or meshes.
//
//   auto* spine = go->AddComponent<SkeletonAnimation>();
//   spine->set_skeletonData(SkeletonData({{"idle", 1.0f}}));
//   auto entry = spine->AnimationState()->SetAnimation(0, "idle", true);
//   entry->set_Complete([](TrackEntry&) { ... });   // once per loop, in the component's Update
//
// Content names them "SkeletonAnimation" and "SkeletonGraphic" (`RegisterSkeletonComponentTypes`,
// once at start-up); their fields: "animations", an object of animation name → duration in
// seconds. Main thread only, like every component.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"

namespace fv::platform {

// One animation of a skeleton: its name and its length in seconds.
struct SkeletonAnimationClip {
  std::string name;
  float duration = 0.0f;
};

// What a skeleton can play. Names compare exactly.
class SkeletonData {
 public:
  SkeletonData() = default;
  explicit SkeletonData(std::vector<SkeletonAnimationClip> animations);

  // The animation of that name, or null.
  const SkeletonAnimationClip* FindAnimation(std::string_view name) const;
  const std::vector<SkeletonAnimationClip>& animations() const { return m_Animations; }

  // Reads "animations" (name → non-negative finite duration); false with `error` set on a
  // malformed value.
  static bool FromFields(const nlohmann::json& fields, SkeletonData& out, std::string& error);

 private:
  std::vector<SkeletonAnimationClip> m_Animations;
};

// One animation set on a track. Shared with whoever asked for it; the state drops it when
// another animation replaces it on the track, after which it never completes again.
class TrackEntry {
 public:
  using CompleteHandler = std::function<void(TrackEntry& entry)>;

  TrackEntry(int trackIndex, SkeletonAnimationClip animation, bool loop);

  int trackIndex() const { return m_TrackIndex; }
  const SkeletonAnimationClip& animation() const { return m_Animation; }
  bool loop() const { return m_Loop; }
  // Seconds since the entry was set.
  float trackTime() const { return m_TrackTime; }
  // The animation has played to its end at least once (at time 0 for a zero-length one).
  bool IsComplete() const { return m_TrackTime >= m_Animation.duration; }
  // How many times the entry completed so far.
  int completeCount() const { return m_Completions; }

  // The completion handler; setting one replaces the one before (an empty one clears it).
  void set_Complete(CompleteHandler handler) { m_Complete = std::move(handler); }
  bool hasComplete() const { return static_cast<bool>(m_Complete); }

 private:
  friend class AnimationState;
  // Advances the entry and returns how many completions that crossed.
  int Advance(float delta);

  int m_TrackIndex;
  SkeletonAnimationClip m_Animation;
  bool m_Loop;
  float m_TrackTime = 0.0f;
  int m_Completions = 0;
  CompleteHandler m_Complete;
};

// The tracks of one skeleton. A completion is raised by `Update`, once per pass of the
// animation's end: a looping entry completes at each multiple of its duration, a
// non-looping one once; a zero-length looping animation completes on every update.
class AnimationState {
 public:
  explicit AnimationState(const SkeletonData* data) : m_Data(data) {}

  // Sets `animationName` on `trackIndex` (0 and up), replacing what played there, and returns
  // the new entry. An animation the data lacks throws std::invalid_argument
  // ("Animation not found: <name>"), as does a negative track.
  std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view animationName, bool loop);
  // The entry on the track, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
  // Empties every track.
  void ClearTracks() { m_Tracks.clear(); }

  // Advances every track by `delta` seconds and raises the completions that crossed. A
  // handler may set a new animation; the replaced entry raises nothing more.
  void Update(float delta);

  const SkeletonData* data() const { return m_Data; }

 private:
  const SkeletonData* m_Data;
  std::vector<std::shared_ptr<TrackEntry>> m_Tracks;
};

// What both skeleton components share: data, state, and the frame step.
class SkeletonComponent : public Component {
 public:
  const SkeletonData& skeletonData() const { return m_Data; }
  // Replaces the data. The state goes with the old data: `Initialize` builds a new one.
  void set_skeletonData(SkeletonData data);

  // Builds the animation state from the data (keeping a built one unless `overwrite`). A
  // component without animations stays invalid.
  void Initialize(bool overwrite);
  // The state is built.
  bool IsValid() const { return m_State != nullptr; }
  // The state (null while invalid).
  platform::AnimationState* AnimationState() const { return m_State.get(); }

  // Fields: "animations" (object of name → seconds).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  SkeletonComponent() = default;
  SkeletonComponent(const SkeletonComponent& other);
  void Awake() override { Initialize(false); }
  // Advances the state by the frame's (scaled) time.
  void Update() override;

 private:
  SkeletonData m_Data;
  // Shared so that a completion handler that replaces the data cannot free the state
  // while it is being updated.
  std::shared_ptr<platform::AnimationState> m_State;
};

// A skeleton in the world. While `culling` is on, it turns itself off when it leaves the
// screen and on again when it comes back (`OnBecameVisible` / `OnBecameInvisible`, which a
// renderer would call); while it is off, visibility does not touch it.
class SkeletonAnimation : public SkeletonComponent {
 public:
  SkeletonAnimation() = default;
  bool culling() const { return m_Culling; }
  void set_culling(bool culling) { m_Culling = culling; }

  void OnBecameVisible();
  void OnBecameInvisible();

  std::unique_ptr<Component> Clone() const override { return CloneAs<SkeletonAnimation>(); }

 private:
  bool m_Culling = false;
};

// A skeleton drawn by the interface.
class SkeletonGraphic : public SkeletonComponent {
 public:
  SkeletonGraphic() = default;
  std::unique_ptr<Component> Clone() const override { return CloneAs<SkeletonGraphic>(); }
};

// Registers "SkeletonAnimation" and "SkeletonGraphic" with the component factory.
void RegisterSkeletonComponentTypes();

}  // namespace fv::platform

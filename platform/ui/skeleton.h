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
//   entry->set_Complete([](TrackEntry&) { ... });   // once per loop, in the animation phase
//
// Skeletons step in the frame's animation phase (after tweens) on scaled time, times the
// component's `timeScale`, the state's `TimeScale` and the entry's `TimeScale`. Events, on
// the entry and on the state: Start when an entry is first applied (the next update, or
// `Update(0)`), Complete at each pass of its end, End when it is replaced or cleared (at
// once). The pose a renderer would draw is kept as the skeleton's applied animation and
// time; `SetToSetupPose` clears it.
//
// Content names them "SkeletonAnimation" and "SkeletonGraphic" (`RegisterSkeletonComponentTypes`,
// once at start-up); their fields: "animations", an object of animation name → duration in
// seconds; "animationName" and "loop" (what plays on track 0 from the start); "timeScale";
// "color" ([r, g, b, a], the skeleton's colour). Main thread only, like every component.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"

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
  using Handler = CompleteHandler;

  TrackEntry(int trackIndex, SkeletonAnimationClip animation, bool loop);

  int trackIndex() const { return m_TrackIndex; }
  const SkeletonAnimationClip& animation() const { return m_Animation; }
  bool loop() const { return m_Loop; }
  // Seconds the entry has played (scaled). Settable: a later start point, or a replay.
  float trackTime() const { return m_TrackTime; }
  // Non-finite times are refused (false); completions count from the new time on.
  bool set_trackTime(float seconds);
  float timeScale() const { return m_TimeScale; }
  bool set_timeScale(float scale);
  // The animation has played to its end at least once (at time 0 for a zero-length one).
  bool IsComplete() const { return m_TrackTime >= m_Animation.duration; }
  // How many times the entry completed so far.
  int completeCount() const { return m_Completions; }

  // The completion handler; setting one replaces the one before (an empty one clears it).
  void set_Complete(CompleteHandler handler) { m_Complete = std::move(handler); }
  bool hasComplete() const { return static_cast<bool>(m_Complete); }
  void set_Start(Handler handler) { m_Start = std::move(handler); }
  void set_End(Handler handler) { m_End = std::move(handler); }
  bool started() const { return m_Started; }
  bool ended() const { return m_Ended; }

 private:
  friend class AnimationState;
  // Advances the entry and returns how many completions that crossed.
  int Advance(float delta);

  int m_TrackIndex;
  SkeletonAnimationClip m_Animation;
  bool m_Loop;
  float m_TrackTime = 0.0f;
  int m_Completions = 0;
  float m_TimeScale = 1.0f;
  bool m_Started = false;
  bool m_Ended = false;
  CompleteHandler m_Complete;
  Handler m_Start;
  Handler m_End;
};

// The tracks of one skeleton. A completion is raised by `Update`, once per pass of the
// animation's end: a looping entry completes at each multiple of its duration, a
// non-looping one once; a zero-length looping animation completes on every update.
class AnimationState {
 public:
  using EventHandler = std::function<void(std::shared_ptr<TrackEntry> entry)>;

  explicit AnimationState(const SkeletonData* data) : m_Data(data) {}

  // Scales every track's time; non-finite or negative values are refused (false).
  float timeScale() const { return m_TimeScale; }
  bool set_timeScale(float scale);

  // Events of every entry of this state; `Add…` returns an id for `Remove…`.
  int AddStart(EventHandler handler) { return Add(m_OnStart, std::move(handler)); }
  void RemoveStart(int id) { Remove(m_OnStart, id); }
  int AddComplete(EventHandler handler) { return Add(m_OnComplete, std::move(handler)); }
  void RemoveComplete(int id) { Remove(m_OnComplete, id); }
  int AddEnd(EventHandler handler) { return Add(m_OnEnd, std::move(handler)); }
  void RemoveEnd(int id) { Remove(m_OnEnd, id); }

  // Sets `animationName` on `trackIndex` (0 and up), replacing what played there, and returns
  // the new entry. An animation the data lacks throws std::invalid_argument
  // ("Animation not found: <name>"), as does a negative track.
  std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view animationName, bool loop);
  // The entry on the track, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
  // Empties every track (each entry raises End).
  void ClearTracks();
  void ClearTrack(int trackIndex);

  // Advances every track by `delta` seconds and raises the completions that crossed. A
  // handler may set a new animation; the replaced entry raises nothing more.
  void Update(float delta);

  const SkeletonData* data() const { return m_Data; }

 private:
  struct Listener {
    int id;
    EventHandler handler;
  };
  int Add(std::vector<Listener>& list, EventHandler handler);
  static void Remove(std::vector<Listener>& list, int id);
  void Raise(std::vector<Listener>& list, const std::shared_ptr<TrackEntry>& entry);
  void End(const std::shared_ptr<TrackEntry>& entry);

  const SkeletonData* m_Data;
  std::vector<std::shared_ptr<TrackEntry>> m_Tracks;
  float m_TimeScale = 1.0f;
  std::vector<Listener> m_OnStart, m_OnComplete, m_OnEnd;
  int m_NextId = 1;
};

// The skeleton a renderer would draw: its colour and the pose last applied (the animation
// on track 0 and its clip time), or the setup pose.
class Skeleton {
 public:
  const Color& color() const { return m_Color; }
  void set_color(const Color& c) { m_Color = c; }
  // The pose goes back to the setup pose (the colour stays, as it is the skeleton's own).
  void SetToSetupPose();
  void SetBonesToSetupPose() { SetToSetupPose(); }
  void SetSlotsToSetupPose() { SetToSetupPose(); }
  bool atSetupPose() const { return m_PoseAnimation.empty(); }
  const std::string& poseAnimation() const { return m_PoseAnimation; }
  float poseTime() const { return m_PoseTime; }
  void Apply(const std::string& animation, float time) {
    m_PoseAnimation = animation;
    m_PoseTime = time;
  }

 private:
  Color m_Color{1, 1, 1, 1};
  std::string m_PoseAnimation;
  float m_PoseTime = 0.0f;
};

// What both skeleton components share: data, state, skeleton and the frame step. Not a
// component itself: the world form is a component, the interface form a graphic.
class SkeletonComponent {
 public:
  virtual ~SkeletonComponent();
  // The component this skeleton is (either form), for code that holds the shared part.
  virtual Component& component() = 0;
  virtual const Component& component() const = 0;
  bool enabled() const { return component().enabled(); }
  void set_enabled(bool enabled) { component().set_enabled(enabled); }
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
  const std::shared_ptr<platform::AnimationState>& sharedState() const { return m_State; }
  platform::Skeleton& skeleton() { return *m_Skeleton; }
  const platform::Skeleton& skeleton() const { return *m_Skeleton; }
  // Shared with scripts, which may keep it past the component.
  const std::shared_ptr<platform::Skeleton>& sharedSkeleton() const { return m_Skeleton; }

  // Scales this skeleton's time; non-finite values are refused (false).
  float timeScale() const { return m_TimeScale; }
  bool set_timeScale(float scale);
  bool loop() const { return m_Loop; }
  void set_loop(bool loop) { m_Loop = loop; }
  // The animation on track 0 ("" for none). Setting one plays it on track 0 with `loop`
  // (the same name again changes nothing; "" clears the track); an unknown name throws
  // std::invalid_argument like `SetAnimation`.
  std::string AnimationName() const;
  void set_AnimationName(std::string_view name);

  // Advances the state by `delta` seconds (times `timeScale`) and applies the pose; 0 applies
  // what was set without advancing (raising Start events). Scripts call it `Update`.
  void Step(float delta);

  // Fields: see the header comment.
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  // Steps every live skeleton; the frame's animation phase calls it.
  static void StepAll(float delta);

 protected:
  SkeletonComponent() = default;
  SkeletonComponent(const SkeletonComponent& other);
  void Awaken();
  void GoLive();
  void GoDark();

 private:
  SkeletonData m_Data;
  // Shared so that a completion handler that replaces the data cannot free the state
  // while it is being updated.
  std::shared_ptr<platform::AnimationState> m_State;
  std::shared_ptr<platform::Skeleton> m_Skeleton = std::make_shared<platform::Skeleton>();
  float m_TimeScale = 1.0f;
  bool m_Loop = false;
  std::string m_StartAnimation;  // from content: played once the state is built
  std::size_t m_LiveSlot = static_cast<std::size_t>(-1);
};

// A skeleton in the world: a renderer, so cameras cull and draw it (by `localBounds`, a box
// in the object's space, zero at the origin until set) and `Visibility` sees it. While
// `culling` is on, it turns itself off when it leaves the screen and on again when it comes
// back (`OnBecameVisible` / `OnBecameInvisible`); switched off that way it stops stepping
// but stays in the camera passes, so that it is seen coming back. While `culling` is off,
// visibility does not touch it. Content fields: the skeleton's (above), "sortingLayerName",
// "sortingOrder", "materials" and "localBounds" ({"center": [x, y, z], "size": [x, y, z]}).
class SkeletonAnimation : public Renderer, public SkeletonComponent, public RenderEvents {
 public:
  SkeletonAnimation() = default;
  SkeletonAnimation(const SkeletonAnimation& other);
  bool culling() const { return m_Culling; }
  void set_culling(bool culling);

  void OnBecameVisible() override;
  void OnBecameInvisible() override;

  Bounds localBounds() const { return m_LocalBounds; }
  void set_localBounds(const Bounds& bounds) {
    m_LocalBounds = bounds;
    BoundsChanged();
  }

  Component& component() override { return *this; }
  const Component& component() const override { return *this; }
  using Component::enabled;
  using Component::set_enabled;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<SkeletonAnimation>(); }

 protected:
  void Awake() override { Awaken(); }
  void OnEnable() override;
  void OnDisable() override { GoDark(); }
  Bounds LocalBounds() const override { return m_LocalBounds; }

 private:
  bool m_Culling = false;
  Bounds m_LocalBounds;
};

// A skeleton drawn by the interface: a graphic whose colour is the graphic's `color`.
class SkeletonGraphic : public MaskableGraphic, public SkeletonComponent {
 public:
  SkeletonGraphic() = default;
  SkeletonGraphic(const SkeletonGraphic& other) = default;
  Component& component() override { return *this; }
  const Component& component() const override { return *this; }
  using Graphic::enabled;
  using Graphic::set_enabled;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<SkeletonGraphic>(); }

 protected:
  void Awake() override { Awaken(); }
  void OnEnable() override {
    MaskableGraphic::OnEnable();
    GoLive();
  }
  void OnDisable() override {
    GoDark();
    MaskableGraphic::OnDisable();
  }
  // No rectangle quad: the skeleton's meshes are not built headless.
  void OnPopulateMesh(VertexHelper& vh) override { vh.Clear(); }
};

// Registers "SkeletonAnimation" and "SkeletonGraphic" with the component factory.
void RegisterSkeletonComponentTypes();

}  // namespace fv::platform

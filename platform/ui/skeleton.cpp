/*
 * Plays named animations as pure timekeeping: a clip is a name and a length, and a frame's result
 * is an animation name and a time. The animation phase calls StepAll, which steps the components
 * in the live list. Step hands scaled time to AnimationState::Update, which advances the track
 * entries and raises their events, then writes track 0 into the Skeleton as the pose. The state
 * points into its component's own data, so replacing the data drops the state until Initialize
 * builds another. Handlers run in the middle of this and may change tracks or data, so entries and
 * states are held by shared pointers while in use.
 */
#include "platform/ui/skeleton.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/live_list.h"
#include "platform/core/time.h"
#include "platform/render/component_fields.h"

namespace fv::platform {

namespace {
// A function-local static is built at its first use, so the list exists whenever a component asks
// for it, whatever order static objects are initialised in.
LiveList<SkeletonComponent>& LiveSkeletons() {
  static LiveList<SkeletonComponent> live;
  return live;
}
// Initialising this constant is what registers the step. The lambda reads deltaTime on each call,
// so a step uses the time of its own frame.
const int g_SkeletonHook = FrameHooks::Add(FramePhase::Animation, [] { SkeletonComponent::StepAll(Time::deltaTime()); });
}  // namespace

SkeletonData::SkeletonData(std::vector<SkeletonAnimationClip> animations) : m_Animations(std::move(animations)) {}

// The result points into m_Animations and is good until this data is assigned or destroyed. If two
// clips share a name, the first wins.
const SkeletonAnimationClip* SkeletonData::FindAnimation(std::string_view name) const {
  for (const SkeletonAnimationClip& clip : m_Animations) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

// The output is assigned only after each entry has passed, so a refusal leaves it as it was. A
// missing "animations" is no error and also leaves it untouched.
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

bool TrackEntry::set_trackTime(float seconds) {
  if (!std::isfinite(seconds)) return false;
  m_TrackTime = seconds;
  return true;
}

bool TrackEntry::set_timeScale(float scale) {
  if (!std::isfinite(scale)) return false;
  m_TimeScale = scale;
  return true;
}

// Counts the ends passed by comparing the time before and after the step. Looping with duration 1,
// a step of 1.5 from 0.75 reaches 2.25, and floor(2.25) - floor(0.75) gives 2 completions at once.
// Landing exactly on 1.0 counts, and the next step, starting from 1.0, does not count it again. A
// non-looping entry counts when it goes from below the duration to it or beyond, so setting
// trackTime back lets it complete again.
int TrackEntry::Advance(float delta) {
  const double before = m_TrackTime;
  m_TrackTime = static_cast<float>(before + delta);
  const double duration = m_Animation.duration;
  int crossed = 0;
  // Handled first because the looping branch divides by the duration. The time plays no part here,
  // so even a delta of 0 completes.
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

// Both checks throw before the tracks are touched, so a failed call leaves the current entry
// playing. The entry takes its own copy of the clip and starts at the next Update.
std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
  if (trackIndex < 0) throw std::invalid_argument("trackIndex must be >= 0");
  const SkeletonAnimationClip* clip = m_Data ? m_Data->FindAnimation(animationName) : nullptr;
  if (!clip) throw std::invalid_argument("Animation not found: " + std::string(animationName));
  // Lower tracks not yet used become null slots: setting track 2 on an empty state makes three
  // slots, with 0 and 1 null.
  if (m_Tracks.size() <= static_cast<std::size_t>(trackIndex)) m_Tracks.resize(trackIndex + 1);
  auto entry = std::make_shared<TrackEntry>(trackIndex, *clip, loop);
  std::shared_ptr<TrackEntry> replaced = std::move(m_Tracks[trackIndex]);
  m_Tracks[trackIndex] = entry;
  // End is raised after the new entry is in place, so a handler that calls GetCurrent finds the
  // new one. A handler may set yet another animation, in which case the entry returned below has
  // already ended.
  if (replaced) End(replaced);
  return entry;
}

// Negative scales are refused here, while the entry and the component accept them.
bool AnimationState::set_timeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) return false;
  m_TimeScale = scale;
  return true;
}

// The three event lists share one counter, so an id is unique within the state, not just within
// its list.
int AnimationState::Add(std::vector<Listener>& list, EventHandler handler) {
  const int id = m_NextId++;
  list.push_back({id, std::move(handler)});
  return id;
}

// An unknown id removes nothing. A handler removed while its event is being raised is still called
// in that pass, since Raise walks a copy.
void AnimationState::Remove(std::vector<Listener>& list, int id) {
  std::erase_if(list, [id](const Listener& l) { return l.id == id; });
}

void AnimationState::Raise(std::vector<Listener>& list, const std::shared_ptr<TrackEntry>& entry) {
  // A handler may add or remove handlers: call a copy of the list as it was.
  if (list.empty()) return;
  const std::vector<Listener> now = list;
  for (const Listener& l : now) {
    if (l.handler) l.handler(entry);
  }
}

void AnimationState::End(const std::shared_ptr<TrackEntry>& entry) {
  if (entry->m_Ended) return;
  // Marked before the handlers run, so a handler that leads back here for the same entry cannot
  // raise End twice.
  entry->m_Ended = true;
  if (entry->m_End) {
    // The handler is copied because it may call set_End on its own entry, which would otherwise
    // destroy the function while it runs.
    TrackEntry::Handler handler = entry->m_End;
    handler(*entry);
  }
  Raise(m_OnEnd, entry);
}

// The tracks are moved out before End is raised, so handlers see an empty state, and an animation
// set by one of them survives the clearing.
void AnimationState::ClearTracks() {
  std::vector<std::shared_ptr<TrackEntry>> tracks = std::move(m_Tracks);
  m_Tracks.clear();
  for (const auto& e : tracks) {
    if (e) End(e);
  }
}

// The slot is set to null rather than erased, since the other tracks are found by their index. A
// track out of range is ignored.
void AnimationState::ClearTrack(int trackIndex) {
  if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= m_Tracks.size()) return;
  std::shared_ptr<TrackEntry> e = std::move(m_Tracks[static_cast<std::size_t>(trackIndex)]);
  m_Tracks[static_cast<std::size_t>(trackIndex)] = nullptr;
  if (e) End(e);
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
  // The size is checked again on each pass because a handler that calls ClearTracks shrinks the
  // list below the count taken above.
  for (std::size_t track = 0; track < count && track < m_Tracks.size(); ++track) {
    const std::shared_ptr<TrackEntry> entry = m_Tracks[track];
    if (!entry) continue;
    if (!entry->m_Started) {
      // Set before the handlers, so an Update called from within one does not raise Start a second
      // time.
      entry->m_Started = true;
      if (entry->m_Start) {
        TrackEntry::Handler handler = entry->m_Start;
        handler(*entry);
      }
      Raise(m_OnStart, entry);
      // If a Start handler replaced the entry, the old one is not advanced, and its replacement
      // waits for the next Update.
      if (GetCurrent(entry->trackIndex()) != entry) continue;
    }
    // Advance adds the whole count first: when a step crosses two ends, the first Complete handler
    // already sees completeCount raised by 2.
    const int crossed = entry->Advance(delta * m_TimeScale * entry->m_TimeScale);
    for (int i = 0; i < crossed; ++i) {
      if (GetCurrent(entry->trackIndex()) != entry) break;
      if (entry->m_Complete) {
        TrackEntry::CompleteHandler handler = entry->m_Complete;
        handler(*entry);
      }
      // Checked again because the entry's own handler may have replaced it, and the state's
      // listeners must not then hear of it.
      if (GetCurrent(entry->trackIndex()) != entry) break;
      Raise(m_OnComplete, entry);
    }
  }
}

void Skeleton::SetToSetupPose() {
  m_PoseAnimation.clear();
  m_PoseTime = 0.0f;
}

// The live list holds plain pointers, so the component must leave it before its memory goes.
SkeletonComponent::~SkeletonComponent() { GoDark(); }

// The state is not copied, since it points into the other component's data; the copy builds its
// own in Initialize. It starts with what the source plays on track 0: a source that began with
// "idle" and now plays "walk" gives a copy that starts with "walk". With nothing on track 0, the
// source's start animation is used. The skeleton is duplicated, so later colour and pose changes
// stay separate.
SkeletonComponent::SkeletonComponent(const SkeletonComponent& other)
    : m_Data(other.m_Data),
      m_Skeleton(std::make_shared<platform::Skeleton>(*other.m_Skeleton)),
      m_TimeScale(other.m_TimeScale),
      m_Loop(other.m_Loop),
      m_StartAnimation(other.AnimationName().empty() ? other.m_StartAnimation : other.AnimationName()) {}

void SkeletonComponent::set_skeletonData(SkeletonData data) {
  m_State.reset();
  m_Data = std::move(data);
}

// Overwriting drops the old state with its listeners and raises no End events. A start animation
// that the data lacks is skipped without an error, leaving a valid state with empty tracks.
void SkeletonComponent::Initialize(bool overwrite) {
  if (m_State && !overwrite) return;
  m_State.reset();
  m_Skeleton->SetToSetupPose();
  if (m_Data.animations().empty()) return;
  m_State = std::make_shared<platform::AnimationState>(&m_Data);
  if (!m_StartAnimation.empty() && m_Data.FindAnimation(m_StartAnimation)) {
    m_State->SetAnimation(0, m_StartAnimation, m_Loop);
  }
}

void SkeletonComponent::Awaken() { Initialize(false); }

void SkeletonComponent::GoLive() { LiveSkeletons().Add(this, m_LiveSlot); }

void SkeletonComponent::GoDark() { LiveSkeletons().Remove(m_LiveSlot); }

// The second function gives the list access to each component's slot, the same field that GoLive
// and GoDark pass to it.
void SkeletonComponent::StepAll(float delta) {
  LiveSkeletons().StepAll([delta](SkeletonComponent* s) { s->Step(delta); },
                          [](SkeletonComponent* s) -> std::size_t& { return s->m_LiveSlot; });
}

bool SkeletonComponent::set_timeScale(float scale) {
  if (!std::isfinite(scale)) return false;
  m_TimeScale = scale;
  return true;
}

std::string SkeletonComponent::AnimationName() const {
  if (!m_State) return m_StartAnimation;
  std::shared_ptr<TrackEntry> e = m_State->GetCurrent(0);
  return e ? e->animation().name : std::string();
}

// Before the state exists the name is only stored, unchecked, for Initialize to use.
void SkeletonComponent::set_AnimationName(std::string_view name) {
  if (!m_State) {
    m_StartAnimation = std::string(name);
    return;
  }
  // Setting the current name does not restart it, even if it has finished or the loop setting has
  // changed since.
  if (AnimationName() == name) return;
  if (name.empty()) {
    m_State->ClearTrack(0);
    return;
  }
  m_State->SetAnimation(0, name, m_Loop);
}

void SkeletonComponent::Step(float delta) {
  std::shared_ptr<platform::AnimationState> state = m_State;
  if (!state) return;
  state->Update(delta * m_TimeScale);
  // A handler replaced the data or rebuilt the state, so the old state's pose must not be written
  // over the new one.
  if (state != m_State) return;
  if (std::shared_ptr<TrackEntry> e = state->GetCurrent(0)) {
    const float d = e->animation().duration;
    float t = e->trackTime();
    // Folds the running time into the clip: with duration 2 and track time 5, a looping entry
    // poses at 1 and a non-looping one at 2. Negative times pose at 0. A zero duration is left out
    // because fmod by 0 gives NaN.
    if (d > 0) t = e->loop() ? std::fmod(std::max(t, 0.0f), d) : std::clamp(t, 0.0f, d);
    m_Skeleton->Apply(e->animation().name, t);
  }
}

// The new data is parsed first so that animationName can be checked against it, and it is
// installed last, which drops any state already built. Without "animations" the component ends up
// with empty data.
bool SkeletonComponent::ApplyFields(const nlohmann::json& fields, std::string& error) {
  SkeletonData data;
  if (!SkeletonData::FromFields(fields, data, error)) return false;
  if (auto it = fields.find("timeScale"); it != fields.end()) {
    if (!it->is_number() || !set_timeScale(it->get<float>())) {
      error = "Skeleton.timeScale must be a finite number";
      return false;
    }
  }
  if (auto it = fields.find("loop"); it != fields.end()) {
    if (!it->is_boolean()) {
      error = "Skeleton.loop must be true or false";
      return false;
    }
    m_Loop = it->get<bool>();
  }
  if (auto it = fields.find("animationName"); it != fields.end()) {
    if (!it->is_string() || (!it->get<std::string>().empty() && !data.FindAnimation(it->get<std::string>()))) {
      error = "Skeleton.animationName must name one of its animations";
      return false;
    }
    m_StartAnimation = it->get<std::string>();
  }
  if (auto it = fields.find("color"); it != fields.end()) {
    if (!it->is_array() || it->size() != 4) {
      error = "Skeleton.color must be [r, g, b, a]";
      return false;
    }
    float c[4];
    for (int i = 0; i < 4; ++i) {
      const auto& v = (*it)[static_cast<std::size_t>(i)];
      if (!v.is_number() || !std::isfinite(v.get<double>())) {
        error = "Skeleton.color must be [r, g, b, a]";
        return false;
      }
      c[i] = v.get<float>();
    }
    m_Skeleton->set_color(Color(c[0], c[1], c[2], c[3]));
  }
  set_skeletonData(std::move(data));
  return true;
}

// The shared part reads the colour into the skeleton, and it is then copied to the graphic, also
// when the fields name no colour.
bool SkeletonGraphic::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!SkeletonComponent::ApplyFields(fields, error)) return false;
  // The interface form's colour is the graphic's.
  nlohmann::json graphic = nlohmann::json::object();
  if (auto it = fields.find("raycastTarget"); it != fields.end()) graphic["raycastTarget"] = *it;
  if (!graphic.empty() && !ApplyGraphicFields(graphic, error)) return false;
  set_color(skeleton().color());
  return true;
}

SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Renderer(other),
      SkeletonComponent(other),
      m_Culling(other.m_Culling),
      m_LocalBounds(other.m_LocalBounds) {}

void SkeletonAnimation::set_culling(bool culling) {
  m_Culling = culling;
  // Turning culling off hands the switch back to the owner; what culling turned off stays off.
  if (!culling) set_drawnWhileDisabled(false);
}

void SkeletonAnimation::OnEnable() {
  set_drawnWhileDisabled(false);
  GoLive();
}

void SkeletonAnimation::OnBecameVisible() {
  if (m_Culling) set_enabled(true);
}

void SkeletonAnimation::OnBecameInvisible() {
  // A component that is already off is left unmarked, so one that its owner disabled is not taken
  // for a culled one.
  if (!m_Culling || !enabled()) return;
  set_enabled(false);
  set_drawnWhileDisabled(true);  // switched off by culling, not by its owner
}

bool SkeletonAnimation::ApplyFields(const nlohmann::json& fields, std::string& error) {
  nlohmann::json own = nlohmann::json::object();
  nlohmann::json renderer = nlohmann::json::object();
  // Only an object has keys to sort; other input goes on unchanged to the shared ApplyFields
  // below.
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const std::string& k = it.key();
      (k == "sortingLayerName" || k == "sortingOrder" || k == "materials" ? renderer : own)[k] = it.value();
    }
  }
  if (auto it = own.find("localBounds"); it != own.end()) {
    Vector3 center, size;
    constexpr const char* kShape = "SkeletonAnimation.localBounds must be {\"center\": [x, y, z], \"size\": [x, y, z]}";
    // The parameter named fields does not hide the namespace here, because a name before :: is
    // looked up among namespaces and types only.
    if (!it->is_object() || !fields::Read(*it, "SkeletonAnimation.localBounds", "center", center, error) ||
        !fields::Read(*it, "SkeletonAnimation.localBounds", "size", size, error)) {
      // A message already set by Read is kept; the general shape is given when there is none.
      if (error.empty()) error = kShape;
      return false;
    }
    set_localBounds(Bounds(center, size));
    own.erase("localBounds");
  }
  if (!SkeletonComponent::ApplyFields(fields.is_object() ? own : fields, error)) return false;
  return renderer.empty() || ApplyRendererFields(renderer, error);
}

void RegisterSkeletonComponentTypes() {
  ComponentFactory::Register<SkeletonAnimation>("SkeletonAnimation");
  ComponentFactory::Register<SkeletonGraphic>("SkeletonGraphic");
}

}  // namespace fv::platform

/*
 * Plays a controller's state graph on a scene object. Enabled animators sit in one live list that
 * a frame hook steps; a step binds the controller's graph if it changed, then takes the layers in
 * order through time, clip events, curve writes, behaviours and transitions. Binding builds the
 * per-animator state (parameter values, playbacks, behaviour instances), indexed in parallel with
 * the shared graph. Events and behaviours may run code that plays another state or destroys the
 * animator, so callers hold a Ref to it and look again after a callback. m_Depth counts callbacks
 * in progress; while it is raised, nested steps, rebuilding and freeing of behaviours are held
 * off.
 */
#include "platform/animation/animator.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/live_list.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/visibility.h"

namespace fv::platform {

namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of globals in other translation units.
LiveList<Animator>& Live() {
  static LiveList<Animator> live;
  return live;
}

// The initialiser's side effect is the point: it registers the hook during static initialisation.
// Time::deltaTime() is read when the hook runs, not at registration.
const int g_AnimatorHook = FrameHooks::Add(FramePhase::Animation, [] { Animator::StepAll(Time::deltaTime()); });

// Passed as a plain int to CallBehaviours, which treats whatever is neither kEnter nor kUpdate as
// an exit.
enum Call { kEnter, kUpdate, kExit };

const char* TypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Int: return "int";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
  }
  // Reached by a value outside the four enumerators, which a cast from an integer can produce.
  return "?";
}

}  // namespace

// Accepts either the short name or the full path by comparing hashes; names that share a hash are
// not told apart.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int h = AnimatorStringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }

Animator::Animator() = default;

// Copies settings, not playback: layers, parameter values, behaviours and the live-list slot are
// left out. The copy binds in its own Awake and starts at the default states with default
// parameters. Behaviours are held by unique_ptr, so two animators cannot share an instance.
Animator::Animator(const Animator& other)
    : Component(other),
      m_Controller(other.m_Controller),
      m_ControllerPath(other.m_ControllerPath),
      m_Speed(other.m_Speed),
      m_CullingMode(other.m_CullingMode),
      m_ApplyRootMotion(other.m_ApplyRootMotion) {}

// Without this the live list would keep a pointer to a destroyed animator and the next StepAll
// would call into it.
Animator::~Animator() { Live().Remove(m_LiveSlot); }

// A controller assigned directly wins over the stored path. If the path loads nothing, a warning
// is logged and Step does nothing until a controller with a graph is set.
void Animator::Awake() {
  if (!m_Controller && !m_ControllerPath.empty()) {
    Ref<RuntimeAnimatorController> c = Resources::Load<RuntimeAnimatorController>(m_ControllerPath);
    if (!c) Console::Warning("Animator: no controller at \"" + m_ControllerPath + "\"");
    m_Controller = c;
  }
  Bind();
}

void Animator::OnEnable() { Live().Add(this, m_LiveSlot); }

// If one of this animator's own callbacks disables it, the reset is skipped, because the step in
// progress still reads the layers.
void Animator::OnDisable() {
  Live().Remove(m_LiveSlot);
  // Off and on again starts over at the default states; parameters keep their values.
  if (m_Depth == 0) Rebind();
}

// The second lambda gives the list access to an animator's slot number, which is kept in the
// animator itself.
void Animator::StepAll(float deltaTime) {
  // Animators enabled meanwhile start next frame.
  Live().StepAll([deltaTime](Animator* a) { a->Step(deltaTime); },
                 [](Animator* a) -> std::size_t& { return a->m_LiveSlot; });
}

std::size_t Animator::liveCount() {
  return Live().LiveCount();
}

void Animator::set_runtimeAnimatorController(RuntimeAnimatorController* controller) {
  m_Controller = controller;
  // Awake loads from the path when there is no controller, so a stale path could bring the old one
  // back after an assignment of null.
  m_ControllerPath.clear();
  // Makes Bind see a change even if the new controller has the same graph as the old one, so
  // layers and parameters start afresh.
  m_BoundGraph = nullptr;
  // Inside a behaviour or event of this animator the layers stay until the step is over.
  if (m_Depth == 0) Bind();
}

// Reads the controller's present graph without binding, so the layer and parameter queries built
// on it work before Awake. A controller can itself have no graph, which also gives null.
const AnimatorGraph* Animator::Graph() const {
  RuntimeAnimatorController* c = m_Controller.Get();
  return c ? c->graph() : nullptr;
}

bool Animator::isInitialized() const { return Graph() != nullptr; }

// Brings the runtime state in line with the controller's graph and answers whether there is a
// graph to play. Cheap when nothing changed, so Step and the getters call it first. A rebuild
// resets parameters to their defaults and layers to their default states.
bool Animator::Bind() {
  RuntimeAnimatorController* c = m_Controller.Get();
  const AnimatorGraph* g = c ? c->graph() : nullptr;
  const RuntimeAnimatorController* owner = c ? c->graphOwner() : nullptr;
  const std::uint64_t version = owner ? owner->graphVersion() : 0;
  // The version catches a graph that was changed in place, where the pointer alone would look the
  // same.
  if (g == m_BoundGraph && version == m_BoundVersion) return g != nullptr;
  // A rebuild would clear the vectors that StepLayer and CallBehaviours are working through, so it
  // is put off until the callbacks have returned.
  if (m_Depth > 0) return false;
  m_BoundGraph = g;
  m_BoundVersion = version;
  m_Layers.clear();
  m_Values.clear();
  m_Behaviours.clear();
  if (!g) return false;
  // m_Values[i] belongs to parameters[i]; conditions and ResolveParameter index both with the same
  // number, so exactly one value is pushed per parameter.
  for (const AnimatorControllerParameter& p : g->parameters) {
    Value v{};
    switch (p.type) {
      case AnimatorControllerParameterType::Float: v.f = p.defaultFloat; break;
      case AnimatorControllerParameterType::Int: v.i = p.defaultInt; break;
      case AnimatorControllerParameterType::Bool: v.b = p.defaultBool; break;
      // A trigger starts unset, whatever default it declares.
      case AnimatorControllerParameterType::Trigger: v.b = false; break;
    }
    m_Values.push_back(v);
  }
  m_Layers.resize(g->layers.size());
  for (std::size_t l = 0; l < g->layers.size(); ++l) {
    const AnimatorControllerLayer& layer = g->layers[l];
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      for (const StateBehaviourDescription& d : layer.states[s].behaviours) {
        std::unique_ptr<StateMachineBehaviour> b;
        std::string error;
        // A factory function takes precedence over a type name with fields. Instances are made
        // here for this animator, so data kept in a behaviour is not shared with others playing
        // the same graph.
        if (d.make) b = d.make();
        else if (d.fields) b = StateMachineBehaviours::Create(d.type, *d.fields, error);
        // One failed behaviour is logged and left out; its state and the other behaviours still
        // work.
        if (!b) {
          Console::Error("Animator: behaviour \"" + d.type + "\" could not be made: " + error);
          continue;
        }
        m_Behaviours.push_back({static_cast<int>(l), static_cast<int>(s), std::move(b)});
      }
    }
    // Marks the default state as current without calling OnStateEnter. StepLayer does that later,
    // so a getter that happens to bind runs no behaviour code.
    StartState(static_cast<int>(l), m_Layers[l].current, layer.defaultState, 0);
  }
  return true;
}

// Sends the layers back to their default states and drops a running fade without calling
// OnStateExit. Triggers are cleared, while floats, integers and bools keep their values unless
// Bind had to rebuild.
void Animator::Rebind() {
  if (!Bind()) return;
  for (std::size_t l = 0; l < m_Layers.size(); ++l) {
    Layer& L = m_Layers[l];
    L.fading = false;
    L.next.state = -1;
    StartState(static_cast<int>(l), L.current, m_BoundGraph->layers[l].defaultState, 0);
  }
  const std::vector<AnimatorControllerParameter>& params = m_BoundGraph->parameters;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].type == AnimatorControllerParameterType::Trigger) m_Values[i].b = false;
  }
}

int Animator::layerCount() const {
  const AnimatorGraph* g = Graph();
  return g ? static_cast<int>(g->layers.size()) : 0;
}

std::string Animator::GetLayerName(int layer) const {
  const AnimatorGraph* g = Graph();
  if (!g || layer < 0 || static_cast<std::size_t>(layer) >= g->layers.size()) return {};
  return g->layers[static_cast<std::size_t>(layer)].name;
}

int Animator::parameterCount() const {
  const AnimatorGraph* g = Graph();
  return g ? static_cast<int>(g->parameters.size()) : 0;
}

std::vector<AnimatorControllerParameter> Animator::parameters() const {
  const AnimatorGraph* g = Graph();
  return g ? g->parameters : std::vector<AnimatorControllerParameter>{};
}

// The pointer leads into the controller's graph, so it should not be kept across a change of
// controller or graph.
const AnimatorControllerParameter* Animator::GetParameter(int index) const {
  const AnimatorGraph* g = Graph();
  if (!g || index < 0 || static_cast<std::size_t>(index) >= g->parameters.size()) return nullptr;
  return &g->parameters[static_cast<std::size_t>(index)];
}

// Turns a name or hash into an index for m_Values, or warns and returns -1. Callers then skip the
// write or return false or 0. An empty name means "use the hash". The const_cast is there because
// const getters may be the first to need the binding.
int Animator::ResolveParameter(std::string_view name, int hash, AnimatorControllerParameterType type) const {
  const_cast<Animator*>(this)->Bind();
  const AnimatorGraph* g = m_BoundGraph;
  const std::string shown = name.empty() ? std::to_string(hash) : std::string(name);
  const int index = !g ? -1 : name.empty() ? g->FindParameter(hash) : g->FindParameter(name);
  if (index < 0) {
    Console::Warning("Parameter '" + shown + "' does not exist.");
    return -1;
  }
  const AnimatorControllerParameterType actual = g->parameters[static_cast<std::size_t>(index)].type;
  const bool flag = [](AnimatorControllerParameterType t) {
    return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
  }(actual);
  // A trigger is accepted where a bool is asked for, but not the reverse: GetBool works on a
  // trigger, while SetTrigger on a bool warns and changes nothing. Int and Float are not converted
  // into each other.
  if (actual != type && !(flag && type == AnimatorControllerParameterType::Bool)) {
    Console::Warning("Parameter '" + shown + "' is a " + TypeName(actual) + ", not a " + TypeName(type) + ".");
    return -1;
  }
  return index;
}

// The flag stays up across steps until a transition that names it fires, or until ResetTrigger,
// SetBool with false, or Rebind lowers it.
void Animator::SetTrigger(std::string_view name) {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Trigger);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].b = true;
}
void Animator::SetTrigger(int hash) {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Trigger);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Trigger);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].b = false;
}
void Animator::ResetTrigger(int hash) {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Trigger);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Trigger);
  return i >= 0 && m_Values[static_cast<std::size_t>(i)].b;
}
// Works on triggers too: setting one to true equals SetTrigger, and false equals ResetTrigger.
void Animator::SetBool(std::string_view name, bool value) {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Bool);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].b = value;
}
void Animator::SetBool(int hash, bool value) {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Bool);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Bool);
  return i >= 0 && m_Values[static_cast<std::size_t>(i)].b;
}
bool Animator::GetBool(int hash) const {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Bool);
  return i >= 0 && m_Values[static_cast<std::size_t>(i)].b;
}
void Animator::SetInteger(std::string_view name, int value) {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Int);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetInteger(int hash, int value) {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Int);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Int);
  return i >= 0 ? m_Values[static_cast<std::size_t>(i)].i : 0;
}
int Animator::GetInteger(int hash) const {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Int);
  return i >= 0 ? m_Values[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  // Refused before the lookup, so the old value stays. A stored NaN would make both Greater and
  // Less fail.
  if (!std::isfinite(value)) {
    Console::Error("Animator.SetFloat: '" + std::string(name) + "' must be a finite number");
    return;
  }
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Float);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetFloat(int hash, float value) {
  if (!std::isfinite(value)) {
    Console::Error("Animator.SetFloat: the value must be a finite number");
    return;
  }
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Float);
  if (i >= 0) m_Values[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = ResolveParameter(name, 0, AnimatorControllerParameterType::Float);
  return i >= 0 ? m_Values[static_cast<std::size_t>(i)].f : 0.0f;
}
float Animator::GetFloat(int hash) const {
  const int i = ResolveParameter({}, hash, AnimatorControllerParameterType::Float);
  return i >= 0 ? m_Values[static_cast<std::size_t>(i)].f : 0.0f;
}

// Zero and negative speeds are allowed. When negative play takes the state's time backwards, no
// clip events fire, since ForEachEventCrossed returns if the end lies before the start.
void Animator::set_speed(float speed) {
  if (!std::isfinite(speed)) {
    Console::Error("Animator.speed must be a finite number");
    return;
  }
  m_Speed = speed;
}

// Null for an index out of range, including the -1 of an empty playback, so callers can pass
// p.state unchecked.
const AnimatorState* Animator::StateOf(int layer, int state) const {
  if (!m_BoundGraph || layer < 0 || static_cast<std::size_t>(layer) >= m_BoundGraph->layers.size()) return nullptr;
  const AnimatorControllerLayer& l = m_BoundGraph->layers[static_cast<std::size_t>(layer)];
  if (state < 0 || static_cast<std::size_t>(state) >= l.states.size()) return nullptr;
  return &l.states[static_cast<std::size_t>(state)];
}

// Asks the controller at each call instead of storing the clip, so controllers that share a graph
// may answer with different clips.
AnimationClip* Animator::ClipOf(int layer, int state) const {
  const AnimatorState* s = StateOf(layer, state);
  RuntimeAnimatorController* c = m_Controller.Get();
  return s && c ? c->ClipAt(s->clip) : nullptr;
}

AnimatorStateInfo Animator::Info(int layer, const Playback& p) const {
  AnimatorStateInfo info;
  const AnimatorState* s = StateOf(layer, p.state);
  if (!s) return info;
  const AnimationClip* clip = ClipOf(layer, p.state);
  // A state without a clip counts as one second long; Fire, StepLayer, PlayIndex and CrossFadeHash
  // use the same rule.
  const float length = clip ? clip->length() : 1.0f;
  info.fullPathHash = s->fullPathHash;
  info.shortNameHash = s->nameHash;
  info.tagHash = s->tagHash;
  info.speed = s->speed;
  info.loop = clip && clip->isLooping();
  // Not wrapped: 5 seconds into a 2 second clip gives 2.5, two passes and a half. A clip of length
  // 0 reads 0 until its first advance and 1 after it, which avoids the division.
  info.normalizedTime = length > 0 ? static_cast<float>(p.time / length) : (p.fresh ? 0.0f : 1.0f);
  // Playing time at the state's speed: 2 seconds at speed 4 or -4 gives 0.5, and speed 0 leaves 2.
  // The animator's own speed is not counted.
  info.length = s->speed != 0 ? length / std::fabs(s->speed) : length;
  return info;
}

// During a fade this is still the state being left; the one being entered comes from
// GetNextAnimatorStateInfo.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  const_cast<Animator*>(this)->Bind();
  if (layer < 0 || static_cast<std::size_t>(layer) >= m_Layers.size()) return {};
  return Info(layer, m_Layers[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  const_cast<Animator*>(this)->Bind();
  if (layer < 0 || static_cast<std::size_t>(layer) >= m_Layers.size()) return {};
  const Layer& L = m_Layers[static_cast<std::size_t>(layer)];
  return L.fading ? Info(layer, L.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  const_cast<Animator*>(this)->Bind();
  return layer >= 0 && static_cast<std::size_t>(layer) < m_Layers.size() && m_Layers[static_cast<std::size_t>(layer)].fading;
}

bool Animator::HasState(int layer, int stateHash) const {
  const AnimatorGraph* g = Graph();
  if (!g || layer < 0 || static_cast<std::size_t>(layer) >= g->layers.size()) return false;
  return g->layers[static_cast<std::size_t>(layer)].FindState(stateHash) >= 0;
}

// Calls no behaviours. Clearing `entered` leaves OnStateEnter to the caller or the next StepLayer,
// and `fresh` lets the first advance include an event at time 0.
void Animator::StartState(int, Playback& p, int state, double time) {
  p.state = state;
  p.time = time;
  p.entered = false;
  p.fresh = true;
}

// Runs the behaviours attached to the playback's state. The info is taken once beforehand, so they
// share one snapshot. m_Depth is a counter, not a flag, because a behaviour may call Play, whose
// exit comes back in here.
void Animator::CallBehaviours(int layerIndex, const Playback& p, int what) {
  if (m_Behaviours.empty()) return;
  const AnimatorStateInfo info = Info(layerIndex, p);
  Ref<Animator> self(this);
  ++m_Depth;
  // By index: a behaviour may remove itself or others (they are only marked meanwhile).
  for (std::size_t i = 0; i < m_Behaviours.size(); ++i) {
    Behaviour& b = m_Behaviours[i];
    // Removed behaviours carry layer -1 and so cannot match here.
    if (b.layer != layerIndex || b.state != p.state || !b.behaviour) continue;
    StateMachineBehaviour* behaviour = b.behaviour.get();
    if (what == kEnter) behaviour->OnStateEnter(*this, info, layerIndex);
    else if (what == kUpdate) behaviour->OnStateUpdate(*this, info, layerIndex);
    else behaviour->OnStateExit(*this, info, layerIndex);
    if (!self) return;  // destroyed by the behaviour: touch nothing more
  }
  --m_Depth;
}

void Animator::RemoveBehaviour(StateMachineBehaviour* behaviour) {
  for (Behaviour& b : m_Behaviours) {
    if (b.behaviour.get() != behaviour) continue;
    // The behaviour being removed may be the one running now, so its object must live on until the
    // callbacks have returned; Step erases marked entries at its end.
    if (m_Depth > 0) {
      b.layer = -1;  // never called again; freed once the step is over
      m_BehavioursDirty = true;
    } else {
      b.behaviour.reset();
      m_BehavioursDirty = true;
    }
  }
  if (m_Depth == 0 && m_BehavioursDirty) {
    std::erase_if(m_Behaviours, [](const Behaviour& b) { return !b.behaviour || b.layer < 0; });
    m_BehavioursDirty = false;
  }
}

// `entered` is set before the call, so a Play made inside OnStateEnter finds the state entered and
// gives it its OnStateExit.
void Animator::Enter(int layerIndex, Playback& p) {
  p.entered = true;
  CallBehaviours(layerIndex, p, kEnter);
}

// Pairs exits with enters: a state that was replaced before its OnStateEnter ran gets no exit.
// Clearing the flag first keeps a Play inside OnStateExit from triggering a second one.
void Animator::Exit(int layerIndex, Playback& p) {
  if (!p.entered) return;
  p.entered = false;
  CallBehaviours(layerIndex, p, kExit);
}

// Conditions are joined by "and", so an empty list holds. Greater and Less are strict. Equals and
// NotEqual compare the integer value with the threshold cut toward zero: 2.9 counts as 2.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const AnimatorControllerParameter& p = m_BoundGraph->parameters[static_cast<std::size_t>(c.parameter)];
    const Value& v = m_Values[static_cast<std::size_t>(c.parameter)];
    const bool isFloat = p.type == AnimatorControllerParameterType::Float;
    const float number = isFloat ? v.f : static_cast<float>(v.i);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
      case AnimatorConditionMode::Less: ok = number < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
      case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const AnimatorStateTransition& t, double before, double after, float length) const {
  if (!t.hasExitTime) return true;
  // A tiny length replaces 0 to avoid dividing by zero.
  const double len = length > 0 ? length : 1e-6;
  // Times become passes of the clip. With exit time 0.75 and a 2 second clip, a step from 1.4 to
  // 1.6 seconds gives 0.7 and 0.8; less 0.75 their floors are -1 and 0, so the point was crossed.
  // The next step to 1.8 has floor 0 on both sides and does not count.
  const double b = before / len, a = after / len, e = t.exitTime;
  // Below 1 the exit time comes round on every pass; from 1 on it is reached once.
  if (e < 1) return std::floor(a - e) > std::floor(b - e);
  // Stays true on later steps, so conditions may come true afterwards and still fire the
  // transition. Below 1 they must hold in the very step that crosses the point.
  return a >= e;
}

void Animator::Fire(int layerIndex, const AnimatorStateTransition& t) {
  // Uses up the triggers before the exit and enter callbacks run, so a trigger set again by a
  // behaviour survives. The values are shared between layers: a lower layer that fires takes the
  // trigger from the layers after it.
  for (const AnimatorCondition& c : t.conditions) {
    if (m_BoundGraph->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorControllerParameterType::Trigger) {
      m_Values[static_cast<std::size_t>(c.parameter)].b = false;
    }
  }
  const AnimationClip* clip = ClipOf(layerIndex, t.destination);
  // The offset is a fraction of the destination clip: 0.25 of 2 seconds starts at 0.5.
  const double start = t.offset * (clip ? clip->length() : 1.0f);
  // Without a duration the switch is a cut inside this step. Exit must come before StartState,
  // which overwrites the state index that selects the behaviours to call.
  if (t.duration <= 0) {
    Layer& L = m_Layers[static_cast<std::size_t>(layerIndex)];
    Exit(layerIndex, L.current);
    StartState(layerIndex, L.current, t.destination, start);
    Enter(layerIndex, L.current);
    return;
  }
  BeginFade(layerIndex, t.destination, t.duration, start);
}

// The new state is entered at once while the old one stays entered until FinishFade, so in a fade
// OnStateEnter comes before the other state's OnStateExit; in a cut it is the other way round.
void Animator::BeginFade(int layerIndex, int state, float duration, double startTime) {
  Layer& L = m_Layers[static_cast<std::size_t>(layerIndex)];
  // A layer holds two playbacks at most. If A is fading to B and C is asked for, A exits, B
  // becomes current and C fades in over it.
  if (L.fading) FinishFade(layerIndex);
  L.fading = true;
  L.fadeDuration = duration;
  L.fadeElapsed = 0;
  StartState(layerIndex, L.next, state, startTime);
  Enter(layerIndex, L.next);
}

void Animator::FinishFade(int layerIndex) {
  Layer& L = m_Layers[static_cast<std::size_t>(layerIndex)];
  if (!L.fading) return;
  L.fading = false;
  Exit(layerIndex, L.current);
  // Swapping carries the new state's time and resolved curve targets over, so it plays on without
  // a jump. The old playback then becomes the empty `next`.
  std::swap(L.current, L.next);
  L.next.state = -1;
  L.next.entered = false;
}

void Animator::Advance(int layerIndex, Playback& p, double delta, bool events) {
  const AnimatorState* s = StateOf(layerIndex, p.state);
  if (!s) return;
  const double before = p.time;
  // The time is not wrapped here, so it can tell passes apart for events and exit times; ClipTime
  // wraps it for sampling. A delta of 0.1 at state speed 2 adds 0.2.
  p.time += delta * s->speed;
  const bool fresh = p.fresh;
  p.fresh = false;
  if (!events) return;
  const AnimationClip* clip = ClipOf(layerIndex, p.state);
  if (!clip || clip->events().empty()) return;
  // An event's receiver can run code that destroys the clip or this animator. Both handles then
  // read as null and the remaining events are skipped.
  Ref<AnimationClip> keep(const_cast<AnimationClip*>(clip));
  Ref<Animator> self(this);
  ++m_Depth;
  clip->ForEachEventCrossed(before, p.time, fresh, [&](const AnimationEvent& e) {
    if (!self || !keep) return;
    if (!sceneObject().SendMessage(e.functionName, e.stringParameter)) {
      Console::Warning("AnimationEvent '" + e.functionName + "' on animation '" + clip->name() +
                       "' on object '" + sceneObject().name() + "' has no receiver");
    }
  });
  // A destroyed animator must not be written to, so the count is lowered just when it still
  // exists.
  if (self) --m_Depth;
}

// Advances one layer by `delta`, already scaled by the animator's speed. The reference L holds
// through callbacks because Bind does not resize the layers while m_Depth is raised. With
// writeCurves false, time, events, behaviours and transitions still run.
void Animator::StepLayer(int li, double delta, bool writeCurves) {
  Ref<Animator> self(this);
  Layer& L = m_Layers[static_cast<std::size_t>(li)];
  if (L.current.state < 0) return;
  // True for a state set by Bind, Rebind or Play, whose OnStateEnter was left to this step.
  // Outside a fade, its first OnStateUpdate then waits for the following step.
  const bool justEntered = !L.current.entered;
  if (justEntered) {
    Enter(li, L.current);
    if (!self) return;
  }
  if (L.fading) {
    Advance(li, L.current, delta, true);
    // A receiver may have called Play, which cancels the fade and empties L.next, so the rest of
    // this step no longer applies.
    if (!self || !L.fading) return;
    Advance(li, L.next, delta, true);
    if (!self || !L.fading) return;
    // Uses the size of the delta, so a fade also completes when the animator plays backwards.
    L.fadeElapsed += static_cast<float>(std::fabs(delta));
    // For a fade of 0.5 seconds with 0.1 elapsed the weight is 0.2.
    const float w = L.fadeDuration > 0 ? std::min(1.0f, L.fadeElapsed / L.fadeDuration) : 1.0f;
    if (writeCurves) {
      if (AnimationClip* a = ClipOf(li, L.current.state)) {
        // The cached targets line up with the curves of one clip, so they are dropped when the
        // state's clip changes.
        if (L.current.targetsFor != a) L.current.targets.clear(), L.current.targetsFor = a;
        a->Sample(sceneObject(), a->ClipTime(L.current.time), 1.0f, &L.current.targets);
      }
      // Must follow the current clip's full-weight write, since the blend starts from what the
      // properties hold now. With 0 from the old clip, 10 from the new and weight 0.2, the result
      // is 2.
      if (AnimationClip* b = ClipOf(li, L.next.state)) {
        if (L.next.targetsFor != b) L.next.targets.clear(), L.next.targetsFor = b;
        b->Sample(sceneObject(), b->ClipTime(L.next.time), w, &L.next.targets);
      }
    }
    CallBehaviours(li, L.current, kUpdate);
    if (!self || !L.fading) return;
    CallBehaviours(li, L.next, kUpdate);
    if (!self) return;
    if (L.fading && L.fadeElapsed >= L.fadeDuration) FinishFade(li);
    // Transitions are not looked at during a fade; a trigger set meanwhile waits until the fade is
    // over.
    return;
  }
  const double before = L.current.time;
  const int state = L.current.state;
  Advance(li, L.current, delta, true);
  if (!self || L.current.state != state || L.fading) return;  // an event's receiver played another state
  AnimationClip* clip = ClipOf(li, state);
  if (writeCurves && clip) {
    if (L.current.targetsFor != clip) L.current.targets.clear(), L.current.targetsFor = clip;
    clip->Sample(sceneObject(), clip->ClipTime(L.current.time), 1.0f, &L.current.targets);
  }
  if (!justEntered) {
    CallBehaviours(li, L.current, kUpdate);
    if (!self || L.current.state != state || L.fading) return;
  }
  const AnimatorControllerLayer& layer = m_BoundGraph->layers[static_cast<std::size_t>(li)];
  const float length = clip ? clip->length() : 1.0f;
  // Any-state transitions come before the state's own, and the first that holds wins, so list
  // order is priority. A layer fires at most one per step.
  for (const AnimatorStateTransition& t : layer.anyStateTransitions) {
    // Without this check a transition whose conditions stay true could restart its own state again
    // and again.
    if (t.destination == state && !t.canTransitionToSelf) continue;
    if (ConditionsHold(t) && ExitTimeReached(t, before, L.current.time, length)) {
      Fire(li, t);
      return;
    }
  }
  for (const AnimatorStateTransition& t : layer.states[static_cast<std::size_t>(state)].transitions) {
    if (ConditionsHold(t) && ExitTimeReached(t, before, L.current.time, length)) {
      Fire(li, t);
      return;
    }
  }
}

// Moves this animator on by deltaTime times its speed. Calls from inside one of its own callbacks
// are ignored, which prevents recursion through events or behaviours.
void Animator::Step(float deltaTime) {
  if (m_Depth > 0 || !attached()) return;
  if (!Bind()) return;
  const bool seen = m_CullingMode == AnimatorCullingMode::AlwaysAnimate || Visibility::AnyRendererVisible(sceneObject());
  // CullCompletely freezes time while unseen. The remaining mode goes on with `seen` false, which
  // stops just the curve writes.
  if (!seen && m_CullingMode == AnimatorCullingMode::CullCompletely) return;
  const double delta = static_cast<double>(deltaTime) * m_Speed;
  Ref<Animator> self(this);
  // Layers run in order, so a later layer's curves overwrite an earlier layer's values for the
  // same property.
  for (std::size_t l = 0; l < m_Layers.size(); ++l) {
    StepLayer(static_cast<int>(l), delta, seen);
    if (!self) return;
    if (m_Depth != 0) return;  // a callback destroyed us mid-way (depth left raised): stop
  }
  if (m_BehavioursDirty) {
    std::erase_if(m_Behaviours, [](const Behaviour& b) { return !b.behaviour || b.layer < 0; });
    m_BehavioursDirty = false;
  }
}

// `layer` goes in as a request and comes out as the layer found. Negative searches from layer 0
// and takes the first match; otherwise one layer is searched, and an index too large finds
// nothing. On failure both outputs keep their values.
bool Animator::FindState(int hash, int& layer, int& state) const {
  const_cast<Animator*>(this)->Bind();
  if (!m_BoundGraph) return false;
  const int first = layer < 0 ? 0 : layer;
  const int last = layer < 0 ? static_cast<int>(m_BoundGraph->layers.size()) - 1 : layer;
  for (int l = first; l <= last && static_cast<std::size_t>(l) < m_BoundGraph->layers.size(); ++l) {
    const int s = m_BoundGraph->layers[static_cast<std::size_t>(l)].FindState(hash);
    if (s >= 0) {
      layer = l;
      state = s;
      return true;
    }
  }
  return false;
}

void Animator::PlayIndex(int layer, int state, float normalizedTime) {
  Layer& L = m_Layers[static_cast<std::size_t>(layer)];
  // Cancels a fade in favour of the state it was leaving: the incoming state gets its exit, and
  // current plays on or is replaced below.
  if (L.fading) {
    L.fading = false;
    Exit(layer, L.next);
    L.next.state = -1;
  }
  // A non-finite time means none was given, so asking again for the state already playing does not
  // restart it.
  if (!std::isfinite(normalizedTime) && L.current.state == state) return;
  const AnimationClip* clip = ClipOf(layer, state);
  const double t = std::isfinite(normalizedTime) ? normalizedTime * (clip ? clip->length() : 1.0f) : 0.0;
  // The old state's exit runs now, while the new state's OnStateEnter waits for the next
  // StepLayer.
  Exit(layer, L.current);
  StartState(layer, L.current, state, t);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int s = -1;
  if (!FindState(AnimatorStringToHash(stateName), layer, s)) {
    Console::Warning("Animator.Play: state '" + std::string(stateName) + "' could not be found");
    return;
  }
  PlayIndex(layer, s, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  int s = -1;
  if (!FindState(stateHash, layer, s)) {
    Console::Warning("Animator.Play: state '" + std::to_string(stateHash) + "' could not be found");
    return;
  }
  PlayIndex(layer, s, normalizedTime);
}

// Common path of the cross-fade calls; `shown` serves the warning alone and may be empty. With
// `normalized`, duration and offset are fractions of the destination clip: 0.25 of a 2 second clip
// fades for 0.5 seconds, where the fixed-time form would take 0.25.
void Animator::CrossFadeHash(int hash, std::string_view shown, float duration, int layer, float offset, bool normalized) {
  if (!std::isfinite(duration) || !std::isfinite(offset)) {
    Console::Error("Animator.CrossFade: duration and offset must be finite numbers");
    return;
  }
  int s = -1;
  if (!FindState(hash, layer, s)) {
    Console::Warning("Animator.CrossFade: state '" + (shown.empty() ? std::to_string(hash) : std::string(shown)) +
                     "' could not be found");
    return;
  }
  const AnimationClip* clip = ClipOf(layer, s);
  const float length = clip ? clip->length() : 1.0f;
  const float seconds = normalized ? duration * length : duration;
  const double start = normalized ? offset * length : offset;
  if (seconds <= 0 || m_Layers[static_cast<std::size_t>(layer)].current.state < 0) {
    // PlayIndex expects a fraction, so the seconds are divided back: 0.5 of 2 seconds becomes
    // 0.25. Being finite, it restarts a state that is already current.
    PlayIndex(layer, s, length > 0 ? static_cast<float>(start / length) : 0.0f);
    return;
  }
  BeginFade(layer, s, seconds, start);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedDuration, int layer, float fixedTimeOffset) {
  CrossFadeHash(AnimatorStringToHash(stateName), stateName, fixedDuration, layer, fixedTimeOffset, false);
}

void Animator::CrossFadeInFixedTime(int stateHash, float fixedDuration, int layer, float fixedTimeOffset) {
  CrossFadeHash(stateHash, {}, fixedDuration, layer, fixedTimeOffset, false);
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedOffset) {
  CrossFadeHash(AnimatorStringToHash(stateName), stateName, normalizedDuration, layer, normalizedOffset, true);
}

// Fields that are absent leave their settings alone. The first bad one stops the reading with
// `error` set, and fields read before it stay applied. The controller is kept as a path here;
// Awake loads it.
bool Animator::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (auto it = fields.find("controller"); it != fields.end()) {
    if (!it->is_string()) {
      error = "Animator.controller must be a resource path";
      return false;
    }
    m_ControllerPath = it->get<std::string>();
  }
  if (auto it = fields.find("speed"); it != fields.end()) {
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
      error = "Animator.speed must be a finite number";
      return false;
    }
    m_Speed = it->get<float>();
  }
  if (auto it = fields.find("cullingMode"); it != fields.end()) {
    // Whole numbers must be written as integers: 1 is accepted, 1.0 is refused.
    if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 2) {
      error = "Animator.cullingMode must be 0, 1 or 2";
      return false;
    }
    m_CullingMode = static_cast<AnimatorCullingMode>(it->get<int>());
  }
  if (auto it = fields.find("applyRootMotion"); it != fields.end()) {
    if (!it->is_boolean()) {
      error = "Animator.applyRootMotion must be true or false";
      return false;
    }
    m_ApplyRootMotion = it->get<bool>();
  }
  return true;
}

}  // namespace fv::platform

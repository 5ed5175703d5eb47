/*
 * Turns controller JSON into a graph of clips, parameters, layers, states and transitions, with
 * names replaced by indexes and hashes so that playback needs no text. Parsing stops at the first
 * error and the half-built object is dropped with it. An override controller has no graph of its
 * own: it borrows the one from the controller it wraps and swaps clips by name, through a table
 * rebuilt when a version sum or the graph changes. Its wrapped controller is loaded on first use,
 * not at parse time. State behaviours come from a registry of factories that must be filled before
 * a controller naming them is parsed.
 */
#include "platform/animation/animator_controller.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "platform/assets/asset_types.h"
#include "platform/assets/json_util.h"
#include "platform/assets/resources.h"

namespace fv::platform {

// CRC-32 of the bytes, kept as a signed int, so about half of all names hash to a negative number:
// "123456789" gives 0xCBF43926, which is -873187034. A negative hash is therefore a valid one and
// must not be used as a "none" mark. The step through uint32_t drops the upper half where uLong
// has 64 bits.
int AnimatorStringToHash(std::string_view name) {
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
  return static_cast<int>(static_cast<std::uint32_t>(crc));
}

void StateMachineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateUpdate(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

namespace {

// The map is built on the first call, so a type can register from a static initializer whatever
// the order of source files. `std::less<>` lets `find` take a string_view without making a string.
// There is no lock around it.
std::map<std::string, StateMachineBehaviours::Factory, std::less<>>& BehaviourFactories() {
  static std::map<std::string, StateMachineBehaviours::Factory, std::less<>> map;
  return map;
}

// `is_number` has to come first: `get<double>` throws on a string, an object or null. Integers
// pass as well, so 2 is accepted where 2.0 is.
bool FiniteNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Matches the lower-case spelling exactly and leaves `out` as it was when it returns false.
bool ParseParameterType(const std::string& s, AnimatorControllerParameterType& out) {
  if (s == "float") out = AnimatorControllerParameterType::Float;
  else if (s == "int") out = AnimatorControllerParameterType::Int;
  else if (s == "bool") out = AnimatorControllerParameterType::Bool;
  else if (s == "trigger") out = AnimatorControllerParameterType::Trigger;
  else return false;
  return true;
}

bool ParseConditionMode(const std::string& s, AnimatorConditionMode& out) {
  if (s == "if") out = AnimatorConditionMode::If;
  else if (s == "ifnot") out = AnimatorConditionMode::IfNot;
  else if (s == "greater") out = AnimatorConditionMode::Greater;
  else if (s == "less") out = AnimatorConditionMode::Less;
  else if (s == "equals") out = AnimatorConditionMode::Equals;
  else if (s == "notequal") out = AnimatorConditionMode::NotEqual;
  else return false;
  return true;
}

// Used for plain and override controllers alike. A missing "clips" is no error and leaves `out`
// empty. On failure `out` may already hold the earlier clips, so the caller has to discard its
// object, as both callers do.
bool ParseClips(const nlohmann::json& doc, std::vector<StrongRef<AnimationClip>>& out, std::string& error) {
  auto it = doc.find("clips");
  if (it == doc.end()) return true;
  if (!it->is_array()) {
    error = "\"clips\" must be an array of clip objects";
    return false;
  }
  for (const auto& c : *it) {
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty()) {
      error = "each of \"clips\" is a clip object with a \"name\"";
      return false;
    }
    // Works on a copy because `doc` is const. The name travels as its own argument, so it is taken
    // out of the fields the clip parser sees.
    nlohmann::json fields = c;
    fields.erase("name");
    std::string clipError;
    auto clip = AnimationClip::FromJson(c["name"].get<std::string>(), fields, clipError);
    if (!clip) {
      error = "clip \"" + c["name"].get<std::string>() + "\": " + clipError;
      return false;
    }
    // The parsed clip is handed over to the asset system here, and the strong reference in `out`
    // is what the graph or the override controller then holds it by.
    out.emplace_back(Asset::Adopt(std::move(clip)));
  }
  return true;
}

// Needs the graph's parameters and all the states of `layer` to be in place, since both are looked
// up by name and stored as indexes. `layer` is passed separately because it is not part of `graph`
// until it is complete. Keys that are absent leave the defaults of `out` untouched.
bool ParseTransition(const nlohmann::json& t, const AnimatorGraph& graph, const AnimatorControllerLayer& layer,
                     AnimatorStateTransition& out, std::string& error) {
  auto stateIndex = [&](const std::string& name) {
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
      if (layer.states[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  // The checks run left to right, so `get<std::string>` is reached only for a string. The same
  // expression stores the destination, and -1 from the lookup turns into the error.
  if (!t.contains("to") || !t["to"].is_string() || (out.destination = stateIndex(t["to"].get<std::string>())) < 0) {
    error = "a transition goes \"to\" a state of its layer";
    if (t.contains("to") && t["to"].is_string()) error = "unknown state \"" + t["to"].get<std::string>() + "\"";
    return false;
  }
  // Returns true for a missing key, which keeps the default in `v`. The calls below are joined
  // with ||, so the first bad key ends the chain and its message is the one reported.
  auto num = [&](const char* key, float& v) {
    if (!t.contains(key)) return true;
    if (!FiniteNumber(t[key])) {
      error = std::string("transition \"") + key + "\" must be a finite number";
      return false;
    }
    v = t[key].get<float>();
    return true;
  };
  if (!num("exitTime", out.exitTime) || !num("duration", out.duration) || !num("offset", out.offset)) return false;
  // "offset" is left out of this check, so a negative offset gets through to the transition.
  if (out.duration < 0 || out.exitTime < 0) {
    error = "transition \"duration\" and \"exitTime\" must be 0 or more";
    return false;
  }
  if (t.contains("hasExitTime")) {
    if (!t["hasExitTime"].is_boolean()) {
      error = "transition \"hasExitTime\" must be true or false";
      return false;
    }
    out.hasExitTime = t["hasExitTime"].get<bool>();
  }
  if (t.contains("canTransitionToSelf")) out.canTransitionToSelf = t["canTransitionToSelf"].is_boolean() && t["canTransitionToSelf"].get<bool>();
  if (t.contains("conditions")) {
    if (!t["conditions"].is_array()) {
      error = "transition \"conditions\" must be an array";
      return false;
    }
    for (const auto& c : t["conditions"]) {
      AnimatorCondition cond;
      if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string()) {
        error = "a condition names a \"parameter\"";
        return false;
      }
      const std::string pname = c["parameter"].get<std::string>();
      // Conditions keep the index into `graph.parameters`, not the name. It stays right because
      // the parameters are complete by now and nothing here reorders them.
      cond.parameter = graph.FindParameter(pname);
      if (cond.parameter < 0) {
        error = "unknown parameter \"" + pname + "\"";
        return false;
      }
      const auto type = graph.parameters[static_cast<std::size_t>(cond.parameter)].type;
      const bool flag = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
      // A bool or trigger may leave out "mode" and gets "if". For a float or int the fallback is
      // an empty mode, which the parser below refuses, so a comparison has to be written out.
      std::string mode = c.value("mode", std::string(flag ? "if" : ""));
      if (!ParseConditionMode(mode, cond.mode)) {
        error = "unknown condition mode \"" + mode + "\" for \"" + pname + "\"";
        return false;
      }
      const bool flagMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
      // Flags take "if" and "ifnot", numbers take the comparisons, and exact equality is kept from
      // floats. A bool with "greater" fails because flagMode is false and flag is true; an int
      // with "equals" passes since both are false and the type is not Float; a float with "equals"
      // fails on the second half.
      if (flagMode != flag || (type == AnimatorControllerParameterType::Float &&
                               (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))) {
        error = "condition mode \"" + mode + "\" does not fit the parameter \"" + pname + "\"";
        return false;
      }
      if (c.contains("threshold")) {
        if (!FiniteNumber(c["threshold"])) {
          error = "condition \"threshold\" must be a finite number";
          return false;
        }
        cond.threshold = c["threshold"].get<float>();
      }
      out.conditions.push_back(cond);
    }
  }
  return true;
}

// The order matters: clips and parameters come first, then for each layer its states, its default
// state and last its transitions, because each part looks up names from those before it. On false
// the graph is left partly filled and must be thrown away.
bool ParseGraph(const nlohmann::json& doc, AnimatorGraph& graph, std::string& error) {
  if (!doc.is_object()) {
    error = "a controller is a JSON object";
    return false;
  }
  if (!ParseClips(doc, graph.clips, error)) return false;
  if (auto it = doc.find("parameters"); it != doc.end()) {
    if (!it->is_array()) {
      error = "\"parameters\" must be an array";
      return false;
    }
    for (const auto& p : *it) {
      AnimatorControllerParameter param;
      // The last test also writes `param.type`, and the tests before it make sure there is a
      // string to read.
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
          !p["type"].is_string() || !ParseParameterType(p["type"].get<std::string>(), param.type)) {
        error = "a parameter is {\"name\", \"type\": float|int|bool|trigger, \"default\"}";
        return false;
      }
      param.name = p["name"].get<std::string>();
      // `param` is not in the list yet, so a hit here is a real duplicate. Conditions refer to
      // parameters by name, which therefore has to be unique.
      if (param.name.empty() || graph.FindParameter(param.name) >= 0) {
        error = "parameter names must be set and unique: \"" + param.name + "\"";
        return false;
      }
      param.nameHash = AnimatorStringToHash(param.name);
      if (p.contains("default")) {
        const auto& d = p["default"];
        // The default must have the parameter's own type: 2 suits a float, 1.5 is refused for an
        // int and 1 for a bool. A trigger has no branch, so giving it a default at all is an
        // error.
        if (param.type == AnimatorControllerParameterType::Float && FiniteNumber(d)) param.defaultFloat = d.get<float>();
        else if (param.type == AnimatorControllerParameterType::Int && d.is_number_integer()) param.defaultInt = d.get<int>();
        else if (param.type == AnimatorControllerParameterType::Bool && d.is_boolean()) param.defaultBool = d.get<bool>();
        else {
          error = "parameter \"" + param.name + "\": a default that does not fit its type";
          return false;
        }
      }
      graph.parameters.push_back(std::move(param));
    }
  }
  auto layers = doc.find("layers");
  if (layers == doc.end() || !layers->is_array() || layers->empty()) {
    error = "a controller has \"layers\", an array of at least one layer";
    return false;
  }
  for (const auto& l : *layers) {
    AnimatorControllerLayer layer;
    if (!l.is_object() || !l.contains("states") || !l["states"].is_array() || l["states"].empty()) {
      error = "a layer has \"states\", an array of at least one state";
      return false;
    }
    // The layer is added to the graph only at the end of the loop, so the size counts the finished
    // ones: unnamed layers become "Base Layer", then "Layer 1", "Layer 2". The name goes into each
    // state's full path hash, so renaming a layer changes the hashes of its states.
    layer.name = l.value("name", graph.layers.empty() ? std::string("Base Layer") : "Layer " + std::to_string(graph.layers.size()));
    for (const auto& s : l["states"]) {
      AnimatorState state;
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
        error = "a state has a \"name\"";
        return false;
      }
      state.name = s["name"].get<std::string>();
      // Names are compared within this layer only; two layers may both have an "Idle". Transitions
      // and "defaultState" find states by name and rely on there being one match.
      for (const AnimatorState& other : layer.states) {
        if (other.name == state.name) {
          error = "state \"" + state.name + "\" appears twice in layer \"" + layer.name + "\"";
          return false;
        }
      }
      if (s.contains("tag")) state.tag = s["tag"].is_string() ? s["tag"].get<std::string>() : std::string();
      if (s.contains("speed")) {
        if (!FiniteNumber(s["speed"])) {
          error = "state \"" + state.name + "\": \"speed\" must be a finite number";
          return false;
        }
        state.speed = s["speed"].get<float>();
      }
      // An explicit null means the same as no "clip" at all. Anything else has to name one of the
      // controller's own clips; a value that is not a string is looked up as an empty name, which
      // no parsed clip has.
      if (s.contains("clip") && !s["clip"].is_null()) {
        const std::string clipName = s["clip"].is_string() ? s["clip"].get<std::string>() : std::string();
        state.clip = graph.FindClip(clipName);
        if (state.clip < 0) {
          error = "state \"" + state.name + "\": unknown clip \"" + clipName + "\"";
          return false;
        }
      }
      if (s.contains("behaviours")) {
        if (!s["behaviours"].is_array()) {
          error = "state \"" + state.name + "\": \"behaviours\" must be an array";
          return false;
        }
        for (const auto& b : s["behaviours"]) {
          // The type has to be registered by the time the controller is parsed, otherwise the
          // whole controller is refused, not just the behaviour.
          if (!b.is_object() || !b.contains("type") || !b["type"].is_string() ||
              !StateMachineBehaviours::IsRegistered(b["type"].get<std::string>())) {
            error = "state \"" + state.name + "\": unknown behaviour type";
            if (b.is_object() && b.contains("type") && b["type"].is_string()) error += " \"" + b["type"].get<std::string>() + "\"";
            return false;
          }
          StateBehaviourDescription desc;
          desc.type = b["type"].get<std::string>();
          // Copies of the description share this one const object, so the fields are not
          // duplicated and cannot be changed through it.
          desc.fields = std::make_shared<const nlohmann::json>(b.value("fields", nlohmann::json::object()));
          // Bad fields show now rather than when an animator first uses the state.
          std::string behaviourError;
          // The behaviour made here is destroyed at once. A factory thus also runs at load time
          // with no animator around, and has to cope with that. It signals bad fields by returning
          // null and filling in the error.
          if (!StateMachineBehaviours::Create(desc.type, *desc.fields, behaviourError)) {
            error = "state \"" + state.name + "\": behaviour \"" + desc.type + "\": " + behaviourError;
            return false;
          }
          state.behaviours.push_back(std::move(desc));
        }
      }
      state.nameHash = AnimatorStringToHash(state.name);
      // With layer "Base Layer" and state "Run" this hashes "Base Layer.Run", while `nameHash`
      // covers "Run" alone. `FindState` accepts either.
      state.fullPathHash = AnimatorStringToHash(layer.name + "." + state.name);
      state.tagHash = AnimatorStringToHash(state.tag);
      layer.states.push_back(std::move(state));
    }
    if (l.contains("defaultState")) {
      const std::string name = l["defaultState"].is_string() ? l["defaultState"].get<std::string>() : std::string();
      // Set to -1 so that a name without a match can be told apart from state 0. Without the key
      // the layer keeps the default it was constructed with.
      layer.defaultState = -1;
      for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].name == name) layer.defaultState = static_cast<int>(i);
      }
      if (layer.defaultState < 0) {
        error = "layer \"" + layer.name + "\": unknown default state \"" + name + "\"";
        return false;
      }
    }
    if (l.contains("transitions")) {
      if (!l["transitions"].is_array()) {
        error = "layer \"transitions\" must be an array";
        return false;
      }
      // Runs after all states are read, so a transition may lead to a state written later in the
      // file. The order in the file is kept in each list.
      for (const auto& t : l["transitions"]) {
        if (!t.is_object() || !t.contains("from") || !t["from"].is_string()) {
          error = "a transition comes \"from\" a state or \"any\"";
          return false;
        }
        AnimatorStateTransition transition;
        if (!ParseTransition(t, graph, layer, transition, error)) return false;
        const std::string from = t["from"].get<std::string>();
        // Tested before the state names, so "any" as a source means the any-state list even if a
        // state has that name.
        if (from == "any") {
          layer.anyStateTransitions.push_back(std::move(transition));
          continue;
        }
        // Points into `layer.states`, which is safe to hold because no state is added while
        // transitions are read.
        AnimatorState* source = nullptr;
        for (AnimatorState& s : layer.states) {
          if (s.name == from) source = &s;
        }
        if (!source) {
          error = "unknown state \"" + from + "\"";
          return false;
        }
        source->transitions.push_back(std::move(transition));
      }
    }
    graph.layers.push_back(std::move(layer));
  }
  return true;
}

}  // namespace

// Registering a name again replaces its earlier factory.
void StateMachineBehaviours::Register(std::string typeName, Factory make) {
  BehaviourFactories()[std::move(typeName)] = std::move(make);
}

// Graphs keep just the type name and fields of a behaviour, so once a type is gone `Create` fails
// for controllers that are already loaded too.
bool StateMachineBehaviours::Unregister(std::string_view typeName) {
  auto& map = BehaviourFactories();
  auto it = map.find(typeName);
  if (it == map.end()) return false;
  map.erase(it);
  return true;
}

bool StateMachineBehaviours::IsRegistered(std::string_view typeName) {
  return BehaviourFactories().find(typeName) != BehaviourFactories().end();
}

// Null means failure, with the reason in `error`. What the factory returns is passed on as it is,
// and the caller owns it.
std::unique_ptr<StateMachineBehaviour> StateMachineBehaviours::Create(std::string_view typeName,
                                                                      const nlohmann::json& fields, std::string& error) {
  auto& map = BehaviourFactories();
  auto it = map.find(typeName);
  if (it == map.end()) {
    error = "unknown behaviour type \"" + std::string(typeName) + "\"";
    return nullptr;
  }
  return it->second(fields, error);
}

// Takes the hash of the short name or of the full path, and the first state matching either one
// wins. Returns -1 when there is none.
int AnimatorControllerLayer::FindState(int hash) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorGraph::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorGraph::FindParameter(int hash) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].nameHash == hash) return static_cast<int>(i);
  }
  return -1;
}

// Compares the names the clips have now and passes over empty references. If two clips share a
// name, the first is found.
int AnimatorGraph::FindClip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i] && clips[i]->name() == name) return static_cast<int>(i);
  }
  return -1;
}

RuntimeAnimatorController::RuntimeAnimatorController(std::string name) : Asset(std::move(name)) {}

std::unique_ptr<RuntimeAnimatorController> RuntimeAnimatorController::Parse(std::string name, std::string_view json,
                                                                             std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  return FromJson(std::move(name), doc, error);
}

// The graph is filled inside the new controller, so on failure the unique_ptr takes the partial
// graph and its clip references with it.
std::unique_ptr<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(std::string name, const nlohmann::json& doc,
                                                                                std::string& error) {
  auto controller = std::make_unique<RuntimeAnimatorController>(std::move(name));
  if (!ParseGraph(doc, controller->m_Graph, error)) return nullptr;
  return controller;
}

// A state without a clip has a negative index, so that is an ordinary input here and gives null.
// The sign is tested before the cast, which would turn -1 into a huge number.
AnimationClip* RuntimeAnimatorController::ClipAt(int clip) const {
  if (clip < 0 || static_cast<std::size_t>(clip) >= m_Graph.clips.size()) return nullptr;
  return m_Graph.clips[static_cast<std::size_t>(clip)].Get();
}

// Follows the wrapped controllers down to the one that is not an override. The limit ends the walk
// if the chain is a loop: 63 overrides around a plain controller still reach it, 64 give null.
const RuntimeAnimatorController* RuntimeAnimatorController::graphOwner() const {
  const RuntimeAnimatorController* c = this;
  for (int depth = 0; c && depth < 64; ++depth) {
    auto* oc = dynamic_cast<const AnimatorOverrideController*>(c);
    if (!oc) return c;
    c = oc->runtimeAnimatorController();
  }
  return nullptr;
}

// Null clips are left out, so a position in the result need not be the clip's index in the graph.
// A clip that fills two slots is listed twice.
std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
  std::vector<AnimationClip*> out;
  const AnimatorGraph* g = graph();
  if (!g) return out;
  for (std::size_t i = 0; i < g->clips.size(); ++i) {
    if (AnimationClip* c = ClipAt(static_cast<int>(i))) out.push_back(c);
  }
  return out;
}

AnimatorOverrideController::AnimatorOverrideController(RuntimeAnimatorController* controller, std::string name)
    : RuntimeAnimatorController(std::move(name)) {
  set_runtimeAnimatorController(controller);
}

// Does not load the wrapped controller, so a bad path does not fail here. For the same reason the
// names being overridden are not checked against it; one that matches no clip simply has no
// effect.
std::unique_ptr<AnimatorOverrideController> AnimatorOverrideController::Parse(std::string name, std::string_view json,
                                                                               std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = "an override controller is a JSON object";
    return nullptr;
  }
  auto oc = std::make_unique<AnimatorOverrideController>(nullptr, std::move(name));
  if (doc.contains("controller")) {
    if (!doc["controller"].is_string()) {
      error = "\"controller\" is the resource path of a controller";
      return nullptr;
    }
    // Must follow the construction: the constructor goes through the setter, which clears this
    // path.
    oc->m_ControllerPath = doc["controller"].get<std::string>();
  }
  if (!ParseClips(doc, oc->m_OwnClips, error)) return nullptr;
  if (auto it = doc.find("overrides"); it != doc.end()) {
    if (!it->is_object()) {
      error = "\"overrides\" is an object of original clip name to clip name";
      return nullptr;
    }
    for (const auto& [original, value] : it->items()) {
      // A null value in the JSON is stored as an entry without a clip, and `ClipAt` then keeps the
      // original. Any other value has to name one of the clips in this same document.
      AnimationClip* clip = nullptr;
      if (!value.is_null()) {
        const std::string wanted = value.is_string() ? value.get<std::string>() : std::string();
        for (const auto& own : oc->m_OwnClips) {
          if (own && own->name() == wanted) clip = own.Get();
        }
        if (!clip) {
          error = "override of \"" + original + "\": unknown clip \"" + wanted + "\"";
          return nullptr;
        }
      }
      oc->m_Overrides.emplace_back(original, StrongRef<AnimationClip>(clip));
    }
  }
  return oc;
}

// Does its work once, on the first access that needs the wrapped controller, and returns early
// after that because the path is gone.
void AnimatorOverrideController::Resolve() const {
  if (m_ControllerPath.empty()) return;
  // The path is taken out before the load, so a call that comes back here while loading returns at
  // once instead of starting again. It also means a failed load is not retried.
  std::string path = std::move(m_ControllerPath);
  m_ControllerPath.clear();
  Ref<RuntimeAnimatorController> found = Resources::Load<RuntimeAnimatorController>(path);
  // A path that leads back to this object is ignored, which would otherwise make the controller
  // wrap itself.
  if (found.Get() != this) m_Controller = found;
  ++m_OwnVersion;
}

RuntimeAnimatorController* AnimatorOverrideController::runtimeAnimatorController() const {
  Resolve();
  return m_Controller.Get();
}

// Refuses a controller that already leads back to this one and then changes nothing. If A wraps B,
// setting A on B visits A, then B, which is `this`, and returns false. The walk resolves the paths
// it meets, so it can load assets. Null is allowed and leaves nothing wrapped.
bool AnimatorOverrideController::set_runtimeAnimatorController(RuntimeAnimatorController* controller) {
  for (RuntimeAnimatorController* c = controller; c;) {
    if (c == this) return false;
    auto* oc = dynamic_cast<AnimatorOverrideController*>(c);
    c = oc ? oc->runtimeAnimatorController() : nullptr;
  }
  // Drops a path still waiting to be loaded; otherwise the next `Resolve` would replace the
  // controller set here.
  m_ControllerPath.clear();
  m_Controller = controller;
  ++m_OwnVersion;
  return true;
}

// The wrapped controller's graph is returned as it is, so state, parameter and clip indexes mean
// the same in both.
const AnimatorGraph* AnimatorOverrideController::graph() const {
  RuntimeAnimatorController* c = runtimeAnimatorController();
  return c ? c->graph() : nullptr;
}

std::uint64_t AnimatorOverrideController::CacheKey() const {
  // Fetching the controller comes first because it may resolve the path and raise `m_OwnVersion`.
  // With an own version of 3 around a plain controller at version 1 the key is 4; nested overrides
  // add theirs in turn.
  RuntimeAnimatorController* c = runtimeAnimatorController();
  // Both counters only grow, so their sum changes whenever either does.
  if (!c) return m_OwnVersion;
  auto* oc = dynamic_cast<const AnimatorOverrideController*>(c);
  return m_OwnVersion + (oc ? oc->CacheKey() : c->graphVersion());
}

// Answers from a table with one entry per clip of the graph, so the name comparisons are done once
// per change and not on each call. Code that changes `m_Overrides` has to raise `m_OwnVersion`, or
// the old table stays in use.
AnimationClip* AnimatorOverrideController::ClipAt(int clip) const {
  RuntimeAnimatorController* c = runtimeAnimatorController();
  if (!c) return nullptr;
  const AnimatorGraph* g = c->graph();
  const std::uint64_t v = CacheKey();
  // The graph pointer is compared too, because a different controller can bring the version sum to
  // the same value.
  if (m_ByClipFor != v || m_ByClipGraph != g) {
    m_ByClipFor = v;
    m_ByClipGraph = g;
    // Without a graph the table is empty, and the range check at the end gives null for any index.
    m_ByClip.assign(g ? g->clips.size() : 0, nullptr);
    for (std::size_t i = 0; i < m_ByClip.size(); ++i) {
      AnimationClip* original = c->ClipAt(static_cast<int>(i));
      m_ByClip[i] = original;
      if (!original) continue;
      for (const auto& [name, over] : m_Overrides) {
        // An entry with no clip is skipped, which leaves the original in place.
        if (name == original->name() && over) m_ByClip[i] = over.Get();
      }
    }
  }
  if (clip < 0 || static_cast<std::size_t>(clip) >= m_ByClip.size()) return nullptr;
  return m_ByClip[static_cast<std::size_t>(clip)];
}

// Gives the clip that plays in place of the named one: the replacement if there is one, else the
// original. Null means no graph or an unknown name.
AnimationClip* AnimatorOverrideController::Get(std::string_view originalClipName) const {
  const AnimatorGraph* g = graph();
  if (!g) return nullptr;
  const int index = g->FindClip(originalClipName);
  return index < 0 ? nullptr : ClipAt(index);
}

// Needs a wrapped controller whose graph has the name, else it returns false and changes nothing.
// A null `clip` takes the replacement away, since `ClipAt` then falls back to the original.
bool AnimatorOverrideController::Set(std::string_view originalClipName, AnimationClip* clip) {
  const AnimatorGraph* g = graph();
  if (!g || g->FindClip(originalClipName) < 0) return false;
  // Raised before either way out below, so `ClipAt` rebuilds its table whether an entry is
  // replaced or added.
  ++m_OwnVersion;
  for (auto& [name, over] : m_Overrides) {
    if (name == originalClipName) {
      over = clip;
      return true;
    }
  }
  m_Overrides.emplace_back(std::string(originalClipName), StrongRef<AnimationClip>(clip));
  return true;
}

// Counts the clips that could be replaced, not those that are: a graph of 5 clips with 1 override
// gives 5.
int AnimatorOverrideController::overridesCount() const {
  const AnimatorGraph* g = graph();
  return g ? static_cast<int>(g->clips.size()) : 0;
}

// Lists the originals as the wrapped controller gives them, with null beside those that have no
// replacement. The result has the form `ApplyOverrides` takes.
std::vector<std::pair<AnimationClip*, AnimationClip*>> AnimatorOverrideController::GetOverrides() const {
  std::vector<std::pair<AnimationClip*, AnimationClip*>> out;
  RuntimeAnimatorController* c = runtimeAnimatorController();
  const AnimatorGraph* g = c ? c->graph() : nullptr;
  if (!g) return out;
  for (std::size_t i = 0; i < g->clips.size(); ++i) {
    AnimationClip* original = c->ClipAt(static_cast<int>(i));
    if (!original) continue;
    AnimationClip* over = nullptr;
    for (const auto& [name, clip] : m_Overrides) {
      if (name == original->name()) over = clip.Get();
    }
    out.emplace_back(original, over);
  }
  return out;
}

// Pairs without an original are skipped, and the result of `Set` is not looked at, so a name the
// graph lacks is passed over. A null second clip removes that override; overrides not listed stay
// as they are.
void AnimatorOverrideController::ApplyOverrides(const std::vector<std::pair<AnimationClip*, AnimationClip*>>& overrides) {
  for (const auto& [original, over] : overrides) {
    if (original) Set(original->name(), over);
  }
}

// Ties each file extension to its parser. A null result converts to a null `Asset` pointer, so a
// failed parse reaches the caller with its error text.
void RegisterAnimationAssetTypes() {
  AssetTypes::Register({std::string(AnimationClip::kTypeName), {".anim"},
                        [](const std::string& name, std::string_view, std::string_view bytes, std::string& error) {
                          return std::unique_ptr<Asset>(AnimationClip::Parse(name, bytes, error));
                        }});
  AssetTypes::Register({std::string(RuntimeAnimatorController::kTypeName), {".controller"},
                        [](const std::string& name, std::string_view, std::string_view bytes, std::string& error) {
                          return std::unique_ptr<Asset>(RuntimeAnimatorController::Parse(name, bytes, error));
                        }});
  AssetTypes::Register({std::string(AnimatorOverrideController::kTypeName), {".overridecontroller"},
                        [](const std::string& name, std::string_view, std::string_view bytes, std::string& error) {
                          return std::unique_ptr<Asset>(AnimatorOverrideController::Parse(name, bytes, error));
                        }});
}

}  // namespace fv::platform

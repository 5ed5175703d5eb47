/*
 * Connects behaviour trees to scene objects and drives them from one shared manager. A component
 * turns its TreeAsset into a TreeInstance on first start and registers with the manager, whose
 * Update, LateUpdate and FixedUpdate reach the listed trees. Tree code can call back into the
 * component, so calls into an instance mostly hold a local shared_ptr to it. The manager is found
 * through one global pointer, and each component stores its own slot in the manager's list.
 */
#include "platform/behaviour/behaviour_component.h"

#include <cmath>

#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::platform::behaviour {
namespace {

BehaviourManager* g_Manager = nullptr;

bool ReadBool(const nlohmann::json& v, const char* key, bool& out, std::string& error) {
  if (!v.is_boolean()) {
    error = std::string("BehaviourTree.") + key + " must be true or false";
    return false;
  }
  out = v.get<bool>();
  return true;
}

}  // namespace

// Shares the immutable asset but not the running instance, the manager slot or the OnBehaviorEnd
// handlers, so a clone builds its own tasks when it starts.
BehaviourComponent::BehaviourComponent(const BehaviourComponent& other)
    : Component(other),
      startWhenEnabled(other.startWhenEnabled),
      pauseWhenDisabled(other.pauseWhenDisabled),
      restartWhenComplete(other.restartWhenComplete),
      resetValuesOnRestart(other.resetValuesOnRestart),
      behaviorName(other.behaviorName),
      treeAsset(other.treeAsset),
      m_Asset(other.m_Asset) {}

BehaviourComponent::~BehaviourComponent() {
  // Someone else may still hold the instance, so its pointer back to this component is cleared
  // first.
  if (m_Tree) m_Tree->clearOwner();
  if (g_Manager) g_Manager->Remove(this);
}

bool BehaviourComponent::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // Null means no fields were given and keeps the defaults.
  if (fields.is_null()) return true;
  if (!fields.is_object()) {
    error = "BehaviourTree fields must be an object";
    return false;
  }
  for (const auto& [key, value] : fields.items()) {
    if (key == "startWhenEnabled") {
      if (!ReadBool(value, "startWhenEnabled", startWhenEnabled, error)) return false;
    } else if (key == "pauseWhenDisabled") {
      if (!ReadBool(value, "pauseWhenDisabled", pauseWhenDisabled, error)) return false;
    } else if (key == "restartWhenComplete") {
      if (!ReadBool(value, "restartWhenComplete", restartWhenComplete, error)) return false;
    } else if (key == "resetValuesOnRestart") {
      if (!ReadBool(value, "resetValuesOnRestart", resetValuesOnRestart, error)) return false;
    } else if (key == "behaviorName" || key == "treeAsset") {
      if (!value.is_string()) {
        error = "BehaviourTree." + key + " must be text";
        return false;
      }
      (key == "behaviorName" ? behaviorName : treeAsset) = value.get<std::string>();
    } else if (key == "tree") {
      std::string treeError;
      auto tree = TreeAsset::Parse(value, treeError);
      if (!tree) {
        error = "BehaviourTree.tree: " + treeError;
        return false;
      }
      // A tree given here takes precedence over "treeAsset", since MakeTree loads the resource
      // only while m_Asset is null.
      m_Asset = std::move(tree);
    } else {
      error = "BehaviourTree has no field '" + key + "'";
      return false;
    }
  }
  return true;
}

void BehaviourComponent::SetTree(std::shared_ptr<const TreeAsset> tree) {
  if (m_Tree) {
    // Stopped while the owner is still set, so tasks that end here can reach their component. The
    // new tree is not started; that takes another EnableBehavior.
    m_Tree->Stop();
    m_Tree->clearOwner();
    m_Tree.reset();
    if (g_Manager) g_Manager->Remove(this);
  }
  m_Asset = std::move(tree);
}

bool BehaviourComponent::SetTreeText(std::string_view json) {
  std::string error;
  auto tree = TreeAsset::ParseText(json, error);
  if (!tree) {
    Console::Error("[BehaviourTree] " + error);
    return false;
  }
  // Reached only after a successful parse, so bad text does not disturb a running tree.
  SetTree(std::move(tree));
  return true;
}

// The pointer belongs to the instance and is not to be kept past SetTree. An index past the end,
// or no instance yet, gives null.
Task* BehaviourComponent::TaskAt(std::size_t i) const {
  return m_Tree && i < m_Tree->tasks().size() ? m_Tree->tasks()[i].get() : nullptr;
}

Task* BehaviourComponent::FindTask(std::string_view friendlyName) const {
  if (!m_Tree) return nullptr;
  for (const auto& t : m_Tree->tasks()) {
    // With duplicate names the first task in list order wins.
    if (t->friendlyName() == friendlyName) return t.get();
  }
  return nullptr;
}

bool BehaviourComponent::MakeTree() {
  // Does its work once: later starts and resumes reuse the instance and its tasks until SetTree
  // drops it.
  if (m_Tree) return true;
  if (!m_Asset && !treeAsset.empty()) {
    Ref<TextAsset> text = Resources::LoadText(treeAsset);
    if (!text) {
      Console::Error("[BehaviourTree] no text asset '" + treeAsset + "'");
      return false;
    }
    std::string error;
    // The parsed tree stays in m_Asset, so the resource is not loaded again and clones made later
    // share it.
    m_Asset = TreeAsset::ParseText(text->text(), error);
    if (!m_Asset) {
      Console::Error("[BehaviourTree] " + treeAsset + ": " + error);
      return false;
    }
  }
  if (!m_Asset) {
    Console::Error("[BehaviourTree] '" + name() + "' has no tree");
    return false;
  }
  std::string error;
  auto tasks = m_Asset->Instantiate(error);
  if (tasks.empty()) {
    Console::Error("[BehaviourTree] " + error);
    return false;
  }
  m_Tree = std::make_shared<TreeInstance>(std::move(tasks), this);
  m_Tree->onComplete = [this](TaskStatus status) { Completed(status); };
  return true;
}

void BehaviourComponent::EnableBehavior() {
  // The manager first: tasks may look for it as they wake.
  BehaviourManager& manager = BehaviourManager::Ensure();
  if (!MakeTree()) return;
  // Listed before Start, so that if the run completes inside Start, the Remove in Completed comes
  // last and the finished tree does not stay listed.
  manager.Add(this);
  // A task may call SetTree and reset m_Tree during this call; the local reference keeps the
  // instance alive until it returns.
  std::shared_ptr<TreeInstance> keep = m_Tree;
  keep->Start(resetValuesOnRestart);
}

void BehaviourComponent::DisableBehavior(bool pause) {
  if (!m_Tree || !m_Tree->running()) return;
  std::shared_ptr<TreeInstance> keep = m_Tree;
  // A paused tree keeps its place in the manager's list; only a stopped one is taken off.
  if (pause) {
    keep->Pause();
  } else {
    if (g_Manager) g_Manager->Remove(this);
    keep->Stop();
  }
}

TaskStatus BehaviourComponent::Tick() {
  if (!m_Tree) return TaskStatus::Inactive;
  std::shared_ptr<TreeInstance> keep = m_Tree;
  return keep->Tick();
}

void BehaviourComponent::Completed(TaskStatus status) {
  OnBehaviorEnd.Raise(status);
  // Checked after the event because a handler may have replaced the tree or started it again. In
  // both cases there is nothing left to restart or remove.
  if (m_Tree && !m_Tree->running()) {
    if (restartWhenComplete) {
      m_Tree->Restart(resetValuesOnRestart);
    } else if (g_Manager) {
      g_Manager->Remove(this);
    }
  }
}

void BehaviourComponent::Start() {
  m_StartRan = true;
  if (startWhenEnabled && !IsRunning()) EnableBehavior();
}

void BehaviourComponent::OnEnable() {
  // The first start waits for Start, so code that adds the component can still set its tree.
  if (IsPaused() || (m_StartRan && startWhenEnabled && !IsRunning())) EnableBehavior();
}

void BehaviourComponent::OnDisable() {
  // A tree paused by hand is skipped; with pauseWhenDisabled false it would otherwise be stopped
  // and lose its place.
  if (IsRunning() && !IsPaused()) DisableBehavior(pauseWhenDisabled);
}

void BehaviourComponent::OnDestroy() {
  if (g_Manager) g_Manager->Remove(this);
  if (m_Tree) {
    std::shared_ptr<TreeInstance> keep = m_Tree;
    keep->Stop();
    keep->clearOwner();
  }
}

BehaviourManager* BehaviourManager::instance() { return g_Manager; }

BehaviourManager& BehaviourManager::Ensure() {
  if (g_Manager) return *g_Manager;
  SceneObject* host = SceneObject::Create("BehaviourManager");
  // Components in any scene keep slots in this manager's list, so its object must survive a scene
  // change.
  SceneObject::DontDestroyOnLoad(host);
  g_Manager = host->AddComponent<BehaviourManager>();
  return *g_Manager;
}

BehaviourManager::~BehaviourManager() {
  // The comparison stops an older manager, destroyed late, from clearing the pointer to a newer
  // one.
  if (g_Manager == this) g_Manager = nullptr;
}

void BehaviourManager::OnDestroy() {
  if (g_Manager == this) g_Manager = nullptr;
  // A later manager lists the trees afresh.
  m_Behaviours.StepAll([](BehaviourComponent* b) { b->m_ManagerSlot = LiveList<BehaviourComponent>::kNoSlot; },
                       [](BehaviourComponent* b) -> std::size_t& { return b->m_ManagerSlot; });
}

void BehaviourManager::set_updateInterval(UpdateIntervalType type) {
  m_Interval = type;
  // Zero makes the next timed Update tick at once instead of waiting out the old interval.
  m_NextTick = 0.0;
}

void BehaviourManager::Add(BehaviourComponent* behaviour) { m_Behaviours.Add(behaviour, behaviour->m_ManagerSlot); }

void BehaviourManager::Remove(BehaviourComponent* behaviour) { m_Behaviours.Remove(behaviour->m_ManagerSlot); }

void BehaviourManager::Tick() {
  m_Behaviours.StepAll([](BehaviourComponent* b) { b->Tick(); },
                       [](BehaviourComponent* b) -> std::size_t& { return b->m_ManagerSlot; });
}

void BehaviourManager::Update() {
  switch (m_Interval) {
    case UpdateIntervalType::EveryFrame:
      Tick();
      break;
    case UpdateIntervalType::SpecifySeconds:
      if (Time::time() >= m_NextTick) {
        // Counted from now, not from the missed due time, so a slow frame causes no burst of
        // ticks: due at 10.5 with an interval of 0.5 but reached at 10.6, the next is due at 11.1.
        // It is set before Tick so that a task calling set_updateInterval keeps its reset.
        m_NextTick = Time::time() + static_cast<double>(m_Seconds);
        Tick();
      }
      break;
    case UpdateIntervalType::Manual:
      break;
  }
}

void BehaviourManager::LateUpdate() {
  m_Behaviours.StepAll(
      [](BehaviourComponent* b) {
        // A listed component can have no instance, and the step may replace it, so the reference
        // is taken and tested in one go.
        if (std::shared_ptr<TreeInstance> keep = b->m_Tree) keep->LateTick();
      },
      [](BehaviourComponent* b) -> std::size_t& { return b->m_ManagerSlot; });
}

void BehaviourManager::FixedUpdate() {
  m_Behaviours.StepAll(
      [](BehaviourComponent* b) {
        if (std::shared_ptr<TreeInstance> keep = b->m_Tree) keep->FixedTick();
      },
      [](BehaviourComponent* b) -> std::size_t& { return b->m_ManagerSlot; });
}

}  // namespace fv::platform::behaviour

#include "platform/core/component.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/console.h"
#include "platform/core/exception_log.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/transform.h"

namespace fv::platform {

namespace {
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

struct Slot {
  Component* component;  // null where a component left
  unsigned char bits;    // Lifecycle::SlotBits
};

struct Registry {
  std::vector<Slot> all;  // creation order
  std::size_t pendingStarts = 0;  // live components whose Start has not run
  std::size_t holes = 0;
  int passes = 0;
  int scopeDepth = 0;
  std::vector<std::unique_ptr<Object>> graveyard;
  // Per pass (Update, LateUpdate, FixedUpdate): the slots whose component has that
  // callback, so a pass skips the others (transforms above all) without reading them. A
  // slot leaves a list only through a missing bit, which is never cleared, or by leaving the
  // registry; the lists are made again, between passes, after any such change.
  std::vector<std::uint32_t> lists[3];
  bool listsStale = true;
};

Registry& R() {
  // Never destroyed: objects that outlive every runtime are freed by static destructors in
  // an order nobody controls, and they must not find the engine's tables gone.
  static Registry* registry = new Registry;
  return *registry;
}

std::string TypeName(const Component& c) {
  const char* mangled = typeid(c).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return name;
}
}  // namespace

// ---- Component ---------------------------------------------------------------------------

namespace {
// Apart from the routine pool, so components and routine frames made in turns do not
// interleave. 16-byte classes: components stay packed (a pass touches fewer lines).
detail::BlockPool& ComponentPool() {
  static detail::BlockPool* pool = new detail::BlockPool(16, 1024, 64 * 1024);  // never destroyed
  return *pool;
}
}  // namespace

void* Component::operator new(std::size_t size) { return ComponentPool().Allocate(size); }

// Over-aligned components are rare; they use the heap.
void* Component::operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }

void Component::operator delete(void* p, std::size_t size) noexcept { ComponentPool().Free(p, size); }

void Component::operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
  ::operator delete(p, size, align);
}

Component::Component() : Object(std::string()) {}

Component::Component(const Component& other) : Object(other), m_Enabled(other.m_Enabled) {}

Component::~Component() {
  if (m_Slot != kNoSlot) detail::Lifecycle::Unregister(this);
}

Transform& Component::transform() const { return m_Owner->transform(); }

const std::string& Component::tag() const { return m_Owner->tag(); }
bool Component::CompareTag(std::string_view tag) const { return m_Owner->CompareTag(tag); }

void Component::set_enabled(bool enabled) {
  if (m_Enabled == enabled) return;
  m_Enabled = enabled;
  if (!m_Owner || m_Destroying || IsDestroyed()) return;
  detail::CallbackScope scope;
  if (enabled) {
    detail::Lifecycle::Activate(this);
  } else {
    detail::Lifecycle::Deactivate(this);
  }
}

bool Component::isActiveAndEnabled() const { return m_Enabled && m_Owner && m_Owner->activeInHierarchy(); }

Coroutine Component::StartCoroutine(Routine routine) { return Routines::Start(std::move(routine), this); }

void Component::StopCoroutine(const Coroutine& coroutine) { Routines::Stop(coroutine, this); }

void Component::StopAllCoroutines() { Routines::StopAll(this); }

bool Component::OnMessage(std::string_view, std::string_view) { return false; }

void Component::Update() { detail::Lifecycle::MarkMissing(this, detail::Lifecycle::kNoUpdate); }
void Component::LateUpdate() { detail::Lifecycle::MarkMissing(this, detail::Lifecycle::kNoLateUpdate); }
void Component::FixedUpdate() { detail::Lifecycle::MarkMissing(this, detail::Lifecycle::kNoFixedUpdate); }

std::unique_ptr<Component> Component::Clone() const { return nullptr; }

void Component::DestroyNow() {
  if (m_Destroying || IsDestroyed()) return;
  if (!m_Owner) {
    MarkDestroyed();
    return;
  }
  if (this == &m_Owner->transform()) {
    Console::Error("Destroying the transform component is not permitted. Destroy the scene object instead.");
    return;
  }
  m_Destroying = true;
  detail::CallbackScope scope;
  Routines::StopAll(this);
  detail::Lifecycle::Deactivate(this);
  if (m_Awake) detail::Lifecycle::Call(this, "OnDestroy", [this] { OnDestroy(); });
  Routines::StopAll(this);
  detail::Lifecycle::Unregister(this);
  MarkDestroyed();
  auto& list = m_Owner->m_Components;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      std::unique_ptr<Object> self(it->release());
      list.erase(it);
      detail::Lifecycle::Bury(std::move(self));
      break;
    }
  }
}

// ---- callback scope and graveyard -------------------------------------------------------

namespace detail {

CallbackScope::CallbackScope() { ++R().scopeDepth; }

CallbackScope::~CallbackScope() {
  Registry& r = R();
  if (r.scopeDepth > 1) {
    --r.scopeDepth;
    return;
  }
  // Still counted as open while freeing: destructors may destroy more objects.
  while (!r.graveyard.empty()) {
    std::vector<std::unique_ptr<Object>> dead;
    dead.swap(r.graveyard);
    dead.clear();
  }
  --r.scopeDepth;
}

void Lifecycle::Bury(std::unique_ptr<Object> object) {
  if (!object) return;
  if (R().scopeDepth > 0) {
    R().graveyard.push_back(std::move(object));
  } else {
    object.reset();
  }
}

// ---- the list of components --------------------------------------------------------------

void Lifecycle::Register(Component* component) {
  Registry& r = R();
  component->m_Slot = r.all.size();
  r.all.push_back(Slot{component, 0});
  r.listsStale = true;
  Sync(component);
}

void Lifecycle::Unregister(Component* component) {
  if (component->m_Slot == kNoSlot) return;
  Registry& r = R();
  if (component->m_Live && !component->m_Started) --r.pendingStarts;
  r.all[component->m_Slot] = Slot{nullptr, 0};
  component->m_Slot = kNoSlot;
  ++r.holes;
  // Compacting on every removal would make tearing down n components cost n^2.
  if (r.holes >= 64 && r.holes * 4 >= r.all.size()) Compact();
}

void Lifecycle::Compact() {
  Registry& r = R();
  if (r.passes > 0 || r.holes == 0) return;
  std::size_t w = 0;
  for (std::size_t i = 0; i < r.all.size(); ++i) {
    Component* c = r.all[i].component;
    if (!c) continue;
    c->m_Slot = w;
    r.all[w++] = r.all[i];
  }
  r.all.resize(w);
  r.holes = 0;
  r.listsStale = true;
}

std::size_t Lifecycle::ComponentCount() { return R().all.size() - R().holes; }

void Lifecycle::MarkMissing(Component* component, SlotBits bit) {
  if (component->m_Slot == kNoSlot) return;
  R().all[component->m_Slot].bits |= bit;
  R().listsStale = true;
}

void Lifecycle::Sync(Component* c) {
  if (c->m_Slot == kNoSlot) return;
  unsigned char& bits = R().all[c->m_Slot].bits;
  bits = static_cast<unsigned char>(c->m_Live && c->m_Started ? bits | kRunning : bits & ~kRunning);
}

void Lifecycle::LogCallbackException(Component* component, std::string_view callback) {
  std::string where = TypeName(*component);
  where += '.';
  where.append(callback);
  LogCurrentException(where);
}

// ---- waking and stopping -----------------------------------------------------------------

void Lifecycle::Activate(Component* c) {
  if (c->m_Destroying || c->IsDestroyed() || !c->m_Owner) return;
  const SceneObject* o = c->m_Owner;
  if (!o->activeInHierarchy()) return;
  if (!c->m_Awake) {
    c->m_Awake = true;
    Call(c, "Awake", [c] { c->Awake(); });
  }
  // Awake may have turned the component, or its object, off or destroyed it.
  if (c->m_Enabled && !c->m_Live && !c->m_Destroying && !c->IsDestroyed() && o->activeInHierarchy()) {
    c->m_Live = true;
    if (!c->m_Started && c->m_Slot != kNoSlot) ++R().pendingStarts;
    Sync(c);
    Call(c, "OnEnable", [c] { c->OnEnable(); });
  }
}

void Lifecycle::Deactivate(Component* c) {
  if (!c->m_Live) return;
  c->m_Live = false;
  if (!c->m_Started && c->m_Slot != kNoSlot) --R().pendingStarts;
  Sync(c);
  Call(c, "OnDisable", [c] { c->OnDisable(); });
}

// ---- frame passes ------------------------------------------------------------------------

namespace {
// Visits the components registered when the pass began (those added meanwhile wait for the
// next frame) whose slot bits, masked by `mask`, equal `want`.
template <class F>
void ForEachSlot(unsigned char mask, unsigned char want, F&& f) {
  Registry& r = R();
  CallbackScope scope;
  ++r.passes;
  const std::size_t count = r.all.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Slot slot = r.all[i];
    if (slot.component && (slot.bits & mask) == want) f(slot.component);
  }
  --r.passes;
}
}  // namespace

void Lifecycle::RunStart() {
  if (R().pendingStarts == 0) return;
  ForEachSlot(0, 0, [](Component* c) {
    if (c->m_Live && !c->m_Started) {
      c->m_Started = true;
      --R().pendingStarts;
      Sync(c);
      Call(c, "Start", [c] { c->Start(); });
    }
  });
  Compact();
}

namespace {
// The pass of one callback: like ForEachSlot(kRunning | missing, kRunning), over the list of
// slots that have the callback. Between passes a stale list is made again first; a pass
// nested in another one walks all slots instead.
template <class F>
void ForEachListed(int which, unsigned char missing, F&& f) {
  Registry& r = R();
  const unsigned char mask = static_cast<unsigned char>(Lifecycle::kRunning | missing);
  if (r.listsStale && r.passes == 0) {
    constexpr unsigned char kBits[3] = {Lifecycle::kNoUpdate, Lifecycle::kNoLateUpdate, Lifecycle::kNoFixedUpdate};
    for (int l = 0; l < 3; ++l) {
      r.lists[l].clear();
      for (std::size_t i = 0; i < r.all.size(); ++i) {
        if (r.all[i].component && !(r.all[i].bits & kBits[l])) r.lists[l].push_back(static_cast<std::uint32_t>(i));
      }
    }
    r.listsStale = false;
  }
  if (r.listsStale) {
    ForEachSlot(mask, Lifecycle::kRunning, std::forward<F>(f));
    return;
  }
  CallbackScope scope;
  ++r.passes;
  // Not made again while a pass runs, so the list stays as it is under this walk.
  const std::vector<std::uint32_t>& list = r.lists[which];
  const std::size_t count = list.size();
  for (std::size_t k = 0; k < count; ++k) {
    // Components are heap objects of their own: ask for one a few turns ahead.
    if (k + 8 < count) __builtin_prefetch(r.all[list[k + 8]].component);
    const Slot slot = r.all[list[k]];
    if (slot.component && (slot.bits & mask) == Lifecycle::kRunning) f(slot.component);
  }
  --r.passes;
}
}  // namespace

void Lifecycle::RunUpdate() {
  ForEachListed(0, kNoUpdate, [](Component* c) { Call(c, "Update", [c] { c->Update(); }); });
  Compact();
}

void Lifecycle::RunLateUpdate() {
  ForEachListed(1, kNoLateUpdate, [](Component* c) { Call(c, "LateUpdate", [c] { c->LateUpdate(); }); });
  Compact();
}

void Lifecycle::RunFixedUpdate() {
  ForEachListed(2, kNoFixedUpdate, [](Component* c) { Call(c, "FixedUpdate", [c] { c->FixedUpdate(); }); });
  Compact();
}

void Lifecycle::Broadcast(AppEvent event) {
  ForEachSlot(0, 0, [event](Component* c) {
    if (!c->m_Live) return;
    switch (event) {
      case AppEvent::Pause: Call(c, "OnApplicationPause", [c] { c->OnApplicationPause(true); }); break;
      case AppEvent::Resume: Call(c, "OnApplicationPause", [c] { c->OnApplicationPause(false); }); break;
      case AppEvent::Focus: Call(c, "OnApplicationFocus", [c] { c->OnApplicationFocus(true); }); break;
      case AppEvent::Blur: Call(c, "OnApplicationFocus", [c] { c->OnApplicationFocus(false); }); break;
      case AppEvent::Quit: Call(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); }); break;
    }
  });
  Compact();
}

}  // namespace detail
}  // namespace fv::platform

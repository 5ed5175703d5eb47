#include "platform/core/object.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/core/time.h"

namespace fv::platform {

namespace {
// Atomic although objects are made on the main thread: assets may be built by loaders on
// pool threads, and an id must never repeat.
std::atomic<InstanceId> g_NextInstanceId{1};

// Objects waiting for `Destroy` to take effect, in the order asked.
std::vector<Ref<Object>>& Pending() {
  static auto* pending = new std::vector<Ref<Object>>;  // never destroyed, as the registry
  return *pending;
}

// Deferred destroys accept a frame this close before their time (float frame-time sums).
constexpr double kTimeTolerance = 1e-7;
}  // namespace

Object::Object(std::string name)
    : m_InstanceId(g_NextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      m_Name(std::move(name)),
      m_Anchor(std::make_shared<detail::ObjectAnchor>()) {
  m_Anchor->object = this;
}

Object::Object(const Object& other) : Object(other.m_Name) { m_HideFlags = other.m_HideFlags; }

Object::~Object() { MarkDestroyed(); }

void Object::MarkDestroyed() {
  m_Destroyed = true;
  m_DestroyPending = false;
  if (m_Anchor) m_Anchor->object = nullptr;
}

void Object::DestroyNow() { MarkDestroyed(); }

void Object::Destroy(Object* object, float delaySeconds) {
  if (!object || object->m_Destroyed) return;
  const double at = Time::time() + std::max(0.0f, delaySeconds);
  if (object->m_DestroyPending) {
    object->m_DestroyAt = std::min(object->m_DestroyAt, at);
    return;
  }
  object->m_DestroyPending = true;
  object->m_DestroyAt = at;
  Pending().emplace_back(object);
}

void Object::DestroyImmediate(Object* object) {
  if (!object || object->m_Destroyed) return;
  object->DestroyNow();
}

void Object::RunDeferredDestroys() {
  std::vector<Ref<Object>>& pending = Pending();
  if (pending.empty()) return;
  const double now = Time::time();
  // Destroy callbacks may ask for more destroys: those due join this pass (the size is read
  // again each round); the rest are kept in order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    Object* object = pending[i].Get();
    if (!object) continue;
    if (object->m_DestroyAt <= now + kTimeTolerance) {
      Ref<Object> hold = std::move(pending[i]);
      DestroyImmediate(object);
    } else {
      if (kept != i) pending[kept] = std::move(pending[i]);
      ++kept;
    }
  }
  pending.resize(kept);
}

void Object::ClearDeferredDestroys() {
  for (const Ref<Object>& ref : Pending()) {
    if (Object* object = ref.Get()) object->m_DestroyPending = false;
  }
  Pending().clear();
}

}  // namespace fv::platform

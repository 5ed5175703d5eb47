#include "platform/core/object.h"

#include <atomic>

namespace fv::platform {

namespace {
// Atomic although objects are made on the main thread: assets may be built by loaders on
// pool threads, and an id must never repeat.
std::atomic<InstanceId> g_NextInstanceId{1};
}  // namespace

Object::Object(std::string name)
    : m_InstanceId(g_NextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      m_Name(std::move(name)),
      m_Anchor(std::make_shared<detail::ObjectAnchor>()) {
  m_Anchor->object = this;
}

Object::~Object() { MarkDestroyed(); }

void Object::MarkDestroyed() {
  if (m_Anchor) m_Anchor->object = nullptr;
}

}  // namespace fv::platform

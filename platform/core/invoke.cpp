// Delayed calls by name (`Component::Invoke`): each pending call is a routine on the engine
// host, so it outlives the component's own routines and its object's deactivation; the
// routine checks a weak handle before it calls. Pending calls are listed by instance id
// (never reused), so a destroyed component's entries can never be mistaken for a new one's.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace fv::platform {

namespace {

struct PendingCall {
  std::uint64_t serial = 0;
  std::string method;
  Coroutine routine;
};

std::unordered_map<InstanceId, std::vector<PendingCall>>& Pending() {
  static std::unordered_map<InstanceId, std::vector<PendingCall>> pending;
  return pending;
}

// Forgets calls whose routine no longer runs (a runtime reset stops every routine).
std::vector<PendingCall>* LiveCalls(InstanceId id) {
  auto& all = Pending();
  auto it = all.find(id);
  if (it == all.end()) return nullptr;
  std::erase_if(it->second, [](const PendingCall& c) { return !c.routine.isRunning(); });
  if (it->second.empty()) {
    all.erase(it);
    return nullptr;
  }
  return &it->second;
}

void Forget(InstanceId id, std::uint64_t serial) {
  auto& all = Pending();
  auto it = all.find(id);
  if (it == all.end()) return;
  std::erase_if(it->second, [serial](const PendingCall& c) { return c.serial == serial; });
  if (it->second.empty()) all.erase(it);
}

Routine CallLater(Ref<Component> target, InstanceId id, std::uint64_t serial, std::string method, float seconds) {
  co_await WaitForSeconds(seconds);
  Forget(id, serial);
  if (Component* c = target.Get()) c->OnMessage(method, {});
}

void StopCalls(std::vector<PendingCall>& calls, std::string_view method, bool all) {
  std::vector<Coroutine> stop;
  std::erase_if(calls, [&](const PendingCall& c) {
    if (!all && c.method != method) return false;
    stop.push_back(c.routine);
    return true;
  });
  for (const Coroutine& c : stop) Routines::Stop(c);
}

}  // namespace

void Component::Invoke(std::string method, float seconds) {
  static std::uint64_t serials = 0;
  const std::uint64_t serial = ++serials;
  const InstanceId id = GetInstanceID();
  // The routine's first step only begins its wait, so listing it afterwards is safe.
  Coroutine routine = Routines::Start(CallLater(Ref<Component>(this), id, serial, method, seconds));
  Pending()[id].push_back(PendingCall{serial, std::move(method), std::move(routine)});
}

void Component::CancelInvoke() {
  if (std::vector<PendingCall>* calls = LiveCalls(GetInstanceID())) StopCalls(*calls, {}, true);
  LiveCalls(GetInstanceID());
}

void Component::CancelInvoke(std::string_view method) {
  if (std::vector<PendingCall>* calls = LiveCalls(GetInstanceID())) StopCalls(*calls, method, false);
  LiveCalls(GetInstanceID());
}

bool Component::IsInvoking() const { return LiveCalls(GetInstanceID()) != nullptr; }

bool Component::IsInvoking(std::string_view method) const {
  const std::vector<PendingCall>* calls = LiveCalls(GetInstanceID());
  return calls && std::any_of(calls->begin(), calls->end(), [method](const PendingCall& c) { return c.method == method; });
}

}  // namespace fv::platform

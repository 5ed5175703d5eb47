/*
 * Keeps one process-wide list of named reset functions behind a mutex and runs a copy of it from
 * last to first. Registering and listing hold the lock throughout, while a run holds it just for
 * the copy, so a reset may register or list names without deadlocking.
 */
#include "platform_services/common/facade_resets.h"

#include <exception>
#include <mutex>
#include <utility>

#include "platform/core/console.h"

namespace fv::services {
namespace {

struct Registration {
  std::string name;
  FacadeResets::Reset reset;
};

struct Registry {
  std::mutex lock;  // guards entries
  std::vector<Registration> entries;
};

// Made on first use and never freed, so a facade may register from any static initialiser
// and a reset may run during exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

bool FacadeResets::Register(std::string_view name, Reset reset) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (Registration& entry : registry.entries) {
    if (entry.name == name) {
      entry.reset = std::move(reset);
      return true;
    }
  }
  registry.entries.push_back(Registration{std::string(name), std::move(reset)});
  return true;
}

void FacadeResets::ResetAll() {
  std::vector<Registration> entries;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The copy fixes what this run does: a reset registered or replaced by another reset takes
    // effect from the next run.
    entries = registry.entries;
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // An empty function would throw std::bad_function_call when called, so it is passed over
    // without a log line.
    if (!it->reset) continue;
    try {
      it->reset();
    } catch (const std::exception& e) {
      platform::Console::Exception("FacadeResets: reset of " + it->name + " failed: " + e.what());
    } catch (...) {
      platform::Console::Exception("FacadeResets: reset of " + it->name + " failed: unknown exception");
    }
  }
}

std::vector<std::string> FacadeResets::Names() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  std::vector<std::string> names;
  names.reserve(registry.entries.size());
  for (const Registration& entry : registry.entries) names.push_back(entry.name);
  return names;
}

}  // namespace fv::services

#pragma once
// Where every search result reaches its callbacks: one process-wide queue, filled from any
// thread, drained on the main thread by each `EventProcessor` once a frame. The queue
// outlives the components, so results pending when a processor goes wait for the next.

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/mono_singleton.h"

namespace fv::pathfinding {

class EventProcessor : public MonoSingleton<EventProcessor> {
 public:
  EventProcessor() = default;
  // Any thread.
  static void QueueEvent(std::function<void()> action);
  // Runs every action queued before the call, in order; an action that throws is logged at
  // info level as its text and the next one runs. Actions queued meanwhile wait. Main thread.
  static void Drain();
  // Actions waiting for a drain.
  static std::size_t QueuedCount();

  void Update() override { Drain(); }
  // Content places it without fields.
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    if (fields.is_null() || fields.empty()) return true;
    error = "Pathfinding.EventProcessor has no fields";
    return false;
  }
};

}  // namespace fv::pathfinding

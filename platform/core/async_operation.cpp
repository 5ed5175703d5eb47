/*
 * Keeps shared ownership of unfinished operations in one list and advances them once per pass,
 * highest priority first. An operation ends through Complete, which raises its handlers; the pass
 * drops finished entries after its loop, so indices stay valid while it runs.
 */
#include "platform/core/async_operation.h"

#include <algorithm>
#include <vector>

#include "platform/core/exception_log.h"

namespace fv::platform {

namespace {
struct Tracker {
  std::vector<std::shared_ptr<AsyncOperation>> operations;  // highest priority first, stable
  // Makes a nested AdvanceAll, called from an operation or a handler, return at once.
  bool advancing = false;
  // Sorting waits for the next pass, so a priority changed during a pass can't shift entries under
  // the loop.
  bool resort = false;
};

Tracker& T() {
  static Tracker* tracker = new Tracker;  // never destroyed: see Registry in component.cpp
  return *tracker;
}

void SortTracked() {
  std::stable_sort(T().operations.begin(), T().operations.end(),
                   [](const auto& a, const auto& b) { return a->priority() > b->priority(); });
}
}  // namespace

void AsyncOperation::set_priority(int priority) {
  if (priority == m_Priority) return;
  m_Priority = priority;
  T().resort = true;
}

int AsyncOperation::AddCompleted(std::function<void(AsyncOperation&)> handler) {
  if (m_Done) {
    // A late handler's exception is logged, not passed to the caller; 0 is returned because
    // nothing was registered.
    try {
      handler(*this);
    } catch (...) {
      detail::LogCurrentException("AsyncOperation.completed");
    }
    return 0;
  }
  return m_Completed.Add(std::move(handler));
}

void AsyncOperation::RemoveCompleted(int id) { m_Completed.Remove(id); }

void AsyncOperation::SetProgress(float progress) {
  if (!m_Done) m_Progress = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
  if (m_Done) return;
  // Set before the handlers run, so a second Complete from one of them does nothing.
  m_Done = true;
  m_Progress = 1.0f;
  // Keep this operation alive through its handlers even if its last owner drops it there.
  std::shared_ptr<AsyncOperation> self = weak_from_this().lock();
  m_Completed.Invoke(*this);
  m_Completed.Clear();
}

void AsyncOperation::Track(std::shared_ptr<AsyncOperation> operation) {
  if (!operation || operation->isDone()) return;
  Tracker& t = T();
  for (const auto& op : t.operations) {
    if (op == operation) return;
  }
  t.operations.push_back(std::move(operation));
  t.resort = true;
}

void AsyncOperation::AdvanceAll() {
  Tracker& t = T();
  if (t.advancing) return;
  if (t.resort && !t.operations.empty()) SortTracked();
  t.resort = false;
  t.advancing = true;
  // Operations tracked during the pass first advance next frame.
  const std::size_t count = t.operations.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Advance may track more operations and make the vector reallocate; the operation itself does
    // not move.
    AsyncOperation* op = t.operations[i].get();
    if (op->m_Done) continue;
    try {
      // An operation that throws stays listed and is tried again next pass unless it is done.
      op->Advance();
    } catch (...) {
      detail::LogCurrentException("AsyncOperation.Advance");
    }
  }
  t.advancing = false;
  std::erase_if(t.operations, [](const auto& op) { return op->m_Done; });
}

std::size_t AsyncOperation::TrackedCount() {
  std::size_t n = 0;
  for (const auto& op : T().operations) n += op->m_Done ? 0 : 1;
  return n;
}

void AsyncOperation::ClearTracked() {
  T().operations.clear();
  T().resort = false;
}

}  // namespace fv::platform

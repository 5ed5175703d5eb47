#include "platform/core/frame_hooks.h"

#include <vector>

namespace fv::platform {

namespace {
struct Hook {
  int id;
  FramePhase phase;
  std::function<void()> fn;
  bool removed = false;
};

struct HookTable {
  std::vector<Hook> hooks;
  int nextId = 1;
};

HookTable& Table() {
  static HookTable table;
  return table;
}
}  // namespace

int FrameHooks::Add(FramePhase phase, std::function<void()> hook) {
  HookTable& t = Table();
  const int id = t.nextId++;
  t.hooks.push_back(Hook{id, phase, std::move(hook)});
  return id;
}

void FrameHooks::Remove(int id) {
  HookTable& t = Table();
  for (Hook& h : t.hooks) {
    if (h.id == id) h.removed = true;  // marked, not erased: Run may be calling it
  }
}

void FrameHooks::Run(FramePhase phase) {
  HookTable& t = Table();
  // Index loop over the size at entry: hooks added meanwhile wait for the next frame.
  const size_t count = t.hooks.size();
  for (size_t i = 0; i < count; ++i) {
    if (t.hooks[i].phase != phase || t.hooks[i].removed) continue;
    // No copy of the function (a frame must not allocate); a hook may add hooks, which can
    // move the vector, so call through a moved-out local and put it back.
    std::function<void()> fn = std::move(t.hooks[i].fn);
    fn();
    t.hooks[i].fn = std::move(fn);
  }
  std::erase_if(t.hooks, [](const Hook& h) { return h.removed; });
}

}  // namespace fv::platform

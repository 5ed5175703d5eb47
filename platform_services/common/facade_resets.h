#pragma once
// The one list of "put this static facade back as a fresh process has it" functions.
//
// Every facade that keeps process-wide statics (settings read once, listeners, cached
// answers) registers a reset when its statics are first made. The test fixture calls
// `ResetAll` between tests, after the native SDK threads are shut down, so that no test
// sees what an earlier one left. The program never calls it.
//
// Resets run in reverse registration order (a facade made later may stand on one made
// earlier, as objects are destroyed in reverse), and stay registered: statics made once per
// process register once and are reset before every following test. A reset that throws is
// logged and the rest still run.
//
// Threads: every member from any thread; `ResetAll` runs the resets on the caller's thread,
// not under the list's lock, so a reset may register another.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::services {

class FacadeResets {
 public:
  using Reset = std::function<void()>;

  // Registers `reset` under `name` (the facade's class name, for the log). Registering a
  // name again replaces its reset and keeps its place. Returns true, so a facade can
  // register from a static initialiser: `static const bool s_Reset = FacadeResets::Register(...)`.
  static bool Register(std::string_view name, Reset reset);

  // Runs every reset, the last registered first.
  static void ResetAll();

  // The registered names in registration order.
  static std::vector<std::string> Names();
};

}  // namespace fv::services

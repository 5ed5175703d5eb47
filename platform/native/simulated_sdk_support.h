#pragma once
// What the simulated SDKs (simulated_*.cpp) and the outside-service fakes share: their named
// threads and the scripted throws. Not for facades or tests; they use simulated_sdks.h.
//
// Threads: every function from any thread but `ResetSupport` (main thread, no SDK thread
// running).

#include <functional>
#include <string>
#include <string_view>

#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdks.h"

namespace fv::platform::sim {

// Posts `job` to the SDK thread named `thread`, made on first use (and again after a
// Shutdown). False when the thread refuses.
bool PostTo(std::string_view thread, std::function<void()> job);

// Defines `def` on the bridge with every method wrapped: a method the test made throw
// (`SimulatedSdks::SetMethodThrows`) throws before its body runs.
void Define(JavaClassDef def);

// Forgets the threads and the scripted throws.
void ResetSupport();

// The parameter type of every activity argument.
const JavaType& ActivityType();

// The text of a text argument, or `fallback` for null.
std::string Text(const JavaValue& value, std::string_view fallback = "");

// Throw `javaClass` from every later call of `className`.`method` (empty class: no throw).
void SetThrows(std::string_view className, std::string_view method, std::string javaClass);

// Each simulated SDK's classes and its reset (simulated_<sdk>.cpp); SimulatedSdks calls them.
void DefineAds(SimulationMode mode);
void ResetAds();
void DefineTracking(SimulationMode mode);
void ResetTracking();
void DefineAccount(SimulationMode mode);
void ResetAccount();
void DefineCustomerService(SimulationMode mode);
void ResetCustomerService();

}  // namespace fv::platform::sim

#pragma once
// The program's platform services, installed once at start-up after the launch services
// (`InstallLaunchServices`, which the program calls without its recording delegates):
//   1. the bridge's call record is printed, each call as an info line "[sdk] ...";
//   2. the simulated native SDKs start in automatic mode (healthy SDKs answering by
//      themselves on their own threads);
//   3. the outside services are installed as healthy fakes (outside/outside_services.h),
//      their calls printed as "[outside] ..." lines (the crash-reporting delegate makes the
//      crash facade forward to the crash-and-push fake);
//   4. the hub's delegate factories are registered, every one the real delegate over its
//      facade, and the analytics sink is the shell's silent `DcManager`.
//
// `ShutdownPlatformServices` ends them before the runtime goes: every native SDK thread
// refuses new work, runs what it holds and is joined, and one line reports it
// ("platform services: <n> SDK threads joined, <m> escaped exceptions").
//
// Main thread; before the runtime is made (`RegisterPlatformServices`) and before it goes
// (`ShutdownPlatformServices`).

namespace fv::services {

void RegisterPlatformServices();
void ShutdownPlatformServices();

}  // namespace fv::services

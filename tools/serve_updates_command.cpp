/*
 * Turns the arguments into server options, starts a `DevUpdateServer` and blocks the calling
 * thread until `serveUntil` returns or a stop signal arrives, then stops the server. The signal
 * handler and the waiting loop share one atomic flag.
 */
#include "tools/serve_updates_command.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <mutex>
#include <ostream>
#include <thread>

#include "tools/command_help.h"
#include "tools/dev_update_server.h"

namespace fv::tools {

namespace {

std::atomic<bool> g_StopAsked{false};

// Only sets the flag, since little else is allowed inside a signal handler; the waiting loop sees
// it within about 100 ms.
extern "C" void AskStop(int) { g_StopAsked.store(true); }

constexpr const char* kUsage = "usage: fernvale serve-updates <update tree> [--port N] [--version x.y.z]\n";

int Usage(std::ostream& err) {
  err << kUsage;
  return 2;
}

void WaitForStopSignal() {
  // Cleared before the handlers go in: a flag left from an earlier wait would end this one at
  // once, and clearing later could lose a new signal.
  g_StopAsked.store(false);
  struct sigaction action {};
  action.sa_handler = &AskStop;
  sigemptyset(&action.sa_mask);
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
  while (!g_StopAsked.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Puts back the dispositions saved above, so later signals act as they did before the wait.
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
}

}  // namespace

int RunServeUpdatesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                           const std::function<void(DevUpdateServer&)>& serveUntil) {
  if (AsksForHelp(args)) return PrintHelp(kUsage, out);
  DevUpdateServer::Options options;
  bool haveTree = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--port" || arg == "--version") {
      if (i + 1 >= args.size()) return Usage(err);
      const std::string& value = args[++i];
      if (arg == "--version") {
        options.version = value;
        continue;
      }
      int port = -1;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The whole text must be a number: "80x" stops early at "x" and "-1" parses but is out of
      // range, so both give the usage.
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) return Usage(err);
      options.port = port;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(err);
    } else if (!haveTree) {
      options.tree = arg;
      haveTree = true;
    } else {
      return Usage(err);
    }
  }
  if (!haveTree) return Usage(err);

  DevUpdateServer server;
  std::mutex errMutex;
  // The sink refers to `err` and `errMutex`, which must outlive its last call; the lock keeps
  // concurrent lines whole.
  server.SetLogSink([&err, &errMutex](const std::string& line) {
    std::lock_guard lock(errMutex);
    err << line << std::endl;
  });
  std::string error;
  if (!server.Start(options, error)) {
    err << "fernvale serve-updates: " << error << "\n";
    return 1;
  }
  // Flushed so that a program reading the output gets the address before the command blocks.
  out << "serving " << options.tree.string() << " on " << server.BaseUrl() << std::endl;
  if (serveUntil) {
    serveUntil(server);
  } else {
    WaitForStopSignal();
  }
  server.Stop();
  return 0;
}

}  // namespace fv::tools

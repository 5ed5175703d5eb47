#pragma once
// `fernvale serve-updates`: the development update server (`DevUpdateServer`) on 127.0.0.1.
//
//   fernvale serve-updates <update tree> [--port N] [--version x.y.z]
//
// Serves the tree that `fernvale pack content --update-tree` wrote, prints one line
// "serving <tree> on http://127.0.0.1:<port>" (port 0 or none: a free port), logs each
// request on standard error and stops on SIGINT or SIGTERM (exit 0). Try a content update
// with `fernvale run --update-server <that URL>`. A bad option prints the usage and returns
// 2; a tree without a remote index or a port that cannot be bound returns 1.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace fv::tools {

class DevUpdateServer;

// `serveUntil` runs while the server serves and its return ends the command; null waits for
// SIGINT or SIGTERM.
int RunServeUpdatesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                           const std::function<void(DevUpdateServer&)>& serveUntil = nullptr);

}  // namespace fv::tools

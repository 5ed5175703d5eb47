// The main thread during a start-up content update of 500 files: the program, paced at 60
// frames a second, updates the demo content plus 500 small bundles from the development
// update server on 127.0.0.1; the figure is its longest frame while the loading bar shows
// the update, against the 16.7 ms budget of a 60 fps frame. Also the update's wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"
#include "tools/pack_content.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 500;

bool Pack(const fs::path& content, const fs::path& out, const char* version,
          const fs::path& tree = {}) {
  std::vector<std::string> args{content.string(), (out / "Android").string(), "--version", version,
                                "--quiet"};
  if (!tree.empty()) {
    args.push_back("--update-tree");
    args.push_back(tree.string());
  }
  std::ostringstream o, e;
  return fv::tools::RunPackContentCommand(args, o, e) == 0;
}

// The demo content and 500 bundles of one 8 KiB file each; `salt` changes every file.
void WriteContent(const fs::path& dir, int salt) {
  fs::create_directories(dir);
  fs::copy(FV_DEMO_CONTENT_SOURCE, dir,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string json =
      R"({ "bundles": [ { "name": "bin.x", "folder": "bin" }, { "name": "local.x", "folder": "local" },)"
      R"( { "name": "art.x", "folder": "art" }, { "name": "scenes.x", "folder": "scenes", "dependencies": ["art.x"] })";
  std::mt19937 rng(static_cast<unsigned>(salt));
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%03d", i);
    json +=
        std::string(R"(, { "name": "pack/)") + name + R"(.x", "folder": "pack/)" + name + "\" }";
    const fs::path file =
        dir / "pack" / name / "assets/fernvale/pack" / (std::string(name) + ".bytes");
    fs::create_directories(file.parent_path());
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + rng() % 26);
    std::ofstream(file, std::ios::binary) << bytes;
  }
  json += " ] }\n";
  std::ofstream(dir / "content.json") << json;
}

// Runs the program to its end; its standard output.
std::string RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv{FV_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  return fv::test::RunChild(argv).out;
}

double Parse(const std::string& out, const std::string& prefix) {
  const std::size_t at = out.find(prefix);
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + prefix.size());
}

void BM_LongestFrameDuring500FileUpdate(benchmark::State& state) {
  fv::test::TempDir tmp;
  WriteContent(tmp / "v0", 1);
  WriteContent(tmp / "v1", 2);
  if (!Pack(tmp / "v0", tmp / "shipped", "18.1.0") ||
      !Pack(tmp / "v1", tmp / "next", "18.1.1", tmp / "tree")) {
    state.SkipWithError("pack failed");
    return;
  }
  fv::tools::DevUpdateServer server;
  server.SetLogSink([](const std::string&) {});
  std::string error;
  if (!server.Start({.tree = tmp / "tree"}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double wallTotal = 0;
  for (auto _ : state) {
    fs::remove_all(tmp / "data");
    const auto start = std::chrono::steady_clock::now();
    const std::string out =
        RunProgram({"run", "--content", (tmp / "shipped").string(), "--data",
                    (tmp / "data").string(), "--update-server", server.BaseUrl()});
    wallTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double worst = Parse(out, "longest frame during the content update ");
    if (worst < 0) {
      state.SkipWithError(("no update was seen: " + out).c_str());
      return;
    }
    state.SetIterationTime(worst / 1000.0);
  }
  state.counters["budget_ms"] = 1000.0 / 60.0;
  state.counters["run_wall_s"] = wallTotal / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestFrameDuring500FileUpdate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// What the download benches share: the content set (20 files of 8 MiB on a loopback server,
// fetched 4 at a time) and the peer, the curl command line fetching the same URLs.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/files/file_util.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::bench {

inline constexpr int kFiles = 20;
inline constexpr int kParallel = 4;
inline constexpr std::size_t kFileBytes = 8u * 1024 * 1024;

// Bytes that differ per seed (the first byte is the seed).
inline std::string ContentBytes(std::size_t size, int seed) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) >> 7);
  body[0] = static_cast<char>(seed);
  return body;
}

// The content set, served as "/content/file<i>.x"; one per process, made at first use.
struct ContentServer {
  test::LoopbackServer server;
  std::vector<std::string> urls;
  std::vector<std::string> md5s;

  ContentServer() {
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = "/content/file" + std::to_string(i) + ".x";
      const std::string body = ContentBytes(kFileBytes, i);
      server.Script(path, {.body = body});
      urls.push_back(server.Url(path));
      md5s.push_back(FileUtil::StringMD5(std::string_view(body)));
    }
  }
  static ContentServer& Get() {
    static ContentServer content;
    return content;
  }
};

// Runs `fetch(i)` for every file index on `kParallel` threads, each taking the next index;
// gives how many calls returned false.
template <class Fetch>
int FetchOnWorkers(const Fetch& fetch) {
  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kParallel; ++w) {
    workers.emplace_back([&] {
      for (int i = next++; i < kFiles; i = next++) {
        if (!fetch(i)) ++failures;
      }
    });
  }
  for (std::thread& t : workers) t.join();
  return failures;
}

// The whole content set per iteration.
inline void SetContentBytesProcessed(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileBytes));
}

// The peer: xargs -P4 -n1 curl -s -O over the content set's URLs, into a new folder per
// iteration; with `thenSync`, `sync` of the files after, for the durability the engine's
// queue has.
inline void CurlCommandLine(benchmark::State& state, bool thenSync) {
  const ContentServer& content = ContentServer::Get();
  test::TempDir lists;
  std::string urlList;
  for (const std::string& url : content.urls) urlList += url + "\n";
  const auto listFile = lists.Write("urls.txt", urlList);
  for (auto _ : state) {
    test::TempDir dir;
    std::string command = "xargs -P" + std::to_string(kParallel) + " -n1 curl -sf --noproxy '*' --output-dir '" +
                          dir.path().string() + "' -O < '" + listFile.string() + "'";
    if (thenSync) command += " && sync '" + dir.path().string() + "'/*";
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  SetContentBytesProcessed(state);
}

}  // namespace fv::bench

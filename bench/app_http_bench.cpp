// Frame steps of the script HTTP transport with 50 requests in flight against a loopback
// server, against the limit of a 60 fps frame (16.7 ms). Each iteration starts 50 GETs and
// steps frames until all have answered; the counters give the worst and the median step,
// next to the same frame with nothing in flight.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/http/http_client.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/io/web_request.h"
#include "tests/support/loopback_server.h"

namespace fv {
namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_HttpClientFrameStep(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  platform::Console::SetEcho(false);
  test::LoopbackServer server;
  server.Script("/data", test::LoopbackReply{.body = std::string(16 * 1024, 'x')});
  platform::Runtime runtime;
  auto* client = platform::SceneObject::Create("root")->AddComponent<HttpClient>();
  runtime.Step(0.016);
  std::vector<double> steps;
  for (auto _ : state) {
    int answered = 0;
    for (int i = 0; i < inFlight; ++i) {
      client->HttpGet(server.Url("/data"), [&answered](std::string) { ++answered; },
                      [&answered](std::string, std::string) { ++answered; });
    }
    while (answered < inFlight) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      const auto t0 = Clock::now();
      runtime.Step(0.016);
      steps.push_back(Micros(Clock::now() - t0));
    }
  }
  std::sort(steps.begin(), steps.end());
  state.counters["worst_step_us"] = steps.empty() ? 0 : steps.back();
  state.counters["median_step_us"] = steps.empty() ? 0 : steps[steps.size() / 2];
  state.counters["steps"] = static_cast<double>(steps.size());
  state.counters["frame_limit_us"] = 16667;
}
BENCHMARK(BM_HttpClientFrameStep)->Arg(50)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_EmptyFrameStep(benchmark::State& state) {
  platform::Console::SetEcho(false);
  platform::Runtime runtime;
  platform::SceneObject::Create("root")->AddComponent<HttpClient>();
  runtime.Step(0.016);
  for (auto _ : state) runtime.Step(0.016);
}
BENCHMARK(BM_EmptyFrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fv

BENCHMARK_MAIN();

// Loading a generated 20,480-line text table, against the 16.7 ms of a 60 fps frame and a
// plain split of the same file into lines (the least any loader does); and `GetText` with
// no placeholder and with two, against a plain map lookup.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/localization/localization.h"
#include "platform/core/console.h"

namespace fv {
namespace {

constexpr int kLines = 20480;

// The first caller builds the text and later calls return the same static string, so views into it
// stay valid. For i = 7 the line starts "ui_text_key_7=Some display text number 7".
const std::string& GeneratedTable() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < kLines; ++i) {
      t += "ui_text_key_" + std::to_string(i) + "=Some display text number " + std::to_string(i) +
           " with {$playername} and a few more words\n";
    }
    return t;
  }();
  return text;
}

void BM_LocalizationLoadFile(benchmark::State& state) {
  platform::Console::SetEcho(false);
  // The requested name is ignored, and the optional holds its own string, so a call of this lookup
  // copies the full table.
  Localization::SetTextTableLookup([](const std::string&) { return std::optional<std::string>(GeneratedTable()); });
  auto table = Localization::Instance();
  for (auto _ : state) {
    state.PauseTiming();  // emptying the previous table is not part of a load
    table->Init();
    state.ResumeTiming();
    table->LoadFile("generated");
    benchmark::DoNotOptimize(table->Count());
  }
  state.counters["frame_limit_ms"] = 16.667;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(GeneratedTable().size()));
}
BENCHMARK(BM_LocalizationLoadFile)->Unit(benchmark::kMillisecond);

void BM_PlainLineSplit(benchmark::State& state) {
  const std::string& text = GeneratedTable();
  for (auto _ : state) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The views point into the static text, so no characters are copied. For "a\nb\n" the passes
    // take start 0, length 1 and start 2, length 1; the search from 4 then finds nothing and ends
    // the loop. Text after a last newline would be dropped, but every generated line ends in one.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(std::string_view(text).substr(start, end - start));
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMillisecond);

void BM_GetText(benchmark::State& state) {
  platform::Console::SetEcho(false);
  const bool placeholders = state.range(0) != 0;
  Localization::SetTextTableLookup([](const std::string&) {
    return std::optional<std::string>("plain=A plain line of display text without any placeholder\n"
                                      "two=Hello {$playername}, you have {count} new letters waiting\n");
  });
  auto table = Localization::Instance();
  table->Init();
  table->LoadFile("t");
  // Argument 0 picks the line without placeholders, 1 the line with two. The key is built ahead of
  // the loop to keep its construction out of the figure.
  const std::string key = placeholders ? "two" : "plain";
  for (auto _ : state) benchmark::DoNotOptimize(table->GetText(key));
}
BENCHMARK(BM_GetText)->Arg(0)->Arg(1)->ArgName("placeholders");

void BM_PlainMapLookupCopy(benchmark::State& state) {
  std::unordered_map<std::string, std::string> map = {
      {"plain", "A plain line of display text without any placeholder"}};
  const std::string key = "plain";
  // The result of find is dereferenced unchecked, which holds because the map was built with this
  // key. The explicit std::string makes the lookup pay for a copy of the value.
  for (auto _ : state) benchmark::DoNotOptimize(std::string(map.find(key)->second));
}
BENCHMARK(BM_PlainMapLookupCopy);

}  // namespace
}  // namespace fv

BENCHMARK_MAIN();

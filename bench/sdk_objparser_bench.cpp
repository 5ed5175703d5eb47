// ObjParser round trips (object to text and back) of a 50-member object and of a list of
// about 1 MB of text, side by side with the same records through nlohmann-json's own
// conversions (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE), the peer.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk_core/types/obj_parser.h"

namespace bench {

// Converts the same C++ objects to JSON text and back through two libraries, so that the figures
// differ by library and not by data. Each record type is described twice, once by a
// `JsonMembersOf` overload for ObjParser and once by the nlohmann macro, and the two descriptions
// have to name the same members. The wide record (17 ints, 16 doubles, 17 strings) stresses member
// lookup, the long list stresses volume. Input is built before the timed loop, and each iteration
// times both directions together.
struct Wide {
  int i0{};
  int i1{};
  int i2{};
  int i3{};
  int i4{};
  int i5{};
  int i6{};
  int i7{};
  int i8{};
  int i9{};
  int i10{};
  int i11{};
  int i12{};
  int i13{};
  int i14{};
  int i15{};
  int i16{};
  double d0{};
  double d1{};
  double d2{};
  double d3{};
  double d4{};
  double d5{};
  double d6{};
  double d7{};
  double d8{};
  double d9{};
  double d10{};
  double d11{};
  double d12{};
  double d13{};
  double d14{};
  double d15{};
  std::string s0{};
  std::string s1{};
  std::string s2{};
  std::string s3{};
  std::string s4{};
  std::string s5{};
  std::string s6{};
  std::string s7{};
  std::string s8{};
  std::string s9{};
  std::string s10{};
  std::string s11{};
  std::string s12{};
  std::string s13{};
  std::string s14{};
  std::string s15{};
  std::string s16{};
};
// The argument carries no data: `std::type_identity<Wide>` only selects the overload by type.
// Because `Wide` is its template argument, argument-dependent lookup also searches this namespace,
// so the overload has to stay beside the struct.
constexpr auto JsonMembersOf(std::type_identity<Wide>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(
      JsonField("i0", &Wide::i0),
      JsonField("i1", &Wide::i1),
      JsonField("i2", &Wide::i2),
      JsonField("i3", &Wide::i3),
      JsonField("i4", &Wide::i4),
      JsonField("i5", &Wide::i5),
      JsonField("i6", &Wide::i6),
      JsonField("i7", &Wide::i7),
      JsonField("i8", &Wide::i8),
      JsonField("i9", &Wide::i9),
      JsonField("i10", &Wide::i10),
      JsonField("i11", &Wide::i11),
      JsonField("i12", &Wide::i12),
      JsonField("i13", &Wide::i13),
      JsonField("i14", &Wide::i14),
      JsonField("i15", &Wide::i15),
      JsonField("i16", &Wide::i16),
      JsonField("d0", &Wide::d0),
      JsonField("d1", &Wide::d1),
      JsonField("d2", &Wide::d2),
      JsonField("d3", &Wide::d3),
      JsonField("d4", &Wide::d4),
      JsonField("d5", &Wide::d5),
      JsonField("d6", &Wide::d6),
      JsonField("d7", &Wide::d7),
      JsonField("d8", &Wide::d8),
      JsonField("d9", &Wide::d9),
      JsonField("d10", &Wide::d10),
      JsonField("d11", &Wide::d11),
      JsonField("d12", &Wide::d12),
      JsonField("d13", &Wide::d13),
      JsonField("d14", &Wide::d14),
      JsonField("d15", &Wide::d15),
      JsonField("s0", &Wide::s0),
      JsonField("s1", &Wide::s1),
      JsonField("s2", &Wide::s2),
      JsonField("s3", &Wide::s3),
      JsonField("s4", &Wide::s4),
      JsonField("s5", &Wide::s5),
      JsonField("s6", &Wide::s6),
      JsonField("s7", &Wide::s7),
      JsonField("s8", &Wide::s8),
      JsonField("s9", &Wide::s9),
      JsonField("s10", &Wide::s10),
      JsonField("s11", &Wide::s11),
      JsonField("s12", &Wide::s12),
      JsonField("s13", &Wide::s13),
      JsonField("s14", &Wide::s14),
      JsonField("s15", &Wide::s15),
      JsonField("s16", &Wide::s16));
}
// Generates `to_json` and `from_json`, which nlohmann finds by argument-dependent lookup, so this
// too belongs in the namespace of `Wide`. The generated reader throws when a listed key is absent.
// A member added to the struct must be added here and in `JsonMembersOf`, or the two sides no
// longer do equal work.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Wide, i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13, i14, i15, i16, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16)

struct Item {
  // The macro turns these identifiers into the JSON keys, while `JsonMembersOf` spells them as
  // strings: after a rename the strings must follow, or the two texts use different keys.
  std::string Name;
  int Count = 0;
  double Score = 0;
  bool Active = false;
};
constexpr auto JsonMembersOf(std::type_identity<Item>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("Name", &Item::Name), JsonField("Count", &Item::Count),
                                   JsonField("Score", &Item::Score), JsonField("Active", &Item::Active));
}
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Item, Name, Count, Score, Active)

Wide MakeWide() {
  // Values follow the member's position n, counted from 0 through the whole struct: ints are n ×
  // 7919 (i16 = 126704), doubles (n + 0.25) / 3, strings contain n. Every third double is short
  // (d0 = 5.75, d3 = 6.75), but the others, such as d1 = 6.08333..., need many digits, so number
  // formatting gets real work.
  Wide w;
  w.i0 = 0;
  w.i1 = 7919;
  w.i2 = 15838;
  w.i3 = 23757;
  w.i4 = 31676;
  w.i5 = 39595;
  w.i6 = 47514;
  w.i7 = 55433;
  w.i8 = 63352;
  w.i9 = 71271;
  w.i10 = 79190;
  w.i11 = 87109;
  w.i12 = 95028;
  w.i13 = 102947;
  w.i14 = 110866;
  w.i15 = 118785;
  w.i16 = 126704;
  w.d0 = 17.25 / 3.0;
  w.d1 = 18.25 / 3.0;
  w.d2 = 19.25 / 3.0;
  w.d3 = 20.25 / 3.0;
  w.d4 = 21.25 / 3.0;
  w.d5 = 22.25 / 3.0;
  w.d6 = 23.25 / 3.0;
  w.d7 = 24.25 / 3.0;
  w.d8 = 25.25 / 3.0;
  w.d9 = 26.25 / 3.0;
  w.d10 = 27.25 / 3.0;
  w.d11 = 28.25 / 3.0;
  w.d12 = 29.25 / 3.0;
  w.d13 = 30.25 / 3.0;
  w.d14 = 31.25 / 3.0;
  w.d15 = 32.25 / 3.0;
  w.s0 = "value 33 with some text";
  w.s1 = "value 34 with some text";
  w.s2 = "value 35 with some text";
  w.s3 = "value 36 with some text";
  w.s4 = "value 37 with some text";
  w.s5 = "value 38 with some text";
  w.s6 = "value 39 with some text";
  w.s7 = "value 40 with some text";
  w.s8 = "value 41 with some text";
  w.s9 = "value 42 with some text";
  w.s10 = "value 43 with some text";
  w.s11 = "value 44 with some text";
  w.s12 = "value 45 with some text";
  w.s13 = "value 46 with some text";
  w.s14 = "value 47 with some text";
  w.s15 = "value 48 with some text";
  w.s16 = "value 49 with some text";
  return w;
}

// About 1 MB of JSON text.
std::vector<Item> MakeList() {
  std::vector<Item> list;
  // A row takes about 85 bytes of compact text, so 12,500 rows give roughly 1.06 MB. Row 12345,
  // for example, has Score 12345 / 7.0 = 1763.571428... and Active false, as its index is odd.
  for (int i = 0; i < 12500; ++i) list.push_back({"item number " + std::to_string(i), i, i / 7.0, i % 2 == 0});
  return list;
}

using fv::QNSDK::Plugin::ObjParser;

void BM_ObjParser_Wide(benchmark::State& state) {
  const Wide w = MakeWide();
  for (auto _ : state) {
    const std::string text = ObjParser::ToJson(w);
    benchmark::DoNotOptimize(ObjParser::ParseObj<Wide>(text));
  }
}
BENCHMARK(BM_ObjParser_Wide)->Unit(benchmark::kMicrosecond);

void BM_Nlohmann_Wide(benchmark::State& state) {
  const Wide w = MakeWide();
  for (auto _ : state) {
    // Builds a complete `json` tree and then prints it without whitespace; the parse below builds
    // a second tree before `get` fills the struct. Both trees are part of the measured cost.
    const std::string text = nlohmann::json(w).dump();
    benchmark::DoNotOptimize(nlohmann::json::parse(text).get<Wide>());
  }
}
BENCHMARK(BM_Nlohmann_Wide)->Unit(benchmark::kMicrosecond);

void BM_ObjParser_List1MB(benchmark::State& state) {
  const std::vector<Item> list = MakeList();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = ObjParser::ToJson(list);
    // The list never changes, so each iteration yields the same size and keeping the last one is
    // enough for the counters after the loop.
    bytes = text.size();
    benchmark::DoNotOptimize(ObjParser::ParseObj<std::vector<Item>>(text));
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ObjParser_List1MB)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_List1MB(benchmark::State& state) {
  const std::vector<Item> list = MakeList();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = nlohmann::json(list).dump();
    bytes = text.size();
    benchmark::DoNotOptimize(nlohmann::json::parse(text).get<std::vector<Item>>());
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
  // The text is counted once per iteration although it is both written and read, so the rate is
  // that of a full round trip. The ObjParser run counts the same way, which keeps the two rates
  // comparable.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Nlohmann_List1MB)->Unit(benchmark::kMillisecond);

}  // namespace bench

// Defines `main`, so it has to stand outside the namespace.
BENCHMARK_MAIN();

// Analytics event texts: `QNEvent::ToJson` of a fully set login event with 10 custom
// parameters, and `Util::dic2json` of a 20-entry map, each beside the JSON object mapper
// writing an equally described record and map (the limit).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/serialization/json_object_mapper.h"
#include "platform_services/bi/bi_sdk.h"
#include "platform_services/bi/events.h"

namespace bench {

using Quillon::SDK::BI::LoginEvent;

// The login event's fields as a plain record, with its custom parameters as a map.
struct LoginRecord {
  // The declaration order matters: BM_MapperRecordLimit fills this aggregate by position, so
  // swapping two members of one type would compile and silently swap their values.
  std::optional<std::int64_t> InTime, OutTime;
  std::optional<std::string> UserName, Channel, Type;
  std::optional<int> StarNum, CoinNum, DiamondNum;
  std::optional<std::string> UserLevel, TopLevelId;
  std::map<std::string, std::string> Params;
};

// The parameter is a bare type tag, so the member list can be had without a record object. Keeping
// the function in the record's namespace lets argument-dependent lookup find it through the tag's
// template argument.
constexpr auto JsonMembersOf(std::type_identity<LoginRecord>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(
      JsonField("intime", &LoginRecord::InTime), JsonField("outtime", &LoginRecord::OutTime),
      JsonField("username", &LoginRecord::UserName), JsonField("channel", &LoginRecord::Channel),
      JsonField("type", &LoginRecord::Type), JsonField("starnum", &LoginRecord::StarNum),
      JsonField("coinnum", &LoginRecord::CoinNum), JsonField("diamondnum", &LoginRecord::DiamondNum),
      JsonField("userlevel", &LoginRecord::UserLevel), JsonField("toplevelid", &LoginRecord::TopLevelId),
      JsonField("params", &LoginRecord::Params));
}

std::string Key(int i) { return "param_" + std::to_string(i); }
std::string Value(int i) { return "value number " + std::to_string(i); }

void BM_EventToJson(benchmark::State& state) {
  // The event is built once, ahead of the loop, so the figure covers ToJson and not the builder or
  // the parameter strings.
  auto builder = LoginEvent::Builder();
  builder->InTime(1700000000).OutTime(1700003600).UserName("player one").Channel("guest").Type("normal");
  builder->StarNum(12).CoinNum(3400).DiamondNum(56).UserLevel("17").TopLevelId("level_9");
  for (int i = 0; i < 10; ++i) builder->AddCustomParam(Key(i), Value(i));
  auto event = builder->Build();
  for (auto _ : state) benchmark::DoNotOptimize(event->ToJson());
}
BENCHMARK(BM_EventToJson);

void BM_MapperRecordLimit(benchmark::State& state) {
  // Same values as the event in BM_EventToJson, in member order; the closing {} leaves Params
  // empty for the loop below, which adds the same ten keys and values.
  LoginRecord r{1700000000, 1700003600, "player one", "guest", "normal", 12, 3400, 56, "17", "level_9", {}};
  for (int i = 0; i < 10; ++i) r.Params[Key(i)] = Value(i);
  for (auto _ : state) benchmark::DoNotOptimize(fv::platform::JsonObjectMapper::WriteText(r));
}
BENCHMARK(BM_MapperRecordLimit);

void BM_Dic2Json(benchmark::State& state) {
  fv::services::ValueDictionary map;
  // Odd indices hold numbers and even ones texts, ten of both: 3 gives "param_3" with 3000, 4
  // gives "param_4" with "value number 4".
  for (int i = 0; i < 20; ++i) map.Set(Key(i), i % 2 ? fv::services::BoxedValue(i * 1000) : fv::services::BoxedValue(Value(i)));
  for (auto _ : state) benchmark::DoNotOptimize(Quillon::SDK::BI::Util::dic2json(&map));
}
BENCHMARK(BM_Dic2Json);

// A std::map has one value type, so the mixed entries of BM_Dic2Json are split over two maps here,
// and the mapper is given them under two member names.
struct TwentyEntries {
  std::map<std::string, std::string> texts;
  std::map<std::string, int> numbers;
};
constexpr auto JsonMembersOf(std::type_identity<TwentyEntries>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("texts", &TwentyEntries::texts),
                                   JsonField("numbers", &TwentyEntries::numbers));
}

void BM_MapperMapLimit(benchmark::State& state) {
  TwentyEntries m;
  for (int i = 0; i < 20; ++i) {
    // The parity test matches the one in BM_Dic2Json, so both benchmarks write the same twenty
    // keys and values; change them together or the comparison no longer holds.
    if (i % 2) m.numbers[Key(i)] = i * 1000;
    else m.texts[Key(i)] = Value(i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(fv::platform::JsonObjectMapper::WriteText(m));
}
BENCHMARK(BM_MapperMapLimit);

}  // namespace bench

BENCHMARK_MAIN();

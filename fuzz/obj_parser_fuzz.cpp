// The SDK's JSON mappers over arbitrary text (stored preferences and settings assets are
// outside input): neither crashes nor reads out of bounds, every failure is a thrown error
// (ObjParser) or a reported problem (the engine mapper), and whatever reads writes a text
// that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/types/obj_parser.h"

namespace fuzz_records {

enum class Kind : std::int16_t { A = 0, B = 1 };

struct Leaf {
  std::string name;
  std::int16_t small = 0;
  Kind kind = Kind::A;
};
constexpr auto JsonMembersOf(std::type_identity<Leaf>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("name", &Leaf::name), JsonField("small", &Leaf::small),
                                   JsonField("kind", &Leaf::kind));
}

struct Record {
  bool flag = false;
  int count = 0;
  std::int64_t big = 0;
  float ratio = 0;
  double precise = 0;
  std::string text;
  std::vector<Leaf> leaves;
  std::map<std::string, std::vector<int>> lists;
  std::optional<Leaf> maybe;
  fv::platform::Vector3 at;
};
constexpr auto JsonMembersOf(std::type_identity<Record>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("flag", &Record::flag), JsonField("count", &Record::count),
                                   JsonField("big", &Record::big), JsonField("ratio", &Record::ratio),
                                   JsonField("precise", &Record::precise), JsonField("text", &Record::text),
                                   JsonField("leaves", &Record::leaves), JsonField("lists", &Record::lists),
                                   JsonField("maybe", &Record::maybe), JsonField("at", &Record::at));
}

// ObjParser's own extra: dates.
struct Dated {
  Record record;
  fv::QNSDK::Plugin::DateTime when;
  std::map<int, std::string> byId;
};
constexpr auto JsonMembersOf(std::type_identity<Dated>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("record", &Dated::record), JsonField("when", &Dated::when),
                                   JsonField("byId", &Dated::byId));
}

}  // namespace fuzz_records

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fv::QNSDK::Plugin::ObjParser;
  using fv::platform::JsonObjectMapper;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  fuzz_records::Record record;
  std::string error;
  if (JsonObjectMapper::ReadText(text, record, error)) {
    const std::string written = JsonObjectMapper::WriteText(record);
    fuzz_records::Record again;
    if (!JsonObjectMapper::ReadText(written, again, error)) std::abort();
    if (JsonObjectMapper::WriteText(again) != written) std::abort();
  }

  std::optional<fuzz_records::Dated> dated;
  try {
    dated = ObjParser::ParseObj<fuzz_records::Dated>(text);
  } catch (const std::exception&) {
    return 0;  // a refused value: the documented failure
  }
  if (!dated) return 0;
  const std::string written = ObjParser::ToJson(*dated);
  std::optional<fuzz_records::Dated> again;
  try {
    again = ObjParser::ParseObj<fuzz_records::Dated>(written);
  } catch (const std::exception&) {
    std::abort();  // what it wrote must read
  }
  if (!again || ObjParser::ToJson(*again) != written) std::abort();
  return 0;
}

#pragma once
// The "pb" module's type database: messages, enums and fields read from descriptor sets,
// kept as the codec wants them (fields by number and by name, names interned as Lua
// strings). Types are keyed by their full name with the leading dot (".pkg.Msg").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fv::platform::pb {

// FieldDescriptorProto::Type numbers.
enum Kind : uint8_t {
  kDouble = 1, kFloat = 2, kInt64 = 3, kUInt64 = 4, kInt32 = 5, kFixed64 = 6, kFixed32 = 7, kBool = 8,
  kString = 9, kGroup = 10, kMessage = 11, kBytes = 12, kUInt32 = 13, kEnum = 14, kSFixed32 = 15,
  kSFixed64 = 16, kSInt32 = 17, kSInt64 = 18,
  kUnresolved = 0,  // a type name without a type: message or enum, known once resolved
};

constexpr uint32_t kMaxFieldNumber = (1u << 29) - 1;

struct PbType;
struct PbEnum;

struct PbField {
  std::string name;
  std::string typeName;  // message or enum fields: the full name, with the leading dot
  uint32_t number = 0;
  Kind kind = kUnresolved;
  bool repeated = false;
  bool packed = false;
  bool explicitPacked = false;  // [packed = ...] given
  bool proto3Optional = false;
  bool hasDefault = false;
  bool utf8 = false;
  bool extension = false;  // a proto3 string: UTF-8 both ways
  int oneof = -1;    // index into the owner's oneofs
  int nameSlot = 0;  // the name's slot in the state's table of interned strings
  int index = 0;     // declaration position in the owner
  std::string defaultText;  // as in the descriptor (bytes C-escaped)
  // Parsed default, when hasDefault.
  int64_t defInt = 0;
  uint64_t defUInt = 0;
  double defDouble = 0;
  bool defBool = false;
  std::string defString;

  // Resolved on use against the state's generation (types may load late or be cleared).
  uint64_t generation = 0;
  const PbType* message = nullptr;
  const PbEnum* enumType = nullptr;
  bool isMap = false;
  uint32_t sizeHint = 0;  // elements of the last list of this field decoded
};

struct PbOneof {
  std::string name;
  int nameSlot = 0;
  bool synthetic = false;  // the one-member oneof of a proto3 `optional` field
  std::vector<int> members;  // field indexes
};

struct PbEnumValue {
  std::string name;
  int32_t number = 0;
  int nameSlot = 0;
};

struct PbEnum {
  std::string fullName;  // with the leading dot
  std::string basename;
  std::vector<PbEnumValue> values;
  std::unordered_map<std::string_view, int32_t> byName;
  std::unordered_map<int32_t, int> byNumber;  // -> values index (first alias wins)
  int decodeHook = 0;  // slots in the state's reference table, 0 when none
  int encodeHook = 0;

  const PbEnumValue* Find(int32_t number) const {
    const auto it = byNumber.find(number);
    return it == byNumber.end() ? nullptr : &values[static_cast<size_t>(it->second)];
  }
};

struct PbType {
  std::string fullName;
  std::string basename;
  bool proto3 = false;
  bool mapEntry = false;
  std::vector<std::unique_ptr<PbField>> fields;  // declaration order; extensions after
  std::vector<const PbField*> byNumber;          // sorted by number
  std::vector<int32_t> dense;                    // number -> field index + 1 (small numbers)
  std::unordered_map<uint32_t, const PbField*> sparse;
  std::unordered_map<std::string_view, const PbField*> byName;
  std::vector<PbOneof> oneofs;
  int decodeHook = 0;
  int encodeHook = 0;
  int defaultsRef = 0;  // the pb.defaults table, once made or set

  const PbField* Find(uint32_t number) const {
    if (number < dense.size()) {
      const int32_t i = dense[number];
      return i ? fields[static_cast<size_t>(i - 1)].get() : nullptr;
    }
    if (sparse.empty()) return nullptr;
    const auto it = sparse.find(number);
    return it == sparse.end() ? nullptr : it->second;
  }
  const PbField* Find(std::string_view name) const {
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  }
  // Rebuilds byNumber, dense, sparse and byName after fields change.
  void Index();
};

}  // namespace fv::platform::pb

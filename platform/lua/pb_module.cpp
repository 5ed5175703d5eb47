// The "pb" Lua module: protocol buffers for scripts, with the API of the public Lua module
// of that name (see docs/scripting.md for the few places where ours raises instead).
//
// Descriptor sets are read with libprotobuf's own FileDescriptorSet parser and kept as a
// type database of our own (pb_schema.h): types can be replaced or cleared one at a time,
// as scripts expect. Encoding and decoding read and write the wire format straight from and
// onto the Lua stack, with the database as the schema only: no messages are built.
#include "platform/lua/module_files.h"
#include "platform/lua/native_modules.h"
#include "platform/lua/pb_schema.h"
#include "platform/lua/pb_wire.h"
#include "platform/lua/utf8_validate.h"

#include <lauxlib.h>
#include <lua.h>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/strutil.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fv::platform::pb {

// Rebuilds the lookup tables from `fields`, so it has to run again whenever a field is added: the
// loader calls it after parsing a message and again for an extension attached in Commit. It also
// assigns f->index, the position that oneof member lists and the decoder's seen bits refer to.
// Appending a field keeps the earlier positions, so those member lists stay valid.
void PbType::Index() {
  byNumber.clear();
  dense.clear();
  sparse.clear();
  byName.clear();
  uint32_t maxNumber = 0;
  for (const auto& f : fields) maxNumber = std::max(maxNumber, f->number);
  // Small numbers are looked up in a flat array and larger ones in a map, so a single field
  // numbered 500000 does not cost an array of that size. Fields numbered 1 and 5 give an array of
  // 6 entries.
  const bool useDense = maxNumber < 4096;
  if (useDense) dense.assign(maxNumber + 1, 0);
  for (size_t i = 0; i < fields.size(); ++i) {
    PbField* f = fields[i].get();
    f->index = static_cast<int>(i);
    // The first declaration of a number or name wins over later duplicates.
    if (useDense) {
      if (!dense[f->number]) {
        // Stored as position plus one because 0 marks an unused number: the first field (i = 0) is
        // written as 1.
        dense[f->number] = static_cast<int32_t>(i + 1);
        byNumber.push_back(f);
      }
    } else if (sparse.emplace(f->number, f).second) {
      byNumber.push_back(f);
    }
    byName.emplace(f->name, f);
  }
  // Encode writes in this order, and pb.pack and pb.unpack match their positional values to it.
  std::sort(byNumber.begin(), byNumber.end(), [](const PbField* a, const PbField* b) { return a->number < b->number; });
}

}  // namespace fv::platform::pb

namespace {

using namespace fv::platform::pb;
namespace gp = google::protobuf;

// Deepest nesting of messages (and groups) that encode and decode follow. A table that
// contains itself stops here on encode.
constexpr int kMaxDepth = 100;

constexpr const char* kStateMetatable = "pb.State";
constexpr const char* kHolderMetatable = "fv.pb.Holder";

// How a decoded message gets the scalar fields missing from the wire. Auto copies defaults into
// proto3 messages alone, Copy does so for proto2 as well, None leaves the fields out, and
// Metatable puts one shared defaults table behind the message through __index. The defaultArray
// and defaultMessage options add to this separately.
enum class DefaultsMode { Auto, None, Copy, Metatable };
// How 64-bit values reach scripts. Number gives a plain Lua integer. String and Hex give text
// starting with '#' for values outside 0..4294967295, which ParseHashInteger reads back on encode.
enum class Int64Mode { Number, String, Hex };

// Settings of one state, changed through pb.option. A Codec points at them instead of copying
// them, so an option changed inside a hook takes effect for the rest of the running call.
struct Options {
  bool enumAsValue = false;
  Int64Mode int64 = Int64Mode::Number;
  DefaultsMode defaults = DefaultsMode::Auto;
  // Setting a hook does not make it run: decode hooks wait for this switch and encode hooks for
  // the next one.
  bool hooks = false;
  bool encodeHooks = false;
  bool encodeDefaults = false;
  bool defaultArray = false;
  bool defaultMessage = false;
};

// An extension field waiting for the message it extends. It may be loaded before that message, so
// it is kept with the extendee's dotted name until a Commit finds the type.
struct PendingExtension {
  std::string extendee;
  std::unique_ptr<PbField> field;
};

// One type database (a "pb.State"). Its userdata has two user values: the table of
// interned name strings and the table of references (hooks, defaults, metatables).
struct PbState {
  // Both maps own their entries and are keyed by the full name with its leading dot, as TypeKey
  // builds it. Fields hold raw pointers into them, which is why `generation` has to change with a
  // load or a clear.
  std::unordered_map<std::string, std::unique_ptr<PbType>> types;
  std::unordered_map<std::string, std::unique_ptr<PbEnum>> enums;
  std::vector<std::string> order;  // type names in load order (may name cleared types)
  // Maps a name to its place in the interned-name table. Slots count up from 1, and equal names
  // share one.
  std::unordered_map<std::string, int> nameSlots;
  std::vector<PendingExtension> pending;
  int nextName = 0;
  int nextRef = 3;  // 1 and 2: the "*array" and "*map" metatables
  bool arrayMeta = false;
  bool mapMeta = false;
  // A field whose own generation differs from this one looks its type up again on next use, so
  // replacing or clearing a type needs no walk over all fields.
  uint64_t generation = 1;
  Options options;
  int busy = 0;  // encodes and decodes running (hooks may call back into the module)
  size_t lastEncodeSize = 256;
};

// The module's link to its current state; this userdata is upvalue 1 of the module's functions.
// `current` is a raw pointer for quick access, while user value 1 of the userdata holds the state
// itself and keeps it from being collected. The two must change together.
struct Holder {
  PbState* current = nullptr;
};

constexpr int kArrayMetaRef = 1;
constexpr int kMapMetaRef = 2;

// Runs the destructor by hand because the object was placed in memory that Lua allocated and will
// free itself.
int StateGc(lua_State* L) {
  auto* s = static_cast<PbState*>(luaL_checkudata(L, 1, kStateMetatable));
  s->~PbState();
  return 0;
}

int StateToString(lua_State* L) {
  lua_pushfstring(L, "pb.State: %p", lua_touserdata(L, 1));
  return 1;
}

// Pushes a new state userdata.
PbState* NewState(lua_State* L) {
  // The two user values belong to this userdata, so a name or reference slot number taken from one
  // state means nothing in another.
  void* memory = lua_newuserdatauv(L, sizeof(PbState), 2);
  auto* s = new (memory) PbState();
  // luaL_newmetatable returns 0 when the name is already registered, so the metamethods are filled
  // in once per Lua state and later states reuse them.
  if (luaL_newmetatable(L, kStateMetatable)) {
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, StateToString);
    lua_setfield(L, -2, "__tostring");
  }
  lua_setmetatable(L, -2);
  lua_newtable(L);
  lua_setiuservalue(L, -2, 1);
  lua_newtable(L);
  lua_setiuservalue(L, -2, 2);
  return s;
}

// Everything a call needs: the state and, at fixed stack slots, its two tables.
struct Ctx {
  lua_State* L;
  PbState* S;
  // Absolute stack indices, so they stay right while values are pushed above them. They hold just
  // for the C function call whose Open made them.
  int names;
  int refs;
};

// Pushes the current state's name and reference tables (making a state when there is none).
Ctx Open(lua_State* L) {
  // Optional arguments have to be counted or tested before this call, because the tables it leaves
  // on the stack could be taken for them. After Open in pb.encode(type, table), for example, index
  // 3 holds the names table.
  auto* holder = static_cast<Holder*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!holder->current) {
    holder->current = NewState(L);
    lua_setiuservalue(L, lua_upvalueindex(1), 1);
  }
  luaL_checkstack(L, 8, "pb");
  lua_getiuservalue(L, lua_upvalueindex(1), 1);
  lua_getiuservalue(L, -1, 1);
  lua_getiuservalue(L, -2, 2);
  // Drops the state userdata from under the two tables. The holder's user value still keeps it
  // alive.
  lua_remove(L, -3);
  const int top = lua_gettop(L);
  return Ctx{L, holder->current, top - 1, top};
}

// Counts a running encode or decode for the length of its scope. Lua is linked as C++, so an error
// raised in a hook unwinds as an exception and the destructor still lowers the count; a missed
// decrement would block pb.load and pb.clear for good. It is a count and not a flag because a hook
// may itself call pb.encode or pb.decode.
class BusyGuard {
 public:
  explicit BusyGuard(PbState* s) : s_(s) { ++s_->busy; }
  ~BusyGuard() { --s_->busy; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  PbState* s_;
};

// A running codec holds raw PbType and PbField pointers, and loading or clearing types would free
// objects it is still using. A hook that calls pb.load therefore gets an error here.
void CheckNotBusy(Ctx& c, const char* what) {
  if (c.S->busy) luaL_error(c.L, "%s: cannot change types while pb.encode or pb.decode runs (inside a hook)", what);
}

// Gives a name a lasting slot in the names table, so that decoding can push the ready-made Lua
// string by number instead of building it from C++ text for each field it meets.
int Intern(Ctx& c, const std::string& name) {
  auto [it, added] = c.S->nameSlots.emplace(name, 0);
  if (added) {
    it->second = ++c.S->nextName;
    lua_pushlstring(c.L, name.data(), name.size());
    lua_rawseti(c.L, c.names, it->second);
  }
  return it->second;
}

// Keeps a Lua value alive under a new number in the references table. Types store that number,
// with 0 meaning that nothing is set, which works because new slots start at 3.
int NewRef(Ctx& c, int valueIndex) {
  const int slot = c.S->nextRef++;
  lua_pushvalue(c.L, valueIndex);
  lua_rawseti(c.L, c.refs, slot);
  return slot;
}

// ".pkg.Msg" for "pkg.Msg" or ".pkg.Msg".
std::string TypeKey(const char* name, size_t length) {
  std::string key;
  key.reserve(length + 1);
  if (length == 0 || name[0] != '.') key.push_back('.');
  key.append(name, length);
  return key;
}

// Raises for an argument that is not a string, but gives nullptr for an unknown name. The pointer
// is good until the type is replaced or cleared, so it must not be kept across calls.
const PbType* FindType(Ctx& c, int index) {
  size_t length = 0;
  const char* name = luaL_checklstring(c.L, index, &length);
  const auto it = c.S->types.find(TypeKey(name, length));
  return it == c.S->types.end() ? nullptr : it->second.get();
}

// luaL_error does not return, so callers can use the result without a null test.
const PbType* CheckType(Ctx& c, int index) {
  const PbType* t = FindType(c, index);
  if (!t) luaL_error(c.L, "type '%s' does not exist", lua_tostring(c.L, index));
  return t;
}

const PbEnum* FindEnum(Ctx& c, int index) {
  size_t length = 0;
  const char* name = luaL_checklstring(c.L, index, &length);
  const auto it = c.S->enums.find(TypeKey(name, length));
  return it == c.S->enums.end() ? nullptr : it->second.get();
}

// Points `f` at its message or enum type as the database now stands.
void Resolve(const PbState& s, PbField* f) {
  // Stamped before the search, so a name that is still unknown is not looked for again until the
  // next load or clear changes the generation.
  f->generation = s.generation;
  f->message = nullptr;
  f->enumType = nullptr;
  f->isMap = false;
  if (f->typeName.empty()) return;
  // A field declared without a kind is tried as a message first and as an enum second, and the
  // kind found is kept from then on.
  if (f->kind == kMessage || f->kind == kGroup || f->kind == kUnresolved) {
    const auto it = s.types.find(f->typeName);
    if (it != s.types.end()) {
      f->message = it->second.get();
      if (f->kind == kUnresolved) f->kind = kMessage;
      // A map is a repeated message whose type is marked as a map entry, so this can be told just
      // when the entry type has been found.
      f->isMap = f->repeated && f->kind == kMessage && f->message->mapEntry;
      return;
    }
  }
  if (f->kind == kEnum || f->kind == kUnresolved) {
    const auto it = s.enums.find(f->typeName);
    if (it != s.enums.end()) {
      f->enumType = it->second.get();
      f->kind = kEnum;
    }
  }
}

// Links fields to their types on first use instead of at load, so files can arrive in any order.
// Go through here before reading message, enumType or isMap, and before trusting the kind: the
// stored pointers may refer to a type that is gone. The const_cast is there to refresh this cached
// link.
inline const PbField* Resolved(const PbState& s, const PbField* f) {
  if (f->generation != s.generation) Resolve(s, const_cast<PbField*>(f));
  return f;
}

const char* KindName(Kind k) {
  switch (k) {
    case kDouble: return "double";
    case kFloat: return "float";
    case kInt64: return "int64";
    case kUInt64: return "uint64";
    case kInt32: return "int32";
    case kFixed64: return "fixed64";
    case kFixed32: return "fixed32";
    case kBool: return "bool";
    case kString: return "string";
    case kGroup: return "group";
    case kMessage: return "message";
    case kBytes: return "bytes";
    case kUInt32: return "uint32";
    case kEnum: return "enum";
    case kSFixed32: return "sfixed32";
    case kSFixed64: return "sfixed64";
    case kSInt32: return "sint32";
    case kSInt64: return "sint64";
    case kUnresolved: break;
  }
  return "unknown";
}

// The wire type of a single, unpacked value. kUnresolved counts as length-delimited, as a message
// would; bools, enums and the varint integers fall to the default.
uint32_t WireOf(Kind k) {
  switch (k) {
    case kDouble:
    case kFixed64:
    case kSFixed64: return kWireFixed64;
    case kFloat:
    case kFixed32:
    case kSFixed32: return kWireFixed32;
    case kString:
    case kBytes:
    case kMessage:
    case kUnresolved: return kWireBytes;
    case kGroup: return kWireStartGroup;
    default: return kWireVarint;
  }
}

// Packed values follow one another without tags, so this is limited to kinds whose end can be told
// from the wire type alone. A field of unknown kind does not qualify, since it may turn out to be
// a message.
bool Packable(Kind k) { return k != kString && k != kBytes && k != kMessage && k != kGroup && k != kUnresolved; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// "#" integers

bool fv::platform::pb::ParseHashInteger(const char* s, size_t n, uint64_t* bits, bool* negative) {
  // Accepts an optional '#', an optional sign, then decimal or 0x digits, with no spaces and no
  // trailing text. The sign is reported apart from the bits because 64 bits alone cannot tell
  // "#-1" from "#18446744073709551615", and CheckInteger needs that for its range tests.
  size_t i = 0;
  if (i < n && s[i] == '#') ++i;
  *negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) *negative = s[i++] == '-';
  int base = 10;
  if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Rejects text with no digits left, such as "#", "#-" or "#0x".
  if (i == n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    int d;
    const char ch = s[i];
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else {
      return false;
    }
    // Tests for overflow before multiplying. With v = 1844674407370955161 in base 10, the digit 5
    // gives exactly the largest uint64 and passes; for the digit 6 the limit drops to
    // 1844674407370955160, so the text is refused.
    if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (*negative) {
    // The lowest int64 has magnitude 2^63, one more than the highest, so that much is let through.
    // The negation is done on unsigned bits, where it is defined for this value too: "#-5" becomes
    // ~5 + 1.
    if (v > (uint64_t{1} << 63)) return false;
    v = ~v + 1;
  }
  *bits = v;
  return true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Loading descriptor sets

struct Loader {
  // A load is parsed into these lists first and moved into the state by Commit, so a set that
  // fails half way leaves the loaded types as they were.
  Ctx& c;
  std::vector<std::unique_ptr<PbType>> types;
  std::vector<std::unique_ptr<PbEnum>> enums;
  std::vector<PendingExtension> extensions;
  std::string error;

  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // An empty scope still yields the leading dot: "" and "Msg" give ".Msg", ".pkg" and "Msg" give
  // ".pkg.Msg". That is the form the type maps use as key.
  static std::string Join(const std::string& scope, const std::string& name) { return scope + "." + name; }

  // Descriptors carry defaults as text, and this turns them into values once, at load. Integers
  // run on to the common check at the end, while the other kinds return from their case.
  bool ParseDefault(PbField* f) {
    const std::string& d = f->defaultText;
    // strtoll and strtoull report overflow through errno and do not reset it on success, so an old
    // error would otherwise be taken for a bad default.
    errno = 0;
    char* end = nullptr;
    switch (f->kind) {
      case kInt32:
      case kInt64:
      case kSInt32:
      case kSInt64:
      case kSFixed32:
      case kSFixed64:
        f->defInt = std::strtoll(d.c_str(), &end, 0);
        break;
      case kUInt32:
      case kUInt64:
      case kFixed32:
      case kFixed64:
        f->defUInt = std::strtoull(d.c_str(), &end, 0);
        break;
      case kFloat:
      case kDouble:
        f->defDouble = std::strtod(d.c_str(), &end);
        if (d == "inf") f->defDouble = HUGE_VAL;
        if (d == "-inf") f->defDouble = -HUGE_VAL;
        if (d == "nan") f->defDouble = std::nan("");
        return true;
      case kBool:
        f->defBool = d == "true";
        return true;
      case kString:
        f->defString = d;
        return true;
      case kBytes:
        // Bytes defaults are C-escaped in a descriptor, unlike string defaults, so the text \001
        // stands for a single byte.
        gp::UnescapeCEscapeString(d, &f->defString);
        return true;
      default:
        return true;  // enums: by name, resolved on use
    }
    // Catches overflow, text without a number and text left over after the number, such as "12x".
    if (errno != 0 || end == d.c_str() || *end != '\0') return Fail("field '" + f->name + "': bad default '" + d + "'");
    return true;
  }

  // Names are Lua table keys and C strings: protoc never writes an empty one or one with a
  // NUL, and neither is accepted.
  bool Name(const std::string& name, const char* what) {
    if (name.empty() || name.find('\0') != std::string::npos) return Fail(std::string("bad ") + what + " name");
    return true;
  }

  // Fills `f` from its descriptor, except for the links to other types, which Resolve makes later.
  // Returns false with `error` set when something cannot be accepted.
  bool Field(const gp::FieldDescriptorProto& p, bool proto3, PbField* f) {
    if (!Name(p.name(), "field")) return false;
    f->name = p.name();
    // Number 0 is refused along with negative ones, as decode treats a tag with that number as
    // malformed.
    if (p.number() <= 0 || static_cast<uint32_t>(p.number()) > kMaxFieldNumber) {
      return Fail("field '" + p.name() + "': number " + std::to_string(p.number()) + " out of range");
    }
    f->number = static_cast<uint32_t>(p.number());
    // A descriptor may name a type without saying whether it is a message or an enum. Resolve
    // settles that once the type is loaded.
    f->kind = p.has_type() ? static_cast<Kind>(p.type()) : kUnresolved;
    f->typeName = p.type_name();
    if (!f->typeName.empty() && f->typeName[0] != '.') f->typeName.insert(0, ".");
    if ((f->kind == kMessage || f->kind == kEnum || f->kind == kGroup || f->kind == kUnresolved) && f->typeName.empty()) {
      return Fail("field '" + p.name() + "': no type name");
    }
    f->repeated = p.label() == gp::FieldDescriptorProto::LABEL_REPEATED;
    f->proto3Optional = p.proto3_optional();
    f->explicitPacked = p.options().has_packed();
    // proto3 packs repeated numbers unless the option says otherwise, while proto2 packs them on
    // request. The flag decides how encode writes; decode takes both forms.
    f->packed = f->repeated && (f->explicitPacked ? p.options().packed() : proto3) && Packable(f->kind);
    f->oneof = p.has_oneof_index() ? p.oneof_index() : -1;
    f->utf8 = proto3 && f->kind == kString;
    f->nameSlot = Intern(c, f->name);
    if (p.has_default_value()) {
      f->hasDefault = true;
      f->defaultText = p.default_value();
      if (!ParseDefault(f)) return false;
    }
    return true;
  }

  bool Enum(const gp::EnumDescriptorProto& p, const std::string& scope) {
    auto e = std::make_unique<PbEnum>();
    e->fullName = Join(scope, p.name());
    e->basename = p.name();
    e->values.reserve(static_cast<size_t>(p.value_size()));
    for (const auto& v : p.value()) {
      if (!Name(v.name(), "enum value")) return false;
      e->values.push_back({v.name(), v.number(), Intern(c, v.name())});
    }
    for (size_t i = 0; i < e->values.size(); ++i) {
      // byNumber holds the position in `values` and not the name, so a decoded number leads to the
      // whole entry, its interned slot included.
      e->byName.emplace(e->values[i].name, e->values[i].number);
      e->byNumber.emplace(e->values[i].number, static_cast<int>(i));
    }
    enums.push_back(std::move(e));
    return true;
  }

  bool Extensions(const google::protobuf::RepeatedPtrField<gp::FieldDescriptorProto>& list, bool proto3) {
    for (const auto& x : list) {
      PendingExtension pe;
      pe.extendee = x.extendee();
      if (!pe.extendee.empty() && pe.extendee[0] != '.') pe.extendee.insert(0, ".");
      pe.field = std::make_unique<PbField>();
      if (!Field(x, proto3, pe.field.get())) return false;
      // The extension joins another message, whose list of oneofs this index would not match.
      pe.field->oneof = -1;
      pe.field->extension = true;
      extensions.push_back(std::move(pe));
    }
    return true;
  }

  // Adds the message first and then its nested enums, messages and extensions under its full name.
  // All types end up in one flat list: Inner inside .pkg.Outer is stored as .pkg.Outer.Inner. The
  // depth limit bounds the recursion for deeply nested input.
  bool Message(const gp::DescriptorProto& p, const std::string& scope, bool proto3, int depth) {
    if (depth > kMaxDepth) return Fail("types nested deeper than " + std::to_string(kMaxDepth) + " levels");
    auto t = std::make_unique<PbType>();
    t->fullName = Join(scope, p.name());
    t->basename = p.name();
    t->proto3 = proto3;
    t->mapEntry = p.options().map_entry();
    for (const auto& o : p.oneof_decl()) {
      if (!Name(o.name(), "oneof")) return false;
      PbOneof oneof;
      oneof.name = o.name();
      oneof.nameSlot = Intern(c, o.name());
      t->oneofs.push_back(std::move(oneof));
    }
    for (const auto& fp : p.field()) {
      auto f = std::make_unique<PbField>();
      if (!Field(fp, proto3, f.get())) return Fail(t->fullName + ": " + error);
      // An index past the declared oneofs would make the member lists below, and later encode and
      // decode, read outside `oneofs`.
      if (f->oneof >= static_cast<int>(t->oneofs.size())) return Fail(t->fullName + "." + f->name + ": bad oneof index");
      t->fields.push_back(std::move(f));
    }
    // Has to run before the oneof lists are built, as it assigns f->index and fills byNumber.
    t->Index();
    for (const PbField* f : t->byNumber) {
      if (f->oneof >= 0) t->oneofs[static_cast<size_t>(f->oneof)].members.push_back(f->index);
    }
    for (PbOneof& o : t->oneofs) {
      // A proto3 `optional` field is described as the sole member of a oneof made up for it. The
      // flag tells such a oneof from a declared one.
      o.synthetic = o.members.size() == 1 && t->fields[static_cast<size_t>(o.members[0])]->proto3Optional;
    }
    // Copied because `t` is moved into `types` on the next line and cannot be read afterwards.
    const std::string inner = t->fullName;
    types.push_back(std::move(t));
    for (const auto& e : p.enum_type()) {
      if (!Enum(e, inner)) return false;
    }
    for (const auto& m : p.nested_type()) {
      if (!Message(m, inner, proto3, depth + 1)) return false;
    }
    return Extensions(p.extension(), proto3);
  }

  bool File(const gp::FileDescriptorProto& file) {
    // Any other syntax, an empty one included, is handled by the proto2 rules.
    const bool proto3 = file.syntax() == "proto3";
    const std::string scope = file.package().empty() ? std::string() : "." + file.package();
    for (const auto& e : file.enum_type()) {
      if (!Enum(e, scope)) return false;
    }
    for (const auto& m : file.message_type()) {
      if (!Message(m, scope, proto3, 0)) return false;
    }
    return Extensions(file.extension(), proto3);
  }

  // Everything parsed: replace types of the same names, then attach extensions whose
  // extendee is now known (the others wait for a later load).
  void Commit() {
    PbState& s = *c.S;
    for (auto& t : types) {
      std::string name = t->fullName;
      // A name already loaded as either kind keeps its place in the order when it is replaced.
      if (!s.types.count(name) && !s.enums.count(name)) s.order.push_back(name);
      // A name is a message or an enum, not both: the older meaning goes when the new one is of
      // the other kind.
      s.enums.erase(name);
      // The assignment destroys a replaced PbType together with the hook and defaults slots stored
      // in it, so scripts have to set those again after a reload.
      s.types[name] = std::move(t);
    }
    for (auto& e : enums) {
      std::string name = e->fullName;
      if (!s.types.count(name) && !s.enums.count(name)) s.order.push_back(name);
      s.types.erase(name);
      s.enums[name] = std::move(e);
    }
    // New extensions join those left from earlier loads and the whole list is tried again, since
    // this load may have brought the message they were waiting for.
    for (auto& x : extensions) s.pending.push_back(std::move(x));
    std::vector<PendingExtension> waiting;
    for (auto& x : s.pending) {
      const auto it = s.types.find(x.extendee);
      if (it == s.types.end()) {
        waiting.push_back(std::move(x));
        continue;
      }
      PbType* t = it->second.get();
      // An extension whose number or name is taken in the message is dropped, not kept waiting.
      // The loop moves on and the unique_ptr frees it with the old list.
      if (t->Find(x.field->number) || t->Find(x.field->name)) continue;  // already there
      t->fields.push_back(std::move(x.field));
      // The lookup tables do not know the added field until they are rebuilt, and the next
      // extension's duplicate test above relies on them.
      t->Index();
    }
    s.pending = std::move(waiting);
    // Links cached in fields may point at types that were just replaced and freed; the new number
    // makes Resolved look them up again.
    ++s.generation;
  }
};

// Loads a serialized FileDescriptorSet. Returns true, or false with the offset reached.
bool LoadSet(Ctx& c, const char* data, size_t size, size_t* offset, std::string* error) {
  gp::FileDescriptorSet set;
  *offset = size;
  // CodedInputStream takes its size as an int, so a larger one would be cut by the cast below.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    *offset = 0;
    *error = "descriptor set too large";
    return false;
  }
  gp::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(data), static_cast<int>(size));
  // Partial parsing does not insist on required fields. The second test catches a parse that
  // stopped at an end-group tag instead of the end of the data.
  if (!set.MergePartialFromCodedStream(&in) || !in.ConsumedEntireMessage()) {
    *offset = static_cast<size_t>(in.CurrentPosition());
    *error = "not a serialized FileDescriptorSet";
    return false;
  }
  Loader loader{c, {}, {}, {}, {}};
  // All files are parsed before Commit, so one bad file rejects the whole set.
  for (const gp::FileDescriptorProto& file : set.file()) {
    if (!loader.File(file)) {
      *error = file.name() + ": " + loader.error;
      return false;
    }
  }
  loader.Commit();
  return true;
}

int PushLoadResult(lua_State* L, bool ok, size_t offset, const std::string& error) {
  lua_pushboolean(L, ok);
  lua_pushinteger(L, static_cast<lua_Integer>(offset));
  if (ok) return 2;
  lua_pushstring(L, error.c_str());
  return 3;
}

// pb.load(data) -> true, size | false, offset, message
int Load(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  // Parses a private copy, so the bytes no longer depend on the script value they came from.
  std::string copy(data, size);
  Ctx c = Open(L);
  CheckNotBusy(c, "pb.load");
  size_t offset = 0;
  std::string error;
  const bool ok = LoadSet(c, copy.data(), copy.size(), &offset, &error);
  return PushLoadResult(L, ok, offset, error);
}


// pb.loadfile(path) -> as pb.load
int LoadFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::string contents;
  std::string error;
  Ctx c = Open(L);
  // Checked before the file is read, so a call from inside a hook raises at once, whether or not
  // the file exists.
  CheckNotBusy(c, "pb.loadfile");
  if (!fv::platform::ReadModuleFile(path, &contents, &error)) return PushLoadResult(L, false, 0, error);
  size_t offset = 0;
  const bool ok = LoadSet(c, contents.data(), contents.size(), &offset, &error);
  return PushLoadResult(L, ok, offset, error);
}

// pb.clear([type]): forgets one type, or every type (hooks, defaults and names with them).
int Clear(lua_State* L) {
  // Tested before Open: in a call without arguments, index 1 would hold the names table afterwards
  // and the call would no longer look like "clear everything".
  const bool all = lua_isnoneornil(L, 1);
  Ctx c = Open(L);
  CheckNotBusy(c, "pb.clear");
  PbState& s = *c.S;
  if (all) {
    s.types.clear();
    s.enums.clear();
    s.order.clear();
    // Extensions still waiting for their message are forgotten too. The options of the state are
    // left as they are.
    s.pending.clear();
    ++s.generation;
    return 0;
  }
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  const std::string key = TypeKey(name, length);
  // The name may be in either map, so both are tried; an unknown name is not an error. The raised
  // generation makes fields that pointed at the type look again and find nothing.
  s.types.erase(key);
  s.enums.erase(key);
  ++s.generation;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Shared by encode and decode

struct Codec {
  // Passed by reference through all steps of an encode or decode. `names` and `refs` are stack
  // indices from Open, so a Codec must not outlive the C function that opened it. `root` is the
  // type the script asked for and serves the texts of decode errors.
  lua_State* L;
  PbState* S;
  int names;
  int refs;
  const Options* o;
  const PbType* root;
  const uint8_t* begin = nullptr;  // decode: the first byte, for offsets in messages
};

// Formats with Lua's own formatter, which knows %s, %d and a few others but no widths or size
// prefixes, so offsets are cast to int before they come here. lua_error does not return; abort()
// is what lets the compiler accept [[noreturn]].
[[noreturn]] void Raise(lua_State* L, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  lua_pushvfstring(L, fmt, args);
  va_end(args);
  lua_error(L);
  std::abort();
}

inline void PushName(Codec& c, int slot) { lua_rawgeti(c.L, c.names, slot); }

// Calls the hook in reference slot `hook` on the value at the top; a non-nil result
// replaces it.
void RunHook(Codec& c, int hook) {
  // Leaves exactly one value in place of the one it was given, so callers need not know whether
  // the hook replaced it. lua_call is unprotected: an error in the hook ends the whole encode or
  // decode.
  lua_State* L = c.L;
  lua_rawgeti(L, c.refs, hook);
  lua_pushvalue(L, -2);
  lua_call(L, 1, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    lua_replace(L, -2);
  }
}

// ---------------------------------------------------------------------------------------------
// Decoding: wire bytes -> Lua values

[[noreturn]] void Malformed(Codec& c, const uint8_t* at, const char* what) {
  // Full names are stored with a leading dot, and + 1 skips it, so .pkg.Msg is shown as pkg.Msg.
  // The offset counts from the start of the whole input for nested messages too, because they are
  // decoded in place within the same bytes.
  Raise(c.L, "pb.decode: malformed bytes for '%s': %s at offset %d", c.root->fullName.c_str() + 1, what,
        static_cast<int>(at - c.begin));
}

[[noreturn]] void WrongWire(Codec& c, const uint8_t* at, const PbField* f, uint32_t wire) {
  Raise(c.L, "pb.decode: malformed bytes for '%s': field '%s' (%s) sent with wire type %d at offset %d",
        c.root->fullName.c_str() + 1, f->name.c_str(), KindName(f->kind), static_cast<int>(wire),
        static_cast<int>(at - c.begin));
}

void Push64(Codec& c, uint64_t bits, bool isSigned) {
  lua_State* L = c.L;
  // The bits go out as a signed Lua integer, so a uint64 above 2^63 - 1 appears negative.
  // CheckInteger takes that negative integer back as the same bits.
  if (c.o->int64 == Int64Mode::Number) {
    lua_pushinteger(L, static_cast<lua_Integer>(bits));
    return;
  }
  const bool negative = isSigned && static_cast<int64_t>(bits) < 0;
  // Small non-negative values stay integers in the text modes as well. 4294967295 is pushed as a
  // number, 4294967296 as "#4294967296" or "#0x100000000", and -5 as "#-5" or "#-0x5".
  if (!negative && bits <= UINT32_MAX) {
    lua_pushinteger(L, static_cast<lua_Integer>(bits));
    return;
  }
  char text[32];
  // Negating the unsigned bits also works for the lowest int64, whose magnitude does not fit a
  // signed 64-bit value.
  const uint64_t magnitude = negative ? ~bits + 1 : bits;
  if (c.o->int64 == Int64Mode::Hex) {
    std::snprintf(text, sizeof text, "#%s0x%" PRIX64, negative ? "-" : "", magnitude);
  } else {
    std::snprintf(text, sizeof text, "#%s%" PRIu64, negative ? "-" : "", magnitude);
  }
  lua_pushstring(L, text);
}

void PushEnum(Codec& c, const PbField* f, int32_t number) {
  const PbEnum* e = f->enumType;
  if (!c.o->enumAsValue && e) {
    if (const PbEnumValue* v = e->Find(number)) {
      PushName(c, v->nameSlot);
    } else {
      lua_pushinteger(c.L, number);  // a number the enum does not name stays a number
    }
  } else {
    lua_pushinteger(c.L, number);
  }
  // Runs after the choice between name and number, so the hook is given whichever of them the
  // options ask for and may replace it.
  if (c.o->hooks && e && e->decodeHook) RunHook(c, e->decodeHook);
}

// Pushes the zero value of a scalar kind (the first value of an enum).
void PushZero(Codec& c, const PbField* f) {
  lua_State* L = c.L;
  switch (f->kind) {
    case kDouble:
    case kFloat: lua_pushnumber(L, 0.0); break;
    case kBool: lua_pushboolean(L, 0); break;
    case kString:
    case kBytes: lua_pushliteral(L, ""); break;
    case kEnum:
      // The first declared value need not be numbered 0: for an enum that starts with RED = 1,
      // this pushes "RED" or 1. An enum that is not loaded gives the number 0.
      if (f->enumType && !f->enumType->values.empty()) {
        if (c.o->enumAsValue) {
          lua_pushinteger(L, f->enumType->values[0].number);
        } else {
          PushName(c, f->enumType->values[0].nameSlot);
        }
      } else {
        lua_pushinteger(L, 0);
      }
      break;
    default: lua_pushinteger(L, 0); break;
  }
}

void PushDefault(Codec& c, const PbField* f) {
  if (!f->hasDefault) return PushZero(c, f);
  lua_State* L = c.L;
  switch (f->kind) {
    case kDouble:
    case kFloat: lua_pushnumber(L, f->defDouble); break;
    case kBool: lua_pushboolean(L, f->defBool); break;
    case kString:
    case kBytes: lua_pushlstring(L, f->defString.data(), f->defString.size()); break;
    case kEnum: {
      const PbEnum* e = f->enumType;
      // An enum default is kept by name, as the enum may be loaded after the field. A name the
      // enum lacks falls back to its first value. The empty iterator used for a missing enum is
      // not compared, because `e` is tested first.
      const auto it = e ? e->byName.find(f->defaultText) : decltype(e->byName)::const_iterator{};
      if (e && it != e->byName.end()) {
        if (c.o->enumAsValue) {
          lua_pushinteger(L, it->second);
        } else {
          lua_pushlstring(L, f->defaultText.data(), f->defaultText.size());
        }
      } else {
        PushZero(c, f);
      }
      break;
    }
    case kInt32:
    case kSInt32:
    case kSFixed32: lua_pushinteger(L, f->defInt); break;
    case kInt64:
    case kSInt64:
    case kSFixed64: Push64(c, static_cast<uint64_t>(f->defInt), true); break;
    case kUInt32:
    case kFixed32: lua_pushinteger(L, static_cast<lua_Integer>(f->defUInt)); break;
    default: Push64(c, f->defUInt, false); break;
  }
}

// Reads one scalar of `f` (its wire type already checked) and pushes it.
const uint8_t* PushScalar(Codec& c, const PbField* f, const uint8_t* p, const uint8_t* end) {
  lua_State* L = c.L;
  uint64_t v = 0;
  uint32_t v32 = 0;
  const uint8_t* q = nullptr;
  switch (f->kind) {
    case kFixed32:
    case kSFixed32:
    case kFloat:
      q = ReadFixed32(p, end, &v32);
      if (!q) Malformed(c, p, "truncated fixed32");
      if (f->kind == kFixed32) {
        lua_pushinteger(L, v32);
      } else if (f->kind == kSFixed32) {
        lua_pushinteger(L, static_cast<int32_t>(v32));
      } else {
        float fl;
        // Copies the bits, as reading an integer's storage through a float pointer would break the
        // aliasing rules.
        std::memcpy(&fl, &v32, 4);
        lua_pushnumber(L, fl);
      }
      return q;
    case kFixed64:
    case kSFixed64:
    case kDouble:
      q = ReadFixed64(p, end, &v);
      if (!q) Malformed(c, p, "truncated fixed64");
      if (f->kind == kDouble) {
        double d;
        std::memcpy(&d, &v, 8);
        lua_pushnumber(L, d);
      } else {
        Push64(c, v, f->kind == kSFixed64);
      }
      return q;
    case kString:
    case kBytes: {
      q = ReadVarint(p, end, &v);
      if (!q) Malformed(c, p, "truncated length");
      // Compares with the bytes left instead of computing q + v, which could run past the address
      // range for a huge length.
      if (v > static_cast<uint64_t>(end - q)) Malformed(c, p, "length past the end");
      const char* s = reinterpret_cast<const char*>(q);
      if (f->utf8 && !fv::platform::IsValidUtf8(s, v)) {
        // Only proto3 promises UTF-8; proto2 strings pass as they are.
        Raise(L, "pb.decode: field '%s': string is not valid UTF-8 (use a bytes field for raw bytes)", f->name.c_str());
      }
      lua_pushlstring(L, s, v);
      return q + v;
    }
    default:
      break;
  }
  q = ReadVarint(p, end, &v);
  if (!q) Malformed(c, p, "truncated or overlong varint");
  switch (f->kind) {
    // A negative int32 arrives sign-extended to 64 bits, so -1 is a varint of ten bytes. The cast
    // keeps the low 32 bits, which are -1 again.
    case kInt32: lua_pushinteger(L, static_cast<int32_t>(v)); break;
    case kUInt32: lua_pushinteger(L, static_cast<uint32_t>(v)); break;
    // Zigzag alternates signs to keep small negative numbers short: 1 on the wire is -1, and 2 is
    // 1.
    case kSInt32: lua_pushinteger(L, UnZigZag32(static_cast<uint32_t>(v))); break;
    case kInt64: Push64(c, v, true); break;
    case kUInt64: Push64(c, v, false); break;
    case kSInt64: Push64(c, static_cast<uint64_t>(UnZigZag64(v)), true); break;
    case kBool: lua_pushboolean(L, v != 0); break;
    case kEnum: PushEnum(c, f, static_cast<int32_t>(v)); break;
    default: lua_pushinteger(L, static_cast<lua_Integer>(v)); break;
  }
  return q;
}

// Steps over the value of a field the schema does not know; `p` is already past its tag. Lengths
// and varints are still checked, so truncated data raises here as it does in a known field.
const uint8_t* Skip(Codec& c, const uint8_t* p, const uint8_t* end, uint32_t wire, uint64_t number, int depth) {
  uint64_t v = 0;
  const uint8_t* start = p;
  switch (wire) {
    case kWireVarint:
      p = ReadVarint(p, end, &v);
      if (!p) Malformed(c, start, "truncated or overlong varint");
      return p;
    case kWireFixed64:
      if (end - p < 8) Malformed(c, start, "truncated fixed64");
      return p + 8;
    case kWireFixed32:
      if (end - p < 4) Malformed(c, start, "truncated fixed32");
      return p + 4;
    case kWireBytes:
      p = ReadVarint(p, end, &v);
      if (!p) Malformed(c, start, "truncated length");
      if (v > static_cast<uint64_t>(end - p)) Malformed(c, start, "length past the end");
      return p + v;
    case kWireStartGroup:
      // A group has no length, so its end is found by walking the fields inside it, nested groups
      // included. The limit bounds that recursion.
      if (depth > kMaxDepth) Malformed(c, start, "groups nested too deep");
      for (;;) {
        uint64_t tag = 0;
        const uint8_t* at = p;
        p = ReadVarint(p, end, &tag);
        if (!p) Malformed(c, at, "unterminated group");
        if ((tag & 7) == kWireEndGroup) {
          // A group closes with the number it was opened with: after a start tag for field 3, an
          // end tag for field 4 is malformed.
          if ((tag >> 3) != number) Malformed(c, at, "mismatched end-group tag");
          return p;
        }
        p = Skip(c, p, end, static_cast<uint32_t>(tag & 7), tag >> 3, depth + 1);
      }
    default:
      Malformed(c, start, "bad wire type");
  }
}

const uint8_t* DecodeBody(Codec& c, const PbType* t, const uint8_t* p, const uint8_t* end, int depth, uint32_t group);

// Whether absent scalars are written into the message itself. None and Metatable both answer no;
// for Metatable the values come from SetDefaultsMetatable instead.
bool FillsDefaults(const Codec& c, const PbType* t) {
  switch (c.o->defaults) {
    case DefaultsMode::Auto: return t->proto3;
    case DefaultsMode::Copy: return true;
    default: return false;
  }
}

void NewList(Codec& c, bool map) {
  lua_newtable(c.L);
  // The metatable is the one given to pb.defaults under "*array" or "*map"; the flags spare a
  // table lookup when none is set.
  if (map ? c.S->mapMeta : c.S->arrayMeta) {
    lua_rawgeti(c.L, c.refs, map ? kMapMetaRef : kArrayMetaRef);
    lua_setmetatable(c.L, -2);
  }
}

void SetDefaultsMetatable(Codec& c, const PbType* t);

// Gives the fields of `t` not seen on the wire their defaults, as the options say.
void FillDefaults(Codec& c, const PbType* t, int table, uint64_t seen, bool nestedMessages) {
  lua_State* L = c.L;
  const bool scalars = FillsDefaults(c, t);
  // Where scalars are filled in, absent lists become empty tables too; decode_default_array asks
  // for the empty tables alone.
  const bool lists = scalars || c.o->defaultArray;
  if (!scalars && !lists && !c.o->defaultMessage) return;
  for (const auto& fp : t->fields) {
    const PbField* f = Resolved(*c.S, fp.get());
    if (f->extension) continue;  // extensions have no place in the defaults
    // The bits cover the first 64 fields, and from index 64 on the table itself is asked. The raw
    // read keeps a value inherited through a metatable from counting as present.
    if (f->index < 64) {
      if (seen & (uint64_t{1} << f->index)) continue;
    } else {
      PushName(c, f->nameSlot);
      const bool present = lua_rawget(L, table) != LUA_TNIL;
      lua_pop(L, 1);
      if (present) continue;
    }
    if (f->repeated) {
      if (!lists) continue;
      PushName(c, f->nameSlot);
      NewList(c, f->isMap);
    } else if (f->kind == kMessage || f->kind == kGroup) {
      // The recursive call below passes false for `nestedMessages`, so default messages go one
      // level down and stop. A type that contains itself would otherwise be filled without end.
      if (!c.o->defaultMessage || !nestedMessages || !f->message) continue;
      PushName(c, f->nameSlot);
      lua_newtable(L);
      FillDefaults(c, f->message, lua_gettop(L), 0, false);
    } else {
      // For oneof members and proto3 optional fields, being absent carries meaning: a filled-in
      // default would look like a value that was sent.
      if (!scalars || f->oneof >= 0 || f->proto3Optional) continue;
      PushName(c, f->nameSlot);
      PushDefault(c, f);
    }
    lua_rawset(L, table);
  }
}

// Decodes a length-delimited sub-message (p at its length) into a new table left on top.
const uint8_t* DecodeSubMessage(Codec& c, const PbField* f, const uint8_t* p, const uint8_t* end, int depth) {
  uint64_t length = 0;
  const uint8_t* q = ReadVarint(p, end, &length);
  if (!q) Malformed(c, p, "truncated length");
  if (length > static_cast<uint64_t>(end - q)) Malformed(c, p, "length past the end");
  // A missing type is an error just when its field turns up in the data, so messages that do not
  // use the field still decode.
  if (!f->message) Raise(c.L, "pb.decode: type '%s' of field '%s' is not loaded", f->typeName.c_str() + 1, f->name.c_str());
  lua_createtable(c.L, 0, static_cast<int>(f->message->fields.size()));
  // The sub-message's end becomes the limit for the reads inside it, so a wrong inner length
  // cannot reach into the outer message's bytes.
  DecodeBody(c, f->message, q, q + length, depth + 1, 0);
  return q + length;
}

const uint8_t* DecodeGroup(Codec& c, const PbField* f, const uint8_t* p, const uint8_t* end, int depth) {
  if (!f->message) Raise(c.L, "pb.decode: type '%s' of field '%s' is not loaded", f->typeName.c_str() + 1, f->name.c_str());
  lua_createtable(c.L, 0, static_cast<int>(f->message->fields.size()));
  // With no length to go by, a group gets the outer end as its limit and its own number to
  // recognise the end tag. The position to go on from is the one DecodeBody returns.
  return DecodeBody(c, f->message, p, end, depth + 1, f->number);
}

// One map entry (p at its length) into the map table at `map`.
const uint8_t* DecodeMapEntry(Codec& c, const PbField* f, int map, const uint8_t* p, const uint8_t* end, int depth) {
  lua_State* L = c.L;
  uint64_t length = 0;
  const uint8_t* q = ReadVarint(p, end, &length);
  if (!q) Malformed(c, p, "truncated length");
  if (length > static_cast<uint64_t>(end - q)) Malformed(c, p, "length past the end");
  const uint8_t* e = q + length;
  const PbType* entry = f->message;
  // A map travels as a list of small messages, each with the key as field 1 and the value as field
  // 2.
  const PbField* keyField = entry->Find(uint32_t{1});
  const PbField* valueField = entry->Find(uint32_t{2});
  if (!keyField || !valueField) Raise(L, "pb.decode: map entry '%s' lacks its key or value", entry->fullName.c_str() + 1);
  keyField = Resolved(*c.S, keyField);
  valueField = Resolved(*c.S, valueField);
  // Reserves base + 1 for the key and base + 2 for the value, so a field number of 1 or 2 is also
  // the offset to store at. The two may arrive in either order, and one sent again overwrites the
  // earlier.
  const int base = lua_gettop(L);
  lua_pushnil(L);  // key
  lua_pushnil(L);  // value
  while (q < e) {
    uint64_t tag = 0;
    const uint8_t* at = q;
    q = ReadVarint(q, e, &tag);
    if (!q) Malformed(c, at, "truncated tag");
    const uint32_t wire = static_cast<uint32_t>(tag & 7);
    const uint64_t number = tag >> 3;
    const PbField* which = number == 1 ? keyField : number == 2 ? valueField : nullptr;
    if (!which) {
      q = Skip(c, q, e, wire, number, depth);
      continue;
    }
    if (wire != WireOf(which->kind)) WrongWire(c, at, which, wire);
    if (which->kind == kMessage) {
      q = DecodeSubMessage(c, which, q, e, depth);
    } else {
      q = PushScalar(c, which, q, e);
    }
    lua_replace(L, base + static_cast<int>(number));
  }
  // A key or value left out stands for its zero. This has to be settled before lua_rawset, which
  // raises for a nil key and stores no entry for a nil value.
  if (lua_isnil(L, base + 1)) {
    PushZero(c, keyField);
    lua_replace(L, base + 1);
  }
  if (lua_isnil(L, base + 2)) {
    if (valueField->kind == kMessage) {
      lua_newtable(L);
      if (valueField->message) FillDefaults(c, valueField->message, lua_gettop(L), 0, true);
    } else {
      PushZero(c, valueField);
    }
    lua_replace(L, base + 2);
  }
  // Pops key and value, which brings the stack back to `base`. A key that was sent before gets the
  // newer value.
  lua_rawset(L, map);
  return e;
}

// Pushes the list (or map) table of `f` in `table`, making it when absent (sized as the
// last one of this field was); returns its length so far.
lua_Integer PushList(Codec& c, const PbField* f, int table) {
  lua_State* L = c.L;
  // An existing list is continued after its last element, as happens when the elements of two
  // repeated fields alternate in the data. For a map the count just feeds the size hint, so it
  // starts at 0.
  if (lua_getfield(L, table, f->name.c_str()) == LUA_TTABLE) return f->isMap ? 0 : static_cast<lua_Integer>(lua_rawlen(L, -1));
  lua_pop(L, 1);
  if (f->isMap) {
    lua_createtable(L, 0, static_cast<int>(f->sizeHint));
  } else {
    lua_createtable(L, static_cast<int>(f->sizeHint), 0);
  }
  if (f->isMap ? c.S->mapMeta : c.S->arrayMeta) {
    lua_rawgeti(L, c.refs, f->isMap ? kMapMetaRef : kArrayMetaRef);
    lua_setmetatable(L, -2);
  }
  // One reference goes into the message table, and the other stays on top for DecodeBody to use as
  // the open list.
  lua_pushvalue(L, -1);
  lua_setfield(L, table, f->name.c_str());
  return 0;
}

// The list a message is filling: repeated fields mostly come in runs, so the list stays on
// the stack (at `slot`) while its elements arrive.
struct OpenList {
  const PbField* field = nullptr;
  int slot = 0;
  lua_Integer count = 0;

  void Close(lua_State* L) {
    // Does nothing when no list is open, so DecodeBody can call it without a test, both before
    // switching fields and at the end.
    if (!field) return;
    // The hint sizes the next table made for this field. The cap keeps one huge list from making
    // later ones reserve more than 1024 entries.
    const_cast<PbField*>(field)->sizeHint = static_cast<uint32_t>(std::min<lua_Integer>(count, 1024));
    lua_remove(L, slot);
    field = nullptr;
  }
};

// One occurrence of repeated field `f` (p after its tag) into the open list.
const uint8_t* DecodeRepeated(Codec& c, const PbField* f, OpenList& list, uint32_t wire, const uint8_t* at,
                              const uint8_t* p, const uint8_t* end, int depth) {
  lua_State* L = c.L;
  if (f->isMap) {
    if (wire != kWireBytes) WrongWire(c, at, f, wire);
    ++list.count;
    return DecodeMapEntry(c, f, list.slot, p, end, depth);
  }
  if (f->kind == kMessage) {
    if (wire != kWireBytes) WrongWire(c, at, f, wire);
    p = DecodeSubMessage(c, f, p, end, depth);
    lua_rawseti(L, list.slot, ++list.count);
  } else if (f->kind == kGroup) {
    if (wire != kWireStartGroup) WrongWire(c, at, f, wire);
    p = DecodeGroup(c, f, p, end, depth);
    lua_rawseti(L, list.slot, ++list.count);
  } else if (wire == kWireBytes && Packable(f->kind)) {
    // Senders may pack a field or not whatever the schema says, so both forms are accepted. For an
    // int32 field 1, the bytes 0A 03 01 02 03 append 1, 2 and 3 to the list.
    uint64_t length = 0;
    const uint8_t* q = ReadVarint(p, end, &length);
    if (!q) Malformed(c, p, "truncated length");
    if (length > static_cast<uint64_t>(end - q)) Malformed(c, p, "length past the end");
    const uint8_t* e = q + length;
    while (q < e) {
      q = PushScalar(c, f, q, e);
      lua_rawseti(L, list.slot, ++list.count);
    }
    p = e;
  } else {
    if (wire != WireOf(f->kind)) WrongWire(c, at, f, wire);
    p = PushScalar(c, f, p, end);
    lua_rawseti(L, list.slot, ++list.count);
  }
  return p;
}

void SetOneof(Codec& c, const PbType* t, const PbField* f, int table) {
  lua_State* L = c.L;
  const PbOneof& oneof = t->oneofs[static_cast<size_t>(f->oneof)];
  // The last member on the wire wins: forget the others.
  for (int member : oneof.members) {
    if (member == f->index) continue;
    PushName(c, t->fields[static_cast<size_t>(member)]->nameSlot);
    lua_pushnil(L);
    lua_rawset(L, table);
  }
  // Also records which member is set under the oneof's own name: after member `id` of oneof `key`
  // arrives, the table has key = "id" next to the value of id.
  PushName(c, oneof.nameSlot);
  PushName(c, f->nameSlot);
  lua_rawset(L, table);
}

const uint8_t* DecodeField(Codec& c, const PbType* t, const PbField* f, int table, uint32_t wire, const uint8_t* at,
                           const uint8_t* p, const uint8_t* end, int depth) {
  lua_State* L = c.L;
  if (f->kind == kMessage || f->kind == kGroup) {
    if (wire != WireOf(f->kind)) WrongWire(c, at, f, wire);
    // A message sent twice merges, as in every protobuf parser.
    if (lua_getfield(L, table, f->name.c_str()) == LUA_TTABLE && f->message) {
      if (f->kind == kGroup) {
        // Goes on in the existing table, which lua_getfield left on top, where DecodeBody expects
        // its target.
        p = DecodeBody(c, f->message, p, end, depth + 1, f->number);
      } else {
        uint64_t length = 0;
        const uint8_t* q = ReadVarint(p, end, &length);
        if (!q) Malformed(c, p, "truncated length");
        if (length > static_cast<uint64_t>(end - q)) Malformed(c, p, "length past the end");
        DecodeBody(c, f->message, q, q + length, depth + 1, 0);
        p = q + length;
      }
      lua_pop(L, 1);
    } else {
      // Drops what lua_getfield pushed, usually the nil of a field not seen before.
      lua_pop(L, 1);
      p = f->kind == kGroup ? DecodeGroup(c, f, p, end, depth) : DecodeSubMessage(c, f, p, end, depth);
      lua_setfield(L, table, f->name.c_str());
    }
  } else {
    if (wire != WireOf(f->kind)) WrongWire(c, at, f, wire);
    p = PushScalar(c, f, p, end);
    lua_setfield(L, table, f->name.c_str());
  }
  if (f->oneof >= 0) SetOneof(c, t, f, table);
  return p;
}

// Decodes [p, end) into the table on top of the stack (a group: up to its end tag, and
// returns past it). The table stays on top (a hook may have replaced it).
const uint8_t* DecodeBody(Codec& c, const PbType* t, const uint8_t* p, const uint8_t* end, int depth, uint32_t group) {
  lua_State* L = c.L;
  if (depth > kMaxDepth) Malformed(c, p, "messages nested deeper than 100 levels");
  // Secured again at each level, because nested messages keep several values on the stack per
  // level and Lua guarantees a C function just 20 slots.
  luaL_checkstack(L, 12, "pb.decode");
  const int table = lua_gettop(L);
  uint64_t seen = 0;
  // A message ends with its bytes, so it counts as closed from the start. A group does not until
  // its end tag is met.
  bool closed = group == 0;
  OpenList list;
  while (p < end) {
    const uint8_t* at = p;
    uint64_t tag;
    // Tags of fields 1 to 15 fit in one byte and skip the general varint reader. 0x0A, for
    // example, is field 1 (10 >> 3) with wire type 2 (10 & 7).
    if (*p < 0x80) {
      tag = *p++;
    } else {
      p = ReadVarint(p, end, &tag);
      if (!p) Malformed(c, at, "truncated or overlong tag");
    }
    const uint32_t wire = static_cast<uint32_t>(tag & 7);
    const uint64_t number = tag >> 3;
    if (number == 0 || number > kMaxFieldNumber) Malformed(c, at, "bad field number");
    if (wire == kWireEndGroup) {
      if (group != 0 && number == group) {
        closed = true;
        break;
      }
      Malformed(c, at, "unexpected end-group tag");
    }
    const PbField* f = t->Find(static_cast<uint32_t>(number));
    if (!f) {
      // Unknown fields are dropped and not kept for a later encode.
      p = Skip(c, p, end, wire, number, depth);
      continue;
    }
    f = Resolved(*c.S, f);
    if (f->kind == kUnresolved) {
      Raise(L, "pb.decode: type '%s' of field '%s' is not loaded", f->typeName.c_str() + 1, f->name.c_str());
    }
    if (f->index < 64) seen |= uint64_t{1} << f->index;
    if (f->repeated) {
      // A run of the same repeated field reuses the open list, and a different repeated field
      // closes it first. Single fields in between leave it open and work above it on the stack.
      if (f != list.field) {
        list.Close(L);
        list.count = PushList(c, f, table);
        list.field = f;
        list.slot = lua_gettop(L);
      }
      p = DecodeRepeated(c, f, list, wire, at, p, end, depth);
      continue;
    }
    p = DecodeField(c, t, f, table, wire, at, p, end, depth);
  }
  // The order matters from here on. The list has to come off so that the message table is on top,
  // the defaults are filled in next, and the hook runs last so that it sees the finished message.
  list.Close(L);
  if (!closed) Malformed(c, p, "unterminated group");
  FillDefaults(c, t, table, seen, true);
  if (c.o->defaults == DefaultsMode::Metatable) SetDefaultsMetatable(c, t);
  if (c.o->hooks && t->decodeHook) RunHook(c, t->decodeHook);
  return p;
}

// ---------------------------------------------------------------------------------------------
// Encoding: Lua values -> wire bytes

[[noreturn]] void FieldError(Codec& c, const PbField* f, const char* problem) {
  Raise(c.L, "pb.encode: field '%s': %s", f->name.c_str(), problem);
}

[[noreturn]] void WrongType(Codec& c, const PbField* f, const char* expected, int index) {
  Raise(c.L, "pb.encode: field '%s': %s expected, got %s", f->name.c_str(), expected, luaL_typename(c.L, index));
}

// The 64 bits of an integer value for `f`, range-checked for its width.
uint64_t CheckInteger(Codec& c, const PbField* f, int index) {
  // Takes integers, floats with an integral value, and strings in Lua's notation or the '#' form.
  // 3, 3.0 and "3" all give 3, while 3.5 raises.
  lua_State* L = c.L;
  uint64_t bits = 0;
  bool negative = false;
  bool fromHash = false;
  int converted = 0;
  // Integers, integral floats and integer strings in one call; the rest below.
  const lua_Integer quick = lua_tointegerx(L, index, &converted);
  const int type = converted ? LUA_TNONE : lua_type(L, index);
  if (converted) {
    bits = static_cast<uint64_t>(quick);
    negative = quick < 0;
  } else if (type == LUA_TNUMBER) {
    if (lua_isinteger(L, index)) {
      const lua_Integer v = lua_tointeger(L, index);
      bits = static_cast<uint64_t>(v);
      negative = v < 0;
    } else {
      const double d = lua_tonumber(L, index);
      // The negated comparison also catches NaN, which is not equal even to itself. The upper
      // bound is exclusive because 2^63 is one past the largest int64.
      if (!(d == std::floor(d)) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        FieldError(c, f, "number has no integer representation");
      }
      const auto v = static_cast<int64_t>(d);
      bits = static_cast<uint64_t>(v);
      negative = v < 0;
    }
  } else if (type == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    if (n > 0 && s[0] == '#') {
      if (!ParseHashInteger(s, n, &bits, &negative)) FieldError(c, f, "malformed '#' integer string");
      // Remembered because '#' text can name values above 2^63 - 1, which look negative as signed
      // bits. The range tests below then go by the sign that was written.
      fromHash = true;
    } else {
      int ok = 0;
      const lua_Integer v = lua_tointegerx(L, index, &ok);
      if (!ok) WrongType(c, f, "integer", index);
      bits = static_cast<uint64_t>(v);
      negative = v < 0;
    }
  } else {
    WrongType(c, f, "integer", index);
  }
  switch (f->kind) {
    case kInt32:
    case kSInt32:
    case kSFixed32:
    case kEnum: {
      const auto v = static_cast<int64_t>(bits);
      // The bits of "#18446744073709551615" read as -1 when signed, which would fit an int32, so
      // the first test is what refuses it.
      if ((fromHash && !negative && bits > INT64_MAX) || v < INT32_MIN || v > INT32_MAX) {
        FieldError(c, f, "number out of range");
      }
      break;
    }
    case kUInt32:
    case kFixed32:
      if (negative || bits > UINT32_MAX) FieldError(c, f, "number out of range");
      break;
    case kInt64:
    case kSInt64:
    case kSFixed64:
      if (fromHash && !negative && bits > INT64_MAX) FieldError(c, f, "number out of range");
      break;
    default:  // uint64, fixed64: a negative Lua integer is the same 64 bits
      // So the integer -1 is written as 2^64 - 1, but the text "#-1" raises.
      if (fromHash && negative) FieldError(c, f, "number out of range");
      break;
  }
  return bits;
}

int32_t CheckEnum(Codec& c, const PbField* f, int index) {
  // A string is looked up as a value name first, and failing that it must be a '#' integer. The
  // string "5" is refused although the number 5 is accepted, even when the enum has no name for
  // it.
  if (lua_type(c.L, index) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(c.L, index, &n);
    if (f->enumType) {
      const auto it = f->enumType->byName.find(std::string_view(s, n));
      if (it != f->enumType->byName.end()) return it->second;
    }
    if (n == 0 || s[0] != '#') {
      Raise(c.L, "pb.encode: field '%s': '%s' is not a value of enum '%s'", f->name.c_str(), s, f->typeName.c_str() + 1);
    }
  }
  return static_cast<int32_t>(CheckInteger(c, f, index));
}

double CheckNumber(Codec& c, const PbField* f, int index) {
  int ok = 0;
  // Also converts numeric strings, so "1.5" is accepted for a float or double field.
  const double d = lua_tonumberx(c.L, index, &ok);
  if (!ok) WrongType(c, f, "number", index);
  return d;
}

void EncodeMessage(Codec& c, const PbType* t, int index, Out& out, int depth);

// Writes the value at `index` as one element of `f` (tagged unless packed). With
// `skipZero`, a zero value (proto3's implicit default) writes nothing.
void WriteValue(Codec& c, const PbField* f, int index, Out& out, bool tagged, bool skipZero, int depth) {
  lua_State* L = c.L;
  switch (f->kind) {
    case kUnresolved:
      Raise(L, "pb.encode: type '%s' of field '%s' is not loaded", f->typeName.c_str() + 1, f->name.c_str());
    case kMessage: {
      if (!f->message) Raise(L, "pb.encode: type '%s' of field '%s' is not loaded", f->typeName.c_str() + 1, f->name.c_str());
      // skipZero is not consulted for messages: an empty table is still written, as a tag with
      // length 0, because its being there is the information.
      out.Tag(f->number, kWireBytes);
      // The length stands before the body but is known after it, so the body is written between
      // Open and Close, with the mark tying the two together.
      const size_t mark = out.Open();
      EncodeMessage(c, f->message, index, out, depth + 1);
      out.Close(mark);
      return;
    }
    case kGroup:
      if (!f->message) Raise(L, "pb.encode: type '%s' of field '%s' is not loaded", f->typeName.c_str() + 1, f->name.c_str());
      out.Tag(f->number, kWireStartGroup);
      EncodeMessage(c, f->message, index, out, depth + 1);
      out.Tag(f->number, kWireEndGroup);
      return;
    case kString:
    case kBytes: {
      // Numbers are not taken as strings. This also matters for map keys: lua_tolstring turns a
      // number into a string in place, which would confuse the lua_next loop in EncodeMap.
      if (lua_type(L, index) != LUA_TSTRING) WrongType(c, f, "string", index);
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      if (skipZero && n == 0) return;
      if (f->utf8 && !fv::platform::IsValidUtf8(s, n)) {
        FieldError(c, f, "string is not valid UTF-8 (use a bytes field for raw bytes)");
      }
      if (tagged) out.Tag(f->number, kWireBytes);
      out.Varint(n);
      out.Bytes(s, n);
      return;
    }
    case kBool: {
      if (lua_type(L, index) != LUA_TBOOLEAN) WrongType(c, f, "boolean", index);
      const bool b = lua_toboolean(L, index) != 0;
      if (skipZero && !b) return;
      if (tagged) out.Tag(f->number, kWireVarint);
      out.Varint(b ? 1 : 0);
      return;
    }
    case kDouble: {
      const double d = CheckNumber(c, f, index);
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      // Compares bits and not values: -0.0 equals 0.0 but has its sign bit set, so it is still
      // written.
      if (skipZero && bits == 0) return;
      if (tagged) out.Tag(f->number, kWireFixed64);
      out.Fixed64(bits);
      return;
    }
    case kFloat: {
      const double d = CheckNumber(c, f, index);
      // NaN and infinities are floats too; a finite double beyond the float range is not.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) FieldError(c, f, "number out of range");
      const auto fl = static_cast<float>(d);
      uint32_t bits;
      std::memcpy(&bits, &fl, 4);
      // Tests the narrowed value, so a double such as 1e-50, which becomes 0.0f, counts as zero.
      if (skipZero && bits == 0) return;
      if (tagged) out.Tag(f->number, kWireFixed32);
      out.Fixed32(bits);
      return;
    }
    case kEnum: {
      int32_t v;
      if (c.o->encodeHooks && f->enumType && f->enumType->encodeHook) {
        // The hook works on a pushed copy, so the table being encoded keeps its value. It runs
        // before the name lookup and may turn a script's own value into a name or number the enum
        // accepts.
        lua_pushvalue(L, index);
        RunHook(c, f->enumType->encodeHook);
        v = CheckEnum(c, f, lua_gettop(L));
        lua_pop(L, 1);
      } else {
        v = CheckEnum(c, f, index);
      }
      if (skipZero && v == 0) return;
      if (tagged) out.Tag(f->number, kWireVarint);
      // Sign-extended to 64 bits as the wire format asks, so an enum value of -1 takes ten bytes.
      out.Varint(static_cast<uint64_t>(static_cast<int64_t>(v)));
      return;
    }
    default:
      break;
  }
  const uint64_t bits = CheckInteger(c, f, index);
  // Comes after the check, so a value of the wrong type raises even where a zero would be left
  // out.
  if (skipZero && bits == 0) return;
  switch (f->kind) {
    case kFixed32:
    case kSFixed32:
      if (tagged) out.Tag(f->number, kWireFixed32);
      out.Fixed32(static_cast<uint32_t>(bits));
      return;
    case kFixed64:
    case kSFixed64:
      if (tagged) out.Tag(f->number, kWireFixed64);
      out.Fixed64(bits);
      return;
    default:
      break;
  }
  if (tagged) out.Tag(f->number, kWireVarint);
  switch (f->kind) {
    // int32 is sign-extended like an enum, which costs ten bytes for -1. sint32 and sint64 use
    // zigzag, where -1 becomes 1 and takes one byte.
    case kInt32: out.Varint(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)))); break;
    case kSInt32: out.Varint(ZigZag32(static_cast<int32_t>(bits))); break;
    case kSInt64: out.Varint(ZigZag64(static_cast<int64_t>(bits))); break;
    case kUInt32: out.Varint(static_cast<uint32_t>(bits)); break;
    default: out.Varint(bits); break;
  }
}

// Calls `each(valueIndex)` for t[1]..t[n] of the list at `list`; raises for a table that
// is not a plain sequence (a hole, or a key that is not an index), which would lose data.
template <typename Each>
void ForEachElement(Codec& c, const PbField* f, int list, Each&& each) {
  lua_State* L = c.L;
  // Elements are passed on directly as long as lua_next yields 1, 2, 3 and so on, the usual case
  // for a list. The first key out of line switches to the checked path below.
  lua_Integer i = 0;
  const int value = lua_gettop(L) + 2;  // where lua_next leaves each value
  lua_pushnil(L);
  while (lua_next(L, list)) {
    int isIndex = 0;
    // (A string key "3" in the place of 3 reads as 3: nothing is lost either way.)
    if (lua_tointegerx(L, -2, &isIndex) != i + 1 || !isIndex) {
      lua_pop(L, 2);
      // Out of order: check the whole table, then take the rest by index.
      lua_Integer count = 0;
      lua_Integer max = 0;
      lua_pushnil(L);
      while (lua_next(L, list)) {
        lua_pop(L, 1);
        if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1) {
          lua_pop(L, 1);
          FieldError(c, f, "list has a key that is not an index 1..n");
        }
        ++count;
        max = std::max(max, static_cast<lua_Integer>(lua_tointeger(L, -1)));
      }
      // The keys are distinct integers of at least 1, so their count equals the largest exactly
      // when they run from 1 to n without a gap. Keys 1, 2 and 4 give count 3 and max 4 and raise.
      if (count != max) FieldError(c, f, "list has holes (nil between its elements)");
      // Elements 1 to i were written in the first pass, so going on from i + 1 avoids sending them
      // twice.
      for (lua_Integer k = i + 1; k <= max; ++k) {
        lua_rawgeti(L, list, k);
        each(lua_gettop(L));
        lua_pop(L, 1);
      }
      return;
    }
    ++i;
    // `each` has to leave the stack as it found it: after the pop, lua_next needs the key back on
    // top.
    each(value);
    lua_pop(L, 1);
  }
}

void EncodeMap(Codec& c, const PbField* f, int map, Out& out, int depth) {
  lua_State* L = c.L;
  const PbType* entry = f->message;
  const PbField* keyField = entry->Find(uint32_t{1});
  const PbField* valueField = entry->Find(uint32_t{2});
  if (!keyField || !valueField) Raise(L, "pb.encode: map entry '%s' lacks its key or value", entry->fullName.c_str() + 1);
  keyField = Resolved(*c.S, keyField);
  valueField = Resolved(*c.S, valueField);
  lua_pushnil(L);
  // Entries go out in lua_next order, which is not sorted, so two equal maps may give different
  // bytes.
  while (lua_next(L, map)) {
    const int value = lua_gettop(L);
    out.Tag(f->number, kWireBytes);
    const size_t mark = out.Open();
    // Key and value are written even when zero, as skipZero is false: the entry [0] = 0 is sent
    // with both of its fields.
    WriteValue(c, keyField, value - 1, out, true, false, depth);
    WriteValue(c, valueField, value, out, true, false, depth);
    out.Close(mark);
    // Leaves just the key, from which lua_next finds the next entry.
    lua_settop(L, value - 1);
  }
}

void EncodeField(Codec& c, const PbType* t, const PbField* f, int value, Out& out, int depth) {
  lua_State* L = c.L;
  if (f->repeated) {
    if (lua_type(L, value) != LUA_TTABLE) WrongType(c, f, "table", value);
    if (f->isMap) return EncodeMap(c, f, value, out, depth);
    if (f->packed) {
      // An empty list should leave nothing in the output, but that is known after the loop. The
      // start is remembered so that the tag and the opened length can be taken back.
      const size_t start = out.size();
      out.Tag(f->number, kWireBytes);
      const size_t mark = out.Open();
      bool any = false;
      ForEachElement(c, f, value, [&](int element) {
        any = true;
        WriteValue(c, f, element, out, false, false, depth);
      });
      if (any) {
        out.Close(mark);
      } else {
        out.Truncate(start);
      }
      return;
    }
    ForEachElement(c, f, value, [&](int element) { WriteValue(c, f, element, out, true, false, depth); });
    return;
  }
  // A proto3 field without presence is left out when zero, because the receiver assumes zero for
  // an absent one. In proto2, in oneofs and for proto3 optional fields a zero is written, as it
  // tells the receiver that the field was set.
  const bool presence = !t->proto3 || f->oneof >= 0 || f->proto3Optional;
  WriteValue(c, f, value, out, true, !presence && !c.o->encodeDefaults, depth);
}

void EncodeMessage(Codec& c, const PbType* t, int index, Out& out, int depth) {
  lua_State* L = c.L;
  if (depth > kMaxDepth) {
    Raise(L, "pb.encode: messages nested deeper than %d levels (or a table that contains itself)", kMaxDepth);
  }
  luaL_checkstack(L, 12, "pb.encode");
  const int top = lua_gettop(L);
  if (c.o->encodeHooks && t->encodeHook) {
    // The hook gets a second reference to the table on top of the stack. If it returns nil that
    // reference stays, so the new `index` is right in both cases.
    lua_pushvalue(L, index);
    RunHook(c, t->encodeHook);
    index = lua_gettop(L);
  }
  if (lua_type(L, index) != LUA_TTABLE) {
    Raise(L, "pb.encode: table expected for message '%s', got %s", t->fullName.c_str() + 1, luaL_typename(L, index));
  }
  // Which member of each oneof is set (a field index + 1; 0 for none).
  int oneofSeen[8] = {};
  std::vector<int> moreOneofs;
  if (t->oneofs.size() > 8) moreOneofs.assign(t->oneofs.size(), 0);
  // Up to 8 oneofs are tracked in the fixed array without a heap allocation; a message with more
  // uses the vector.
  int* seen = t->oneofs.size() > 8 ? moreOneofs.data() : oneofSeen;
  // Taken after the hook's result may have been pushed, since that moves the top by one.
  const int value = lua_gettop(L) + 1;  // where each field's value lands
  for (const PbField* fp : t->byNumber) {
    // lua_getfield honours __index, so a value inherited through a metatable is encoded like the
    // table's own. nil means absent, while false is a value.
    if (lua_getfield(L, index, fp->name.c_str()) == LUA_TNIL) {
      lua_pop(L, 1);
      continue;
    }
    const PbField* f = Resolved(*c.S, fp);
    if (f->oneof >= 0) {
      int& member = seen[f->oneof];
      // Writing both would lose data without notice, since a receiver keeps just the last member
      // it reads.
      if (member) {
        Raise(L, "pb.encode: oneof '%s' of '%s': both '%s' and '%s' are set",
              t->oneofs[static_cast<size_t>(f->oneof)].name.c_str(), t->fullName.c_str() + 1,
              t->fields[static_cast<size_t>(member - 1)]->name.c_str(), f->name.c_str());
      }
      member = f->index + 1;
    }
    EncodeField(c, t, f, value, out, depth);
    lua_pop(L, 1);
  }
  lua_settop(L, top);  // drops a hook's replacement
}

// ---------------------------------------------------------------------------------------------
// Defaults tables

// Pushes the pb.defaults table of `t`, making it on first use.
void PushDefaultsTable(Codec& c, const PbType* t) {
  lua_State* L = c.L;
  // Made once per type and then shared: the same table goes to callers of pb.defaults and, in
  // metatable mode, behind decoded messages, so a script's change to it shows in all of them.
  if (t->defaultsRef) {
    lua_rawgeti(L, c.refs, t->defaultsRef);
    return;
  }
  lua_newtable(L);
  const int table = lua_gettop(L);
  for (const auto& fp : t->fields) {
    const PbField* f = Resolved(*c.S, fp.get());
    // Lists and messages stay out, as one shared table would otherwise serve many messages. Oneof
    // members, proto3 optional fields and extensions stay out too, so reading one that was not
    // sent gives nil.
    if (f->repeated || f->kind == kMessage || f->kind == kGroup || f->oneof >= 0 || f->proto3Optional || f->extension) continue;
    // proto2 lists just the declared defaults, while proto3 also lists the zero values.
    if (!t->proto3 && !f->hasDefault) continue;
    PushName(c, f->nameSlot);
    PushDefault(c, f);
    lua_rawset(L, table);
  }
  Ctx ctx{L, c.S, c.names, c.refs};
  const_cast<PbType*>(t)->defaultsRef = NewRef(ctx, table);
}

void SetDefaultsMetatable(Codec& c, const PbType* t) {
  lua_State* L = c.L;
  // The defaults table serves as the metatable and as its own __index, so a field missing from the
  // message is looked up there. The message table has to be on top when this is called. Setting
  // __index on each call also covers a table that a script supplied through pb.defaults.
  PushDefaultsTable(c, t);
  lua_pushliteral(L, "__index");
  lua_pushvalue(L, -2);
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
}

Codec MakeCodec(Ctx& ctx, const PbType* root) {
  Codec c{ctx.L, ctx.S, ctx.names, ctx.refs, &ctx.S->options, root};
  return c;
}

// ---------------------------------------------------------------------------------------------
// Lua functions: encode and decode

// pb.encode(type, table [, buffer]) -> bytes (or the buffer, appended to)
int Encode(lua_State* L) {
  luaL_checkany(L, 2);
  Buffer* buffer = lua_isnoneornil(L, 3) ? nullptr : static_cast<Buffer*>(luaL_checkudata(L, 3, kBufferMetatable));
  Ctx ctx = Open(L);
  const PbType* t = CheckType(ctx, 1);
  BusyGuard busy(ctx.S);
  Codec c = MakeCodec(ctx, t);
  Out out;
  out.reserve(ctx.S->lastEncodeSize);
  EncodeMessage(c, t, 2, out, 0);
  // Keeps the size plus an eighth as the reserve for the next call: 1600 bytes ask for 1800, and
  // small messages for 256.
  ctx.S->lastEncodeSize = std::max<size_t>(256, out.size() + out.size() / 8);
  if (buffer) {
    // The buffer is touched after encoding has finished, so an error part way leaves it unchanged.
    buffer->out.Bytes(out.chars(), out.size());
    lua_pushvalue(L, 3);
  } else {
    lua_pushlstring(L, out.chars(), out.size());
  }
  return 1;
}

// pb.decode(type [, data [, table]]) -> table; raises for an unknown type or malformed bytes.
int Decode(lua_State* L) {
  size_t size = 0;
  // Missing data counts as an empty message, so the call still gives a table, with whatever
  // defaults the options ask for.
  const char* data = lua_isnoneornil(L, 2) ? "" : CheckBytes(L, 2, &size);
  std::string copy;
  if (lua_type(L, 2) != LUA_TSTRING && size > 0) {
    // A slice or buffer could change under a hook: decode a copy.
    copy.assign(data, size);
    data = copy.data();
  }
  const bool into = !lua_isnoneornil(L, 3);
  if (into) luaL_checktype(L, 3, LUA_TTABLE);
  Ctx ctx = Open(L);
  const PbType* t = CheckType(ctx, 1);
  BusyGuard busy(ctx.S);
  Codec c = MakeCodec(ctx, t);
  const auto* p = reinterpret_cast<const uint8_t*>(data);
  c.begin = p;
  if (into) {
    // Pushed again because DecodeBody wants its target on top, above the tables from Open.
    lua_pushvalue(L, 3);
  } else {
    lua_createtable(L, 0, static_cast<int>(t->fields.size()));
  }
  DecodeBody(c, t, p, p + size, 0, 0);
  // Returns what DecodeBody left on top, which may be a decode hook's replacement for the table.
  return 1;
}

// pb.pack(type, ...) -> bytes: the arguments are the values of the fields in number order.
int Pack(lua_State* L) {
  Ctx ctx = Open(L);
  const PbType* t = CheckType(ctx, 1);
  BusyGuard busy(ctx.S);
  Codec c = MakeCodec(ctx, t);
  Out out;
  const int args = ctx.names - 1;  // the arguments end below the pushed tables
  // Argument 2 belongs to the field with the lowest number, argument 3 to the next, and arguments
  // past the last field are ignored. For fields numbered 1, 3 and 7, pack(type, a, nil, b) writes
  // fields 1 and 7.
  for (int i = 2; i <= args && static_cast<size_t>(i - 2) < t->byNumber.size(); ++i) {
    if (lua_isnil(L, i)) continue;
    const PbField* f = Resolved(*ctx.S, t->byNumber[static_cast<size_t>(i - 2)]);
    EncodeField(c, t, f, i, out, 0);
  }
  lua_pushlstring(L, out.chars(), out.size());
  return 1;
}

// pb.unpack(data, type [, field...]) -> the values of the fields in number order (or of the
// fields named or numbered).
int Unpack(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  std::string copy(data, size);
  // Counted before Open puts its tables on the stack, as they would pass for two more field
  // arguments.
  const int args = lua_gettop(L);
  Ctx ctx = Open(L);
  const PbType* t = CheckType(ctx, 2);
  BusyGuard busy(ctx.S);
  Codec c = MakeCodec(ctx, t);
  const auto* p = reinterpret_cast<const uint8_t*>(copy.data());
  c.begin = p;
  lua_createtable(L, 0, static_cast<int>(t->fields.size()));
  DecodeBody(c, t, p, p + copy.size(), 0, 0);
  const int table = lua_gettop(L);
  std::vector<const PbField*> wanted;
  if (args <= 2) {
    wanted = t->byNumber;
  } else {
    for (int i = 3; i <= args; ++i) {
      const PbField* f = nullptr;
      if (lua_type(L, i) == LUA_TNUMBER) {
        f = t->Find(static_cast<uint32_t>(luaL_checkinteger(L, i)));
      } else {
        size_t n = 0;
        const char* name = luaL_checklstring(L, i, &n);
        f = t->Find(std::string_view(name, n));
      }
      if (!f) luaL_argerror(L, i, "no such field");
      wanted.push_back(f);
    }
  }
  // One value is returned per field wanted, which can be more than the stack slots Lua guarantees.
  luaL_checkstack(L, static_cast<int>(wanted.size()) + 2, "pb.unpack");
  for (const PbField* f : wanted) {
    PushName(c, f->nameSlot);
    // A field with no value gives nil and still takes its place, so the positions of the other
    // results do not shift. The read is raw, so defaults behind a metatable are not returned.
    lua_rawget(L, table);
  }
  return static_cast<int>(wanted.size());
}

// ---------------------------------------------------------------------------------------------
// Inspection

void PushTypeInfo(lua_State* L, const std::string& fullName, const std::string& basename, const char* kind) {
  lua_pushlstring(L, fullName.data(), fullName.size());
  lua_pushlstring(L, basename.data(), basename.size());
  lua_pushstring(L, kind);
}

// pb.type(name) -> full name, basename, "message" | "map" | "enum"; nothing when unknown.
int Type(lua_State* L) {
  Ctx c = Open(L);
  if (const PbType* t = FindType(c, 1)) {
    PushTypeInfo(L, t->fullName, t->basename, t->mapEntry ? "map" : "message");
    return 3;
  }
  if (const PbEnum* e = FindEnum(c, 1)) {
    PushTypeInfo(L, e->fullName, e->basename, "enum");
    return 3;
  }
  return 0;
}

// Upvalue 1: the module holder, 2: the list of names, 3: the next position.
int NextType(lua_State* L) {
  for (;;) {
    const lua_Integer at = lua_tointeger(L, lua_upvalueindex(3)) + 1;
    if (lua_rawgeti(L, lua_upvalueindex(2), at) == LUA_TNIL) return 0;
    // The position is stored before the name is looked up, so a type cleared since pb.types() was
    // called is passed over and the loop goes on with the next.
    lua_pushinteger(L, at);
    lua_replace(L, lua_upvalueindex(3));
    const int name = lua_gettop(L);
    Ctx c = Open(L);
    if (const PbType* t = FindType(c, name)) {
      PushTypeInfo(L, t->fullName, t->basename, t->mapEntry ? "map" : "message");
      return 3;
    }
    if (const PbEnum* e = FindEnum(c, name)) {
      PushTypeInfo(L, e->fullName, e->basename, "enum");
      return 3;
    }
    // Removes the name and the tables from Open before the next round, so passing over many
    // cleared names does not fill the stack.
    lua_settop(L, 0);
  }
}

// pb.types() -> iterator of pb.type's values over every loaded type, in load order.
int Types(lua_State* L) {
  Ctx c = Open(L);
  // The names are copied, so types loaded during the loop neither disturb it nor show up in it.
  lua_createtable(L, static_cast<int>(c.S->order.size()), 0);
  lua_Integer n = 0;
  for (const std::string& name : c.S->order) {
    if (!c.S->types.count(name) && !c.S->enums.count(name)) continue;
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, ++n);
  }
  // The iterator needs the holder as its own upvalue 1, since Open looks for it there. The insert
  // puts it below the list to match the upvalue order NextType expects.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, -2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextType, 3);
  return 1;
}

void PushFieldDefault(Ctx& ctx, const PbField* f) {
  if (!f->hasDefault) {
    lua_pushnil(ctx.L);
    return;
  }
  // The root type can stay null because PushDefault does not use it.
  Codec c{ctx.L, ctx.S, ctx.names, ctx.refs, &ctx.S->options, nullptr};
  PushDefault(c, f);
}

// name, number, type, default, label, oneof name, oneof index (7 values).
int PushFieldInfo(Ctx& c, const PbType* t, const PbField* f) {
  lua_State* L = c.L;
  // Resolved first, because the kind, the map label and an enum's default all depend on the types
  // loaded now.
  f = Resolved(*c.S, f);
  lua_pushlstring(L, f->name.data(), f->name.size());
  lua_pushinteger(L, f->number);
  if (!f->typeName.empty()) {
    lua_pushlstring(L, f->typeName.data(), f->typeName.size());
  } else {
    lua_pushstring(L, KindName(f->kind));
  }
  PushFieldDefault(c, f);
  if (f->isMap) {
    lua_pushliteral(L, "map");
  } else if (f->repeated) {
    lua_pushstring(L, f->packed ? "packed" : "repeated");
  } else {
    lua_pushliteral(L, "optional");
  }
  if (f->oneof >= 0) {
    const PbOneof& o = t->oneofs[static_cast<size_t>(f->oneof)];
    lua_pushlstring(L, o.name.data(), o.name.size());
    lua_pushinteger(L, f->oneof);
    // The two oneof values come just with a member of a oneof, and other fields give five. The
    // index counts from 0.
    return 7;
  }
  return 5;
}

const PbField* LookupField(lua_State* L, const PbType* t, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) {
    const lua_Integer n = luaL_checkinteger(L, index);
    // The range is checked before the cast to 32 bits, which would otherwise turn 2^32 + 1 into 1
    // and find the wrong field.
    return n > 0 && n <= static_cast<lua_Integer>(kMaxFieldNumber) ? t->Find(static_cast<uint32_t>(n)) : nullptr;
  }
  size_t n = 0;
  const char* name = luaL_checklstring(L, index, &n);
  return t->Find(std::string_view(name, n));
}

// pb.field(type, name | number) -> the field's values; for an enum, the value's name and
// number; nothing when unknown.
int FieldInfo(lua_State* L) {
  luaL_checkany(L, 2);
  Ctx c = Open(L);
  if (const PbType* t = FindType(c, 1)) {
    const PbField* f = LookupField(L, t, 2);
    return f ? PushFieldInfo(c, t, f) : 0;
  }
  if (const PbEnum* e = FindEnum(c, 1)) {
    if (lua_type(L, 2) == LUA_TNUMBER) {
      const PbEnumValue* v = e->Find(static_cast<int32_t>(luaL_checkinteger(L, 2)));
      if (!v) return 0;
      lua_pushstring(L, v->name.c_str());
      lua_pushinteger(L, v->number);
      return 2;
    }
    size_t n = 0;
    const char* name = luaL_checklstring(L, 2, &n);
    const auto it = e->byName.find(std::string_view(name, n));
    if (it == e->byName.end()) return 0;
    lua_pushvalue(L, 2);
    lua_pushinteger(L, it->second);
    return 2;
  }
  return 0;
}

// Upvalues: the holder, the type name, the next position. The type is looked up again on
// every step, so an iterator kept across pb.clear() ends instead of dangling.
int NextField(lua_State* L) {
  const lua_Integer at = lua_tointeger(L, lua_upvalueindex(3));
  // Stored before the lookup, so the next call moves on whatever this one finds. Returning no
  // values is what ends a generic for loop.
  lua_pushinteger(L, at + 1);
  lua_replace(L, lua_upvalueindex(3));
  lua_pushvalue(L, lua_upvalueindex(2));
  const int name = lua_gettop(L);
  Ctx c = Open(L);
  if (const PbType* t = FindType(c, name)) {
    // Checked against the type as it is now: it may have been reloaded with fewer fields since the
    // last step.
    if (at >= static_cast<lua_Integer>(t->fields.size())) return 0;
    return PushFieldInfo(c, t, t->fields[static_cast<size_t>(at)].get());
  }
  if (const PbEnum* e = FindEnum(c, name)) {
    if (at >= static_cast<lua_Integer>(e->values.size())) return 0;
    const PbEnumValue& v = e->values[static_cast<size_t>(at)];
    lua_pushlstring(L, v.name.data(), v.name.size());
    lua_pushinteger(L, v.number);
    return 2;
  }
  return 0;
}

// pb.fields(type) -> iterator of pb.field's values in declaration order (enum values for
// an enum).
int Fields(lua_State* L) {
  // Just the argument's type is checked. An unknown name gives an iterator that ends at its first
  // step.
  luaL_checkstring(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextField, 3);
  return 1;
}

// pb.enum(type, name) -> number; pb.enum(type, number) -> name; nothing when unknown.
int Enum(lua_State* L) {
  Ctx c = Open(L);
  const PbEnum* e = FindEnum(c, 1);
  if (lua_type(L, 2) == LUA_TSTRING) {
    if (!e) return 0;
    size_t n = 0;
    const char* name = lua_tolstring(L, 2, &n);
    const auto it = e->byName.find(std::string_view(name, n));
    if (it == e->byName.end()) return 0;
    lua_pushinteger(L, it->second);
    return 1;
  }
  const lua_Integer number = luaL_checkinteger(L, 2);
  // Checked before the cast, which would fold a number beyond 32 bits onto one the enum may name.
  if (!e || number < INT32_MIN || number > INT32_MAX) return 0;
  const PbEnumValue* v = e->Find(static_cast<int32_t>(number));
  if (!v) return 0;
  lua_pushlstring(L, v->name.data(), v->name.size());
  return 1;
}

// pb.defaults(type [, table | nil]) -> the defaults table (the previous one when setting);
// "*array" and "*map" name the metatables given to decoded lists and maps.
int Defaults(lua_State* L) {
  // Tells pb.defaults(type), which reads, from pb.defaults(type, nil), which resets. Both look
  // like nil at index 2, so the argument count decides, and it has to be taken before Open pushes
  // anything.
  const bool setting = lua_gettop(L) >= 2;
  if (setting && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
  Ctx ctx = Open(L);
  size_t n = 0;
  const char* name = luaL_checklstring(L, 1, &n);
  const std::string_view which(name, n);
  if (which == "*array" || which == "*map") {
    const bool array = which == "*array";
    const int slot = array ? kArrayMetaRef : kMapMetaRef;
    // The old metatable is pushed before the slot is overwritten, so it can be returned.
    lua_rawgeti(L, ctx.refs, slot);
    if (setting) {
      lua_pushvalue(L, 2);
      lua_rawseti(L, ctx.refs, slot);
      (array ? ctx.S->arrayMeta : ctx.S->mapMeta) = !lua_isnil(L, 2);
    }
    return 1;
  }
  const PbType* t = CheckType(ctx, 1);
  Codec c = MakeCodec(ctx, t);
  if (!setting) {
    PushDefaultsTable(c, t);
    return 1;
  }
  // When setting, a table not made yet is reported as nil, not built just to be returned.
  if (t->defaultsRef) {
    lua_rawgeti(L, ctx.refs, t->defaultsRef);
  } else {
    lua_pushnil(L);
  }
  // nil stores 0, so the next use builds a fresh table from the schema.
  const_cast<PbType*>(t)->defaultsRef = lua_isnil(L, 2) ? 0 : NewRef(ctx, 2);
  return 1;
}

// pb.hook / pb.encode_hook (type [, function | nil]) -> the hook before the call.
int SetHook(lua_State* L, bool encode) {
  const bool setting = lua_gettop(L) >= 2;
  if (setting && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  Ctx c = Open(L);
  int* slot = nullptr;
  if (const PbType* t = FindType(c, 1)) {
    // Hook slots live in the type object itself. `slot` points into that object, so it is used
    // within this call and not kept.
    slot = encode ? &const_cast<PbType*>(t)->encodeHook : &const_cast<PbType*>(t)->decodeHook;
  } else if (const PbEnum* e = FindEnum(c, 1)) {
    slot = encode ? &const_cast<PbEnum*>(e)->encodeHook : &const_cast<PbEnum*>(e)->decodeHook;
  } else {
    return luaL_error(L, "type '%s' does not exist", lua_tostring(L, 1));
  }
  if (*slot) {
    lua_rawgeti(L, c.refs, *slot);
  } else {
    lua_pushnil(L);
  }
  // A nil argument removes the hook, and a call without a second argument is a plain query. The
  // previous hook is already on the stack by now.
  if (setting) *slot = lua_isnil(L, 2) ? 0 : NewRef(c, 2);
  return 1;
}

int Hook(lua_State* L) { return SetHook(L, false); }
int EncodeHook(lua_State* L) { return SetHook(L, true); }

// pb.option(name): the public module's option names.
int Option(lua_State* L) {
  const std::string name = luaL_checkstring(L, 1);
  Ctx c = Open(L);
  Options& o = c.S->options;
  // Lambdas without captures convert to plain function pointers, so the table is static and a new
  // option is one more row.
  struct Row {
    const char* name;
    void (*apply)(Options&);
  };
  static const Row rows[] = {
      {"enum_as_name", [](Options& x) { x.enumAsValue = false; }},
      {"enum_as_value", [](Options& x) { x.enumAsValue = true; }},
      {"int64_as_number", [](Options& x) { x.int64 = Int64Mode::Number; }},
      {"int64_as_string", [](Options& x) { x.int64 = Int64Mode::String; }},
      {"int64_as_hexstring", [](Options& x) { x.int64 = Int64Mode::Hex; }},
      {"auto_default_values", [](Options& x) { x.defaults = DefaultsMode::Auto; }},
      {"no_default_values", [](Options& x) { x.defaults = DefaultsMode::None; }},
      {"use_default_values", [](Options& x) { x.defaults = DefaultsMode::Copy; }},
      {"use_default_metatable", [](Options& x) { x.defaults = DefaultsMode::Metatable; }},
      {"enable_hooks", [](Options& x) { x.hooks = true; }},
      {"disable_hooks", [](Options& x) { x.hooks = false; }},
      {"enable_enchooks", [](Options& x) { x.encodeHooks = true; }},
      {"disable_enchooks", [](Options& x) { x.encodeHooks = false; }},
      {"encode_default_values", [](Options& x) { x.encodeDefaults = true; }},
      {"no_encode_default_values", [](Options& x) { x.encodeDefaults = false; }},
      {"decode_default_array", [](Options& x) { x.defaultArray = true; }},
      {"no_decode_default_array", [](Options& x) { x.defaultArray = false; }},
      {"decode_default_message", [](Options& x) { x.defaultMessage = true; }},
      {"no_decode_default_message", [](Options& x) { x.defaultMessage = false; }},
      // Fields are always written in number order.
      {"encode_order", [](Options&) {}},
      {"no_encode_order", [](Options&) {}},
  };
  for (const Row& row : rows) {
    if (name == row.name) {
      row.apply(o);
      lua_pushvalue(L, 1);
      return 1;
    }
  }
  return luaL_argerror(L, 1, ("unknown option '" + name + "'").c_str());
}

// pb.state() -> the current pb.State; pb.state(state | nil) -> the previous one, after
// making `state` current (nil: a fresh state is made on next use).
int StateFn(lua_State* L) {
  auto* holder = static_cast<Holder*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_gettop(L) == 0) {
    // Called for its side effect of making a state when there is none. The tables it pushes stay
    // below the result and are not returned.
    Open(L);
    lua_getiuservalue(L, lua_upvalueindex(1), 1);
    return 1;
  }
  PbState* next = nullptr;
  // The argument is checked before anything changes, so a wrong value leaves the current state in
  // place.
  if (!lua_isnil(L, 1)) next = static_cast<PbState*>(luaL_checkudata(L, 1, kStateMetatable));
  // A running codec still uses the current state's types, and dropping the holder's reference
  // could let that state be collected under it.
  if (holder->current && holder->current->busy) return luaL_error(L, "pb.state: cannot switch states inside a hook");
  lua_getiuservalue(L, lua_upvalueindex(1), 1);  // the old one (or nil)
  // The user value keeps the state alive and the raw pointer is what Open reads, so both are set
  // here. With nil both are empty, and the next Open makes a new state.
  lua_pushvalue(L, 1);
  lua_setiuservalue(L, lua_upvalueindex(1), 1);
  holder->current = next;
  return 1;
}

// pb.tohex(data [, i [, j]]) -> "0A 03 ..." (two hex digits per byte, spaces between)
int ToHex(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  size_t from = 0, to = 0;
  Span(L, 2, size, &from, &to);
  PushHex(L, data, from, to);
  return 1;
}

// pb.fromhex(text) -> bytes; white space between digits is ignored.
int FromHex(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  std::string out;
  // Holds the first digit of a pair, or -1 between pairs. White space does not end a pair, so "1
  // 2" gives the single byte 0x12.
  int pending = -1;
  for (size_t i = 0; i < size; ++i) {
    const char ch = text[i];
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
      continue;
    } else {
      return luaL_error(L, "pb.fromhex: '%c' is not a hex digit", ch);
    }
    if (pending < 0) {
      pending = d;
    } else {
      out.push_back(static_cast<char>(pending * 16 + d));
      pending = -1;
    }
  }
  // A first digit without its partner cannot make a byte, so "0A 3" raises instead of losing the
  // 3.
  if (pending >= 0) return luaL_error(L, "pb.fromhex: odd number of hex digits");
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// pb.result(data [, i [, j]]) -> the bytes of a string, slice or buffer (a range of them).
int Result(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  size_t from = 0, to = 0;
  // Gives a half-open range, so to - from is the length, and equal ends return an empty string.
  Span(L, 2, size, &from, &to);
  lua_pushlstring(L, data + from, to - from);
  return 1;
}

// pb.typefmt(type) -> the pack/unpack format of a field type name (and back).
int TypeFmt(lua_State* L) {
  static const char* const table[][2] = {
      {"int32", "i"},   {"sint32", "j"},  {"uint32", "u"},   {"fixed32", "x"},  {"sfixed32", "y"},
      {"int64", "I"},   {"sint64", "J"},  {"uint64", "U"},   {"fixed64", "X"},  {"sfixed64", "Y"},
      {"bool", "b"},    {"float", "f"},   {"double", "F"},   {"string", "s"},   {"bytes", "s"},
      {"message", "s"}, {"enum", "v"},    {"group", "s"},
  };
  const std::string name = luaL_checkstring(L, 1);
  for (const auto& row : table) {
    if (name == row[0]) {
      lua_pushstring(L, row[1]);
      return 1;
    }
  }
  // For the way back, the first row with the letter wins, so "s" gives "string" although bytes,
  // message and group share it.
  if (name.size() == 1) {
    for (const auto& row : table) {
      if (name == row[1]) {
        lua_pushstring(L, row[0]);
        return 1;
      }
    }
  }
  // Loaded types are consulted after the built-in names: a message has the format "s" and an enum
  // "v", and a name found nowhere gives "!".
  Ctx c = Open(L);
  if (FindType(c, 1)) {
    lua_pushliteral(L, "s");
    return 1;
  }
  if (FindEnum(c, 1)) {
    lua_pushliteral(L, "v");
    return 1;
  }
  lua_pushliteral(L, "!");
  return 1;
}

}  // namespace

int luaopen_pb(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"load", Load},       {"loadfile", LoadFile},  {"clear", Clear},        {"encode", Encode},
      {"decode", Decode},   {"pack", Pack},          {"unpack", Unpack},      {"type", Type},
      {"types", Types},     {"field", FieldInfo},    {"fields", Fields},      {"enum", Enum},
      {"defaults", Defaults}, {"hook", Hook},        {"encode_hook", EncodeHook}, {"option", Option},
      {"state", StateFn},   {"tohex", ToHex},        {"fromhex", FromHex},    {"result", Result},
      {"typefmt", TypeFmt}, {nullptr, nullptr},
  };
  lua_newtable(L);
  // One holder is shared as upvalue 1 by the functions below, and luaL_setfuncs pops it when done.
  // Each opening of the module gets its own holder, and no PbState exists until a function needs
  // one.
  void* memory = lua_newuserdatauv(L, sizeof(Holder), 1);
  new (memory) Holder();
  // The metatable needs no __gc: a Holder is just a raw pointer, and the state it points at is
  // destroyed through its own metatable.
  luaL_newmetatable(L, kHolderMetatable);
  lua_setmetatable(L, -2);
  luaL_setfuncs(L, functions, 1);
  lua_pushliteral(L, "pb");
  lua_setfield(L, -2, "_NAME");
  return 1;
}

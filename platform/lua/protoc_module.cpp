// The "protoc" Lua module: compiles .proto text at run time, with the public Lua module's
// API (protoc.new, p:load / compile / parse and their file forms, p.paths, p.loaded,
// p.include_imports, p.unknown_import, p.unknown_type, p.proto3_optional, protoc.reload).
//
// The parsing and checking are libprotoc's and libprotobuf's own (compiler::Parser, then a
// DescriptorPool that resolves every name), so a schema means what protoc says it means.
// The object-oriented surface is a small Lua layer over three native functions.
#include "platform/lua/module_files.h"
#include "platform/lua/native_modules.h"

#include <lauxlib.h>
#include <lua.h>

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace gp = google::protobuf;

constexpr int kMaxImportDepth = 64;

class TextErrors : public gp::io::ErrorCollector {
 public:
  explicit TextErrors(std::string file) : file_(std::move(file)) {}
  void AddError(int line, gp::io::ColumnNumber column, const std::string& message) override {
    if (first.empty()) first = file_ + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
  }
  std::string first;

 private:
  std::string file_;
};

class PoolErrors : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    if (first.empty()) first = filename + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string first;
};

// libprotoc logs a warning for every text without a syntax statement; such text is proto2,
// as for the public compiler, and says nothing worth a log line. Other messages pass on.
gp::LogHandler* previousHandler = nullptr;
void QuietSyntaxWarning(gp::LogLevel level, const char* file, int line, const std::string& message) {
  if (level == gp::LOGLEVEL_WARNING && message.rfind("No syntax specified", 0) == 0) return;
  if (previousHandler) previousHandler(level, file, line, message);
}

bool ReadFile(const std::string& path, std::string* out) {
  std::string ignored;
  return fv::platform::ReadModuleFile(path, out, &ignored);
}

bool HasProto3Optional(const gp::DescriptorProto& m) {
  for (const auto& f : m.field()) {
    if (f.proto3_optional()) return true;
  }
  for (const auto& n : m.nested_type()) {
    if (HasProto3Optional(n)) return true;
  }
  return false;
}

// One compilation: the main text and whatever it imports, built into a fresh pool.
struct Compilation {
  std::vector<std::string> paths;
  std::unordered_map<std::string, std::string> sources;  // earlier named chunks
  bool allowUnknown = false;
  bool proto3Optional = true;

  gp::DescriptorPool pool;
  std::vector<const gp::FileDescriptor*> built;  // dependencies first
  std::set<std::string> building;
  std::string error;

  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  bool Find(const std::string& name, std::string* text) {
    const auto it = sources.find(name);
    if (it != sources.end()) {
      *text = it->second;
      return true;
    }
    for (const std::string& dir : paths) {
      std::string path = dir.empty() ? name : dir + "/" + name;
      text->clear();
      if (ReadFile(path, text)) return true;
    }
    text->clear();
    return paths.empty() && ReadFile(name, text);
  }

  // Builds `name` (from `text`, or found by name) after its imports. Unknown imports are
  // skipped when allowed (the pool then makes placeholders for what they would declare).
  const gp::FileDescriptor* Build(const std::string& name, const std::string* text, int depth) {
    if (const gp::FileDescriptor* done = pool.FindFileByName(name)) return done;
    if (depth > kMaxImportDepth) {
      Fail(name + ": imports nested deeper than " + std::to_string(kMaxImportDepth) + " files");
      return nullptr;
    }
    if (!building.insert(name).second) {
      Fail(name + ": import cycle");
      return nullptr;
    }
    gp::FileDescriptorProto proto;
    std::string found;
    if (!text) {
      if (const gp::FileDescriptor* known = gp::DescriptorPool::generated_pool()->FindFileByName(name)) {
        known->CopyTo(&proto);
      } else if (Find(name, &found)) {
        text = &found;
      } else {
        building.erase(name);
        if (!allowUnknown) Fail("import '" + name + "' not found");
        return nullptr;
      }
    }
    if (text) {
      proto.set_name(name);
      gp::io::ArrayInputStream input(text->data(), static_cast<int>(text->size()));
      TextErrors errors(name);
      gp::io::Tokenizer tokenizer(&input, &errors);
      gp::compiler::Parser parser;
      parser.RecordErrorsTo(&errors);
      if (!parser.Parse(&tokenizer, &proto) || !errors.first.empty()) {
        Fail(errors.first.empty() ? name + ": cannot be parsed" : errors.first);
        return nullptr;
      }
      proto.set_name(name);
    }
    if (!proto3Optional) {
      for (const auto& m : proto.message_type()) {
        if (HasProto3Optional(m)) {
          Fail(name + ": proto3 disallow 'optional' label");
          return nullptr;
        }
      }
    }
    for (const std::string& dependency : proto.dependency()) {
      if (!Build(dependency, nullptr, depth + 1) && !error.empty()) return nullptr;
    }
    PoolErrors errors;
    const gp::FileDescriptor* file = pool.BuildFileCollectingErrors(proto, &errors);
    building.erase(name);
    if (!file) {
      Fail(errors.first.empty() ? name + ": cannot be built" : errors.first);
      return nullptr;
    }
    built.push_back(file);
    return file;
  }
};

// Reads the options table at `index` into `c`.
void ReadOptions(lua_State* L, int index, Compilation* c) {
  if (lua_isnoneornil(L, index)) return;
  luaL_checktype(L, index, LUA_TTABLE);
  if (lua_getfield(L, index, "paths") == LUA_TTABLE) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= n; ++i) {
      if (lua_rawgeti(L, -1, i) == LUA_TSTRING) c->paths.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  if (lua_getfield(L, index, "sources") == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        c->sources.emplace(lua_tostring(L, -2), std::string(s, n));
      }
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  lua_getfield(L, index, "unknown");
  c->allowUnknown = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  lua_getfield(L, index, "proto3_optional");
  c->proto3Optional = lua_isnil(L, -1) || lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (c->allowUnknown) c->pool.AllowUnknownDependencies();
}

std::string SetOf(const std::vector<const gp::FileDescriptor*>& files) {
  gp::FileDescriptorSet set;
  for (const gp::FileDescriptor* f : files) f->CopyTo(set.add_file());
  return set.SerializeAsString();
}

// core.compile(text, name, options) -> the set of the main file (with its imports when
// options.include_imports), the set of every file built (imports first), the main file's
// FileDescriptorProto bytes. Raises with protoc's message for a schema that does not parse.
int Compile(lua_State* L) {
  size_t n = 0;
  const char* text = luaL_checklstring(L, 1, &n);
  const std::string name = luaL_checkstring(L, 2);
  bool includeImports = false;
  std::string error;
  std::string main, all, proto;
  {
    Compilation c;
    ReadOptions(L, 3, &c);
    if (lua_istable(L, 3)) {
      lua_getfield(L, 3, "include_imports");
      includeImports = lua_toboolean(L, -1) != 0;
      lua_pop(L, 1);
    }
    const std::string source(text, n);
    const gp::FileDescriptor* file = c.Build(name, &source, 0);
    if (!file) {
      error = c.error.empty() ? name + ": cannot be compiled" : c.error;
    } else {
      all = SetOf(c.built);
      main = includeImports ? all : SetOf({file});
      gp::FileDescriptorProto p;
      file->CopyTo(&p);
      proto = p.SerializeAsString();
    }
  }
  if (!error.empty()) return luaL_error(L, "protoc: %s", error.c_str());
  lua_pushlstring(L, main.data(), main.size());
  lua_pushlstring(L, all.data(), all.size());
  lua_pushlstring(L, proto.data(), proto.size());
  return 3;
}

// core.read(name, paths) -> the text of the first `path/name` that exists, and its path.
int Read(lua_State* L) {
  const std::string name = luaL_checkstring(L, 1);
  Compilation c;
  lua_newtable(L);
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, "paths");
  ReadOptions(L, lua_gettop(L), &c);
  std::string text;
  if (!c.Find(name, &text)) return luaL_error(L, "protoc: cannot open '%s' (searched the compiler's paths)", name.c_str());
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// core.descriptor_set() -> google/protobuf/descriptor.proto as a serialized set.
int DescriptorSet(lua_State* L) {
  gp::FileDescriptorSet set;
  gp::FileDescriptorProto::descriptor()->file()->CopyTo(set.add_file());
  const std::string bytes = set.SerializeAsString();
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

// The object layer. Chunk arguments: the native functions, the "pb" module.
constexpr const char* kLayer = R"lua(
local core, pb = ...

local Protoc = {}
Protoc.__index = Protoc

local function new()
  return setmetatable({paths = {}, loaded = {}, sources = {}, include_imports = false,
                       proto3_optional = true}, Protoc)
end

local default
local function this(self)
  if self == Protoc or self == nil then
    default = default or new()
    return default
  end
  return self
end

local function options(p)
  return {paths = p.paths, sources = p.sources, include_imports = p.include_imports,
          unknown = (p.unknown_import ~= nil and p.unknown_import ~= false)
                    or (p.unknown_type ~= nil and p.unknown_type ~= false),
          proto3_optional = p.proto3_optional ~= false}
end

local function compile(p, text, name)
  if type(text) ~= "string" then error("protoc: schema text expected, got " .. type(text), 3) end
  name = name or "<input>"
  local main, all, proto = core.compile(text, name, options(p))
  p.sources[name] = text
  return main, all, proto, name
end

function Protoc.new() return new() end

function Protoc.reload()
  assert(pb.load(core.descriptor_set()))
  return true
end

function Protoc:addpath(path)
  local p = this(self)
  p.paths[#p.paths + 1] = path
  return p
end

function Protoc:parse(text, name)
  local p = this(self)
  local _, _, proto, n = compile(p, text, name)
  Protoc.reload()
  local t = pb.decode(".google.protobuf.FileDescriptorProto", proto)
  p.loaded[n] = t
  return t
end

function Protoc:compile(text, name)
  local p = this(self)
  return (compile(p, text, name))
end

function Protoc:load(text, name)
  local p = this(self)
  local _, all = compile(p, text, name)
  local ok, offset, message = pb.load(all)
  if not ok then error("protoc: pb.load failed at offset " .. tostring(offset) .. ": " .. tostring(message), 2) end
  return true
end

local function file(p, name) return core.read(name, p.paths) end

function Protoc:parsefile(name) local p = this(self); return p:parse(file(p, name), name) end
function Protoc:compilefile(name) local p = this(self); return p:compile(file(p, name), name) end
function Protoc:loadfile(name) local p = this(self); return p:load(file(p, name), name) end

Protoc.reload()
return Protoc
)lua";

}  // namespace

int luaopen_protoc(lua_State* L) {
  static const bool quiet = [] {
    previousHandler = gp::SetLogHandler(QuietSyntaxWarning);
    return true;
  }();
  (void)quiet;
  if (luaL_loadbuffer(L, kLayer, std::char_traits<char>::length(kLayer), "=protoc") != LUA_OK) return lua_error(L);
  static const luaL_Reg core[] = {
      {"compile", Compile}, {"read", Read}, {"descriptor_set", DescriptorSet}, {nullptr, nullptr},
  };
  luaL_newlib(L, core);
  lua_getglobal(L, "require");
  lua_pushliteral(L, "pb");
  lua_call(L, 1, 1);
  lua_call(L, 2, 1);
  return 1;
}

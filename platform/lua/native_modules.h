#pragma once
// The native modules the Lua VM carries, opened like any Lua C library:
//
//   luaL_requiref(L, "rapidjson", luaopen_rapidjson, 0);  // or through package.preload
//   luaL_requiref(L, "pb", luaopen_pb, 0);
//
// Each opener pushes the module table and returns 1. The modules keep their state per
// lua_State (the pb type database is freed when the state closes) and may only be used
// from the thread that owns that state. Lua is linked as C++ here, so these have C++ linkage.
// The script-facing API of all of them is described in docs/scripting.md.

struct lua_State;

// "rapidjson": JSON encode/decode, null sentinel, object/array markers, file load/dump.
int luaopen_rapidjson(lua_State* L);

// "pb": protocol buffers on descriptor sets loaded at run time (encode, decode, inspection).
int luaopen_pb(lua_State* L);

// The companions of "pb": "pb.slice", "pb.buffer", "pb.conv", "pb.io".
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_io(lua_State* L);

// "protoc": .proto text compiled at run time (libprotoc's parser) and loaded into "pb".
// Requires "pb" when opened.
int luaopen_protoc(lua_State* L);

// Puts every module above into package.preload, so scripts `require` them by name.
void PreloadNativeModules(lua_State* L);

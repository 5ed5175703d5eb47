#pragma once
// The two native modules the Lua VM carries, opened like any Lua C library:
//
//   luaL_requiref(L, "rapidjson", luaopen_rapidjson, 0);  // or through package.preload
//   luaL_requiref(L, "pb", luaopen_pb, 0);
//
// Each opener pushes the module table and returns 1. Both modules keep their state per
// lua_State (the pb descriptor pool is freed when the state closes) and may only be used
// from the thread that owns that state. Lua is linked as C++ here, so these have C++ linkage.
// The script-facing API of both is described in docs/scripting.md.

struct lua_State;

// "rapidjson": JSON encode/decode, null sentinel, object/array markers, file load/dump.
int luaopen_rapidjson(lua_State* L);

// "pb": protocol buffers on descriptor sets loaded at run time (encode, decode, inspection).
int luaopen_pb(lua_State* L);

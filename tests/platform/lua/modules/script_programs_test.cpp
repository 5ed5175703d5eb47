// Small programs that use the modules the way game scripts do, run in the game's own VM
// (LuaEnv: the modules come from package.preload, the sandbox is on).
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/lua/lua_test_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::platform::test {
namespace {

class ScriptPrograms : public LuaTest {
 protected:
  // Runs scripts/<name> and returns its two results joined by a newline.
  std::string RunScript(const std::string& name) {
    lua_State* L = env.State();
    const std::string path = (Scripts() / name).string();
    LuaStatus s = env.DoString("return dofile([[" + path + "]])", "=run", 2);
    EXPECT_TRUE(s.ok) << s.ToString();
    if (!s.ok) return "";
    std::string out = std::string(lua_tostring(L, -2)) + "\n" + lua_tostring(L, -1);
    lua_pop(L, 2);
    return out;
  }
  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(env.State(), value.data(), value.size());
    lua_setglobal(env.State(), name);
  }
  fv::test::TempDir dir;
};

// Compile the schema with "protoc", encode a login request, decode the server's reply.
TEST_F(ScriptPrograms, LoginRoundWithProtoc) {
  SetGlobal("USER", "ada");
  SetGlobal("REPLY_HEX",
            "08 02 10 85 80 80 80 80 80 80 80 80 01 1a 04 08 01 10 03 1a 0d 08 02 10 ff ff ff ff ff ff ff ff ff 01"
            " 22 0a 0a 04 62 65 74 61 12 02 6f 6e 30 1e");
  EXPECT_EQ(RunScript("net_login.lua"),
            // The request, as libprotobuf writes it: user, token, version, two features.
            "0A 03 61 64 61 12 05 74 30 6B 33 6E 18 2A 22 04 63 68 61 74 22 05 74 72 61 64 65\n"
            "status OUTDATED\n"
            "session 9223372036854775813\n"
            "item 1: id 1 x3\n"
            "item 2: id 2 x-1\n"
            "flag beta on\n"
            "notice retry_after 30\n"
            "message nil\n"
            "truncated false malformed bytes");
}

// Read a JSON settings file (with a byte-order mark), validate it, write it back pretty.
TEST_F(ScriptPrograms, SettingsFileWithRapidjson) {
  const auto settings = dir.Write("settings.json", "\xEF\xBB\xBF{\"volume\": 0.5, \"language\": \"en\", \"slots\": [1, 2]}");
  SetGlobal("SETTINGS", settings.string());
  SetGlobal("OUT", (dir / "saved.json").string());
  EXPECT_EQ(RunScript("json_settings.lua"),
            "{\"extra\":{},\"language\":\"en\",\"slots\":[1,2,5],\"volume\":0.25}\n"
            "false invalid \"maximum\" in document at '#/volume' (schema at '#/properties/volume')");
  EXPECT_EQ(fv::test::TempDir::Read(dir / "saved.json"),
            "{\n"
            "    \"extra\": {},\n"
            "    \"language\": \"en\",\n"
            "    \"slots\": [\n"
            "        1,\n"
            "        2,\n"
            "        5\n"
            "    ],\n"
            "    \"volume\": 0.25\n"
            "}");
}

}  // namespace
}  // namespace fv::platform::test

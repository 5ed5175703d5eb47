// Configuration switches: the configuration text, the key-value listing, the remote fetch
// against a real server on 127.0.0.1, and the deep-link rule.

#include "app/config/config_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/logging/crash_manager.h"
#include "app/config/game_const.h"
#include "app/hub/logic_context.h"
#include "app/http/sync_rpc.h"
#include "platform/assets/resources.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/recording_delegates.h"
#include "tests/support/loopback_server.h"

namespace fv::test {
namespace {

using Config = ConfigManager::Config;

// Takes three bytes at a time as one 24-bit number and cuts it into four 6-bit indexes into the
// alphabet. A tail of one or two bytes is shifted up as if zero bytes followed, and '=' fills the
// group to four characters. The text {} is 0x7B 0x7D, which gives the indexes 30, 55 and 52, so
// "e30=".
std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte such as 0xff, which the invalid UTF-8 row
    // encodes, would otherwise be widened as a negative number and set the bits of its neighbours.
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  if (bytes.size() - i == 1) {
    const unsigned v = (unsigned char)bytes[i] << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

// Key and value are pasted in without JSON escaping, so neither may hold a quote or a backslash.
// Records therefore go through Base64 first.
std::string Entry(const std::string& key, const std::string& value) {
  return R"({"Key":")" + key + R"(","Value":")" + value + R"("})";
}
// The marker comes back as the parameter "who" and tells which record was chosen. The second
// literal needs its own delimiter x, because the text os.exit()" contains the )" that would end a
// plain raw string.
std::string Record(const std::string& marker) {
  return R"({"switchers":{"Ad":true},"parameters":{"who":")" + marker + R"x(","Script":"os.exit()"}})x";
}

TEST(ConfigDeserialize, KeepsBooleanSwitchesAndConvertsParameters) {
  // Only JSON booleans count as switches: the string "true", the number 1 and null are left out,
  // not converted.
  const std::optional<Config> c = ConfigManager::Deserialize(R"({
    "switchers": {"on": true, "off": false, "text": "true", "one": 1, "nothing": null},
    "parameters": {"s": "x", "two": 2, "half": 0.5, "tenth": 0.1, "big": 16777217, "neg": -3.25,
                   "yes": true, "no": false, "obj": {}, "arr": [1], "nul": null},
    "whitelist": ["a", 3, "b"]})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->switchers, (std::map<std::string, bool>{{"on", true}, {"off", false}}));
  // Parameters are turned into text, and null, objects and arrays are dropped. Numbers show single
  // precision: 16777217 is 2^24 + 1, which a float cannot hold, so it comes out as 16777216, while
  // 0.1 still prints in its short form. Booleans are written with a capital letter.
  EXPECT_EQ(c->parameters, (std::map<std::string, std::string>{{"s", "x"},
                                                               {"two", "2"},
                                                               {"half", "0.5"},
                                                               {"tenth", "0.1"},
                                                               {"big", "16777216"},
                                                               {"neg", "-3.25"},
                                                               {"yes", "True"},
                                                               {"no", "False"}}));
  EXPECT_EQ(c->whitelist, (std::vector<std::string>{"a", "b"}));
}

TEST(ConfigDeserialize, RefusesTextsWithoutBothObjects) {
  const char* rows[] = {R"({"switchers":{}})", R"({"parameters":{}})", R"({"switchers":[],"parameters":{}})",
                        "[]", "not json", ""};
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    // Declared inside the loop so that a reason left by an earlier row cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(ConfigManager::Deserialize(text, &why));
    EXPECT_FALSE(why.empty());
  }
}

struct ListingRow {
  const char* name;
  std::string listing;
  std::string uid;
  std::optional<std::string> who;  // the chosen record's marker, or none
  const char* infoLine;            // part of the info line written, or ""
};

TEST(ConfigDeserializes, ChoosesTheMostSpecificEntryAndRejectsBrokenListings) {
  const std::string any = Entry("qvo/*", Base64(Record("app")));
  const std::string version = Entry("qvo/18.1.0/*", Base64(Record("version")));
  const std::string player = Entry("qvo/18.1.0/p1", Base64(Record("player")));
  // The narrowest key that matches wins, and an entry with an empty value or a blank key drops
  // out, so the app entry is used instead. Bad base64 or a repeated key yields no configuration:
  // "QUJD=" has five characters, which is no multiple of four.
  const std::vector<ListingRow> rows = {
      {"the version entry beats the app entry", "[" + any + "," + version + "]", "p9", "version", ""},
      {"the player's entry wins for that player", "[" + any + "," + version + "," + player + "]", "p1", "player", ""},
      {"and only for that player", "[" + any + "," + version + "," + player + "]", "p2", "version", ""},
      {"no matching entry", "[" + Entry("other/*", Base64(Record("x"))) + "]", "p1", std::nullopt, ""},
      {"an empty value is skipped", "[" + Entry("qvo/18.1.0/*", "") + "," + any + "]", "p1", "app", ""},
      {"a blank key is skipped", "[" + Entry("  ", Base64(Record("x"))) + "," + any + "]", "p1", "app", ""},
      {"invalid base64", "[" + Entry("qvo/*", "@@@@") + "]", "p1", std::nullopt, "not valid base64"},
      {"base64 with a bad length", "[" + Entry("qvo/*", "QUJD=") + "]", "p1", std::nullopt, "not valid base64"},
      {"a key listed twice", "[" + any + "," + any + "]", "p1", std::nullopt, "listed twice"},
      {"not an array", R"({"Key":"qvo/*"})", "p1", std::nullopt, "not an array"},
      {"not JSON", "<html>", "p1", std::nullopt, ""},
      {"invalid UTF-8", "[" + Entry("qvo/*", Base64("{\"switchers\":{},\"parameters\":{\"a\":\"\xff\"}}")) + "]", "p1",
       std::nullopt, "not UTF-8"},
      {"a chosen text without the objects", "[" + Entry("qvo/*", Base64("{}")) + "]", "p1", std::nullopt,
       "cannot be used"},
  };
  platform::Console::SetEcho(false);
  for (const ListingRow& row : rows) {
    SCOPED_TRACE(row.name);
    platform::ConsoleCapture console;
    const std::optional<Config> c = ConfigManager::Deserializes(row.listing, "qvo", "18.1.0", row.uid);
    ASSERT_EQ(c.has_value(), row.who.has_value());
    if (c) {
      EXPECT_EQ(c->parameters.at("who"), *row.who);
    }
    // The first character is zero for an empty infoLine. Such a row must write nothing, which
    // covers the HTML text too: it is refused without a message.
    if (*row.infoLine) {
      EXPECT_TRUE(console.Contains(row.infoLine));
    } else {
      EXPECT_TRUE(console.Messages().empty());
    }
  }
}

TEST(ConfigRules, IsEnableNeedsTheKeyWithTheExactValueTrue) {
  // A match must start at a key boundary and its value must end at one: "xapm=true" and
  // "apm=truex" both fail. "xapm=true&apm=true" passes, so a near miss earlier in the text must
  // not end the search.
  const struct {
    const char* args;
    bool enabled;
  } rows[] = {{"a=1&apm=true", true},  {"apm=true", true},      {"?apm=true&b=2", true}, {"apm=truex", false},
              {"apm=True", false},     {"xapm=true", false},    {"apm=", false},         {"a=1", false},
              {"apm=true;x", false},   {"xapm=true&apm=true", true}, {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args);
    EXPECT_EQ(Rules::IsEnable(row.args, "apm"), row.enabled);
  }
  EXPECT_EQ(Rules::GetUpdateUrl("https://u/x"), "https://u/x");
}

class ConfigManagerTest : public AppFixture {
 protected:
  // The built-in text, server port, build kind, network state and player have to be in place
  // before the first Instance() call, since the manager reads and fetches there. No manager is
  // made here, so a test can still change them before Fresh().
  void SetUp() override {
    AppFixture::SetUp();
    platform::Resources::SetRoot(temp / "resources");
    UseBuiltIn(R"({"switchers":{"Ad":false,"x":false},"parameters":{"who":"built-in","n":2}})");
    SyncRpc::SetSettings({.address = "http://127.0.0.1", .port = server.Port()});
    // Answering false makes this a build that may fetch. Passing nullptr puts back the shipped
    // answer, under which no request is made.
    GameConst::SetDistributeVersionForTests([] { return false; });
    platform::Application::set_internetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    LogicContext::Instance()->set_UID("p1");
    crash = std::make_shared<RecordingCrashPlatform>();
    CrashManager::SetPlatform(crash);
    CrashManager::Instance()->set_Enabled(true);
  }
  // current is null when a test never called Fresh(). The crash manager is destroyed before its
  // platform is taken away, and the settings go back to their defaults because they are held
  // statically and would reach the next test.
  void TearDown() override {
    if (current) current->Destroy();
    current.reset();
    LogicContext::Instance()->Destroy();
    CrashManager::Instance()->Destroy();
    CrashManager::SetPlatform(nullptr);
    SyncRpc::SetSettings({});
    GameConst::SetDistributeVersionForTests(nullptr);
    AppFixture::TearDown();
  }
  void UseBuiltIn(const std::string& json) { temp.Write("resources/config.json", json); }
  void Serve(LoopbackReply reply) { server.Script("/v1/kv/qvo/", std::move(reply)); }
  // A configuration made now (the first use of the manager is what reads and fetches).
  std::shared_ptr<ConfigManager> Fresh() {
    if (current) current->Destroy();
    current = ConfigManager::Instance();
    return current;
  }

  LoopbackServer server;
  std::shared_ptr<RecordingCrashPlatform> crash;
  std::shared_ptr<ConfigManager> current;
};

TEST_F(ConfigManagerTest, SwitchesAndParametersFallBackToTheCallersDefault) {
  GameConst::SetDistributeVersionForTests(nullptr);  // the shipped build: no fetch
  auto config = Fresh();
  EXPECT_TRUE(config->IsOpened("absent", true));
  EXPECT_FALSE(config->IsOpened("x", true));
  EXPECT_EQ(config->GetParam("n", "d"), "2");
  EXPECT_EQ(config->GetParam("absent", "d"), "d");
}

TEST_F(ConfigManagerTest, ABrokenBuiltInTextWritesOneErrorAndLeavesDefaults) {
  GameConst::SetDistributeVersionForTests(nullptr);
  UseBuiltIn(R"({"switchers":{"Ad":true}})");
  auto config = Fresh();
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
  // The text does set Ad to true, but it lacks the parameters object and is refused as a whole, so
  // the caller's default is returned.
  EXPECT_FALSE(config->IsOpened("Ad", false));
  EXPECT_TRUE(config->config().parameters.empty());
}

TEST_F(ConfigManagerTest, ARemoteRecordReplacesTheBuiltInOneButNeverSuppliesScript) {
  Serve({.body = "[" + Entry("qvo/18.1.0/p1", Base64(Record("remote"))) + "]", .contentType = "application/json"});
  auto config = Fresh();
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/v1/kv/qvo/?recurse");
  EXPECT_EQ(config->GetParam("who", ""), "remote");
  EXPECT_TRUE(config->IsOpened("Ad", false));
  // Record() puts a Script parameter into the record, yet the caller's default comes back: script
  // text from the remote side is dropped while its other values are used.
  EXPECT_EQ(config->GetParam("Script", "none"), "none");
  EXPECT_EQ(config->GetParam("n", "gone"), "gone") << "the record replaces, it does not merge";
}

// Separates a fetch that fails, which makes one crash report, from a reply that arrives but holds
// nothing usable, which makes none.
struct FetchRow {
  const char* name;
  LoopbackReply reply;
  bool reachedCrashReport;
  const char* reported = nullptr;  // what the crash report names, when it matters
};

// Every failure of the fetch keeps the built-in configuration.
TEST_F(ConfigManagerTest, FailedFetchesKeepTheBuiltInConfiguration) {
  std::vector<FetchRow> rows;
  rows.push_back({"server error", {.status = 500, .body = "oops"}, true});
  // One byte over 1 MiB: 1048576 + 1 characters. The run of '[' is what the console check at the
  // end of the loop looks for.
  rows.push_back({"oversized body", {.body = std::string((1 << 20) + 1, '[')}, true});
  // The fetch is synchronous and bounded by its own 2 s time-out, in real time (no frame runs
  // while it blocks): a longer stall ends as that time-out.
  rows.push_back({"a 3 s stall", {.body = "[]", .delayBeforeHeaders = std::chrono::seconds(3)}, true,
                  "Request timeout"});
  rows.push_back({"empty reply", {.body = ""}, false});
  rows.push_back({"invalid listing", {.body = "[" + Entry("qvo/*", "@@@@") + "]"}, false});
  for (FetchRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one fixture, so the recorded calls and requests are cleared to let each row
    // count from zero. The reply must be set before Fresh(), which sends the request.
    crash->calls.clear();
    server.ClearRequests();
    Serve(row.reply);
    auto config = Fresh();
    EXPECT_EQ(config->GetParam("who", ""), "built-in");
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(crash->calls.size(), row.reachedCrashReport ? 1u : 0u);
    if (row.reported != nullptr && !crash->calls.empty()) {
      EXPECT_NE(crash->calls[0].find(row.reported), std::string::npos) << crash->calls[0];
    }
    EXPECT_FALSE(console.Contains(std::string(1024, '['))) << "the listing is never written whole";
  }
}

TEST_F(ConfigManagerTest, NoRequestInADistributionBuildOrWithoutANetwork) {
  Serve({.body = "[" + Entry("qvo/*", Base64(Record("remote"))) + "]"});
  GameConst::SetDistributeVersionForTests(nullptr);
  EXPECT_EQ(Fresh()->GetParam("who", ""), "built-in");
  GameConst::SetDistributeVersionForTests([] { return false; });
  platform::Application::set_internetReachability(platform::NetworkReachability::NotReachable);
  EXPECT_EQ(Fresh()->GetParam("who", ""), "built-in");
  EXPECT_EQ(server.RequestCount(), 0u);
  platform::Application::set_internetReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
  // The same reply is now fetched over a carrier network, which shows that the zero count before
  // came from the build and the missing network, not from a silent server.
  EXPECT_EQ(Fresh()->GetParam("who", ""), "remote");
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(ConfigManagerTest, PlainHttpGoesOnlyToLoopbackHosts) {
  // Names under .invalid are reserved and never resolve, so the test cannot reach an outside
  // machine. The attempt still ends as one crash report.
  SyncRpc::SetSettings({.address = "http://kv.example.invalid", .port = 8500});
  EXPECT_EQ(Fresh()->GetParam("who", ""), "built-in");
  ASSERT_EQ(crash->calls.size(), 1u);
}

}  // namespace
}  // namespace fv::test

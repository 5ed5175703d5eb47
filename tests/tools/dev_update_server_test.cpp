// The development update server: the check's reply, which files it serves (and which it
// refuses), the fault switches, and `fernvale serve-updates`.
#include "tools/dev_update_server.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "platform/core/console.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_content.h"
#include "tools/serve_updates_command.h"

namespace fv::tools {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// `status` stays 0 when the transfer fails, for example on a time-out, so a missing reply never
// looks like an HTTP code.
struct Reply {
  long status = 0;
  std::string body;
};

// libcurl may hand over one body in several pieces, so each call appends. Returning any count
// other than the bytes received would make libcurl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One blocking request with libcurl; `target` goes out as written (no path squashing).
Reply Request(const std::string& base, const std::string& target, const std::vector<std::string>& headers = {},
              bool post = false) {
  Reply reply;
  CURL* curl = curl_easy_init();
  const std::string url = base + target;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Without this option libcurl would resolve `/../` and `/./` itself before sending, and the
  // tests of refused paths would not reach the server with the paths they list.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  // "*" turns proxies off for every host, so proxy settings in the environment cannot divert these
  // local requests.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  // Limits the whole request, not just the connection. `StopEndsAStalledCheck` depends on this
  // being far shorter than its stall.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  // Setting the post fields, even to an empty string, turns the request into a POST with an empty
  // body.
  if (post) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  curl_slist* list = nullptr;
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  // libcurl keeps the pointer and does not copy the list, so it is freed only after the transfer.
  // With no headers the list is null and the default headers go out.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

// Holds a packed update tree and a server that is not yet running. `SetUp` only packs; a test
// calls `Start` itself, after any change to the tree and with its own options. `Check` and
// `Request` then talk to the server over HTTP, while its log lines gather in `lines` under
// `mutex`.
class DevUpdateServerTest : public ::testing::Test {
 protected:
  // Two versions of the content in one tree, and one of another platform.
  void SetUp() override {
    dir.Write("content/bin/Launcher.bytes", "return 1\n");
    dir.Write("content/ui/Main.bytes", "ui one");
    first = Pack("1.0.2", "Android");
    // Changing the file between the packs gives the ui bundles of 1.0.2 and 1.0.5 different bytes,
    // so tests can tell by MD5 which version they were offered.
    dir.Write("content/ui/Main.bytes", "ui two");
    latest = Pack("1.0.5", "Android");
    ios = Pack("1.0.4", "iOS");
  }
  PackedContent Pack(const std::string& version, const std::string& platform) {
    PackContentParams params;
    params.contentFolder = dir / "content";
    // Each pack gets its own output folder, such as `out_Android1.0.2`, while all of them add to
    // the same update tree.
    params.outFolder = dir / ("out_" + platform + version);
    params.version = version;
    params.platform = platform;
    params.updateTree = dir / "tree";
    PackedContent packed;
    std::string error;
    EXPECT_TRUE(PackContent(params, packed, error)) << error;
    return packed;
  }
  void Start(DevUpdateServer::Options options = {}) {
    // A test may set just the option it cares about, such as the version, and still get the
    // fixture's tree.
    if (options.tree.empty()) options.tree = dir / "tree";
    // The sink is set before the server starts, so the first request is logged as well. It appends
    // under the lock, and a test that reads `lines` while the server runs must hold the same lock.
    server.SetLogSink([this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    });
    std::string error;
    // A failed ASSERT returns from this helper only, not from the test that called it. It also
    // needs a function returning void, which is why the helper hands nothing back.
    ASSERT_TRUE(server.Start(options, error)) << error;
  }
  nlohmann::json Check(const std::string& platform, const std::string& resversion) {
    std::vector<std::string> headers;
    // An empty argument leaves the header out altogether; it does not send a blank one. `Check("",
    // "0")` therefore tests a request with no platform header.
    if (!platform.empty()) headers.push_back("platform: " + platform);
    if (!resversion.empty()) headers.push_back("resversion: " + resversion);
    const Reply reply = Request(server.BaseUrl(), "/BI/open/getVersion.do", headers, true);
    EXPECT_EQ(reply.status, 200);
    // With exceptions off, a body that is not JSON gives a discarded value, so the caller's
    // comparison fails and nothing is thrown.
    return nlohmann::json::parse(reply.body, nullptr, false);
  }
  std::string UiPath(const PackedContent& packed) const {
    // The content has the top-level folders `bin` and `ui`, packed in that order, so `bundles[1]`
    // is the ui bundle. The result looks like `/Android_1.0.5/ui.<hash>.x`, with a leading slash
    // that callers drop when they need a path relative to the tree.
    return "/Android_" + packed.version + "/" + StoredFileName("ui.x", packed.bundles[1].contentHash);
  }

  test::TempDir dir;
  PackedContent first, latest, ios;
  std::mutex mutex;
  std::vector<std::string> lines;
  DevUpdateServer server;  // last: stopped before the lines its log sink writes go
};

TEST_F(DevUpdateServerTest, ReplyOffersTheNewestVersionOfThePlatform) {
  Start();
  const nlohmann::json reply = Check("Android", "2");
  // JSON objects compare without regard to the order of their fields, so this checks the values
  // only; the raw body further down checks the order.
  EXPECT_EQ(reply, nlohmann::json({{"update", true},
                                   {"host", server.BaseUrl()},
                                   {"md5", latest.indexMd5},
                                   {"version", "1.0.5"}}));
  // Fields in the order the client reads them.
  const Reply raw = Request(server.BaseUrl(), "/BI/open/getVersion.do", {"platform: Android"}, true);
  // This request sends no resversion, so `update` is false, yet the host, MD5 and version are
  // still filled in.
  EXPECT_EQ(raw.body, R"({"update":false,"host":")" + server.BaseUrl() + R"(","md5":")" + latest.indexMd5 +
                          R"(","version":"1.0.5"})");

  struct Row {
    std::string platform, resversion;
    bool update;
  };
  // The number sent is compared with the last part of the newest version. For Android 1.0.5, 4 is
  // older and gets an update, while 5 and 9 do not; for iOS 1.0.4 the change comes between 3 and
  // 4. A missing or non-numeric value gives no update.
  const std::vector<Row> rows = {{"Android", "4", true},  {"Android", "5", false}, {"Android", "9", false},
                                 {"Android", "", false},  {"Android", "x", false}, {"iOS", "3", true},
                                 {"iOS", "4", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.platform + " " + row.resversion);
    EXPECT_EQ(Check(row.platform, row.resversion)["update"], row.update);
  }
  // A platform without any version in the tree, or a request naming no platform, gets `update`
  // false and no other field at all.
  EXPECT_EQ(Check("Windows", "0"), nlohmann::json({{"update", false}}));
  EXPECT_EQ(Check("", "0"), nlohmann::json({{"update", false}}));
  EXPECT_EQ(Check("iOS", "0")["md5"], ios.indexMd5);

  std::lock_guard lock(mutex);
  ASSERT_FALSE(lines.empty());
  // The first line belongs to the first check of this test, which sent resversion 2.
  EXPECT_EQ(lines[0], "POST /BI/open/getVersion.do 200 platform=Android resversion=2");
}

TEST_F(DevUpdateServerTest, AskedVersionIsOffered) {
  Start({.version = "1.0.2"});
  // The version given at the start wins over the newest: 1.0.2 is offered although the tree also
  // holds 1.0.5 for Android.
  const nlohmann::json reply = Check("Android", "0");
  EXPECT_EQ(reply["version"], "1.0.2");
  EXPECT_EQ(reply["md5"], first.indexMd5);
  EXPECT_EQ(Check("iOS", "0"), nlohmann::json({{"update", false}}));  // no iOS 1.0.2
}

TEST_F(DevUpdateServerTest, StartRefusesTreesWithoutTheVersion) {
  // In turn: a version the tree lacks, a version with two parts, a folder holding no packed
  // version, and a folder that does not exist. Each must fail at the start with a message, not
  // later at the first request.
  const std::vector<DevUpdateServer::Options> rows = {
      {.tree = dir / "tree", .version = "2.0.0"},
      {.tree = dir / "tree", .version = "1.0"},
      {.tree = dir / "content"},
      {.tree = dir / "missing"},
  };
  for (const auto& options : rows) {
    DevUpdateServer s;
    std::string error;
    EXPECT_FALSE(s.Start(options, error)) << options.tree << " " << options.version;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(DevUpdateServerTest, ServesFilesOfTheTreeOnly) {
  // The file lies beside the tree in the same temporary folder, so a single `..` from the root of
  // the tree reaches it.
  dir.Write("secret.txt", "outside");
  std::error_code ec;
  // The link has a plain name inside the tree and only its target lies outside, so a check of the
  // request's text alone would let it through.
  fs::create_symlink(dir / "secret.txt", dir / "tree" / "Android_1.0.5" / "link.x", ec);
  ASSERT_FALSE(ec) << ec.message();
  Start();

  const Reply ui = Request(server.BaseUrl(), UiPath(latest));
  EXPECT_EQ(ui.status, 200);
  EXPECT_EQ(FileUtil::StringMD5(std::string_view(ui.body)), latest.bundles[1].md5);
  // The remote index lies at the root of the tree, next to the version folders, and is served from
  // there.
  EXPECT_EQ(Request(server.BaseUrl(), "/" + latest.remoteIndex.filename().string()).status, 200);

  // The rows spell the way out both plainly and percent-encoded: %2e is a dot, %2f a slash, %5c a
  // backslash and %00 a zero byte. The paths with a doubled slash and with `/./` lead to files
  // that do exist, so they are refused for their form and not because nothing is there.
  const std::vector<std::string> refused = {
      "/../secret.txt",
      "/Android_1.0.5/../../secret.txt",
      "/Android_1.0.5/%2e%2e/%2e%2e/secret.txt",
      "/Android_1.0.5/..%2f..%2fsecret.txt",
      "/Android_1.0.5/link.x",  // a link leading out of the tree
      "/Android_1.0.5",         // a folder
      "/Android_1.0.5/",
      "/Android_1.0.5//" + StoredFileName("ui.x", latest.bundles[1].contentHash),
      "/./Android_1.0.5_" + latest.indexMd5 + ".bytes",
      "/Android_1.0.5%5c..%5c..%5csecret.txt",
      "/Android_1.0.5/ui%00.x",
      "/",
      "/nothing.bytes",
  };
  for (const std::string& target : refused) {
    SCOPED_TRACE(target);
    const Reply reply = Request(server.BaseUrl(), target);
    EXPECT_EQ(reply.status, 404);
    // Looks at the body as well as the status, because an error reply could still carry the file's
    // text.
    EXPECT_THAT(reply.body, ::testing::Not(HasSubstr("outside")));
  }
  EXPECT_EQ(Request(server.BaseUrl(), "/BI/open/getVersion.do").status, 404);  // GET is no check
}

// The demo's remote pictures: each served whole as a PNG file; other names are 404.
TEST_F(DevUpdateServerTest, ServesTheDemoPictures) {
  Start();
  ASSERT_FALSE(DevUpdateServer::DemoPictures().empty());
  for (const auto& [name, bytes] : DevUpdateServer::DemoPictures()) {
    SCOPED_TRACE(name);
    const Reply reply = Request(server.BaseUrl(), "/pictures/" + name);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, bytes);
    // These eight bytes are the signature that opens every PNG file.
    EXPECT_TRUE(reply.body.starts_with("\x89PNG\r\n\x1a\n"));
  }
  for (const std::string target : {"/pictures/nothing.png", "/pictures/../secret.txt", "/pictures/"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Request(server.BaseUrl(), target).status, 404);
  }
}

TEST_F(DevUpdateServerTest, ResolveInTreeTable) {
  const fs::path tree = dir / "tree";
  // The leading slash is dropped because joining an absolute path would replace `tree` instead of
  // extending it. `canonical` resolves links, so the comparison also holds where the system's
  // temporary folder is itself reached through a link.
  const fs::path ui = fs::canonical(tree / UiPath(latest).substr(1));
  EXPECT_EQ(DevUpdateServer::ResolveInTree(tree, UiPath(latest)), ui);
  // The explicit length 4 keeps the zero byte inside the last string; without it the string would
  // end at "/a" and the case would test something else.
  for (const std::string& path : {std::string(""), std::string("relative"), std::string("/a/../b"),
                                  std::string("/a/./b"), std::string("/Android_1.0.5/"), std::string("/x\\y"),
                                  std::string("/a\0b", 4)}) {
    EXPECT_TRUE(DevUpdateServer::ResolveInTree(tree, path).empty()) << path;
  }
}

TEST_F(DevUpdateServerTest, FaultSwitches) {
  Start();
  // Each `SetFaults` call replaces the whole set, so a switch from one step is off again in the
  // next: after `noUpdate`, the `badVersion` step sees `update` true.
  server.SetFaults({.noUpdate = true});
  EXPECT_EQ(Check("Android", "0")["update"], false);

  server.SetFaults({.badVersion = "1.2"});
  nlohmann::json reply = Check("Android", "0");
  // The bad version goes out exactly as given, with two parts where a version has three, and the
  // update is still offered.
  EXPECT_EQ(reply["version"], "1.2");
  EXPECT_EQ(reply["update"], true);

  server.SetFaults({.wrongMd5 = true});
  reply = Check("Android", "0");
  // The wrong value keeps the length of a real MD5, so a client can notice it only by comparing it
  // with the index it downloads.
  EXPECT_EQ(reply["md5"].get<std::string>().size(), 32u);
  EXPECT_NE(reply["md5"], latest.indexMd5);

  // The switch takes the path relative to the tree, without the leading slash. Only that file
  // fails; the ui bundle of 1.0.2 is still served.
  server.SetFaults({.failFile = UiPath(latest).substr(1)});
  EXPECT_EQ(Request(server.BaseUrl(), UiPath(latest)).status, 404);
  EXPECT_EQ(Request(server.BaseUrl(), UiPath(first)).status, 200);

  server.SetFaults({.corruptFile = UiPath(latest).substr(1)});
  const Reply corrupted = Request(server.BaseUrl(), UiPath(latest));
  EXPECT_EQ(corrupted.status, 200);
  // The damaged file keeps its size, so a size check passes and only the MD5 shows the difference.
  EXPECT_EQ(corrupted.body.size(), static_cast<std::size_t>(latest.bundles[1].size));
  EXPECT_NE(FileUtil::StringMD5(std::string_view(corrupted.body)), latest.bundles[1].md5);

  server.SetFaults({});
  EXPECT_EQ(Check("Android", "0")["md5"], latest.indexMd5);
}

// A stalled check ends when the server stops, not when the stall runs out: the stall is far
// longer than the client's 30 s time-out, so a reply at all shows that `Stop` cut it short.
TEST_F(DevUpdateServerTest, StopEndsAStalledCheck) {
  Start();
  server.SetFaults({.stallCheckSeconds = 600});
  Reply reply;
  // The request blocks, so it runs on its own thread. The test waits until the server has counted
  // the check before stopping it; otherwise `Stop` could come before the request and no stall
  // would be cut short.
  std::thread client([&] { reply = Request(server.BaseUrl(), "/BI/open/getVersion.do", {"platform: Android"}, true); });
  while (server.ChecksSeen() == 0) std::this_thread::yield();
  server.Stop();
  // The client thread writes `reply`, so it may be read only after the join.
  client.join();
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(nlohmann::json::parse(reply.body, nullptr, false).contains("update")) << reply.body;
}

// Runs the whole command in process. The callback is called while the server is up, and the
// command returns once the callback does, so all requests have to be made inside it.
TEST(ServeUpdatesCommand, ServesUntilToldToStop) {
  platform::Console::SetEcho(false);
  test::TempDir dir;
  dir.Write("content/ui/Main.bytes", "ui");
  // No platform is set here, yet the check below asks for Android and gets an update: that is the
  // packer's default.
  PackContentParams params;
  params.contentFolder = dir / "content";
  params.outFolder = dir / "out";
  params.version = "3.1.4";
  params.updateTree = dir / "tree";
  PackedContent packed;
  std::string error;
  ASSERT_TRUE(PackContent(params, packed, error)) << error;

  std::ostringstream out, err;
  std::string base;
  bool update = false;
  // Port 0 lets the system choose a free port, so the real address is known only from `BaseUrl`
  // inside the callback.
  const int code = RunServeUpdatesCommand({(dir / "tree").string(), "--port", "0"}, out, err,
                                          [&](DevUpdateServer& server) {
                                            base = server.BaseUrl();
                                            const Reply reply = Request(base, "/BI/open/getVersion.do",
                                                                        {"platform: Android", "resversion: 0"}, true);
                                            update = nlohmann::json::parse(reply.body)["update"].get<bool>();
                                          });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(update);
  // Standard output carries exactly this one line; the request log goes to standard error.
  EXPECT_EQ(out.str(), "serving " + (dir / "tree").string() + " on " + base + "\n");
  EXPECT_THAT(base, ::testing::StartsWith("http://127.0.0.1:"));
  EXPECT_THAT(err.str(), HasSubstr("POST /BI/open/getVersion.do 200"));
}

TEST(ServeUpdatesCommand, RefusesBadArguments) {
  test::TempDir dir;
  // Usage errors exit 2: no folder, an option without its value, a port that is not a number or is
  // above 65535, an unknown option, and two folders.
  const std::vector<std::vector<std::string>> usage = {
      {}, {"--port"}, {"tree", "--port", "x"}, {"tree", "--port", "70000"}, {"tree", "--fast"}, {"a", "b"},
      {"tree", "--version"}};
  for (const auto& args : usage) {
    std::ostringstream out, err;
    EXPECT_EQ(RunServeUpdatesCommand(args, out, err, [](DevUpdateServer&) {}), 2);
    EXPECT_THAT(err.str(), HasSubstr("usage: fernvale serve-updates"));
  }
  std::ostringstream out, err;
  // These arguments are well formed but the folder does not exist, so the code is 1 and not 2, and
  // no "serving" line is printed.
  EXPECT_EQ(RunServeUpdatesCommand({(dir / "empty").string()}, out, err, [](DevUpdateServer&) {}), 1);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace fv::tools

/*
 * Runs the web request calls against loopback servers and checks three views of each: what the
 * callback or task reports, what was logged, and what the server received. Requests progress only
 * while a test steps the runtime, so tests start a request, pump frames until it reports, and then
 * look at the results. The fixture supplies the runtime, a TLS server, the log capture and the
 * trusted test CA. Log switch and request options are static state, which the fixture sets before
 * each test and resets after it.
 */
#include "sdk_core/web/qn_web_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/assets/bundle_format.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "sdk_core/loom/async_extsion.h"
#include "sdk_core/util/sdk_log.h"
#include "tests/platform/io/web_test_support.h"
#include "tests/support/loopback_server.h"

namespace fv::QNSDK::Plugin {
namespace {

using platform::ConsoleCapture;
using platform::LogType;
using test::LoopbackServer;

// The tag at the front of the log lines under test; Lines() uses it to tell them from other
// console output.
constexpr const char* kPrefix = "[QuilSDK QNPluginComm] ";

// What a callback delivered. `called` separates a request still in progress from one that reported
// a failure, since `ok` is false in both cases.
struct Outcome {
  bool called = false;
  bool ok = false;
  std::string text;
};

class QNWebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Console::SetEcho(false);
    QNPluginComm::Log().SetLogEnable(true);
    // The loopback server's certificate is issued by a test CA, so requests need its CA file to
    // accept the connection.
    QNWebRequest::SetOptions({.caFile = LoopbackServer::TestCaFile().string()});
  }
  // These settings are static and outlive the fixture, so they are put back for the next test.
  void TearDown() override {
    QNPluginComm::Log().SetLogEnable(false);
    QNWebRequest::SetOptions({});
    platform::Console::SetEcho(true);
  }

  // The callback keeps a reference, so the outcome must live until the request has reported; tests
  // call RunUntil in the same scope.
  QNWebRequest::Callback Into(Outcome& outcome) {
    return [&outcome](bool ok, const std::string& text) {
      outcome.called = true;
      outcome.ok = ok;
      outcome.text = text;
    };
  }

  // Runs frames until `outcome` was reported.
  void RunUntil(const Outcome& outcome) {
    // The bound turns a request that never reports into a test failure instead of a hang: 3000
    // rounds with a 10 ms wait come to about 30 seconds.
    for (int i = 0; i < 3000 && !outcome.called; ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(10));
      runtime.Step();
    }
    // A fatal assertion leaves only this helper, so after a timeout the calling test still goes on
    // to its own checks.
    ASSERT_TRUE(outcome.called);
  }

  // Keeps the tagged lines of one log type, in order and without the tag, so tests compare bare
  // messages.
  std::vector<std::string> Lines(LogType type) const {
    std::vector<std::string> lines;
    for (const std::string& line : capture.Messages(type)) {
      if (line.starts_with(kPrefix)) lines.push_back(line.substr(std::string_view(kPrefix).size()));
    }
    return lines;
  }

  platform::Runtime runtime;
  LoopbackServer server{LoopbackServer::Tls::TestCa};
  ConsoleCapture capture;
};

// A good typed-text POST sends the body with its kind's content type and the headers in
// order, reports the body, and logs url, content, headers and the completion flags.
TEST_F(QNWebRequestTest, TypedPostSucceedsWithItsLogLines) {
  server.Script("/v2/echo", {.status = 200, .body = "{\"code\":0}"});
  // X-B stands before X-A, so sorting the headers by name anywhere on the way would break both the
  // logged line and the order check below.
  const QNWebRequest::Headers headers{{"Content-Type", "application/json"}, {"X-B", "2"}, {"X-A", "1"}};
  Outcome outcome;
  QNWebRequest::PostWithCallback(server.Url("/v2/echo"), RequestPostType::Json, "{\"k\":\"v\"}", Into(outcome),
                                 &headers);
  RunUntil(outcome);

  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.text, "{\"code\":0}");
  // The whole list is compared, so an extra, missing or reordered line fails. The completion flags
  // run together without separators, as in "TrueisHttpError".
  const std::vector<std::string> info = {
      "post url " + server.Url("/v2/echo"),
      "post content {\"k\":\"v\"}",
      "post headers {\"Content-Type\":\"application/json\",\"X-B\":\"2\",\"X-A\":\"1\"}",
      "post complete isDone=TrueisHttpError=FalseisNetworkError=False",
  };
  EXPECT_EQ(Lines(LogType::Log), info);
  EXPECT_TRUE(Lines(LogType::Error).empty());

  ASSERT_EQ(server.RequestCount(), 1u);
  const test::RecordedRequest seen = server.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "{\"k\":\"v\"}");
  EXPECT_EQ(seen.Header("Content-Type"), "application/json");
  // The transport may add headers of its own, so only those given by this test are kept for the
  // comparison.
  std::vector<std::string> order;
  for (const auto& [name, value] : seen.headers) {
    if (name == "Content-Type" || name.starts_with("X-")) order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Content-Type", "X-B", "X-A"}));
}

// Failures reach the callback as false with the engine's error text; the completion line
// shows which flag was set and an error line follows.
TEST_F(QNWebRequestTest, TypedPostFailures) {
  platform::testing::RefusingPort refusing;
  LoopbackServer plain;
  plain.Script("/broken", {.status = 500, .body = "oops"});
  struct Row {
    const char* name;
    std::string url;
    std::string complete;
    std::string errorPrefix;
  };
  // The two rows set opposite flags: a 500 is a reply that arrived, so only isHttpError is true,
  // while a refused connection gives no reply and sets only isNetworkError.
  const Row rows[] = {
      {"HTTP 500", plain.Url("/broken"), "post complete isDone=TrueisHttpError=TrueisNetworkError=False",
       "HTTP/1.1 500 Internal Server Error"},
      {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/v2/secret",
       "post complete isDone=TrueisHttpError=FalseisNetworkError=True", "Cannot connect to destination host"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the previous row's lines, since the exact count below is per request.
    capture.Clear();
    Outcome outcome;
    QNWebRequest::PostWithCallback(row.url, RequestPostType::Json, "{}", Into(outcome), nullptr);
    RunUntil(outcome);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.text.starts_with(row.errorPrefix)) << outcome.text;
    const std::vector<std::string> info = Lines(LogType::Log);
    // Without a header map there is no headers line.
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], "post url " + row.url);
    EXPECT_EQ(info[1], "post content {}");
    EXPECT_EQ(info[2], row.complete);
    // The logged error must carry the same text the callback received, whatever follows the
    // checked prefix.
    EXPECT_EQ(Lines(LogType::Error), std::vector<std::string>{"post response error: " + outcome.text});
  }
}

// A kind outside the enumeration throws before anything is logged or sent.
TEST_F(QNWebRequestTest, UnknownKindThrowsBeforeAnything) {
  Outcome outcome;
  // The values 3 and -1 try both sides of the enumeration, through the callback forms as well as
  // the plain Post and Get.
  EXPECT_THROW(QNWebRequest::PostWithCallback(server.Url("/x"), static_cast<RequestPostType>(3), "{}", Into(outcome)),
               WebRequestException);
  EXPECT_THROW(QNWebRequest::Post(server.Url("/x"), static_cast<RequestPostType>(-1), "{}"), WebRequestException);
  EXPECT_THROW(QNWebRequest::Get(server.Url("/x"), static_cast<RequestGetType>(3)), WebRequestException);
  // Caught by hand rather than with EXPECT_THROW because the message text is checked too.
  try {
    QNWebRequest::GetWithCallback(server.Url("/x"), Into(outcome), nullptr, static_cast<RequestGetType>(-1));
    ADD_FAILURE() << "a kind outside the enumeration must throw";
  } catch (const WebRequestException& e) {
    EXPECT_STREQ(e.what(), "WebRequest error, no request instance");
  }
  // A request started by mistake might show up only in later frames, so a few are run before
  // checking that nothing was logged, sent or reported.
  for (int i = 0; i < 3; ++i) runtime.Step();
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(outcome.called);
}

// A signed request's body and headers are never written out, by the signature header or
// by the caller's request.
TEST_F(QNWebRequestTest, SignedRequestsAreNotLogged) {
  server.Script("/v2/secret", {.body = "{}"});
  const QNWebRequest::Headers signedHeaders{{"Quillon-App-ID", "app"}, {"sign", "d41d8cd98f00b204e9800998ecf8427e"}};
  const QNWebRequest::Headers plainHeaders{{"X-Note", "visible"}};
  struct Row {
    const char* name;
    const QNWebRequest::Headers* headers;
    QNWebRequest::PostLog log;
    std::string headersLine;
  };
  // The first row leaves the decision to Auto, where the "sign" header is what causes the
  // withholding. The second has no such header, so only the caller's Withheld can hide it. The
  // header count is still logged in both.
  const Row rows[] = {
      {"signed headers", &signedHeaders, QNWebRequest::PostLog::Auto, "post headers (withheld, 2 headers)"},
      {"withheld by the caller", &plainHeaders, QNWebRequest::PostLog::Withheld, "post headers (withheld, 1 headers)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    capture.Clear();
    Outcome outcome;
    QNWebRequest::PostWithCallback(server.Url("/v2/secret"), RequestPostType::Json, "{\"data\":\"c2VjcmV0\"}",
                                   Into(outcome), row.headers, row.log);
    RunUntil(outcome);
    const std::vector<std::string> info = Lines(LogType::Log);
    // Withholding replaces text but drops no line: url, content, headers and completion are all
    // still there.
    ASSERT_EQ(info.size(), 4u);
    // The body {"data":"c2VjcmV0"} is 19 bytes long, so the size is logged without the content.
    EXPECT_EQ(info[1], "post content (withheld, 19 bytes)");
    EXPECT_EQ(info[2], row.headersLine);
    // Looks through all captured messages, not just the tagged ones, for the body's data, the
    // start of the signature and the plain header's value.
    for (const std::string& line : capture.Messages()) {
      EXPECT_EQ(line.find("c2VjcmV0"), std::string::npos) << line;
      EXPECT_EQ(line.find("d41d8cd9"), std::string::npos) << line;
      EXPECT_EQ(line.find("visible"), std::string::npos) << line;
    }
  }
}

// Every form sends its body with its content type; the callback forms other than the
// typed-text POST write nothing.
TEST_F(QNWebRequestTest, FormsAndKinds) {
  // Sends back the method, content type and body joined by spaces, so one string shows what
  // arrived. A GET with neither type nor body gives "GET" and two spaces, as its row expects.
  server.ScriptHandler("/echo", [](const test::RecordedRequest& r) {
    return test::LoopbackReply{.body = r.method + " " + r.Header("Content-Type") + " " + r.body};
  });
  // With the log off the typed-text rows write no lines either, which lets one check at the end
  // cover the whole table.
  QNPluginComm::Log().SetLogEnable(false);
  platform::WebForm form;
  // Both parts need escaping: the space becomes "+" and the "&" becomes "%26", giving a+b=1%262.
  form.AddField("a b", "1&2");
  const std::vector<platform::MultipartFormSection> sections{{.name = "field", .data = "value"}};
  struct Row {
    const char* name;
    std::function<void(QNWebRequest::Callback)> send;
    // A prefix is enough because the multipart boundary, and the body after it, are not fixed by
    // the test.
    std::string expected;  // prefix of the echoed text
  };
  const std::string url = server.Url("/echo");
  const Row rows[] = {
      {"urlencoded", [&](auto cb) { QNWebRequest::PostWithCallback(url, RequestPostType::urlencoded, "a=1", cb); },
       "POST application/x-www-form-urlencoded a=1"},
      {"json", [&](auto cb) { QNWebRequest::PostWithCallback(url, RequestPostType::Json, "{}", cb); },
       "POST application/json {}"},
      {"xml", [&](auto cb) { QNWebRequest::PostWithCallback(url, RequestPostType::Xml, "<a/>", cb); },
       "POST text/xml <a/>"},
      {"form", [&](auto cb) { QNWebRequest::PostWithCallback(url, form, cb); },
       "POST application/x-www-form-urlencoded a+b=1%262"},
      {"multipart", [&](auto cb) { QNWebRequest::PostWithCallback(url, sections, cb); },
       "POST multipart/form-data; boundary="},
      {"text get", [&](auto cb) { QNWebRequest::GetWithCallback(url, cb); }, "GET  "},
      {"UTF-8 body", [&](auto cb) { QNWebRequest::PostWithCallback(url, RequestPostType::Json, "\"Grüße\"", cb); },
       "POST application/json \"Grüße\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome outcome;
    row.send(Into(outcome));
    RunUntil(outcome);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.text.starts_with(row.expected)) << outcome.text;
  }
  EXPECT_TRUE(capture.Messages().empty());
}

// Requests get finite default time limits, and the options replace them.
TEST_F(QNWebRequestTest, DefaultTimeLimits) {
  server.Script("/t", {.body = "x"});
  // Only the settings on the request object are read; no frame is run and no reply is awaited.
  QNWebRequest::Operation operation = QNWebRequest::Get(server.Url("/t"), RequestGetType::Text);
  EXPECT_EQ(operation->webRequest()->timeouts().connectMs, 8000);
  EXPECT_EQ(operation->webRequest()->timeouts().totalMs, 60000);
  EXPECT_EQ(operation->webRequest()->security().caFile, LoopbackServer::TestCaFile().string());
  EXPECT_FALSE(operation->webRequest()->security().allowPlainHttpToAnyHost);

  // Names only the time limits, so every other option falls back to its default, including the CA
  // file from SetUp. The new limits are checked on a request created after this call.
  QNWebRequest::SetOptions({.timeouts = {.connectMs = 100, .totalMs = 200}});
  operation = QNWebRequest::Post(server.Url("/t"), RequestPostType::Json, "{}");
  EXPECT_EQ(operation->webRequest()->timeouts().connectMs, 100);
  EXPECT_EQ(operation->webRequest()->timeouts().totalMs, 200);
}

// A server that is not the one a certificate names is refused: no success without a trusted
// peer.
TEST_F(QNWebRequestTest, UntrustedServerIsRefused) {
  LoopbackServer selfSigned(LoopbackServer::Tls::SelfSigned);
  // The route has a good reply ready, so a failure can only come from the connection, not from a
  // missing page.
  selfSigned.Script("/ok", {.body = "x"});
  Outcome outcome;
  QNWebRequest::PostWithCallback(selfSigned.Url("/ok"), RequestPostType::Json, "{}", Into(outcome));
  RunUntil(outcome);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.text.starts_with("Unable to complete SSL connection")) << outcome.text;
}

// The awaiter runs its continuation when the operation completes and hands the operation
// back; a continuation given afterwards runs at once.
TEST_F(QNWebRequestTest, AwaiterRunsTheContinuationOnCompletion) {
  server.Script("/a", {.body = "awaited"});
  auto awaiter = AsyncExtsion::GetAwaiter(QNWebRequest::Get(server.Url("/a"), RequestGetType::Text));
  // No frame has run since the request was started, so it cannot have finished yet.
  EXPECT_FALSE(awaiter.IsCompleted());
  int runs = 0;
  awaiter.OnCompleted([&] { ++runs; });
  // Pumps frames as RunUntil does, but waits for the continuation's counter because there is no
  // Outcome here.
  for (int i = 0; i < 3000 && runs == 0; ++i) {
    platform::WebRequest::WaitForActivity(std::chrono::milliseconds(10));
    runtime.Step();
  }
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(awaiter.IsCompleted());
  EXPECT_EQ(awaiter.GetResult()->webRequest()->downloadHandler()->text(), "awaited");
  awaiter.OnCompleted([&] { ++runs; });
  // No frame runs between registering and this check, so the second continuation must have run
  // inside OnCompleted itself.
  EXPECT_EQ(runs, 2);
}

// Joined addresses have exactly one slash before the file name; bundle names are lower-cased.
TEST(QNWebRequestUrls, Joining) {
  struct Row {
    const char* base;
    const char* file;
    const char* texture;
    const char* bundle;
  };
  const Row rows[] = {
      {"https://cdn.example/pics/", "Hero.png", "https://cdn.example/pics/Hero.png",
       "https://cdn.example/pics/hero.png.assetbundle"},
      {"https://cdn.example/pics", "Hero.png", "https://cdn.example/pics/Hero.png",
       "https://cdn.example/pics/hero.png.assetbundle"},
      {"https://cdn.example/b/", "Hero", "https://cdn.example/b/Hero", "https://cdn.example/b/hero.assetbundle"},
      {"", "Hero", "/Hero", "/hero.assetbundle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " + " + row.file);
    EXPECT_EQ(QNWebRequest::TextureUrl(row.base, row.file), row.texture);
    EXPECT_EQ(QNWebRequest::AssetBundleUrl(row.base, row.file), row.bundle);
  }
}

// A bundle fetched by base address and file name yields the asset named by the lower-cased
// file name; a missing bundle or a body that is no bundle yields null.
TEST_F(QNWebRequestTest, AssetFromABundle) {
  // The asset's path ends in "hero.txt" while the test asks for "Hero", so it is found only if the
  // lower-cased name is matched without folder and extension.
  platform::BundleContent content{"hero.x", {}, {{"Texts/hero.txt", "text", "brave"}}};
  std::string bytes;
  std::string error;
  ASSERT_TRUE(platform::EncodeBundle(content, bytes, error)) << error;
  server.Script("/b/hero.assetbundle", {.body = bytes});
  server.Script("/b/junk.assetbundle", {.body = "not a zip"});

  // Pumps frames until the task completes, within the same limit as RunUntil; a task has no
  // callback to fill an Outcome.
  auto run = [&](const Task<platform::Ref<platform::TextAsset>>& task) {
    for (int i = 0; i < 3000 && !task.IsCompleted(); ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(10));
      runtime.Step();
    }
    EXPECT_TRUE(task.IsCompleted());
  };
  auto found = QNWebRequest::GetAssetBundle<platform::TextAsset>(server.Url("/b"), "Hero");
  run(found);
  ASSERT_TRUE(found.Result());
  EXPECT_EQ(found.Result()->text(), "brave");
  EXPECT_EQ(server.Requests().back().path, "/b/hero.assetbundle");

  // "Junk" reaches the scripted body that is no bundle, while "Missing" has no script. The base
  // ends in a slash here and did not above, so both ways of joining are used.
  for (const char* name : {"Junk", "Missing"}) {
    SCOPED_TRACE(name);
    auto task = QNWebRequest::GetAssetBundle<platform::TextAsset>(server.Url("/b/"), name);
    run(task);
    EXPECT_FALSE(task.Result());
  }

  // The callback form judges a body that did not open as a bundle a failure.
  Outcome outcome;
  QNWebRequest::GetWithCallback(server.Url("/b/junk.assetbundle"), Into(outcome), nullptr,
                                RequestGetType::AssetBundle);
  RunUntil(outcome);
  EXPECT_FALSE(outcome.ok);
  // Loaded bundles are cleared through a static call, so they are not tied to this fixture. It
  // comes after the last use of the asset found above.
  platform::AssetBundle::UnloadAllAssetBundles(true);
}

// The texture shortcut decodes the body into a texture at the one-slash address, and
// gives null for an HTTP error and for a body that is no picture.
TEST_F(QNWebRequestTest, TextureFromTheTextureAddress) {
  platform::Texture2D source("s", 3, 2);
  // Marks the far corner with three different channel values, so mixed-up axes, a flipped image or
  // swapped channels would not give this colour back.
  source.SetPixel(2, 1, platform::Color32{1, 2, 3, 255});
  const std::vector<unsigned char> png = source.EncodeToPNG();
  server.Script("/img/face.png", {.body = std::string(png.begin(), png.end())});
  server.Script("/img/junk.png", {.body = "<html>oops</html>"});
  auto run = [&](const Task<platform::Ref<platform::Texture2D>>& task) {
    for (int i = 0; i < 3000 && !task.IsCompleted(); ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(10));
      runtime.Step();
    }
    EXPECT_TRUE(task.IsCompleted());
  };
  // The base is tried with and without its trailing slash, and the server must see the same path
  // both times.
  for (const std::string& base : {server.Url("/img"), server.Url("/img/")}) {
    SCOPED_TRACE(base);
    auto task = QNWebRequest::GetTexture(base, "face.png");
    run(task);
    platform::Texture2D* texture = task.Result().Get();
    // Stops the test here on null, since the lines below dereference the pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->GetPixel(2, 1), platform::Color(platform::Color32{1, 2, 3, 255}));
    EXPECT_EQ(server.Requests().back().path, "/img/face.png");
    // Destroyed in each round, once the checks are done, so the textures do not pile up.
    platform::Object::DestroyImmediate(texture);
  }
  // "junk.png" arrives as a reply that cannot be decoded; "missing.png" has no script and stands
  // for the HTTP error.
  for (const char* name : {"junk.png", "missing.png"}) {
    SCOPED_TRACE(name);
    auto task = QNWebRequest::GetTexture(server.Url("/img"), name);
    run(task);
    EXPECT_FALSE(task.Result());
  }
  // The callback form reports success without a text body for the texture kind.
  Outcome outcome;
  QNWebRequest::GetWithCallback(server.Url("/img/face.png"), Into(outcome), nullptr, RequestGetType::Texture);
  RunUntil(outcome);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.text, "");
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

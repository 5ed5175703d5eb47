// The engine's bundle request over http, against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include "platform/assets/asset_bundle.h"
#include "platform/assets/text_asset.h"
#include "platform/io/web_request.h"
#include "tests/platform/assets/bundle_helpers.h"
#include "tests/support/loopback_server.h"

namespace fv::platform {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;

class BundleRequestTest : public test::AssetTest {
 protected:
  // Frames until the request is done, waiting on the network between them (bounded).
  static void RunUntilDone(AssetBundleCreateRequest& request) {
    for (int i = 0; i < 3000 && !request.isDone(); ++i) {
      WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      request.WaitForWork();
      test::RunFrame();
    }
    ASSERT_TRUE(request.isDone());
  }

  LoopbackServer server;
};

// Each kind of server reply ends the request with a bundle or with a reason, never half-loaded.
TEST_F(BundleRequestTest, ServerRepliesTable) {
  const std::string bundle = test::MakeBundle({{"ui/Main.bytes", "text", "main"}}, "bin.x");
  server.Script("/ok/bin.x", {.body = bundle});
  server.Script("/missing/bin.x", {.status = 404, .body = "not here"});
  server.Script("/junk/bin.x", {.body = "<html>captive portal</html>"});
  server.Script("/cut/bin.x", {.body = bundle, .fault = LoopbackReply::Fault::TruncateBody, .faultAfterBytes = 100});
  struct Row {
    const char* path;
    const char* errorHas;  // part of the reason ("" for any); /ok/ loads
  };
  for (const Row& row : {Row{"/ok/bin.x", ""}, Row{"/missing/bin.x", "404"}, Row{"/junk/bin.x", "not a readable zip"},
                         Row{"/cut/bin.x", ""}}) {
    SCOPED_TRACE(row.path);
    auto request = AssetBundle::LoadFromUrlAsync(server.Url(row.path));
    RunUntilDone(*request);
    if (std::string_view(row.path) == "/ok/bin.x") {
      ASSERT_TRUE(request->assetBundle()) << request->error();
      EXPECT_EQ(request->assetBundle()->LoadAsset<TextAsset>("UI/main.bytes")->text(), "main");
      request->assetBundle()->Unload(true);
      continue;
    }
    EXPECT_FALSE(request->assetBundle());
    EXPECT_FALSE(request->error().empty());
    EXPECT_NE(request->error().find(row.errorHas), std::string::npos) << request->error();
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  }
}

// A body over the bundle size cap is refused by the transfer itself.
TEST_F(BundleRequestTest, OversizedBodyIsRefused) {
  server.Script("/big.x", {.body = std::string(4096, 'x')});
  BundleLimits limits;
  limits.maxFileBytes = 1024;
  AssetBundle::SetLimits(limits);
  auto request = AssetBundle::LoadFromUrlAsync(server.Url("/big.x"));
  RunUntilDone(*request);
  EXPECT_FALSE(request->assetBundle());
  EXPECT_FALSE(request->error().empty());
}

// Abort ends a stalled request at the next frame, without a bundle.
TEST_F(BundleRequestTest, AbortEndsAStalledRequest) {
  server.Script("/stall.x", {.body = std::string(4096, 'x'), .fault = LoopbackReply::Fault::StallMidBody,
                             .faultAfterBytes = 10});
  auto request = AssetBundle::LoadFromUrlAsync(server.Url("/stall.x"));
  test::RunFrame();
  EXPECT_FALSE(request->isDone());
  request->Abort();
  test::RunFrame();
  ASSERT_TRUE(request->isDone());
  EXPECT_FALSE(request->assetBundle());
  EXPECT_NE(request->error().find("aborted"), std::string::npos) << request->error();
}

// Plain http to a host other than loopback is refused by the request's security rules.
TEST_F(BundleRequestTest, SecurityRulesApply) {
  auto request = AssetBundle::LoadFromUrlAsync("http://example.com/bin.x");
  RunUntilDone(*request);
  EXPECT_FALSE(request->assetBundle());
  EXPECT_FALSE(request->error().empty());
}

}  // namespace
}  // namespace fv::platform

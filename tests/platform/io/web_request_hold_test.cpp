// Web requests on the virtual clock: a request that the server answers within its time-outs
// holds the next frame until it ends, so it completes in that frame however long the reply
// takes; one that outlasts the hold limit is named once and then runs on game time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/io/web_request.h"
#include "tests/support/loopback_server.h"

namespace fv::platform {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;

TEST(WebRequestHoldTest, AnAnsweredRequestCompletesInTheNextFrame) {
  ConsoleCapture console;
  LoopbackServer http;
  const struct {
    const char* name;
    std::chrono::milliseconds delay;
    LoopbackReply::Fault fault;
  } rows[] = {{"at once", std::chrono::milliseconds(0), LoopbackReply::Fault::None},
              {"after 300 ms", std::chrono::milliseconds(300), LoopbackReply::Fault::None},
              {"connection reset", std::chrono::milliseconds(0), LoopbackReply::Fault::ResetMidBody}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = std::string("/r") + std::to_string(row.delay.count()) + row.name[0];
    http.Script(path, {.body = std::string(20000, 'x'),
                       .delayBeforeHeaders = row.delay,
                       .fault = row.fault,
                       .faultAfterBytes = 5000});
    Runtime runtime;
    auto request = WebRequest::Get(http.Url(path));
    auto operation = request->SendWebRequest();
    runtime.Step();
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(request->result(), row.fault == LoopbackReply::Fault::None ? WebRequestResult::Success
                                                                          : WebRequestResult::ConnectionError);
  }
  EXPECT_FALSE(console.Contains("Runtime: engine work still running"));
}

TEST(WebRequestHoldTest, ARequestPastTheHoldLimitIsNamedOnceAndRunsOnGameTime) {
  ConsoleCapture console;
  LoopbackServer http;
  http.Script("/stall", {.body = std::string(20000, 'x'), .fault = LoopbackReply::Fault::StallMidBody,
                         .faultAfterBytes = 5000});
  Runtime runtime(RuntimeOptions{.holdLimitSeconds = 0.1});
  auto request = WebRequest::Get(http.Url("/stall"));
  auto operation = request->SendWebRequest();
  for (int i = 0; i < 5; ++i) runtime.Step();
  EXPECT_FALSE(operation->isDone());
  const std::vector<std::string> warnings = console.Messages(LogType::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("web request GET " + http.Url("/stall")), std::string::npos) << warnings[0];
  request->Abort();
  runtime.Step();
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(request->error(), "Request aborted");
}

}  // namespace
}  // namespace fv::platform

#include "sdk_core/util/qn_comm_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/io/web_request.h"
#include "tests/support/loopback_server.h"

namespace fv::QNSDK::Plugin {
namespace {

using Reply = std::optional<std::pair<bool, std::string>>;

class QNCommUtilWebTest : public ::testing::Test {
 protected:
  QNCommUtilWebTest() { platform::Console::SetEcho(false); }

  QNCommUtil::WebCallback Into(Reply& reply) {
    return [&reply](bool ok, const std::string& text) { reply.emplace(ok, text); };
  }
  void RunUntil(const Reply& reply) {
    for (int i = 0; i < 3000 && !reply; ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(10));
      m_Runtime.Step();
    }
  }

  platform::Runtime m_Runtime;
  test::LoopbackServer m_Server;
};

// A GET reports the body; headers go out in the map's order.
TEST_F(QNCommUtilWebTest, GetReportsTheBodyAndSendsTheHeaders) {
  m_Server.Script("/ok", {.body = "hello"});
  Reply reply;
  const QNCommUtil::Headers headers = {{"X-A", "1"}, {"X-B", "2"}};
  QNCommUtil::WebGet(m_Server.Url("/ok"), &headers, Into(reply));
  EXPECT_FALSE(reply);  // returns at once
  RunUntil(reply);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, std::make_pair(true, std::string("hello")));
  const auto requests = m_Server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].Header("X-A"), "1");
  EXPECT_EQ(requests[0].Header("X-B"), "2");
}

// Both POST forms send their bodies with their content types.
TEST_F(QNCommUtilWebTest, PostsSendFormsAndJson) {
  m_Server.Script("/post", {.body = "done"});
  Reply form;
  QNCommUtil::WebPost(m_Server.Url("/post"), QNCommUtil::Headers{{"a b", "1&2"}, {"c", "3"}}, nullptr, Into(form));
  RunUntil(form);
  Reply json;
  QNCommUtil::WebPost(m_Server.Url("/post"), std::string_view(R"({"k":"v"})"), nullptr, Into(json));
  RunUntil(json);
  ASSERT_TRUE(form && json);
  EXPECT_TRUE(form->first && json->first);
  const auto requests = m_Server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, "a+b=1%262&c=3");
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"k":"v"})");
}

// HTTP and network errors reach the callback as (false, error text); a missing callback is fine.
TEST_F(QNCommUtilWebTest, FailuresReachTheCallback) {
  m_Server.Script("/missing", {.status = 404, .body = "nope"});
  Reply http;
  QNCommUtil::WebGet(m_Server.Url("/missing"), nullptr, Into(http));
  RunUntil(http);
  ASSERT_TRUE(http);
  EXPECT_FALSE(http->first);
  EXPECT_THAT(http->second, ::testing::HasSubstr("404"));

  Reply refused;
  QNCommUtil::WebGet("http://127.0.0.1:1/none", nullptr, Into(refused));
  RunUntil(refused);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->first);
  EXPECT_FALSE(refused->second.empty());

  QNCommUtil::WebGet(m_Server.Url("/missing"), nullptr, nullptr);
  for (int i = 0; i < 50; ++i) m_Runtime.Step();
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

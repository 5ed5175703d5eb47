#include "platform/io/web_request_security.h"

#include <gtest/gtest.h>

namespace fv::platform {
namespace {

// Loopback means localhost, 127.0.0.0/8 and ::1, and nothing that merely looks like them.
TEST(WebSecurity, LoopbackHosts) {
  for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.1.2.3", "::1", "[::1]"}) {
    EXPECT_TRUE(web_security::IsLoopbackHost(host)) << host;
  }
  for (const char* host : {"example.com", "128.0.0.1", "127.0.0.1.example.com", "localhost.evil", "10.0.0.1", ""}) {
    EXPECT_FALSE(web_security::IsLoopbackHost(host)) << host;
  }
}

// Only http and https pass; plain http only to loopback unless allowed; file:// only when allowed.
TEST(WebSecurity, UrlRules) {
  const WebRequestSecurity strict;
  const WebRequestSecurity open{.allowPlainHttpToAnyHost = true, .allowFileUrls = true};
  struct Row {
    const char* url;
    bool strictOk, openOk;
  };
  const Row rows[] = {
      {"https://example.com/a", true, true},
      {"HTTPS://example.com/a", true, true},
      {"http://127.0.0.1:8080/a", true, true},
      {"http://localhost/a", true, true},
      {"http://[::1]:80/a", true, true},
      {"http://example.com/a", false, true},
      {"http://127.0.0.1.nip.io/a", false, true},
      {"ftp://127.0.0.1/a", false, false},
      {"gopher://127.0.0.1/a", false, false},
      {"file:///data/a", false, true},
      {"", false, false},
      {"/relative/path", false, false},
      {"relative", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(web_security::CheckUrl(row.url, strict).empty(), row.strictOk) << web_security::CheckUrl(row.url, strict);
    EXPECT_EQ(web_security::CheckUrl(row.url, open).empty(), row.openOk) << web_security::CheckUrl(row.url, open);
  }
}

// A redirect never steps down from https, never leads to a file, and follows the URL rules.
TEST(WebSecurity, RedirectRules) {
  const WebRequestSecurity files{.allowFileUrls = true};
  EXPECT_EQ(web_security::CheckRedirect("https://a.test/x", "https://b.test/y", {}), "");
  EXPECT_EQ(web_security::CheckRedirect("http://127.0.0.1/x", "https://b.test/y", {}), "");
  EXPECT_EQ(web_security::CheckRedirect("https://a.test/x", "http://127.0.0.1/y", {}),
            "Redirect refused: from https to http");
  EXPECT_NE(web_security::CheckRedirect("http://127.0.0.1/x", "http://b.test/y", {}), "");
  EXPECT_NE(web_security::CheckRedirect("http://127.0.0.1/x", "file:///etc/passwd", files), "");
}

// Header names must be tokens; CR, LF and NUL are refused anywhere; values are never echoed.
TEST(WebSecurity, HeaderRules) {
  EXPECT_EQ(web_security::CheckHeader("X-Token", "abc def"), "");
  EXPECT_EQ(web_security::CheckHeader("X-Empty", ""), "");
  EXPECT_NE(web_security::CheckHeader("", "v"), "");
  EXPECT_NE(web_security::CheckHeader("X A", "v"), "");
  EXPECT_NE(web_security::CheckHeader("X:A", "v"), "");
  const std::string refused = web_security::CheckHeader("X-Token", "secret\r\nX: y");
  EXPECT_NE(refused, "");
  EXPECT_EQ(refused.find("secret"), std::string::npos);
  EXPECT_NE(web_security::CheckHeader(std::string("X\0A", 3), "v"), "");
  EXPECT_EQ(web_security::CheckMethod("PATCH"), "");
  EXPECT_NE(web_security::CheckMethod("GET /x"), "");
  EXPECT_NE(web_security::CheckMethod(""), "");
}

}  // namespace
}  // namespace fv::platform

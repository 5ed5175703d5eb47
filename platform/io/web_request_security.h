#pragma once
// The security rules every web request and streaming download follows. They are decided
// per request from its `WebRequestSecurity`, never from process-wide mutable state:
// - only http and https (file:// only when the request allows it);
// - plain http only to loopback hosts unless the request allows other hosts;
// - https with TLS 1.2 or later, peer and host name verified, against the system's CA store
//   or the request's CA file;
// - a redirect is followed only to a URL that passes the same rules, and never from https
//   to http;
// - a header name or value with CR, LF or NUL (or a method that is not an HTTP token) is
//   refused before anything is sent.
// Each check returns "" when allowed, else the refusal text (never containing header values,
// which may be secrets). Safe from any thread.

#include <string>
#include <string_view>

namespace fv::platform {

struct WebRequestSecurity {
  // PEM file of the certificates to trust instead of the system store; "" uses the system's.
  std::string caFile{};
  // Plain http to hosts other than loopback (localhost, 127.0.0.0/8, ::1).
  bool allowPlainHttpToAnyHost = false;
  // file:// URLs (the framework's reads of shipped files).
  bool allowFileUrls = false;
};

namespace web_security {

// localhost, any 127.x.y.z address and ::1 (with or without brackets).
bool IsLoopbackHost(std::string_view host);

// An absolute http or https URL that these rules allow (file:// URLs are checked by
// `FileUrl`); an empty or relative URL is refused.
std::string CheckUrl(std::string_view url, const WebRequestSecurity& security);

// `CheckUrl` for the target, and no step down from https to http.
std::string CheckRedirect(std::string_view fromUrl, std::string_view toUrl, const WebRequestSecurity& security);

// The host of an absolute URL (lower case), or "" when it has none.
std::string HostOf(std::string_view url);

std::string CheckHeader(std::string_view name, std::string_view value);

std::string CheckMethod(std::string_view method);

}  // namespace web_security
}  // namespace fv::platform

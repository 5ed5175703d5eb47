/*
 * Answers with an empty string when a URL, redirect, header or method may be used, and with a
 * refusal text when it may not. File URLs are split off first and go to FileUrl; other URLs pass
 * through one libcurl-based parser, whose lower-case scheme and host are what the rules compare.
 * The redirect check reuses the plain URL check on its target, with file access switched off, and
 * then compares the two schemes. Nothing is kept between calls.
 */
#include "platform/io/web_request_security.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/io/file_url.h"

namespace fv::platform::web_security {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
// Owns a string that curl_url_get allocates. curl_free accepts null, so a string that was never
// filled needs no special case.
struct CurlString {
  char* text = nullptr;
  ~CurlString() { curl_free(text); }
};

struct ParsedUrl {
  std::string scheme;  // lower case
  std::string host;
};

// Splits an absolute URL with libcurl's own parser, so that the host checked here is the
// host libcurl will connect to.
std::optional<ParsedUrl> Parse(std::string_view url, std::string& error) {
  std::unique_ptr<CURLU, UrlFree> handle(curl_url());
  const std::string text(url);
  // Any scheme is parsed so that the refusal can name it.
  if (handle == nullptr || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    error = "Invalid URL: not an absolute URL";
    return std::nullopt;
  }
  CurlString scheme, host;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
    error = "Invalid URL: no host";
    return std::nullopt;
  }
  return ParsedUrl{Lower(scheme.text), Lower(host.text)};
}

// Letters, digits and the marks that HTTP allows in a token. A space or a colon is outside the
// set, so "X Y" and "A:b" both fail.
bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  const std::string h = Lower(host);
  if (h == "localhost" || h == "::1" || h == "[::1]") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return false;
}

std::string CheckUrl(std::string_view url, const WebRequestSecurity& security) {
  if (url.empty()) return "Invalid URL: empty";
  if (FileUrl::IsFileUrl(url)) {
    if (!security.allowFileUrls) return "Protocol not allowed: file";
    std::string error;
    return FileUrl::ToPath(url, &error) ? std::string() : error;
  }
  std::string error;
  const std::optional<ParsedUrl> parsed = Parse(url, error);
  if (!parsed) return error;
  if (parsed->scheme == "https") return {};
  if (parsed->scheme != "http") return "Protocol not allowed: " + parsed->scheme;
  if (!security.allowPlainHttpToAnyHost && !IsLoopbackHost(parsed->host)) {
    return "Insecure connection not allowed: plain http to " + parsed->host;
  }
  return {};
}

std::string CheckRedirect(std::string_view fromUrl, std::string_view toUrl, const WebRequestSecurity& security) {
  // Redirects never lead to local files.
  WebRequestSecurity network = security;
  network.allowFileUrls = false;
  if (std::string error = CheckUrl(toUrl, network); !error.empty()) return "Redirect refused: " + error;
  std::string ignored;
  const std::optional<ParsedUrl> from = Parse(fromUrl, ignored);
  const std::optional<ParsedUrl> to = Parse(toUrl, ignored);
  if (from && to && from->scheme == "https" && to->scheme != "https") {
    return "Redirect refused: from https to " + to->scheme;
  }
  return {};
}

std::string HostOf(std::string_view url) {
  std::string ignored;
  const std::optional<ParsedUrl> parsed = Parse(url, ignored);
  return parsed ? parsed->host : std::string();
}

std::string CheckHeader(std::string_view name, std::string_view value) {
  auto hasBreak = [](std::string_view s) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  if (name.empty()) return "Request header refused: empty name";
  // The name is cut at its first break, so the message stays on one line. When only the value has
  // a break, find_first_of gives npos and the whole name is shown.
  if (hasBreak(name) || hasBreak(value)) return "Request header refused: CR, LF or NUL in \"" + std::string(name.substr(0, name.find_first_of(std::string_view("\r\n\0", 3)))) + "\"";
  if (!std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); })) {
    return "Request header refused: invalid name \"" + std::string(name) + "\"";
  }
  return {};
}

std::string CheckMethod(std::string_view method) {
  // all_of is true for an empty range, so an empty method needs its own test.
  if (method.empty() ||
      !std::all_of(method.begin(), method.end(), [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); })) {
    return "Invalid request method";
  }
  return {};
}

}  // namespace fv::platform::web_security

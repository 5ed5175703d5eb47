// Request URLs and headers come from servers, indices and scripts: the file URL parser and
// the security checks must hold for any bytes. Input: a URL, optionally followed by a NUL
// and a header line "name: value". Properties checked: a file URL's path is absolute and
// holds no NUL; an accepted header name and value hold no CR, LF or NUL; a URL accepted by
// the strict rules is also accepted by the open ones.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/io/file_url.h"
#include "platform/io/web_request_security.h"

using namespace fv::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view url = input.substr(0, split);
  const std::string_view header = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  if (const auto path = FileUrl::ToPath(url)) {
    const std::string text = path->string();
    if (text.empty() || text.front() != '/' || text.find('\0') != std::string::npos) std::abort();
  }
  const WebRequestSecurity strict;
  const WebRequestSecurity open{.allowPlainHttpToAnyHost = true, .allowFileUrls = true};
  if (web_security::CheckUrl(url, strict).empty() && !web_security::CheckUrl(url, open).empty()) std::abort();
  (void)web_security::CheckRedirect("https://127.0.0.1/", url, strict);
  (void)web_security::IsLoopbackHost(url);

  const std::size_t colon = header.find(':');
  const std::string_view name = header.substr(0, colon);
  const std::string_view value = colon == std::string_view::npos ? std::string_view() : header.substr(colon + 1);
  if (web_security::CheckHeader(name, value).empty()) {
    for (const std::string_view part : {name, value}) {
      if (part.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) std::abort();
    }
  }
  return 0;
}

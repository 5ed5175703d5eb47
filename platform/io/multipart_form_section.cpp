/*
 * Builds a multipart/form-data body in memory from a list of parts. A random boundary is drawn
 * until no part's data contains it, then each part is written as headers, a blank line and its
 * data. The same boundary is returned in the content type, so the body and that string must be
 * sent together.
 */
#include "platform/io/multipart_form_section.h"

#include <random>

namespace fv::platform {

namespace {

std::string QuotedParameter(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '"': out += "%22"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out += c;
    }
  }
  return out;
}

std::string RandomBoundary() {
  static constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937 rng{std::random_device{}()};
  // The array size of 63 counts the terminating NUL, so the last usable index is 61, which is 63 -
  // 2.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string boundary = "fv-";
  for (int i = 0; i < 40; ++i) boundary += kChars[pick(rng)];
  return boundary;
}

}  // namespace

std::string MultipartFormSection::Encode(const std::vector<MultipartFormSection>& sections, std::string& contentType) {
  std::string boundary;
  bool clash = true;
  while (clash) {
    boundary = RandomBoundary();
    clash = false;
    for (const MultipartFormSection& s : sections) {
      if (s.data.find(boundary) != std::string::npos) clash = true;
    }
  }
  std::string body;
  for (const MultipartFormSection& s : sections) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + QuotedParameter(s.name) + "\"";
    if (!s.fileName.empty()) body += "; filename=\"" + QuotedParameter(s.fileName) + "\"";
    body += "\r\n";
    const std::string type = !s.contentType.empty() ? s.contentType
                             : s.fileName.empty()   ? std::string()
                                                    : std::string("application/octet-stream");
    // Encoding CR and LF here keeps a content type from starting a header line of its own.
    if (!type.empty()) body += "Content-Type: " + QuotedParameter(type) + "\r\n";
    body += "\r\n";
    body += s.data;
    // This line break belongs to the next boundary, not to the data, so the data arrives
    // unchanged.
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  contentType = "multipart/form-data; boundary=" + boundary;
  return body;
}

}  // namespace fv::platform

#pragma once
// One part of a multipart/form-data POST (`WebRequest::Post(url, sections)`): a named field,
// or a file when it has a file name.

#include <string>
#include <vector>

namespace fv::platform {

struct MultipartFormSection {
  std::string name{};
  std::string data{};
  // Set for a file part.
  std::string fileName{};
  // "" sends none for a field and "application/octet-stream" for a file.
  std::string contentType{};

  // The body and its content type ("multipart/form-data; boundary=..."), with a boundary
  // that occurs in none of the parts. Quotes, CR and LF in names and file names are
  // percent-encoded so that they cannot break the part headers.
  static std::string Encode(const std::vector<MultipartFormSection>& sections, std::string& contentType);
};

}  // namespace fv::platform

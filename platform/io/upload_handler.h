#pragma once
// What a web request sends as its body. `UploadHandlerRaw` sends the bytes it holds with its
// content type (which a "Content-Type" request header overrides).

#include <string>
#include <string_view>
#include <utility>

namespace fv::platform {

class UploadHandler {
 public:
  virtual ~UploadHandler() = default;
  virtual const std::string& data() const = 0;
  const std::string& contentType() const { return m_ContentType; }
  void set_contentType(std::string type) { m_ContentType = std::move(type); }

 private:
  std::string m_ContentType;
};

class UploadHandlerRaw : public UploadHandler {
 public:
  explicit UploadHandlerRaw(std::string bytes, std::string contentType = "application/octet-stream")
      : m_Bytes(std::move(bytes)) {
    set_contentType(std::move(contentType));
  }
  const std::string& data() const override { return m_Bytes; }

 private:
  std::string m_Bytes;
};

}  // namespace fv::platform

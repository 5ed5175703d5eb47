#pragma once
// A cipher over texts: `Secret` sets the key, `Encrypt` and `Decrypt` turn text into base64
// cipher text and back. Implemented by `AESUtil` and `RSAUtil`.

#include <string>
#include <string_view>

namespace fv::QNSDK::Plugin {

class ICrypt {
 public:
  virtual ~ICrypt() = default;
  virtual std::string Encrypt(std::string_view text) = 0;
  virtual std::string Decrypt(std::string_view text) = 0;
  virtual void Secret(std::string_view key) = 0;
};

}  // namespace fv::QNSDK::Plugin

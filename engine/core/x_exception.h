#pragma once
// The framework's own exception type: a message and nothing more. The framework never
// throws it; the start-up content update wraps its failures in it for the crash reporter.

#include <stdexcept>
#include <string>

namespace fv {

class XException : public std::runtime_error {
 public:
  explicit XException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fv

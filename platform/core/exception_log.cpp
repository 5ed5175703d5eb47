/*
 * Rethrows the exception being handled to learn its type, so a call with none in flight ends in
 * std::terminate instead of a log line.
 */
#include "platform/core/exception_log.h"

#include <exception>
#include <string>

#include "platform/core/console.h"

namespace fv::platform::detail {

void LogCurrentException(std::string_view where) {
  std::string message;
  try {
    throw;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unknown exception";
  }
  std::string stack = "  at ";
  stack.append(where);
  Console::Exception(message, stack);
}

}  // namespace fv::platform::detail

#pragma once
// The errors the framework throws for misuse by its callers (never for bad content or
// failed I/O, which are reported as values).

#include <stdexcept>
#include <string>

namespace fv {

// An operation that the object's state does not allow ("Value already set", "Not Implement").
class InvalidOperationException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A required argument was missing; the message names the argument.
class ArgumentNullException : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace fv

#pragma once
// Writing a caught exception as a console exception line: the engine's answer to a callback
// that throws (the frame goes on).

#include <string_view>

namespace fv::platform::detail {

// Call only inside a catch block. Writes the exception being handled (its what() text, or
// "unknown exception") with `where` (for example "Mover.Update") as the stack text.
void LogCurrentException(std::string_view where);

}  // namespace fv::platform::detail

#pragma once
// Common utilities of the SDK family. For now: dotted version comparison.
//
// Every member is static and thread safe.

#include <optional>
#include <stdexcept>
#include <string_view>

namespace fv::QNSDK::Plugin {

// A version part that is not a 32-bit decimal integer (an empty part included).
class FormatException : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class QNCommUtil {
 public:
  // A text that may be null (std::nullopt); null and empty are told apart.
  using NullableText = std::optional<std::string_view>;

  // -1, 0 or 1: `curVer` below, equal to or above `targetVer`. Equal texts are 0 without
  // parsing. A null or empty text is below any other, and null equals empty. Otherwise the
  // texts are split at every "." and compared part by part as integers; a version with more
  // parts is the greater even when its extra parts are zero ("2.0" > "2").
  // Throws FormatException for a part that is not a decimal integer (sign and surrounding
  // white space allowed; an empty part is not), and std::out_of_range for one beyond 32 bits.
  static int CompareVersion(NullableText curVer, NullableText targetVer);

  // The runtime extension's `IsBuildWithDebug` (plugin_runtime_ext.h); false without an
  // extension. Main thread.
  static bool IsBuildWithDebugTool();
};

}  // namespace fv::QNSDK::Plugin

#pragma once
// The name this engine layer gives itself where an SDK asks which engine it runs in: the
// tracker's source and "track_platform" parameter, the customer-service SDK's lines. One
// constant, so every SDK reports the same name.

#include <string_view>

namespace fv::platform {

inline constexpr std::string_view kEngineName = "FernVale";

}  // namespace fv::platform

#pragma once
// JSON reading shared by the asset types. Internal to platform/assets.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fv::platform {

// Deepest nesting accepted in an asset's JSON; deeper documents are refused, so that
// walking them can never exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses `text` into `out`. On failure returns false with `error` saying where and why.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// True when `doc` is an object whose one field is `key`; else false with `error` saying why.
bool IsObjectWithOnly(const nlohmann::json& doc, const std::string& key, std::string& error);

}  // namespace fv::platform

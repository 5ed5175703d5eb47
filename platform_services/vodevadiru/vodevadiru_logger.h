#pragma once
// The customer-service SDK's console logger: "[VODevadiru]: " and the message, at info,
// warning or error level, and only while `isDebug` is on. It starts off and only the SDK's
// `Init(isDebug)` sets it; the game passes false, so none of the SDK's lines are written.
//
// Threads: any (the flag is atomic).

#include <atomic>
#include <string_view>

namespace VODevadiruSDK {

class VODevadiruLogger {
 public:
  static constexpr std::string_view kHeader = "[VODevadiru]: ";

  static bool isDebug() { return s_IsDebug.load(std::memory_order_relaxed); }
  static void set_isDebug(bool value) { s_IsDebug.store(value, std::memory_order_relaxed); }

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);

 private:
  static inline std::atomic<bool> s_IsDebug{false};
};

}  // namespace VODevadiruSDK

#pragma once
// The ad SDK's small support classes: its console logger, the banner constants and the
// utility class.
//
// `SDKLogger` writes "[NimAdMediation SDK]" followed by the message, at info, warning or
// error level; it is on when the process starts and silent once its flag is off (the ad
// facade sets the flag from its debug flag at initialisation, and the game passes false).
//
// Threads: `SDKLogger` from any thread (the flag is atomic: the listener logs on the SDK's
// thread); `NIMUtils` on the main thread.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com::nimbo::sdk {

class SDKLogger {
 public:
  static constexpr std::string_view TAG = "[NimAdMediation SDK]";

  static void SetLogEnable(bool enable) { s_LogEnable.store(enable, std::memory_order_relaxed); }
  static bool logEnable() { return s_LogEnable.load(std::memory_order_relaxed); }

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  // Nothing for a null or empty list; else one line of TAG and the parts, nothing between.
  static void Log(const std::vector<std::string>* parts);
  static void LogWarning(const std::vector<std::string>* parts);
  static void LogError(const std::vector<std::string>* parts);
  static std::string BuildMsg(const std::vector<std::string>& parts);

 private:
  static inline std::atomic<bool> s_LogEnable{true};
};

struct NIMBanner {
  static constexpr std::string_view Position_TOP = "TOP";
  static constexpr std::string_view Position_BOTTOM = "BOTTOM";
  static constexpr std::string_view Size_BANNER_50 = "BANNER_50";
  static constexpr std::string_view Size_BANNER_90 = "BANNER_90";
  static constexpr std::string_view Size_RECTANGLE_HEIGHT_250 = "BANNER_250";
};

enum class BannerPosition : int { BannerPositionBottom = 0, BannerPositionTop = 1 };

class NIMUtils {
 public:
  // Every null or empty entry becomes the empty text, in place.
  static void null2Empty(std::vector<std::optional<std::string>>& texts);
  // The message through the logger, then the native SDK's own toast.
  static void showToast(const std::string& message);
  // The body of a PEM text: null or empty gives ""; one line is returned as it is;
  // otherwise, from the second line on, as many lines as there are non-empty lines not
  // starting with "---", joined with nothing between. Stops at the last line.
  static std::string ReadPemContent(const std::optional<std::string>& content);
};

}  // namespace com::nimbo::sdk

#pragma once
// The SDK family's per-tag logger. A logger is obtained by tag (an SDK's name), puts a fixed
// prefix made from the tag in front of every line and writes to the engine console at the
// level its method names. Every logger is silent until switched on; the game switches none
// on.
//
// Threads: any. The registry is locked and each logger's switch is atomic, so native SDK
// threads may obtain loggers and write while another thread switches them. Loggers live for
// the whole process; references to them never dangle.
//
// The format forms format the message first (composite format: "{0}", "{1}", "{{" and "}}"
// for literal braces; bools read "True"/"False") and put the prefix in front afterwards, so
// braces in a tag or an argument cannot break the format. A malformed format is written as
// it stands: a log call never throws.

#include <fmt/args.h>
#include <fmt/format.h>

#include <atomic>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/console.h"

namespace fv::QNSDK::Plugin {

class SDKLog {
 public:
  // A text that may be null (std::nullopt).
  using NullableText = std::optional<std::string_view>;

  // The tag used when a caller passes no tag.
  static constexpr std::string_view DefaultLog = "Corvina";

  // The logger registered under `tag` (null becomes "Corvina"; empty stays empty), made
  // with its switch set to `enable` when missing. `enable` counts only at creation.
  static SDKLog& GetInstance(NullableText tag, bool enable);

  void SetLogEnable(bool enable) { m_LogEnable.store(enable, std::memory_order_relaxed); }
  bool LogEnable() const { return m_LogEnable.load(std::memory_order_relaxed); }
  // The line prefix: the tag itself when it is empty or starts with "[", else
  // "[QuilSDK <tag>] ".
  const std::string& TAG() const { return m_Tag; }

  // Info lines: the prefix and the text; or the prefix and the parts joined with nothing
  // between (a null part adds nothing; an empty list writes nothing); or the formatted text.
  void I(std::string_view message) const { WriteText(platform::LogType::Log, message); }
  void I(std::initializer_list<NullableText> parts) const { WriteParts(platform::LogType::Log, parts); }
  void I(const std::vector<NullableText>& parts) const { WriteParts(platform::LogType::Log, parts); }
  template <class... Args>
  void IF(std::string_view format, const Args&... args) const {
    WriteFormat(platform::LogType::Log, format, args...);
  }
  // Warning lines, as the info forms.
  void W(std::string_view message) const { WriteText(platform::LogType::Warning, message); }
  void W(std::initializer_list<NullableText> parts) const { WriteParts(platform::LogType::Warning, parts); }
  void W(const std::vector<NullableText>& parts) const { WriteParts(platform::LogType::Warning, parts); }
  template <class... Args>
  void WF(std::string_view format, const Args&... args) const {
    WriteFormat(platform::LogType::Warning, format, args...);
  }
  // Error lines, as the info forms.
  void E(std::string_view message) const { WriteText(platform::LogType::Error, message); }
  void E(std::initializer_list<NullableText> parts) const { WriteParts(platform::LogType::Error, parts); }
  void E(const std::vector<NullableText>& parts) const { WriteParts(platform::LogType::Error, parts); }
  template <class... Args>
  void EF(std::string_view format, const Args&... args) const {
    WriteFormat(platform::LogType::Error, format, args...);
  }
  // An error line (the prefix and the exception's message), then the exception on the
  // console's exception channel. A null pointer writes nothing.
  void Exp(const std::exception& exception) const;
  void Exp(std::exception_ptr exception) const;

  // The long names, identical to their short twins.
  void Log(std::string_view message) const { I(message); }
  void Log(std::initializer_list<NullableText> parts) const { I(parts); }
  void Log(const std::vector<NullableText>& parts) const { I(parts); }
  template <class... Args>
  void LogFormat(std::string_view format, const Args&... args) const {
    IF(format, args...);
  }
  void LogWarning(std::string_view message) const { W(message); }
  void LogWarning(std::initializer_list<NullableText> parts) const { W(parts); }
  void LogWarning(const std::vector<NullableText>& parts) const { W(parts); }
  template <class... Args>
  void LogWarningFormat(std::string_view format, const Args&... args) const {
    WF(format, args...);
  }
  void LogError(std::string_view message) const { E(message); }
  void LogError(std::initializer_list<NullableText> parts) const { E(parts); }
  void LogError(const std::vector<NullableText>& parts) const { E(parts); }
  template <class... Args>
  void LogErrorFormat(std::string_view format, const Args&... args) const {
    EF(format, args...);
  }
  void LogException(const std::exception& exception) const { Exp(exception); }
  void LogException(std::exception_ptr exception) const { Exp(exception); }

  SDKLog(const SDKLog&) = delete;
  SDKLog& operator=(const SDKLog&) = delete;

 private:
  using FormatArgs = fmt::dynamic_format_arg_store<fmt::format_context>;

  SDKLog(std::string_view tag, bool enable);

  void WriteText(platform::LogType type, std::string_view message) const;
  void WriteParts(platform::LogType type, std::initializer_list<NullableText> parts) const;
  void WriteParts(platform::LogType type, const std::vector<NullableText>& parts) const;
  void WriteFormatted(platform::LogType type, std::string_view format, const FormatArgs& args) const;

  template <class... Args>
  void WriteFormat(platform::LogType type, std::string_view format, const Args&... args) const {
    if (!LogEnable()) return;
    FormatArgs store;
    (PushArgument(store, args), ...);
    WriteFormatted(type, format, store);
  }

  template <class T>
  static void PushArgument(FormatArgs& store, const T& arg) {
    if constexpr (std::is_same_v<T, bool>) {
      store.push_back(std::string(arg ? "True" : "False"));
    } else if constexpr (std::is_same_v<T, NullableText>) {
      store.push_back(std::string(arg.value_or(std::string_view{})));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      store.push_back(std::string(std::string_view(arg)));
    } else {
      store.push_back(arg);
    }
  }

  const std::string m_Tag;
  std::atomic<bool> m_LogEnable;
};

// The SDK core's shared logger, tag "QNPluginComm", off at start.
class QNPluginComm {
 public:
  static SDKLog& Log();
  // Switches the shared logger on for `true`; `false` leaves it as it is, so once any SDK
  // switched it on it stays on (use `Log().SetLogEnable(false)` to switch it off).
  static void SetLogEnable(bool enable);
};

// The SDK core's version and name constants.
struct QNPluginConst {
  // Also sent as the SDK version header of secured requests.
  static constexpr std::string_view Version = "2.1.0";
  static constexpr std::string_view SDKName = "QNPluginHandler";
  static constexpr std::string_view AssetPath = "QNPluginAssets";
};

}  // namespace fv::QNSDK::Plugin

#include "sdk_core/util/sdk_log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace fv::QNSDK::Plugin {
namespace {

std::string PrefixOf(std::string_view tag) {
  if (tag.empty() || tag.front() == '[') return std::string(tag);
  std::string prefix = "[QuilSDK ";
  prefix += tag;
  prefix += "] ";
  return prefix;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<SDKLog>, std::less<>> loggers;  // guarded by mutex
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // never destroyed: loggers outlive static teardown
  return *registry;
}

// "Type: message", the type named as the source names it.
std::string ExceptionLine(const std::exception& exception) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(exception).name(), nullptr, nullptr, &status);
  std::string line = status == 0 && demangled != nullptr ? demangled : typeid(exception).name();
  std::free(demangled);
  line += ": ";
  line += exception.what();
  return line;
}

template <class Parts>
void WritePartsOf(const std::string& prefix, platform::LogType type, const Parts& parts) {
  if (parts.size() == 0) return;
  std::string line = prefix;
  for (const SDKLog::NullableText& part : parts) {
    if (part) line += *part;
  }
  platform::Console::Write(type, line);
}

}  // namespace

SDKLog::SDKLog(std::string_view tag, bool enable) : m_Tag(PrefixOf(tag)), m_LogEnable(enable) {}

SDKLog& SDKLog::GetInstance(NullableText tag, bool enable) {
  std::string_view key = tag.value_or(DefaultLog);
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.loggers.find(key);
  if (it == registry.loggers.end()) {
    it = registry.loggers.emplace(std::string(key), std::unique_ptr<SDKLog>(new SDKLog(key, enable))).first;
  }
  return *it->second;
}

void SDKLog::WriteText(platform::LogType type, std::string_view message) const {
  if (!LogEnable()) return;
  std::string line = m_Tag;
  line += message;
  platform::Console::Write(type, line);
}

void SDKLog::WriteParts(platform::LogType type, std::initializer_list<NullableText> parts) const {
  if (LogEnable()) WritePartsOf(m_Tag, type, parts);
}

void SDKLog::WriteParts(platform::LogType type, const std::vector<NullableText>& parts) const {
  if (LogEnable()) WritePartsOf(m_Tag, type, parts);
}

void SDKLog::WriteFormatted(platform::LogType type, std::string_view format, const FormatArgs& args) const {
  std::string message;
  try {
    message = fmt::vformat(format, args);
  } catch (const fmt::format_error&) {
    message = std::string(format);
  }
  platform::Console::Write(type, m_Tag + message);
}

void SDKLog::Exp(const std::exception& exception) const {
  if (!LogEnable()) return;
  std::string line = m_Tag;
  line += exception.what();
  platform::Console::Error(line);
  platform::Console::Exception(ExceptionLine(exception));
}

void SDKLog::Exp(std::exception_ptr exception) const {
  if (!exception || !LogEnable()) return;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    Exp(e);
  } catch (...) {
    platform::Console::Error(m_Tag + "unknown exception");
    platform::Console::Exception("unknown exception");
  }
}

SDKLog& QNPluginComm::Log() {
  static SDKLog& log = SDKLog::GetInstance("QNPluginComm", false);
  return log;
}

void QNPluginComm::SetLogEnable(bool enable) {
  if (enable) Log().SetLogEnable(true);
}

}  // namespace fv::QNSDK::Plugin

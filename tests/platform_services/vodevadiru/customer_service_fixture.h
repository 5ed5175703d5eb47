#pragma once
// The customer-service tests' fixture: the services fixture with the customer-service SDK
// scripted (or automatic), and readers of what reached the SDK and what the SDK logger wrote.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/native/java_bridge.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_thread.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/vodevadiru/vodevadiru_logger.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services::test {

class CustomerServiceFixture : public ServicesFixture {
 protected:
  CustomerServiceFixture() { platform::SimulatedSdks::Start(platform::SimulationMode::Scripted); }

 public:
  // "main", the SDK thread's name, or "other".
  static std::string Thread() {
    if (platform::MainThread::IsCurrent()) return "main";
    const std::string* name = platform::NativeThread::CurrentName();
    return name ? *name : "other";
  }

  // The recorded calls that reach the customer-service SDK or read the host activity, as
  // their lines without object numbers and with the SDK's package left out.
  static std::vector<std::string> ServiceCalls() {
    static const std::regex kNumber("@[0-9]+");
    std::vector<std::string> out;
    for (const platform::JavaCallRecord& record : platform::JavaCallRecorder::Records()) {
      const bool service = record.target.rfind("org.fernvale.sim.service.", 0) == 0;
      const bool activity = record.target == platform::kPlayerClass;
      if (!service && !activity) continue;
      std::string line = std::regex_replace(record.ToLine(), kNumber, "");
      for (std::size_t at = line.find("org.fernvale.sim.service."); at != std::string::npos;
           at = line.find("org.fernvale.sim.service.")) {
        line.erase(at, std::string("org.fernvale.sim.service.").size());
      }
      out.push_back(line);
    }
    return out;
  }

  // The SDK logger's lines in `capture`, each as "<level> <text after the header>".
  static std::vector<std::string> SdkLines(const platform::ConsoleCapture& capture) {
    const std::string header(VODevadiruSDK::VODevadiruLogger::kHeader);
    std::vector<std::string> out;
    for (const platform::ConsoleLine& line : capture.Lines()) {
      if (line.message.rfind(header, 0) != 0) continue;
      const char* level = line.type == platform::LogType::Error     ? "error"
                          : line.type == platform::LogType::Warning ? "warning"
                                                                     : "info";
      out.push_back(std::string(level) + " " + line.message.substr(header.size()));
    }
    return out;
  }
};

}  // namespace fv::services::test

#pragma once
// Constants of the build that several parts of the shell read.

#include <functional>
#include <string>

namespace fv {

struct GameConst {
  enum class Env { develop = 0, tag = 1, distribute = 2 };

  // The app version text, read from the built-in text "Version/AppVersion" by the boot's
  // first-frame step; its first two numbers are the major and mid numbers of every content
  // version the update processors build. Main thread only.
  static inline std::string s_versionApp;
  // The update-check endpoint. Its path is "/BI/open/getVersion.do"; the scheme and host are
  // a build setting (`SetUpdateHost`; `fernvale run --update-server` sets it).
  static std::string DynUpdateUrl();
  static void SetUpdateHost(std::string schemeAndHost);
  static constexpr const char* kUpdateCheckPath = "/BI/open/getVersion.do";
  // Seconds every script HTTP request may take, connection and transfer together.
  static constexpr int Logic_Response_TimeOut = 15;
  static constexpr int fpsTarget = 60;
  // Whole megabytes (bytes / 1048576, rounded down) the start-up update fetched.
  static inline int DynamicSize = 0;
  // The build environment's name.
  static inline std::string channel = "distribute";

  static Env GetEnv() { return Env::distribute; }
  // True in the shipped build. A seam, so that tests can run the paths of the other builds
  // (the remote configuration fetch): `SetDistributeVersionForTests(false)`; null restores.
  static bool IsDistributeVersion();
  static void SetDistributeVersionForTests(std::function<bool()> seam);
  // Back to the values of a fresh process (tests).
  static void ResetForTests();
};

}  // namespace fv

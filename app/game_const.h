#pragma once
// Constants of the build that several parts of the shell read.

#include <functional>

namespace fv {

struct GameConst {
  // Seconds every script HTTP request may take, connection and transfer together.
  static constexpr int Logic_Response_TimeOut = 15;

  // True in the shipped build. A seam, so that tests can run the paths of the other builds
  // (the remote configuration fetch): `SetDistributeVersionForTests(false)`; null restores.
  static bool IsDistributeVersion();
  static void SetDistributeVersionForTests(std::function<bool()> seam);
};

}  // namespace fv

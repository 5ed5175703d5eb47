#include "app/config/game_const.h"

#include <utility>

namespace fv {

namespace {
std::function<bool()>& Seam() {
  static std::function<bool()> seam;
  return seam;
}
// No real endpoint is known to this build; ".invalid" never resolves, so an unset host
// fails the check quickly like any transport error.
constexpr const char* kDefaultUpdateHost = "https://update.fernvale.invalid";
std::string& UpdateHost() {
  static std::string host = kDefaultUpdateHost;
  return host;
}
}  // namespace

std::string GameConst::DynUpdateUrl() { return UpdateHost() + kUpdateCheckPath; }
void GameConst::SetUpdateHost(std::string schemeAndHost) {
  while (!schemeAndHost.empty() && schemeAndHost.back() == '/') schemeAndHost.pop_back();
  UpdateHost() = std::move(schemeAndHost);
}

bool GameConst::IsDistributeVersion() { return Seam() ? Seam()() : true; }
void GameConst::SetDistributeVersionForTests(std::function<bool()> seam) { Seam() = std::move(seam); }

void GameConst::ResetForTests() {
  s_versionApp.clear();
  DynamicSize = 0;
  channel = "distribute";
  UpdateHost() = kDefaultUpdateHost;
  Seam() = nullptr;
}

}  // namespace fv

/*
 * Keeps one replaceable function in a function-local static, created on first use; while it is
 * empty the answer is true.
 */
#include "app/game_const.h"

#include <utility>

namespace fv {

namespace {
std::function<bool()>& Seam() {
  static std::function<bool()> seam;
  return seam;
}
}  // namespace

bool GameConst::IsDistributeVersion() { return Seam() ? Seam()() : true; }
void GameConst::SetDistributeVersionForTests(std::function<bool()> seam) { Seam() = std::move(seam); }

}  // namespace fv

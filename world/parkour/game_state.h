#pragma once
// The state machine every mini-game manager shares: a write of the current value is ignored,
// and so is any write after a final state (`GameFailed`, `GameSuccess`) unless the game
// lets its scripts start again in the same scene. Each game declares its own `GameState`
// enumeration with these values.

#include <stdexcept>
#include <string>

#include "platform/lua/lua_delegate.h"

namespace fv::minigame {

inline constexpr int kStateCount = 7;  // None .. GameSuccess

// Stores `next` and calls `changed` with it when the rule accepts the write.
template <class S>
bool WriteState(S& current, S next, bool finalStatesLock, const platform::ACTION_INT& changed) {
  if (next == current) return false;
  if (finalStatesLock && (current == S::GameFailed || current == S::GameSuccess)) return false;
  current = next;
  if (changed) changed(static_cast<int>(next));
  return true;
}

// A state number from scripts; anything outside 0..6 is a script error.
template <class S>
S StateFromScript(int value, const char* who) {
  if (value < 0 || value >= kStateCount) {
    throw std::invalid_argument(std::string(who) + ": " + std::to_string(value) + " is not a game state (0..6)");
  }
  return static_cast<S>(value);
}

// The manager's static `Instance`: set when a manager wakes, cleared only by the manager it
// still holds, so a new scene's manager made before the old one goes keeps its place.
template <class M>
class InstanceSlot {
 public:
  static M* Get() { return s_Current; }
  static void Claim(M* m) { s_Current = m; }
  static void Release(M* m) {
    if (s_Current == m) s_Current = nullptr;
  }

 private:
  static inline M* s_Current = nullptr;
};

}  // namespace fv::minigame

/*
 * Keeps the haptics settings and an ordered log of calls in one static state, made on first use.
 * Setters store the value and log it even when nothing changed, while a pattern is logged only if
 * its number is known and haptics are on. The log grows until Reset.
 */
#include "platform/core/haptics.h"

#include "platform/core/console.h"

namespace fv::platform {
namespace {

struct HapticsState {
  bool enabled = true;
  float outputLevel = 1.0f;
  float frequencyShift = 0.0f;
  std::vector<HapticsRecord> records;
};

HapticsState& State() {
  static HapticsState state;
  return state;
}

}  // namespace

bool Haptics::enabled() { return State().enabled; }

void Haptics::SetEnabled(bool on) {
  State().enabled = on;
  State().records.push_back({HapticsRecord::Kind::Enable, on ? 1.0f : 0.0f});
}

float Haptics::outputLevel() { return State().outputLevel; }

void Haptics::SetOutputLevel(float level) {
  State().outputLevel = level;
  State().records.push_back({HapticsRecord::Kind::OutputLevel, level});
}

float Haptics::frequencyShift() { return State().frequencyShift; }

void Haptics::SetFrequencyShift(float shift) {
  State().frequencyShift = shift;
  State().records.push_back({HapticsRecord::Kind::FrequencyShift, shift});
}

bool Haptics::PlayPattern(int pattern) {
  // The range check comes before the switch, so an unknown number such as 10 warns even while
  // haptics are off.
  if (pattern < static_cast<int>(HapticPattern::Selection) || pattern > static_cast<int>(HapticPattern::None)) {
    Console::Warning("Haptics: no preset pattern " + std::to_string(pattern));
    return false;
  }
  if (!State().enabled) return false;
  State().records.push_back({HapticsRecord::Kind::Pattern, static_cast<float>(pattern)});
  return true;
}

const std::vector<HapticsRecord>& Haptics::records() { return State().records; }

// References from records() stay valid, but the list they show becomes empty.
void Haptics::Reset() { State() = HapticsState{}; }

}  // namespace fv::platform

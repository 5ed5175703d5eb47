#pragma once
// The device's haptics, as a recording service: this headless player has no motor, so every
// setting and every pattern that would play is kept in order for tests and tools to read.
// Switched off, nothing plays (and nothing is recorded for patterns). Main thread only.

#include <string>
#include <vector>

namespace fv::platform {

// Preset patterns by the number scripts pass.
enum class HapticPattern : int {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};

// One recorded haptics call.
struct HapticsRecord {
  enum class Kind { Enable, OutputLevel, FrequencyShift, Pattern };
  Kind kind;
  float value;  // Enable: 1 or 0; OutputLevel, FrequencyShift: the value; Pattern: its number

  bool operator==(const HapticsRecord&) const = default;
};

class Haptics {
 public:
  // On at start.
  static bool enabled();
  static void SetEnabled(bool on);
  // The global output level (1 at start) and the frequency shift of patterns (0 at start).
  static float outputLevel();
  static void SetOutputLevel(float level);
  static float frequencyShift();
  static void SetFrequencyShift(float shift);
  // Plays a preset pattern: 0..9 (HapticPattern). Another number writes a warning and plays
  // nothing. True when something was played (haptics on and a known pattern).
  static bool PlayPattern(int pattern);

  static const std::vector<HapticsRecord>& records();
  // Back to the start state with no records (tests).
  static void Reset();
};

}  // namespace fv::platform

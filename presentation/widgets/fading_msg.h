#pragma once
// `FadingMsg`: fades the text (or other graphic) on its object in, holds it and fades it
// out over `Duration` seconds of scaled time: for the first `Lhs` seconds the alpha rises
// from 0.5 towards 1; after `Duration` − `Rhs` it falls linearly to 0 at `Duration` and
// stays there; in between the alpha is left as the rise last set it. The other colour
// channels are kept. `Reset(duration)` restarts the fade, so a caption can show a new line
// for as long as it lasts. Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"

namespace fv {

class FadingMsg : public platform::Component {
 public:
  static constexpr float Lhs = 0.5f;  // fade-in time
  static constexpr float Rhs = 0.5f;  // fade-out time

  float TimeAcc = 0;  // seconds since the last reset
  float Duration = 1;

  // Restarts the fade for a message that lasts `val` seconds.
  void Reset(float val) {
    TimeAcc = 0;
    Duration = val;
  }

  // Fields: "Duration".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<FadingMsg>(); }

 protected:
  void Update() override;
};

}  // namespace fv

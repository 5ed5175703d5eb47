/*
 * Derives the alpha from a clock advanced in each update, so setting the clock back replays the
 * fade.
 */
#include "presentation/widgets/fading_msg.h"

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_fields.h"

namespace fv {

bool FadingMsg::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"Duration"}, "FadingMsg", error) &&
         platform::ReadOptional(fields, "Duration", "FadingMsg", Duration, platform::ReadFloat, error);
}

void FadingMsg::Update() {
  TimeAcc += platform::Time::deltaTime();
  platform::Graphic* graphic = GetComponent<platform::Graphic>();
  if (!graphic) return;
  platform::Color c = graphic->color();
  bool changed = false;
  if (TimeAcc < Lhs) {
    c.a = platform::Mathf::Lerp(0.5f, 1.0f, TimeAcc / Lhs);
    changed = true;
  }
  // Tested after the rise, so the fall wins where they overlap: with `Duration` 0.8 at 0.4 s the
  // rise gives 0.9, then this gives 1 − 0.1 / 0.5 = 0.8.
  if (TimeAcc > Duration - Rhs) {
    c.a = platform::Mathf::Lerp(1.0f, 0.0f, (TimeAcc - (Duration - Rhs)) / Rhs);
    changed = true;
  }
  if (changed) graphic->set_color(c);
}

}  // namespace fv

/*
 * Formats the error line for a rejected SetField, such as "SetValue: X.InTime: no such field,
 * nothing changed".
 */
#include "platform_services/bi/qn_event.h"

#include "platform/core/console.h"

namespace Quillon::SDK::BI::detail {

void WrongField(std::string_view eventClass, std::string_view name, std::string_view why) {
  fv::platform::Console::Error("SetValue: " + std::string(eventClass) + "." + std::string(name) + ": " + std::string(why) +
                               ", nothing changed");
}

}  // namespace Quillon::SDK::BI::detail

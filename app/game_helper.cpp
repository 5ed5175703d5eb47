/*
 * Decides by a list of accepted platforms, so one that is added to the enum later stays disabled
 * until it is listed here.
 */
#include "app/game_helper.h"

#include "platform/core/application.h"

namespace fv {

bool GameHelper::SdkEnabled() {
  using platform::RuntimePlatform;
  switch (platform::Application::platform()) {
    case RuntimePlatform::Android:
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
      return true;
    default:
      return false;
  }
}

}  // namespace fv

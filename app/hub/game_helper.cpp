/*
 * Gives the boot small static lookups that answer with a fallback instead of failing. Text loading
 * builds on the general resource loader, which writes the error line, so callers get an empty
 * string or null and need not log again.
 */
#include "app/hub/game_helper.h"

#include "app/hub/logic_context.h"
#include "app/logging/x_debug.h"
#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/core/application.h"

namespace fv {

std::string GameHelper::LoadStringFromResourcesPath(std::string_view path) {
  platform::Ref<platform::Asset> asset = InstantiateFromResourcesPath(path);
  // A resource that loads but is not a TextAsset also gives "", and in that case no error line is
  // written.
  const auto* text = asset ? asset.Get()->As<platform::TextAsset>() : nullptr;
  return text ? std::string(text->text()) : std::string();
}

platform::Ref<platform::Asset> GameHelper::InstantiateFromResourcesPath(std::string_view path) {
  if (path.empty()) {
    XDebug::LogError("GameUtil.InstantiateFromResourcesPath: Null or empty resource file path!");
    return {};
  }
  platform::Ref<platform::Asset> asset = platform::Resources::Load(path);
  if (!asset) {
    XDebug::LogError(std::string("GameUtil.InstantiateFromResourcesPath: Can not get resource from path: ") +
                     std::string(path));
  }
  return asset;
}

std::string GameHelper::GetLang() {
  const std::string& lang = LogicContext::Instance()->Language();
  // The language is empty until LogicContext::Init has run, so an early caller gets the device's
  // language.
  return lang.empty() ? LogicContext::GetDefaultLanguage() : lang;
}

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

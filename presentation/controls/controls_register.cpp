/*
 * Makes the control components known by name in two places: the component factory and the Lua
 * environment. The same ten types appear in both, so a new control usually needs an entry in each
 * function. Factory names carry no namespace, while the Lua names of the CorvinaGame types do.
 */
#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/widgets.h"
#include "presentation/controls/buttons.h"
#include "presentation/controls/faders.h"

namespace fv {

// The strings are lookup keys: renaming a class must leave its string alone, or data that uses the
// old name no longer matches.
void RegisterControlComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<CorvinaGame::ButtonComponent>("ButtonComponent");
  ComponentFactory::Register<NonRectangularButtonImage>("NonRectangularButtonImage");
  ComponentFactory::Register<CorvinaGame::PanelFader>("PanelFader");
  ComponentFactory::Register<CorvinaGame::BaseFader>("BaseFader");
  ComponentFactory::Register<CorvinaGame::ProgressHandler>("ProgressHandler");
  ComponentFactory::Register<CorvinaGame::ProgressBarTextSetter>("ProgressBarTextSetter");
  ComponentFactory::Register<CorvinaGame::ChestGraySetter>("ChestGraySetter");
  ComponentFactory::Register<UIGray>("UIGray");
  ComponentFactory::Register<SetColorGroup>("SetColorGroup");
  ComponentFactory::Register<GraphicFader>("GraphicFader");
}

void BindControls(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  using namespace CorvinaGame;
  // Interactable goes through set_Interactable, so a script that assigns it also updates the grey
  // look.
  LuaClass<ButtonComponent>(env, "CorvinaGame.ButtonComponent")
      .Base<platform::Button>()
      .Method("SetButtonGray", &ButtonComponent::SetButtonGray)
      .Property("Interactable", &ButtonComponent::Interactable, &ButtonComponent::set_Interactable)
      .Field("keepTransation", &ButtonComponent::keepTransation)
      .Field("highLightColor", &ButtonComponent::highLightColor);
  LuaClass<NonRectangularButtonImage>(env, "NonRectangularButtonImage").Base<platform::Image>();
  // The fields are the same four that PanelFader::ApplyFields accepts; bounceScale and bounceTime
  // are not offered to scripts.
  LuaClass<PanelFader>(env, "CorvinaGame.PanelFader")
      .Base<Component>()
      .Method("SetAlpha", &PanelFader::SetAlpha)
      .Method("FadeIn", &PanelFader::FadeIn)
      .Method("FadeOut", &PanelFader::FadeOut)
      .Field("BounceBack", &PanelFader::BounceBack)
      .Field("StartScale", &PanelFader::StartScale)
      .Field("EndScale", &PanelFader::EndScale)
      .Field("FinalScale", &PanelFader::FinalScale);
  // Writing StartAlpha just stores the number, which Awake reads; SetStartAlpha also puts it on
  // the canvas group at once.
  LuaClass<BaseFader>(env, "CorvinaGame.BaseFader")
      .Base<Component>()
      .Method("SetStartAlpha", &BaseFader::SetStartAlpha)
      .Method("FadeIn", &BaseFader::FadeIn)
      .Method("FadeOut", &BaseFader::FadeOut)
      .Method("FadeInFromTo", &BaseFader::FadeInFromTo)
      .Field("StartAlpha", &BaseFader::StartAlpha);
  LuaClass<ProgressHandler>(env, "CorvinaGame.ProgressHandler")
      .Base<Component>()
      .Method("SetToPercent", &ProgressHandler::SetToPercent)
      .Method("AnimateToPercent", &ProgressHandler::AnimateToPercent)
      .Field("duration", &ProgressHandler::duration);
  LuaClass<ProgressBarTextSetter>(env, "CorvinaGame.ProgressBarTextSetter")
      .Base<Component>()
      .Method("SetTextStyle", &ProgressBarTextSetter::SetTextStyle)
      .Field("notCompleteColor", &ProgressBarTextSetter::notCompleteColor)
      .Field("completeColor", &ProgressBarTextSetter::completeColor);
  LuaClass<ChestGraySetter>(env, "CorvinaGame.ChestGraySetter").Base<Component>().Method("SetGray", &ChestGraySetter::SetGray);
  // A script may assign grayMaterial before Init runs; Init creates one only when the field is
  // null.
  LuaClass<UIGray>(env, "UIGray")
      .Base<Component>()
      .Method("Init", &UIGray::Init)
      .Method("SetGray", &UIGray::SetGray)
      .Field("grayMaterial", &UIGray::grayMaterial);
  LuaClass<SetColorGroup>(env, "SetColorGroup")
      .Base<Component>()
      .Method("SetColor", &SetColorGroup::SetColor)
      .Method("ResetColor", &SetColorGroup::ResetColor);
  // No members of its own are bound, so scripts get what Component offers.
  LuaClass<GraphicFader>(env, "GraphicFader").Base<Component>();
}

}  // namespace fv

/*
 * Connects the widget classes to two independent consumers: the component factory, which is given
 * a type under a text name, and a script VM, which each bound class sets up through its own static
 * Bind. Neither function keeps state here; the factory entries take no environment, while the
 * bindings are made on the one passed in, so another VM needs its own call.
 */
#include "presentation/widgets/widget_components.h"

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_env.h"
#include "presentation/widgets/bubble_text.h"
#include "presentation/widgets/fading_msg.h"
#include "presentation/widgets/input_widgets.h"
#include "presentation/widgets/layout_fitters.h"
#include "presentation/widgets/text_widgets.h"
#include "presentation/widgets/turn_table_component.h"
#include "presentation/widgets/type_writer.h"

namespace fv {

void RegisterWidgetComponents() {
  using platform::ComponentFactory;
  // The name leaves out the namespace: CorvinaGame::TypeWriter is registered as plain
  // "TypeWriter", so names have to stay distinct across namespaces.
  ComponentFactory::Register<CorvinaGame::TurnTableComponent>("TurnTableComponent");
  ComponentFactory::Register<CorvinaGame::TypeWriter>("TypeWriter");
  ComponentFactory::Register<TalkMsgLocator>("TalkMsgLocator");
  ComponentFactory::Register<CorvinaGame::BubbleText>("BubbleText");
  ComponentFactory::Register<TextSpacing>("TextSpacing");
  ComponentFactory::Register<CircleText>("CircleText");
  ComponentFactory::Register<ShrinkText>("ShrinkText");
  ComponentFactory::Register<BText>("BText");
  ComponentFactory::Register<FadingMsg>("FadingMsg");
  ComponentFactory::Register<UITextNumberAnimation>("UITextNumberAnimation");
  ComponentFactory::Register<InputCharacterLimit>("InputCharacterLimit");
  ComponentFactory::Register<CorvinaGame::ExInputField>("ExInputField");
  ComponentFactory::Register<UITipChecker>("UITipChecker");
  ComponentFactory::Register<CorvinaGame::ContentSizeFitterCtrl>("ContentSizeFitterCtrl");
  ComponentFactory::Register<CorvinaGame::CustomContentSizeFitter>("CustomContentSizeFitter");
  ComponentFactory::Register<CorvinaGame::SetCanvasBounds>("SetCanvasBounds");
}

void BindWidgets(platform::LuaEnv& env) {
  CorvinaGame::TurnTableComponent::Bind(env);
  CorvinaGame::TypeWriter::Bind(env);
  CorvinaGame::BubbleText::Bind(env);
  InputCharacterLimit::Bind(env);
  CorvinaGame::ExInputField::Bind(env);
  // UIInputChecker is bound without a factory entry above; the two lists are separate, and adding
  // a widget to one does not add it to the other.
  UIInputChecker::Bind(env);
  UITipChecker::Bind(env);
}

}  // namespace fv

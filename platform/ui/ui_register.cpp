/*
 * Enters the UI component classes in ComponentFactory under the names that content uses. Scripts
 * reach the same entries, because their AddComponent also creates through the factory.
 */
#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::platform {

// Has to run before a UI component is created by name, as the factory can only find types that
// were registered earlier.
void RegisterUiComponentTypes() {
  // The string is the lookup key, so changing one breaks content and scripts that use it. Shared
  // bases such as Selectable, Graphic and LayoutGroup get no entry and cannot be created by name.
  ComponentFactory::Register<RectTransform>("RectTransform");
  ComponentFactory::Register<Canvas>("Canvas");
  ComponentFactory::Register<CanvasScaler>("CanvasScaler");
  ComponentFactory::Register<CanvasGroup>("CanvasGroup");
  ComponentFactory::Register<Image>("Image");
  ComponentFactory::Register<RawImage>("RawImage");
  ComponentFactory::Register<Text>("Text");
  ComponentFactory::Register<Mask>("Mask");
  ComponentFactory::Register<Shadow>("Shadow");
  ComponentFactory::Register<Outline>("Outline");
  ComponentFactory::Register<Button>("Button");
  ComponentFactory::Register<Slider>("Slider");
  ComponentFactory::Register<Scrollbar>("Scrollbar");
  ComponentFactory::Register<ScrollRect>("ScrollRect");
  ComponentFactory::Register<InputField>("InputField");
  ComponentFactory::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentFactory::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentFactory::Register<GridLayoutGroup>("GridLayoutGroup");
  ComponentFactory::Register<LayoutElement>("LayoutElement");
  ComponentFactory::Register<ContentSizeFitter>("ContentSizeFitter");
  ComponentFactory::Register<AspectRatioFitter>("AspectRatioFitter");
  ComponentFactory::Register<EventSystem>("EventSystem");
  ComponentFactory::Register<GraphicRaycaster>("GraphicRaycaster");
  ComponentFactory::Register<EventTrigger>("EventTrigger");
}

}  // namespace fv::platform

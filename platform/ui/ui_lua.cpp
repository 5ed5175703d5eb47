#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform {

void BindUiGraphics(LuaEnv& env) {
  LuaClass<Image>(env, "Image")
      .Base<Component>()
      .Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
      .Property("sprite", [](const Image& i) { return i.sprite(); },
                [](Image& i, std::string name) { i.set_sprite(std::move(name)); })
      .Property("size", [](const Image& i) { return i.size(); }, [](Image& i, const Vector2& s) { i.set_size(s); })
      .Method("SetNativeSize", &Image::SetNativeSize);
  LuaClass<Text>(env, "Text")
      .Base<Component>()
      .Property("text", [](const Text& t) { return t.text(); },
                [](Text& t, std::string text) { t.set_text(std::move(text)); });
}

}  // namespace fv::platform

/*
 * Swaps components for kinds whose texture and UVs can be pointed at an atlas, and routes textures
 * to the agent that does the pointing. A script first calls `ChangeComponent`, then passes the
 * component it returned to `PackTexture`, which accepts only raw images and mesh renderers. The
 * agent sits on the same scene object, so later calls for that object find it again. The last two
 * functions register the atlas classes with the component factory and with Lua.
 */
#include "presentation/atlas/dynamic_atlas_util.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "app/extensions/extensions.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/atlas/sub_texture_agent.h"
#include "presentation/atlas/texture_atlas.h"

namespace fv {

using platform::Component;
using platform::SceneObject;
using RuntimeTextureAtlas::MeshRendererAgent;
using RuntimeTextureAtlas::RawImageAgent;

// `typeid` on a reference yields the dynamic type, so a `Component&` to a raw image gives
// `fv::platform::RawImage`, cut after the last `::` to `RawImage`. If demangling fails, the
// mangled name is used instead.
std::string DynamicAtlasUtil::TypeName(const Component& com) {
  const char* mangled = typeid(com).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

namespace {
// A null component also ends here, since every `dynamic_cast` of null yields null; the message
// then ends in "null".
[[noreturn]] void Unsupported(const Component* com) {
  throw std::invalid_argument(std::string(DynamicAtlasUtil::kUnsupported) +
                              (com ? DynamicAtlasUtil::TypeName(*com) : std::string("null")));
}
}  // namespace

Component* DynamicAtlasUtil::ChangeComponent(Component* com) {
  if (auto* raw = dynamic_cast<platform::RawImage*>(com)) {
    raw->set_texture(platform::Texture2D::blackTexture());
    return raw;
  }
  if (auto* image = dynamic_cast<platform::Image*>(com)) {
    // The object and colour are read before the image is destroyed, as `image` and the caller's
    // `com` are unusable afterwards; callers must go on with the returned component.
    SceneObject& object = image->sceneObject();
    const platform::Color color = image->color();
    platform::Object::DestroyImmediate(image);
    auto* raw = object.AddComponent<platform::RawImage>();
    raw->set_color(color);
    raw->set_texture(platform::Texture2D::blackTexture());
    return raw;
  }
  if (auto* sprite = dynamic_cast<platform::SpriteRenderer*>(com)) {
    SceneObject& object = sprite->sceneObject();
    const std::string layer = sprite->sortingLayerName();
    const int order = sprite->sortingOrder();
    platform::Object::DestroyImmediate(sprite);
    // `MeshRendererAgent` draws by filling this filter's mesh and builds no geometry without one.
    object.AddComponent<platform::MeshFilter>();
    auto* renderer = object.AddComponent<platform::MeshRenderer>();
    renderer->set_sortingLayerName(layer);
    renderer->set_sortingOrder(order);
    return renderer;
  }
  if (auto* mesh = dynamic_cast<platform::MeshRenderer*>(com)) return mesh;
  Unsupported(com);
}

void DynamicAtlasUtil::PackTexture(Component* com, platform::Texture* texture, const std::string& atlasName,
                                   int maxAtlasSize) {
  RuntimeTextureAtlas::SubTextureAgent* agent = nullptr;
  if (dynamic_cast<platform::RawImage*>(com)) {
    agent = CorvinaGame::SceneObjectExtension::GetOrAddComponent<RawImageAgent>(&com->sceneObject());
  } else if (dynamic_cast<platform::MeshRenderer*>(com)) {
    agent = CorvinaGame::SceneObjectExtension::GetOrAddComponent<MeshRendererAgent>(&com->sceneObject());
  } else {
    Unsupported(com);
  }
  // A null texture stops here because the agent's own `PackTexture` answers null by destroying the
  // agent. The kind is checked earlier, so an unsupported component throws even with a null
  // texture.
  if (agent && texture) agent->PackTexture(texture, atlasName, maxAtlasSize);
}

Component* DynamicAtlasUtil::RestoreComponent(Component* com) {
  if (!com) return nullptr;
  auto* raw = dynamic_cast<platform::RawImage*>(com);
  // Other kinds come back as they are; a mesh renderer made from a sprite renderer stays a mesh
  // renderer.
  if (!raw) return com;
  SceneObject& object = raw->sceneObject();
  platform::Object::DestroyImmediate(raw);
  return object.AddComponent<platform::Image>();
}

void RegisterAtlasComponents() {
  platform::ComponentFactory::Register<RuntimeTextureAtlas::TextureAtlasManager>("TextureAtlasManager");
  platform::ComponentFactory::Register<RawImageAgent>("RawImageAgent");
  platform::ComponentFactory::Register<MeshRendererAgent>("MeshRendererAgent");
}

void BindAtlas(platform::LuaEnv& env) {
  using RuntimeTextureAtlas::SubTextureAgent;
  platform::LuaClass<SubTextureAgent>(env, "RuntimeTextureAtlas.SubTextureAgent")
      .Base<Component>()
      .Method("PackTexture", &SubTextureAgent::PackTexture)
      .Property("texture", &SubTextureAgent::texture);
  platform::LuaClass<RawImageAgent>(env, "RuntimeTextureAtlas.RawImageAgent").Base<SubTextureAgent>();
  platform::LuaClass<MeshRendererAgent>(env, "RuntimeTextureAtlas.MeshRendererAgent").Base<SubTextureAgent>();
  platform::LuaNamespace(env, "DynamicAtlasUtil")
      .Function("ChangeComponent", &DynamicAtlasUtil::ChangeComponent)
      .Function("PackTexture", &DynamicAtlasUtil::PackTexture)
      .Function("RestoreComponent", &DynamicAtlasUtil::RestoreComponent);
}

}  // namespace fv

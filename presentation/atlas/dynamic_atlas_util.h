#pragma once
// The scripts' facade of the run-time atlases (`DynamicAtlasUtil`): turn a component into a
// kind that can show an atlas region, pack a texture for it into a named atlas, turn a raw
// image back into an image. Unsupported kinds throw `std::invalid_argument`, which reaches
// the calling script as a Lua error. Main thread only.

#include <string>

namespace fv::platform {
class Component;
class LuaEnv;
class Texture;
}  // namespace fv::platform

namespace fv {

class DynamicAtlasUtil {
 public:
  static constexpr const char* kUnsupported = "PackTexture => Unsupported Component Type:";

  // A raw image shows the built-in black texture; an image becomes a raw image of its colour;
  // a sprite renderer becomes a mesh filter and mesh renderer on its sorting layer and order;
  // a mesh renderer is returned unchanged.
  static platform::Component* ChangeComponent(platform::Component* com);
  // The agent of the component's kind (got or added) packs `texture`; a null texture does
  // nothing for a supported kind.
  static void PackTexture(platform::Component* com, platform::Texture* texture, const std::string& atlasName,
                          int maxAtlasSize);
  // A raw image becomes a plain image (colour and sprite not carried over).
  static platform::Component* RestoreComponent(platform::Component* com);

  // The unqualified class name of a component, for messages.
  static std::string TypeName(const platform::Component& com);
};

// Content names and script bindings of the atlas classes.
void RegisterAtlasComponents();
void BindAtlas(platform::LuaEnv& env);

}  // namespace fv

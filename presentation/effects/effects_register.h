#pragma once
// Start-up registration of the camera effects and model components: the content types of
// the component factory, and the script classes (the facade `ZOvarov.EffectExtension` and
// the effects scripts reach).

namespace fv::platform {
class LuaEnv;
}

namespace fv {

// "BlurEffectCamera", "ActorSpotEffectParty", "ScreenMaskEffect", "Tintora_Color_Switching",
// "UVScroll", "RTAdditiveShader" (fields in docs/content-format.md).
void RegisterEffectComponents();
void BindEffects(platform::LuaEnv& env);

}  // namespace fv

/*
 * Makes the effects and model components reachable from outside C++ in two separate ways. One
 * function gives the component factory six types under plain names for content to ask for; the
 * other binds script classes into a Lua environment. The two lists differ: GrayEffect, for one, is
 * bound for scripts but gets no factory name here.
 */
#include "presentation/effects/effects_register.h"

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "presentation/effects/camera_effects.h"
#include "presentation/effects/effect_extension.h"
#include "presentation/effects/model_effects.h"
#include "presentation/effects/screen_filters.h"

namespace fv {

// Content is matched by these strings, so renaming one breaks the content that uses it. They carry
// no namespace: ActorSpotEffectParty lacks the RErived.tools prefix that its script class has.
void RegisterEffectComponents() {
  using platform::ComponentFactory;
  ComponentFactory::Register<BlurEffectCamera>("BlurEffectCamera");
  ComponentFactory::Register<RErived::tools::ActorSpotEffectParty>("ActorSpotEffectParty");
  ComponentFactory::Register<RErived::tools::ScreenMaskEffect>("ScreenMaskEffect");
  ComponentFactory::Register<Tintora_Color_Switching>("Tintora_Color_Switching");
  ComponentFactory::Register<UVScroll>("UVScroll");
  ComponentFactory::Register<RTAdditiveShader>("RTAdditiveShader");
}

void BindEffects(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  namespace t = RErived::tools;
  // Bound ahead of the classes that name it as their base; keep new effects below it.
  LuaClass<t::PostEffectsBase>(env, "RErived.tools.PostEffectsBase").Base<Component>();
  LuaClass<t::CircleWipe>(env, "RErived.tools.CircleWipe").Base<t::PostEffectsBase>();
  LuaClass<t::CircleWipeCircle>(env, "RErived.tools.CircleWipeCircle").Base<t::PostEffectsBase>();
  LuaClass<t::DissolveWipe>(env, "RErived.tools.DissolveWipe")
      .Base<t::PostEffectsBase>()
      .Method("SetTarget", &t::DissolveWipe::SetTarget)
      .Method("Revert", &t::DissolveWipe::Revert)
      .Method("IsInAnimation", &t::DissolveWipe::IsInAnimation);
  LuaClass<t::DreamEffect>(env, "RErived.tools.DreamEffect").Base<t::PostEffectsBase>();
  LuaClass<t::BlurEffect>(env, "RErived.tools.BlurEffect").Base<t::PostEffectsBase>();
  LuaClass<BlurEffectCamera>(env, "BlurEffectCamera")
      .Base<t::PostEffectsBase>()
      .Field("BlurRadius", &BlurEffectCamera::BlurRadius)
      .Field("downSample", &BlurEffectCamera::downSample)
      .Field("iteration", &BlurEffectCamera::iteration);
  LuaClass<t::ActorSpotEffect>(env, "RErived.tools.ActorSpotEffect").Base<t::PostEffectsBase>();
  LuaClass<t::ActorSpotEffectParty>(env, "RErived.tools.ActorSpotEffectParty").Base<t::PostEffectsBase>();
  LuaClass<t::GrayEffect>(env, "RErived.tools.GrayEffect").Base<t::PostEffectsBase>();
  LuaClass<t::DistortEffect>(env, "RErived.tools.DistortEffect").Base<t::PostEffectsBase>();
  LuaClass<t::ScreenMaskEffect>(env, "RErived.tools.ScreenMaskEffect").Base<t::PostEffectsBase>();
  // The base is Component because this class keeps its own shader and material and takes no part
  // in the running count of PostEffectsBase.
  LuaClass<Tintora_Color_Sepia>(env, "Tintora_Color_Sepia").Base<Component>();
  // MaskTex needs a getter and a setter because the member is a reference wrapper, while scripts
  // handle a plain texture pointer. A script's write to twist_on or fade_on does not last:
  // OnRenderImage works both out again from Strength.
  LuaClass<Tintora_Color_Switching>(env, "Tintora_Color_Switching")
      .Base<t::PostEffectsBase>()
      .Property("MaskTex", [](const Tintora_Color_Switching& s) { return s.MaskTex.Get(); },
                [](Tintora_Color_Switching& s, platform::Texture* tex) { s.MaskTex = tex; })
      .Field("Strength", &Tintora_Color_Switching::Strength)
      .Field("twist_on", &Tintora_Color_Switching::twist_on)
      .Field("fade_on", &Tintora_Color_Switching::fade_on);
  LuaClass<RenderAfterPostEffect>(env, "RenderAfterPostEffect").Base<Component>();
  // Start is exposed so that a script can repeat the shader swap, for example after adding
  // particles below the object.
  LuaClass<RTAdditiveShader>(env, "RTAdditiveShader").Base<Component>().Method("Start", &RTAdditiveShader::Start);
  LuaClass<UVScroll>(env, "UVScroll").Base<Component>();
  LuaClass<FbxTransparency>(env, "FbxTransparency").Base<Component>();
  ZOvarov::EffectExtension::Bind(env);
}

}  // namespace fv

/*
 * Binds the UI components, their event lists and the values they use to Lua, so scripts can build
 * and drive a canvas. BindUiGraphics registers all of it on one LuaEnv: first named constant
 * tables, then the classes, with a derived class registered after its base where both are bound
 * here. C++ enums cross to Lua as plain integers, so the constant tables and the enum properties
 * have to agree on the numbers. Event lists are held by shared pointer, which lets a script create
 * one and hand it to a widget. event_lend::Push works the other way and hands an event record to a
 * script under its most specific bound type.
 */
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv::platform {

// Picks the Lua type from the record's runtime type, trying the pointer and axis kinds before the
// base. The cast pointers share ownership with `e`, so the script's value refers to the same
// record and not to a copy of it.
void event_lend::Push(lua_State* L, const std::shared_ptr<BaseEventData>& e) {
  // Scripts see the record as its own kind, so a pointer handler reads `position`.
  if (auto p = std::dynamic_pointer_cast<PointerEventData>(e)) {
    LuaStack<std::shared_ptr<PointerEventData>>::Push(L, p);
  } else if (auto a = std::dynamic_pointer_cast<AxisEventData>(e)) {
    LuaStack<std::shared_ptr<AxisEventData>>::Push(L, a);
  } else {
    // Plain records end here, and so does a null `e`, because a dynamic_pointer_cast of a null
    // pointer gives null in both tests above.
    LuaStack<std::shared_ptr<BaseEventData>>::Push(L, e);
  }
}

namespace {
// Read and write through a getter returning a reference and a setter taking a value.
#define FV_PROP(Class, name) \
  Property(#name, [](const Class& o) { return o.name(); }, [](Class& o, decltype(std::declval<Class&>().name()) v) { o.set_##name(v); })
// For getters whose result should reach Lua as a stated type. The cast fixes that type whatever
// the getter returns, and the setter takes the same type, so reading and writing stay symmetrical.
#define FV_PROP_V(Class, name, Type) \
  Property(#name, [](const Class& o) { return static_cast<Type>(o.name()); }, [](Class& o, Type v) { o.set_##name(v); })
// Carries an enum as its integer value. A script line such as `canvas.renderMode = 2` becomes
// set_renderMode(static_cast<RenderMode>(2)). The cast takes the number as it is, so a script must
// pass one of the enum's values, normally from the constant tables below.
#define FV_ENUM(Class, name, Enum) \
  Property(#name, [](const Class& o) { return static_cast<int>(o.name()); }, [](Class& o, int v) { o.set_##name(static_cast<Enum>(v)); })

// Binds one kind of EventList under its own Lua name. `E` is the list type and `A...` the argument
// types of its listeners; the two are given separately and must match, as in EventList<float> with
// float. With an empty pack, Invoke takes no arguments.
template <class E, class... A>
void BindEventList(LuaEnv& env, const char* name) {
  // The constructor returns a shared_ptr because the widget setters, such as Button's onClick,
  // take the list in that form. A list made by a script can thus be assigned to a widget and still
  // be held by the script.
  LuaClass<E>(env, name)
      .Constructor([] { return std::make_shared<E>(); })
      .Method("AddListener", [](E& e, Action<A...> fn) { e.AddListener(std::move(fn)); })
      .Method("RemoveListener", [](E& e, Action<A...> fn) { return e.RemoveListener(fn); })
      .Method("RemoveAllListeners", &E::RemoveAllListeners)
      .Method("Invoke", [](const E& e, A... a) { e.Invoke(a...); })
      .Method("GetPersistentEventCount", &E::GetPersistentEventCount)
      .Property("listenerCount", &E::listenerCount);
}

// Publishes a table of integer constants. The numbers are written out by hand at each call and are
// not derived from the C++ enums, so reordering an enumeration without updating its table would
// make scripts select the wrong value.
void Enum(LuaEnv& env, const char* name, std::initializer_list<std::pair<const char*, int>> values) {
  LuaNamespace ns(env, name);
  // Each pair becomes one constant: {"MinSize", 1} under the name FitMode is read by a script as
  // FitMode.MinSize and gives 1.
  for (const auto& [k, v] : values) ns.Constant(k, v);
}

// Lets a script add a component by the type name that content uses. The scene object owns the new
// component and the returned pointer only refers to it. A type the factory cannot create ends in
// an exception, not in a null result.
Component* AddByName(SceneObject& o, const std::string& type) {
  std::string error;
  // The empty JSON object stands for content that sets no fields, so nothing is configured here
  // and the script sets properties afterwards.
  std::unique_ptr<Component> c = ComponentFactory::Create(type, nlohmann::json::object(), error);
  // A null component is the sign of failure. The exception text joins the requested type name with
  // the factory's own reason, so the script's author sees both.
  if (!c) throw std::invalid_argument("AddComponent(\"" + type + "\"): " + error);
  // Ownership moves into the scene object at this point, and `c` must not be used after it.
  return o.AddComponent(std::move(c));
}
}  // namespace

// Registers everything on the given environment. Properties bound with a getter alone have no
// setter here. Most setters that take a string or shared pointer receive it by value and move it
// on into the component.
void BindUiGraphics(LuaEnv& env) {
  // Objects built from scripts, and components added by their content type names.
  LuaClass<SceneObject>(env, "SceneObject")
      .Function("Create", [](const std::string& name) { return SceneObject::Create(name); })
      .Method("AddComponent", &AddByName);

  // Pairs with Canvas.renderMode, which is bound through FV_ENUM and so accepts exactly these
  // numbers.
  Enum(env, "RenderMode", {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
  // Values for CanvasScaler.uiScaleMode; the table after it serves CanvasScaler.screenMatchMode.
  Enum(env, "ScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}});
  Enum(env, "ScreenMatchMode", {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
  // The anchors run row by row, three to a row, so a value is row * 3 + column counted from zero.
  // MiddleRight is row 1, column 2, which gives 5. Text.alignment and LayoutGroup.childAlignment
  // both use this table.
  Enum(env, "TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                           {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                           {"LowerRight", 8}});
  // Goes with Text.horizontalOverflow, while the next table goes with Text.verticalOverflow. Both
  // have an Overflow entry with the value 1, but they are cast to different C++ enums.
  Enum(env, "HorizontalWrapMode", {{"Wrap", 0}, {"Overflow", 1}});
  Enum(env, "VerticalWrapMode", {{"Truncate", 0}, {"Overflow", 1}});
  // Used with Image.type. The FillMethod table that follows supplies the numbers for
  // Image.fillMethod.
  Enum(env, "ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
  Enum(env, "FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
  // These are the same 0..3 that content may give for a selectable's transition.
  // Selectable::ApplyState acts on ColorTint and SpriteSwap and changes nothing for the other two.
  Enum(env, "Transition", {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}, {"Animation", 3}});
  // Read and written as Selectable.navigationMode. The mode also affects pointer presses: with
  // None, Selectable::OnPointerDown does not select the object.
  Enum(env, "NavigationMode", {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Automatic", 3}, {"Explicit", 4}});
  // Chooses the character rule that InputField::Allowed applies. Types without a rule of their own
  // there, such as Standard, Name or Password, fall to its default case, which limits newlines
  // only.
  Enum(env, "ContentType", {{"Standard", 0}, {"Autocorrected", 1}, {"IntegerNumber", 2}, {"DecimalNumber", 3},
                            {"Alphanumeric", 4}, {"Name", 5}, {"EmailAddress", 6}, {"Password", 7}, {"Pin", 8},
                            {"Custom", 9}});
  // For ScrollRect.movementType: Unrestricted lets content leave the view, Elastic pulls it back
  // over several frames and Clamped stops it at the edge.
  Enum(env, "MovementType", {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  Enum(env, "FitMode", {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});
  // Scripts pass one of these to EventTrigger's Get to name the event whose listeners they want.
  // The value is cast to EventTriggerType there.
  Enum(env, "EventTriggerType",
       {{"PointerEnter", 0}, {"PointerExit", 1}, {"PointerDown", 2}, {"PointerUp", 3}, {"PointerClick", 4},
        {"Drag", 5}, {"Drop", 6}, {"Scroll", 7}, {"UpdateSelected", 8}, {"Select", 9}, {"Deselect", 10},
        {"Move", 11}, {"InitializePotentialDrag", 12}, {"BeginDrag", 13}, {"EndDrag", 14}, {"Submit", 15},
        {"Cancel", 16}});
  // For Slider.direction. The two reversed directions, 1 and 3, make Slider count from the far end
  // of its axis.
  Enum(env, "SliderDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

  // ---- render values ----
  LuaClass<Shader>(env, "Shader")
      .Property("name", [](const Shader& s) { return s.name(); })
      .Function("Find", [](const std::string& name) { return Shader::Find(name); })
      .Function("PropertyToID", [](const std::string& name) { return Shader::PropertyToID(name); });
  // A material can be built from a shader or copied from another material. Its values are then
  // read and written by property name, with a separate method pair for each value type, because
  // the Lua call has to select one C++ overload.
  LuaClass<Material>(env, "Material")
      .Constructor([](const std::shared_ptr<Shader>& shader) { return std::make_shared<Material>(shader); })
      .Function("Copy", [](const std::shared_ptr<Material>& m) {
        // Copy-constructs a second Material object, so the result is not another handle to the
        // source. A null source gives null back.
        return m ? std::make_shared<Material>(*m) : nullptr;
      })
      .Property("name", [](const Material& m) { return m.name(); }, [](Material& m, std::string n) { m.set_name(n); })
      .Property("shader", [](const Material& m) { return m.shader(); },
                [](Material& m, std::shared_ptr<Shader> s) { m.set_shader(std::move(s)); })
      .Property("color", &Material::color, [](Material& m, const Color& c) { m.set_color(c); })
      .Method("HasProperty", [](const Material& m, const std::string& n) { return m.HasProperty(n); })
      .Method("SetFloat", [](Material& m, const std::string& n, float v) { m.SetFloat(n, v); })
      .Method("GetFloat", [](const Material& m, const std::string& n) { return m.GetFloat(n); })
      .Method("SetInt", [](Material& m, const std::string& n, int v) { m.SetInt(n, v); })
      .Method("GetInt", [](const Material& m, const std::string& n) { return m.GetInt(n); })
      .Method("SetColor", [](Material& m, const std::string& n, const Color& v) { m.SetColor(n, v); })
      .Method("GetColor", [](const Material& m, const std::string& n) { return m.GetColor(n); })
      .Method("EnableKeyword", [](Material& m, const std::string& k) { m.EnableKeyword(k); })
      .Method("DisableKeyword", [](Material& m, const std::string& k) { m.DisableKeyword(k); })
      .Method("IsKeywordEnabled", [](const Material& m, const std::string& k) { return m.IsKeywordEnabled(k); });
  // Only getters are bound, so scripts can read a texture's size but cannot set it here.
  LuaClass<Texture>(env, "Texture").Property("width", &Texture::width).Property("height", &Texture::height);

  // ---- layout objects ----
  LuaClass<RectTransform>(env, "RectTransform")
      .Base<Transform>()
      .FV_PROP(RectTransform, anchorMin)
      .FV_PROP(RectTransform, anchorMax)
      .FV_PROP(RectTransform, pivot)
      .FV_PROP(RectTransform, anchoredPosition)
      .FV_PROP(RectTransform, sizeDelta)
      .FV_PROP(RectTransform, offsetMin)
      .FV_PROP(RectTransform, offsetMax)
      .Property("rect", &RectTransform::rect)
      .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
      .Method("GetWorldCorners", [](const RectTransform& r) {
        // The corners come back in a container of their own type, so they are copied in order into
        // a std::vector, the form used here for handing lists to Lua.
        const auto c = r.GetWorldCorners();
        return std::vector<Vector3>(c.begin(), c.end());
      })
      .Method("GetLocalCorners", [](const RectTransform& r) {
        const auto c = r.GetLocalCorners();
        return std::vector<Vector3>(c.begin(), c.end());
      });
  // The camera argument may be left out or nil (screen-space overlay: no camera).
  LuaNamespace(env, "RectTransformUtility")
      .Function("RectangleContainsScreenPoint",
                [](const RectTransform* r, const Vector2& sp) {
                  // A null rectangle short-circuits to false, so the utility, which takes the
                  // rectangle by reference, is never called without one. The null camera stands
                  // for screen-space overlay.
                  return r && RectTransformUtility::RectangleContainsScreenPoint(*r, sp, nullptr);
                })
      .Function("RectangleContainsScreenPoint",
                [](const RectTransform* r, const Vector2& sp, const Camera* cam) {
                  // The overload with a camera argument. A nil camera arrives as a null pointer
                  // and then does the same as the overload without one.
                  return r && RectTransformUtility::RectangleContainsScreenPoint(*r, sp, cam);
                })
      .Function("ScreenPointToLocalPointInRectangle",
                [](const RectTransform* r, const Vector2& sp) {
                  // The C++ function writes its point through an output parameter, which Lua has
                  // no equivalent for. The binding returns the success flag and the point together
                  // in a tuple, flag first.
                  Vector2 local;
                  // With a null rectangle the call is skipped, `ok` is false and `local` keeps its
                  // default value. Scripts must look at the flag before using the point.
                  const bool ok = r && RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, sp, nullptr, local);
                  return std::make_tuple(ok, local);
                })
      .Function("ScreenPointToLocalPointInRectangle",
                [](const RectTransform* r, const Vector2& sp, const Camera* cam) {
                  Vector2 local;
                  // Works as the overload above, but passes on the script's camera.
                  const bool ok = r && RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, sp, cam, local);
                  return std::make_tuple(ok, local);
                })
      .Function("ScreenPointToWorldPointInRectangle",
                [](const RectTransform* r, const Vector2& sp) {
                  // The world version follows the same flag-then-point form, with a Vector3
                  // because the result is a position in the scene and not one within the
                  // rectangle's plane.
                  Vector3 world;
                  const bool ok = r && RectTransformUtility::ScreenPointToWorldPointInRectangle(*r, sp, nullptr, world);
                  return std::make_tuple(ok, world);
                })
      .Function("ScreenPointToWorldPointInRectangle",
                [](const RectTransform* r, const Vector2& sp, const Camera* cam) {
                  Vector3 world;
                  // `world` holds a usable point only if this call reports success, so the flag is
                  // returned along with it.
                  const bool ok = r && RectTransformUtility::ScreenPointToWorldPointInRectangle(*r, sp, cam, world);
                  return std::make_tuple(ok, world);
                })
      .Function("WorldToScreenPoint", [](const Vector3& w) { return RectTransformUtility::WorldToScreenPoint(nullptr, w); })
      .Function("WorldToScreenPoint",
                [](const Camera* cam, const Vector3& w) { return RectTransformUtility::WorldToScreenPoint(cam, w); });
  // These are namespace functions and not methods, because sorting layers are reached through
  // static functions and belong to no single canvas. SetLayers takes the complete list of names at
  // once.
  LuaNamespace(env, "SortingLayer")
      .Function("GetLayerValueFromName", [](const std::string& n) { return SortingLayer::GetLayerValueFromName(n); })
      .Function("SetLayers", [](std::vector<std::string> names) { SortingLayer::SetLayers(std::move(names)); })
      .Function("layers", [] { return SortingLayer::layers(); });
  // The layer is set by name, while sortingLayerID, isRootCanvas and rootCanvas can only be read.
  // ForceUpdateCanvases is bound as a class function, so it is called without an instance.
  LuaClass<Canvas>(env, "Canvas")
      .Base<Component>()
      .FV_ENUM(Canvas, renderMode, RenderMode)
      .FV_PROP_V(Canvas, planeDistance, float)
      .Property("sortingLayerName", [](const Canvas& c) { return c.sortingLayerName(); },
                [](Canvas& c, std::string n) { c.set_sortingLayerName(std::move(n)); })
      .Property("sortingLayerID", &Canvas::sortingLayerID)
      .FV_PROP_V(Canvas, sortingOrder, int)
      .FV_PROP_V(Canvas, overrideSorting, bool)
      .FV_PROP_V(Canvas, scaleFactor, float)
      .FV_PROP_V(Canvas, referencePixelsPerUnit, float)
      .FV_PROP_V(Canvas, additionalShaderChannels, int)
      .Property("worldCamera", &Canvas::worldCamera, &Canvas::set_worldCamera)
      .Property("isRootCanvas", &Canvas::isRootCanvas)
      .Property("rootCanvas", [](Canvas& c) { return c.rootCanvas(); })
      .Function("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
  // The two mode properties take numbers from the ScaleMode and ScreenMatchMode tables.
  // physicalUnit is an enum too, but no constant table is published for it here, so scripts pass a
  // bare number.
  LuaClass<CanvasScaler>(env, "CanvasScaler")
      .Base<Component>()
      .FV_ENUM(CanvasScaler, uiScaleMode, CanvasScaler::ScaleMode)
      .FV_PROP_V(CanvasScaler, scaleFactor, float)
      .FV_PROP(CanvasScaler, referenceResolution)
      .FV_ENUM(CanvasScaler, screenMatchMode, CanvasScaler::ScreenMatchMode)
      .FV_PROP_V(CanvasScaler, matchWidthOrHeight, float)
      .FV_ENUM(CanvasScaler, physicalUnit, CanvasScaler::Unit)
      .FV_PROP_V(CanvasScaler, fallbackScreenDPI, float)
      .FV_PROP_V(CanvasScaler, referencePixelsPerUnit, float);
  // A group affects the widgets below it: Selectable::IsInteractable asks
  // CanvasGroup::InteractableAt as well as the widget's own flag. Turning `interactable` off here
  // can therefore disable a widget whose own property still reads true.
  LuaClass<CanvasGroup>(env, "CanvasGroup")
      .Base<Component>()
      .FV_PROP_V(CanvasGroup, alpha, float)
      .FV_PROP_V(CanvasGroup, interactable, bool)
      .FV_PROP_V(CanvasGroup, blocksRaycasts, bool)
      .FV_PROP_V(CanvasGroup, ignoreParentGroups, bool);

  // ---- graphics ----
  LuaClass<Graphic>(env, "Graphic")
      .Base<Component>()
      .FV_PROP(Graphic, color)
      .Property("material", &Graphic::material, [](Graphic& g, std::shared_ptr<Material> m) { g.set_material(std::move(m)); })
      .Property("materialForRendering", [](Graphic& g) { return g.materialForRendering(); })
      .FV_PROP_V(Graphic, raycastTarget, bool)
      .Property("rectTransform", &Graphic::rectTransform)
      .Property("canvas", &Graphic::canvas)
      .Property("depth", &Graphic::depth)
      .Method("SetAllDirty", &Graphic::SetAllDirty)
      .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
      .Method("Rebuild", &Graphic::Rebuild)
      .Method("SetNativeSize", &Graphic::SetNativeSize)
      .Property("quadCount", &Graphic::quadCount);
  // Sits between Graphic and the drawable classes below, so Image, RawImage and Text all get
  // `maskable` and the Graphic members through their base.
  LuaClass<MaskableGraphic>(env, "MaskableGraphic")
      .Base<Graphic>()
      .FV_PROP_V(MaskableGraphic, maskable, bool)
      .Property("stencilDepth", &MaskableGraphic::stencilDepth);
  // The sprite is identified by name, so scripts read and assign a string. The same name is what
  // Selectable exchanges when its transition is SpriteSwap.
  LuaClass<Image>(env, "Image")
      .Base<MaskableGraphic>()
      .Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
      .Property("sprite", [](const Image& i) { return i.sprite(); },
                [](Image& i, std::string name) { i.set_sprite(std::move(name)); })
      .Property("size", [](const Image& i) { return i.size(); }, [](Image& i, const Vector2& s) { i.set_size(s); })
      .FV_ENUM(Image, type, Image::Type)
      .FV_ENUM(Image, fillMethod, Image::FillMethod)
      .FV_PROP_V(Image, fillOrigin, int)
      .FV_PROP_V(Image, fillClockwise, bool)
      .FV_PROP_V(Image, preserveAspect, bool)
      .FV_PROP_V(Image, alphaHitTestMinimumThreshold, float)
      .Method("SetNativeSize", &Image::SetNativeSize);
  // In contrast to Image, this takes a texture object and not a name, together with the part of it
  // to show as uvRect.
  LuaClass<RawImage>(env, "RawImage")
      .Base<MaskableGraphic>()
      .Property("texture", &RawImage::texture, &RawImage::set_texture)
      .FV_PROP(RawImage, uvRect);
  // HasCharacter takes the code point as a Lua integer and casts it to char32_t, so asking about
  // the letter A means passing 65.
  LuaClass<Font>(env, "Font")
      .Property("name", [](const Font& f) { return f.name(); })
      .Method("HasCharacter", [](const Font& f, int codePoint) { return f.HasCharacter(static_cast<char32_t>(codePoint)); });
  // The line and character counts come from the text's cached generator. Their lambdas take a
  // non-const Text because they go through cachedTextGenerator(), unlike the preferred sizes,
  // which are read from a const one.
  LuaClass<Text>(env, "Text")
      .Base<MaskableGraphic>()
      .Property("text", [](const Text& t) { return t.text(); },
                [](Text& t, std::string text) { t.set_text(std::move(text)); })
      .Property("font", [](const Text& t) { return t.font(); }, [](Text& t, std::shared_ptr<Font> f) { t.set_font(std::move(f)); })
      .FV_PROP_V(Text, fontSize, int)
      .FV_PROP_V(Text, lineSpacing, float)
      .FV_PROP_V(Text, supportRichText, bool)
      .FV_ENUM(Text, alignment, TextAnchor)
      .FV_ENUM(Text, horizontalOverflow, HorizontalWrapMode)
      .FV_ENUM(Text, verticalOverflow, VerticalWrapMode)
      .FV_PROP_V(Text, resizeTextForBestFit, bool)
      .FV_PROP_V(Text, resizeTextMinSize, int)
      .FV_PROP_V(Text, resizeTextMaxSize, int)
      .Property("preferredWidth", [](const Text& t) { return t.preferredWidth(); })
      .Property("preferredHeight", [](const Text& t) { return t.preferredHeight(); })
      .Property("lineCount", [](Text& t) { return t.cachedTextGenerator().lineCount(); })
      .Property("characterCount", [](Text& t) { return t.cachedTextGenerator().characterCount(); })
      .Property("characterCountVisible", [](Text& t) { return t.cachedTextGenerator().characterCountVisible(); })
      .Property("fontSizeUsedForBestFit", [](Text& t) { return t.cachedTextGenerator().fontSizeUsedForBestFit(); });
  LuaClass<Mask>(env, "Mask")
      .Base<Component>()
      .FV_PROP_V(Mask, showMaskGraphic, bool)
      .Property("graphic", &Mask::graphic)
      .Method("MaskEnabled", &Mask::MaskEnabled);
  LuaClass<Shadow>(env, "Shadow")
      .Base<Component>()
      .FV_PROP(Shadow, effectColor)
      .FV_PROP(Shadow, effectDistance)
      .FV_PROP_V(Shadow, useGraphicAlpha, bool);
  // Adds no members of its own; effectColor, effectDistance and useGraphicAlpha come from the
  // Shadow binding, which is why that one is made first.
  LuaClass<Outline>(env, "Outline").Base<Shadow>();

  // ---- events ----
  BindEventList<EventList<>>(env, "EventList");
  // The argument type appears twice because BindEventList cannot deduce its pack from the list
  // type. Slider and Scrollbar report their values through this kind of list.
  BindEventList<EventList<float>, float>(env, "FloatEventList");
  // The list type behind InputField's onValueChanged and onEndEdit, whose listeners receive the
  // field's text.
  BindEventList<EventList<std::string>, std::string>(env, "TextEventList");
  // Used by ScrollRect.onValueChanged, which passes the normalized scroll position with x and y in
  // one value.
  BindEventList<EventList<Vector2>, Vector2>(env, "Vector2EventList");
  // The common base of the event records. It is bound before the pointer and axis kinds so that
  // they can name it as their base and share Use and selectedObject.
  LuaClass<BaseEventData>(env, "BaseEventData")
      .Property("used", &BaseEventData::used)
      .Method("Use", &BaseEventData::Use)
      .Property("selectedObject", &BaseEventData::selectedObject);
  // The listeners of an EventTrigger receive the record as a raw base pointer, so neither the list
  // nor its argument owns the record.
  BindEventList<EventList<BaseEventData*>, BaseEventData*>(env, "TriggerEventList");
  // Move events carry axis data; scripts only pass it on.
  LuaClass<AxisEventData>(env, "AxisEventData").Base<BaseEventData>();
  // The object references inside the record are resolved with Get() at each read, so scripts
  // receive scene objects and not the reference wrappers. The button is given as an integer, and
  // of the raycast list only its length and the current hit's object are exposed.
  LuaClass<PointerEventData>(env, "PointerEventData")
      .Base<BaseEventData>()
      .Field("pointerId", &PointerEventData::pointerId)
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::pressPosition)
      .Field("scrollDelta", &PointerEventData::scrollDelta)
      .Property("button", [](const PointerEventData& e) { return static_cast<int>(e.button); })
      .Property("pointerEnter", [](const PointerEventData& e) { return e.pointerEnter.Get(); })
      .Property("pointerPress", [](const PointerEventData& e) { return e.pointerPress.Get(); })
      .Property("rawPointerPress", [](const PointerEventData& e) { return e.rawPointerPress.Get(); })
      .Property("pointerDrag", [](const PointerEventData& e) { return e.pointerDrag.Get(); })
      .Property("pointerCurrentRaycastObject",
                [](const PointerEventData& e) { return e.pointerCurrentRaycast.sceneObject.Get(); })
      .Property("raycastCount", [](const PointerEventData& e) { return static_cast<int>(e.raycasts.size()); })
      .Field("eligibleForClick", &PointerEventData::eligibleForClick)
      .Field("clickCount", &PointerEventData::clickCount)
      .Field("dragging", &PointerEventData::dragging)
      .Field("useDragThreshold", &PointerEventData::useDragThreshold);
  // `current` is a class function that scripts use to reach the active event system.
  // IsPointerOverSceneObject may be called without a pointer id, in which case -1 is passed.
  LuaClass<EventSystem>(env, "EventSystem")
      .Base<Component>()
      .Function("current", [] { return EventSystem::current(); })
      .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
      .Method("SetSelectedGameObject", [](EventSystem& es, SceneObject* o) { es.SetSelectedGameObject(o); })
      .FV_PROP_V(EventSystem, pixelDragThreshold, int)
      .FV_PROP_V(EventSystem, sendNavigationEvents, bool)
      .Method("IsPointerOverSceneObject", &EventSystem::IsPointerOverSceneObject, LuaDefaults(-1))
      .Method("RaycastAll", [](EventSystem& es, const Vector2& position) {
        // A temporary record carries the query. Only its position is filled in, so the raycast
        // does not touch the state of any real pointer.
        PointerEventData data(&es);
        data.position = position;
        std::vector<RaycastResult> hits;
        es.RaycastAll(data, hits);
        std::vector<SceneObject*> objects;
        // Reduces each hit to its scene object and keeps the order in which RaycastAll delivered
        // the hits. The result has one entry per hit.
        for (const RaycastResult& r : hits) objects.push_back(r.sceneObject.Get());
        return objects;
      });
  LuaClass<BaseRaycaster>(env, "BaseRaycaster").Base<Component>();
  LuaClass<GraphicRaycaster>(env, "GraphicRaycaster")
      .Base<BaseRaycaster>()
      .FV_PROP_V(GraphicRaycaster, ignoreReversedGraphics, bool);
  // Get returns a trigger entry's listener list, to which a script can then add functions. The
  // On... methods let a script forward a pointer event to the trigger by hand.
  LuaClass<EventTrigger>(env, "EventTrigger")
      .Base<Component>()
      .Method("Get", [](EventTrigger& t, int type) {
        // The entry's list, shared with the trigger.
        t.Get(static_cast<EventTriggerType>(type));
        // The list is taken from the trigger's own entries because `callback` there is the shared
        // pointer. Returning it makes the script a co-owner, and listeners added through it are
        // seen by the trigger.
        for (auto& e : t.triggers()) {
          if (e.eventID == static_cast<EventTriggerType>(type)) return e.callback;
        }
        // Reached if no entry has the requested type. The null pointer is spelled with its full
        // type because both return statements of the lambda must deduce the same one.
        return std::shared_ptr<EventList<BaseEventData*>>();
      })
      .Method("OnPointerClick", [](EventTrigger& t, PointerEventData& e) { t.OnPointerClick(e); })
      .Method("OnPointerDown", [](EventTrigger& t, PointerEventData& e) { t.OnPointerDown(e); })
      .Method("OnPointerUp", [](EventTrigger& t, PointerEventData& e) { t.OnPointerUp(e); })
      .Method("OnBeginDrag", [](EventTrigger& t, PointerEventData& e) { t.OnBeginDrag(e); })
      .Method("OnDrag", [](EventTrigger& t, PointerEventData& e) { t.OnDrag(e); })
      .Method("OnEndDrag", [](EventTrigger& t, PointerEventData& e) { t.OnEndDrag(e); })
      .Method("OnDrop", [](EventTrigger& t, PointerEventData& e) { t.OnDrop(e); });

  // ---- widgets ----
  LuaClass<Selectable>(env, "Selectable")
      .Base<Component>()
      .FV_PROP_V(Selectable, interactable, bool)
      .Method("IsInteractable", &Selectable::IsInteractable)
      .FV_ENUM(Selectable, transition, Selectable::Transition)
      .Property("navigationMode", [](const Selectable& s) { return static_cast<int>(s.navigation().mode); },
                [](Selectable& s, int m) { s.set_navigation(Navigation{static_cast<Navigation::Mode>(m)}); })
      .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic)
      .Property("currentSelectionState", [](const Selectable& s) { return static_cast<int>(s.currentSelectionState()); })
      .Method("Select", &Selectable::Select);
  // The getter returns the shared event itself, so AddListener on it affects this button.
  // Assigning nil does not leave the button without an event, since set_onClick puts a new empty
  // one in its place.
  LuaClass<Button>(env, "Button")
      .Base<Selectable>()
      .Property("onClick", [](const Button& b) { return b.onClick(); },
                [](Button& b, std::shared_ptr<EventList<>> e) { b.set_onClick(std::move(e)); });
  // Changing minValue, maxValue or wholeNumbers can also change the value and fire onValueChanged,
  // because each setter runs the current value through Slider::Set again. SetValueWithoutNotify is
  // there for scripts that want to move the slider without running listeners.
  LuaClass<Slider>(env, "Slider")
      .Base<Selectable>()
      .FV_PROP_V(Slider, value, float)
      .FV_PROP_V(Slider, minValue, float)
      .FV_PROP_V(Slider, maxValue, float)
      .FV_PROP_V(Slider, wholeNumbers, bool)
      .FV_PROP_V(Slider, normalizedValue, float)
      .FV_ENUM(Slider, direction, Slider::Direction)
      .Property("fillRect", &Slider::fillRect, &Slider::set_fillRect)
      .Property("handleRect", &Slider::handleRect, &Slider::set_handleRect)
      .Property("onValueChanged", [](const Slider& s) { return s.onValueChanged(); },
                [](Slider& s, std::shared_ptr<EventList<float>> e) { s.set_onValueChanged(std::move(e)); })
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
  // Values lie in 0..1, and numberOfSteps is limited to 0..11. With two or more steps the value
  // snaps to evenly spaced stops.
  LuaClass<Scrollbar>(env, "Scrollbar")
      .Base<Selectable>()
      .FV_PROP_V(Scrollbar, value, float)
      .FV_PROP_V(Scrollbar, size, float)
      .FV_PROP_V(Scrollbar, numberOfSteps, int)
      .Property("handleRect", &Scrollbar::handleRect, &Scrollbar::set_handleRect)
      .Property("onValueChanged", [](const Scrollbar& s) { return s.onValueChanged(); },
                [](Scrollbar& s, std::shared_ptr<EventList<float>> e) { s.set_onValueChanged(std::move(e)); });
  // Assigning a scrollbar also adds a listener to that bar, so that moving it scrolls the content.
  // Writing normalizedPosition moves the axes one after the other, so onValueChanged can fire
  // twice for a single assignment.
  LuaClass<ScrollRect>(env, "ScrollRect")
      .Base<Component>()
      .Property("content", &ScrollRect::content, &ScrollRect::set_content)
      .Property("viewport", &ScrollRect::viewport, &ScrollRect::set_viewport)
      .FV_PROP_V(ScrollRect, horizontal, bool)
      .FV_PROP_V(ScrollRect, vertical, bool)
      .FV_ENUM(ScrollRect, movementType, ScrollRect::MovementType)
      .FV_PROP_V(ScrollRect, elasticity, float)
      .FV_PROP_V(ScrollRect, inertia, bool)
      .FV_PROP_V(ScrollRect, decelerationRate, float)
      .FV_PROP_V(ScrollRect, scrollSensitivity, float)
      .Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::set_horizontalScrollbar)
      .Property("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::set_verticalScrollbar)
      .FV_PROP(ScrollRect, velocity)
      .FV_PROP(ScrollRect, normalizedPosition)
      .FV_PROP_V(ScrollRect, horizontalNormalizedPosition, float)
      .FV_PROP_V(ScrollRect, verticalNormalizedPosition, float)
      .Method("StopMovement", &ScrollRect::StopMovement)
      .Property("onValueChanged", [](const ScrollRect& s) { return s.onValueChanged(); },
                [](ScrollRect& s, std::shared_ptr<EventList<Vector2>> e) { s.set_onValueChanged(std::move(e)); });
  // Text assigned through `text` passes the field's filter, so reading it back can give a shorter
  // string. ProcessText feeds in typed characters and has an effect only while the field is
  // focused and not read-only.
  LuaClass<InputField>(env, "InputField")
      .Base<Selectable>()
      .Property("text", [](const InputField& f) { return f.text(); },
                [](InputField& f, std::string t) { f.set_text(std::move(t)); })
      .FV_PROP_V(InputField, characterLimit, int)
      .FV_ENUM(InputField, contentType, InputField::ContentType)
      .FV_ENUM(InputField, lineType, InputField::LineType)
      .FV_PROP_V(InputField, readOnly, bool)
      .Property("textComponent", &InputField::textComponent, &InputField::set_textComponent)
      .Property("placeholder", &InputField::placeholder, &InputField::set_placeholder)
      .Property("isFocused", &InputField::isFocused)
      .Property("onValueChanged", [](const InputField& f) { return f.onValueChanged(); },
                [](InputField& f, std::shared_ptr<EventList<std::string>> e) { f.set_onValueChanged(std::move(e)); })
      .Property("onEndEdit", [](const InputField& f) { return f.onEndEdit(); },
                [](InputField& f, std::shared_ptr<EventList<std::string>> e) { f.set_onEndEdit(std::move(e)); })
      .Method("ActivateInputField", &InputField::ActivateInputField)
      .Method("DeactivateInputField", &InputField::DeactivateInputField)
      .Method("SetTextWithoutNotify", [](InputField& f, std::string t) { f.SetTextWithoutNotify(std::move(t)); })
      .Method("ProcessText", [](InputField& f, const std::string& t) { f.ProcessText(t); });

  // ---- layout ----
  LuaClass<LayoutGroup>(env, "LayoutGroup")
      .Base<Component>()
      .FV_ENUM(LayoutGroup, childAlignment, TextAnchor)
      .Method("SetPadding", [](LayoutGroup& g, int l, int r, int t, int b) { g.set_padding(RectOffset{l, r, t, b}); });
  // Holds the settings that the horizontal and vertical groups have in common; the two classes
  // bound after it add nothing of their own.
  LuaClass<HorizontalOrVerticalLayoutGroup>(env, "HorizontalOrVerticalLayoutGroup")
      .Base<LayoutGroup>()
      .FV_PROP_V(HorizontalOrVerticalLayoutGroup, spacing, float)
      .FV_PROP_V(HorizontalOrVerticalLayoutGroup, childControlWidth, bool)
      .FV_PROP_V(HorizontalOrVerticalLayoutGroup, childControlHeight, bool)
      .FV_PROP_V(HorizontalOrVerticalLayoutGroup, childForceExpandWidth, bool)
      .FV_PROP_V(HorizontalOrVerticalLayoutGroup, childForceExpandHeight, bool);
  LuaClass<HorizontalLayoutGroup>(env, "HorizontalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
  LuaClass<VerticalLayoutGroup>(env, "VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
  // Derives from LayoutGroup directly, so its `spacing` is separate from the float of the same
  // name above and takes whatever type the grid's getter returns.
  LuaClass<GridLayoutGroup>(env, "GridLayoutGroup")
      .Base<LayoutGroup>()
      .FV_PROP(GridLayoutGroup, cellSize)
      .FV_PROP(GridLayoutGroup, spacing)
      .FV_ENUM(GridLayoutGroup, startCorner, GridLayoutGroup::Corner)
      .FV_ENUM(GridLayoutGroup, startAxis, GridLayoutGroup::Axis)
      .FV_ENUM(GridLayoutGroup, constraint, GridLayoutGroup::Constraint)
      .FV_PROP_V(GridLayoutGroup, constraintCount, int);
  LuaClass<LayoutElement>(env, "LayoutElement")
      .Base<Component>()
      .FV_PROP_V(LayoutElement, ignoreLayout, bool)
      .FV_PROP_V(LayoutElement, minWidth, float)
      .FV_PROP_V(LayoutElement, minHeight, float)
      .FV_PROP_V(LayoutElement, preferredWidth, float)
      .FV_PROP_V(LayoutElement, preferredHeight, float)
      .FV_PROP_V(LayoutElement, flexibleWidth, float)
      .FV_PROP_V(LayoutElement, flexibleHeight, float);
  // Both properties take values from the FitMode table, one for each axis.
  LuaClass<ContentSizeFitter>(env, "ContentSizeFitter")
      .Base<Component>()
      .FV_ENUM(ContentSizeFitter, horizontalFit, ContentSizeFitter::FitMode)
      .FV_ENUM(ContentSizeFitter, verticalFit, ContentSizeFitter::FitMode);
  LuaClass<AspectRatioFitter>(env, "AspectRatioFitter")
      .Base<Component>()
      .FV_ENUM(AspectRatioFitter, aspectMode, AspectRatioFitter::AspectMode)
      .FV_PROP_V(AspectRatioFitter, aspectRatio, float);
  LuaNamespace(env, "LayoutRebuilder")
      .Function("ForceRebuildLayoutImmediate", [](RectTransform* r) {
        // The rebuilder takes a reference, so a nil rectangle from a script is ignored here and
        // never dereferenced.
        if (r) LayoutRebuilder::ForceRebuildLayoutImmediate(*r);
      })
      .Function("MarkLayoutForRebuild", [](RectTransform* r) {
        // Same guard as for the immediate rebuild; nil simply does nothing.
        if (r) LayoutRebuilder::MarkLayoutForRebuild(*r);
      });

  // The immediate GUI has its own binding function and is added to the same environment, so one
  // call to BindUiGraphics covers both.
  BindImmediateGui(env);
}

}  // namespace fv::platform

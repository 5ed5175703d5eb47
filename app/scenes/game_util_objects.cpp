// GameUtil: scene objects and canvases, text fitting, the transform setters, the input
// blocker, render textures lent to the interface, materials and the device.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/extensions/extensions.h"
#include "app/hub/main_application.h"
#include "app/logging/x_debug.h"
#include "app/scenes/facade_binding_private.h"
#include "app/scenes/game_util.h"
#include "app/scenes/go_util.h"
#include "app/timers/scheduler.h"
#include "platform/animation/animator.h"
#include "platform/animation/legacy_animation.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/utf8_walk.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/ui_graphics.h"

namespace fv::CorvinaGame {

using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

namespace {

// The canvas factory shared by the canvas operations and the blocker.
SceneObject* MakeCanvas(std::string_view name, std::string_view sortingLayerName, platform::Camera* camera,
                        platform::RenderMode mode) {
  // An object already found under this name is returned untouched, so the layer, camera and mode
  // arguments take effect just for a name not yet in use. Two calls with one name therefore give
  // the same object.
  if (SceneObject* existing = SceneObject::Find(name)) return existing;
  SceneObject* go = SceneObject::Create(std::string(name));
  platform::RectTransform& rt = platform::RectTransform::Of(*go);
  auto* canvas = go->AddComponent<platform::Canvas>();
  go->AddComponent<platform::CanvasScaler>();
  go->AddComponent<platform::GraphicRaycaster>();
  canvas->set_renderMode(mode);
  // After the mode: a canvas starts in overlay mode, whose placement writes the scale.
  if (mode == platform::RenderMode::WorldSpace) rt.set_localScale({0.01f, 0.01f, 0.01f});
  canvas->set_worldCamera(camera);
  canvas->set_planeDistance(1.0f);
  canvas->set_sortingLayerName(std::string(sortingLayerName));
  return go;
}

// Null in, null out: the setters below test this result, so a null object makes them do nothing
// instead of failing.
Transform* TransformOf(SceneObject* go) { return go ? &go->transform() : nullptr; }

// Spaces measured and shown as no-break spaces, so a line never breaks inside the text.
std::string NoBreakSpaces(std::string_view text) {
  std::string out;
  // Each space grows from one byte to two, so the extra 8 bytes cover up to eight spaces before
  // the string has to reallocate. "a b" goes from 3 bytes to 4.
  out.reserve(text.size() + 8);
  for (char c : text) {
    // Comparing single bytes is enough in UTF-8: every byte of a multi-byte character is 0x80 or
    // above, so none of them can be mistaken for a space.
    if (c == ' ') {
      out += "\xC2\xA0";
    } else {
      out += c;
    }
  }
  return out;
}

// Adds the advance of each code point on its own, with no kerning and no reading of rich-text
// tags, whose characters are counted like any others. The result can therefore differ from the
// width of the laid-out line.
float AdvanceSum(const platform::Font& font, int size, std::string_view text) {
  float sum = 0.0f;
  for (std::size_t at = 0; at < text.size();) {
    const platform::Utf8Unit u = platform::NextUtf8Unit(text, at);
    sum += font.Advance(u.codePoint, size);
    at += u.size;
  }
  return sum;
}

// The address up to its query or fragment, for the log (either may carry tokens).
std::string_view WithoutQuery(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

bool IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

void LogShaderFailure(std::string_view shaderName, std::string_view reason) {
  XDebug::LogException(std::string_view(std::string(shaderName) + ":" + std::string(reason)));
}

}  // namespace

// ---- scene objects and canvases -----------------------------------------------------------

SceneObject* GameUtil::FindGOByTag(std::string_view tagName) {
  // A miss is logged as an error as well as returned as null, so a caller that merely probes for a
  // tag leaves an error in the log each time.
  if (SceneObject* found = SceneObject::FindWithTag(tagName)) return found;
  XDebug::LogError("GameUtil.FindGOByTag: Can not find sceneobject by tag: " + std::string(tagName));
  return nullptr;
}

SceneObject* GameUtil::CreateCanvas(std::string_view name, std::string_view sortingLayerName) {
  return MakeCanvas(name, sortingLayerName, GameUtil::WorldCamera(), platform::RenderMode::ScreenSpaceCamera);
}

SceneObject* GameUtil::FindOrAddCanvas(std::string_view name, std::string_view sortingLayer, bool setScaleWithScreen) {
  // MakeCanvas makes the same lookup, but it has to come first here: the shader channel, scaler
  // and layer set below are meant for a new canvas, and one that already exists keeps its own
  // settings whatever setScaleWithScreen says.
  if (SceneObject* existing = SceneObject::Find(name)) return existing;
  SceneObject* go = MakeCanvas(name, sortingLayer, platform::Camera::main(), platform::RenderMode::ScreenSpaceCamera);
  auto* canvas = go->GetComponent<platform::Canvas>();
  // The flag is combined with the channels already on, so none of them is switched off.
  canvas->set_additionalShaderChannels(canvas->additionalShaderChannels() | platform::Canvas::kTexCoord1);
  if (setScaleWithScreen) {
    auto* scaler = go->GetComponent<platform::CanvasScaler>();
    scaler->set_uiScaleMode(platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution({1280.0f, 720.0f});
    scaler->set_screenMatchMode(platform::CanvasScaler::ScreenMatchMode::Expand);
  }
  GOUtil::SetLayer(go, "UI");
  return go;
}

SceneObject* GameUtil::CreateWorldCanvas(std::string_view name, std::string_view sortingLayerName) {
  // World-space mode makes MakeCanvas apply the 0.01 scale: an element 100 units wide on the
  // canvas spans 1 unit in the scene, as long as no parent scales it.
  return MakeCanvas(name, sortingLayerName, GameUtil::WorldCamera(), platform::RenderMode::WorldSpace);
}

void GameUtil::SetCanvasRenderMode(platform::Canvas* canvas, int mode) {
  if (!canvas) return;
  // The number may come straight from a script, so it is checked before the cast; from here on
  // only 0, 1 and 2 become a RenderMode. A refused mode leaves both the mode and the camera as
  // they were.
  if (mode < 0 || mode > 2) {
    XDebug::LogError("GameUtil.SetCanvasRenderMode: unknown render mode " + std::to_string(mode));
    return;
  }
  canvas->set_renderMode(static_cast<platform::RenderMode>(mode));
  // The main camera replaces whatever camera the canvas had, including the one CreateCanvas gave
  // it, and this happens for every accepted mode.
  canvas->set_worldCamera(platform::Camera::main());
}

void GameUtil::ModifySceneObjectLayer(SceneObject* go, std::string_view layerName) {
  if (!go) return;
  const int layer = platform::LayerMask::NameToLayer(layerName);
  // A negative index means the name is unknown. Returning here leaves the object on its present
  // layer.
  if (layer < 0) {
    XDebug::LogError("GameUtil.ModifySceneObjectLayer: no layer named '" + std::string(layerName) + "'");
    return;
  }
  go->set_layer(layer);
}

void GameUtil::SetAllChildrenSpriteMaskInteraction(SceneObject* root, int value) {
  if (!root) return;
  for (auto* renderer : root->GetComponentsInChildren<platform::SpriteRenderer>()) {
    renderer->set_maskInteraction(static_cast<platform::SpriteMaskInteraction>(value));
  }
}

void GameUtil::SetParticleSystemVisible(SceneObject* go, bool visible) {
  if (!go) return;
  // The true argument asks for inactive children too. Without it, particle systems hidden by an
  // earlier call would not be found again when they are to be shown.
  for (auto* particles : go->GetComponentsInChildren<platform::ParticleSystem>(true)) {
    // The whole object is switched, not just the particle system, so other components and children
    // on it appear and vanish along with it.
    particles->sceneObject().SetActive(visible);
  }
}

void GameUtil::ResetCullMode(SceneObject* go) {
  if (!go) return;
  if (auto* animator = go->GetComponent<platform::Animator>()) {
    animator->set_cullingMode(platform::AnimatorCullingMode::CullUpdateTransforms);
  }
}

// ---- texts ----------------------------------------------------------------------------------

float GameUtil::FitTextContentSize(platform::Text* text, bool clambInScreen) {
  if (!text) return 0.0f;
  // The no-break form is used for measuring alone; the text component keeps its ordinary spaces.
  const std::string measured = NoBreakSpaces(text->text());
  float width = AdvanceSum(*text->font(), text->fontSize(), measured);
  // Leaves 20 units of the screen width free: on a screen 1280 wide, a text measuring 1500 is cut
  // to 1260, while one measuring 300 keeps 300.
  if (clambInScreen) width = std::min(width, static_cast<float>(platform::Screen::width()) - 20.0f);
  // Only the width changes; the height is written back as read. Without a rect nothing is resized,
  // yet the measured width is still returned.
  if (platform::RectTransform* rt = text->rectTransform()) rt->set_sizeDelta({width, rt->sizeDelta().y});
  return width;
}

// Works in three stages: show the whole text if it fits, otherwise estimate a cut from glyph
// advances, then correct that estimate by laying out the real text. The estimate spares most of
// the layout passes that shortening one character at a time would take.
void GameUtil::ShowLimitStringWithDots(platform::Text* text, std::string_view content, float width) {
  if (!text) return;
  const std::string shown = NoBreakSpaces(content);
  // The full text has to be set before the check below, because preferredWidth measures what the
  // component currently holds. If it fits, it simply stays.
  text->set_text(shown);
  // A negative width stands for the component's own rect width, and the script default of -1
  // relies on this. With no rect the limit becomes 0, so any text that takes up width ends as
  // "...".
  if (width < 0.0f) {
    platform::RectTransform* rt = text->rectTransform();
    width = rt ? rt->rect().width : 0.0f;
  }
  if (text->preferredWidth() <= width) return;

  const platform::Font& font = *text->font();
  const int size = text->fontSize();
  const float dots = 3.0f * std::round(font.Advance(U'.', size));
  // Where each code point starts; the walk cuts before the first one that leaves no room
  // for the dots.
  std::vector<std::size_t> starts;
  std::size_t cut = 0;
  bool found = false;
  float sum = 0.0f;
  for (std::size_t at = 0; at < shown.size();) {
    const platform::Utf8Unit u = platform::NextUtf8Unit(shown, at);
    // Byte offsets are recorded for the whole text, even past the cut, so that shortening removes
    // complete code points and cannot split a multi-byte character. They are also needed when the
    // walk finds no cut and shortening starts from the end.
    starts.push_back(at);
    sum += font.Advance(u.codePoint, size);
    // The found flag keeps the first cut, since the sum goes on growing. With width 100, advances
    // of 10 and dots of 15, eight characters give 95 and pass; the ninth gives 105, so the cut is
    // 8 and 80 + 15 fits.
    if (!found && width < sum + dots) {
      cut = starts.size() - 1;
      found = true;
    }
    at += u.size;
  }
  // Without a cut from the walk (the laid-out line is wider than its advances: kerning,
  // rich-text sizes), or when the cut text still lays out too wide, code points go from the
  // end until the text with "..." fits.
  const auto prefix = [&](std::size_t n) { return shown.substr(0, n < starts.size() ? starts[n] : shown.size()); };
  // Without a cut the first try drops one code point, as the full text is already known to be too
  // wide. A start of 0, from an empty text or a cut before the first character, skips the loop.
  for (std::size_t n = found ? cut : (starts.empty() ? 0 : starts.size() - 1); n > 0; --n) {
    // Each try must be set before it can be measured, so the component passes through these
    // candidates and keeps the first one that fits.
    text->set_text(prefix(n) + "...");
    if (text->preferredWidth() <= width) return;
  }
  // The last resort is shown even where the dots themselves are wider than the limit.
  text->set_text("...");
}

int GameUtil::GetLocalizationCharCount(std::string_view s) { return platform::CountTextElements(s); }

// ---- transform setters ----------------------------------------------------------------------

void GameUtil::SetLocalPosition(SceneObject* go, float x, float y, float z) {
  if (Transform* t = TransformOf(go)) t->set_localPosition({x, y, z});
}
void GameUtil::SetPosition(SceneObject* go, float x, float y, float z) {
  if (Transform* t = TransformOf(go)) t->set_position({x, y, z});
}
void GameUtil::SetLocalPositionZero(SceneObject* go) { SetLocalPosition(go, 0, 0, 0); }
void GameUtil::SetPositionZero(SceneObject* go) { SetPosition(go, 0, 0, 0); }
void GameUtil::SetLocalPositionX(SceneObject* go, float x) {
  // The transform takes a whole vector, so the other two axes are read and written back. The
  // single-axis setters that follow work the same way.
  if (Transform* t = TransformOf(go)) t->set_localPosition({x, t->localPosition().y, t->localPosition().z});
}
void GameUtil::SetLocalPositionY(SceneObject* go, float y) {
  if (Transform* t = TransformOf(go)) t->set_localPosition({t->localPosition().x, y, t->localPosition().z});
}
void GameUtil::SetLocalPositionZ(SceneObject* go, float z) {
  if (Transform* t = TransformOf(go)) t->set_localPosition({t->localPosition().x, t->localPosition().y, z});
}
void GameUtil::SetPositionX(SceneObject* go, float x) {
  if (Transform* t = TransformOf(go)) {
    // World position is read once, and the two untouched axes are taken from that one reading.
    const Vector3 p = t->position();
    t->set_position({x, p.y, p.z});
  }
}
void GameUtil::SetPositionY(SceneObject* go, float y) {
  if (Transform* t = TransformOf(go)) {
    const Vector3 p = t->position();
    t->set_position({p.x, y, p.z});
  }
}
void GameUtil::SetPositionZ(SceneObject* go, float z) {
  if (Transform* t = TransformOf(go)) {
    const Vector3 p = t->position();
    t->set_position({p.x, p.y, z});
  }
}
void GameUtil::MoveLocalPositionX(SceneObject* go, float delta) {
  // The null test is needed here as well as in SetLocalPositionX, because the current x is read
  // first. From x = 3, a delta of -0.5 gives 2.5.
  if (Transform* t = TransformOf(go)) SetLocalPositionX(go, t->localPosition().x + delta);
}
void GameUtil::SetLocalRotation(SceneObject* go, float x, float y, float z, float w) {
  // These are the four quaternion components, passed on as given and not normalised here; angles
  // belong in the Euler setters.
  if (Transform* t = TransformOf(go)) t->set_localRotation(Quaternion(x, y, z, w));
}
void GameUtil::SetRotation(SceneObject* go, float x, float y, float z, float w) {
  if (Transform* t = TransformOf(go)) t->set_rotation(Quaternion(x, y, z, w));
}
void GameUtil::SetEulerAngles(SceneObject* go, float x, float y, float z) {
  if (Transform* t = TransformOf(go)) t->set_eulerAngles({x, y, z});
}
void GameUtil::SetLocalEulerAnglesZero(SceneObject* go) {
  if (Transform* t = TransformOf(go)) t->set_localEulerAngles({0, 0, 0});
}

namespace {
// One Euler angle (axis 0, 1, 2) set or added, local or world.
void EulerAxis(Transform* t, int axis, float value, bool add, bool local) {
  if (!t) return;
  // Reading and writing must use the same space: all three angles are written back, so mixing
  // local and world would change the two axes that were not asked for.
  Vector3 e = local ? t->localEulerAngles() : t->eulerAngles();
  // A reference into e, so the assignment below changes the vector itself. From (10, 20, 30) with
  // axis 1 and value 5, adding gives (10, 25, 30) and setting gives (10, 5, 30). Any axis other
  // than 0 or 1 selects z.
  float& a = axis == 0 ? e.x : axis == 1 ? e.y : e.z;
  a = add ? a + value : value;
  if (local) {
    t->set_localEulerAngles(e);
  } else {
    t->set_eulerAngles(e);
  }
}
}  // namespace

// The two flags are add and local, in that order: false, true sets a local angle, and the _Add
// forms pass true first.
void GameUtil::SetLocalEulerAnglesX(SceneObject* go, float x) { EulerAxis(TransformOf(go), 0, x, false, true); }
void GameUtil::SetLocalEulerAnglesY(SceneObject* go, float y) { EulerAxis(TransformOf(go), 1, y, false, true); }
void GameUtil::SetLocalEulerAnglesZ(SceneObject* go, float z) { EulerAxis(TransformOf(go), 2, z, false, true); }
void GameUtil::SetLocalEulerAnglesX_Add(SceneObject* go, float xAdd) { EulerAxis(TransformOf(go), 0, xAdd, true, true); }
void GameUtil::SetLocalEulerAnglesY_Add(SceneObject* go, float yAdd) { EulerAxis(TransformOf(go), 1, yAdd, true, true); }
void GameUtil::SetLocalEulerAnglesZ_Add(platform::Object* obj, float zAdd) {
  // A scene object or a component only: a transform is a component, so it counts too.
  EulerAxis(TransformOf(ObjectExtensions::GetSceneObject(obj)), 2, zAdd, true, true);
}
// From here the last flag is false, so these act on world angles.
void GameUtil::SetEulerAnglesX(SceneObject* go, float x) { EulerAxis(TransformOf(go), 0, x, false, false); }
void GameUtil::SetEulerAnglesY(SceneObject* go, float y) { EulerAxis(TransformOf(go), 1, y, false, false); }
void GameUtil::SetEulerAnglesZ(SceneObject* go, float z) { EulerAxis(TransformOf(go), 2, z, false, false); }
void GameUtil::SetEulerAnglesX_Add(SceneObject* go, float xAdd) { EulerAxis(TransformOf(go), 0, xAdd, true, false); }
void GameUtil::SetEulerAnglesY_Add(SceneObject* go, float yAdd) { EulerAxis(TransformOf(go), 1, yAdd, true, false); }
void GameUtil::SetEulerAnglesZ_Add(SceneObject* go, float zAdd) { EulerAxis(TransformOf(go), 2, zAdd, true, false); }
void GameUtil::SetLocalScale(SceneObject* go, float x, float y, float z) {
  if (Transform* t = TransformOf(go)) t->set_localScale({x, y, z});
}
void GameUtil::SetLocalScaleOne(SceneObject* go) { SetLocalScale(go, 1, 1, 1); }
void GameUtil::SetLocalScaleX(SceneObject* go, float x) {
  if (Transform* t = TransformOf(go)) t->set_localScale({x, t->localScale().y, t->localScale().z});
}
void GameUtil::SetLocalScaleY(SceneObject* go, float y) {
  if (Transform* t = TransformOf(go)) t->set_localScale({t->localScale().x, y, t->localScale().z});
}
void GameUtil::SetLocalScaleZ(SceneObject* go, float z) {
  if (Transform* t = TransformOf(go)) t->set_localScale({t->localScale().x, t->localScale().y, z});
}

void GameUtil::PlayEngineAnimation(SceneObject* go, std::string_view clip) {
  if (!go) return;
  // Plays on the first animation found on the object or below it; with none, the call does
  // nothing.
  if (auto* animation = go->GetComponentInChildren<platform::Animation>()) animation->Play(clip);
}

// ---- input blocker --------------------------------------------------------------------------

void GameUtil::BlockAll(float duration, std::string_view key, std::string_view /*traceBack*/) {
  // NaN has to be caught first: it compares false with both 0 and -1, so it would slip past the
  // release and hold cases below and end up as a timer's duration.
  if (std::isnan(duration)) {
    XDebug::LogError("GameUtil.BlockAll: a NaN duration is refused (key '" + std::string(key) + "')");
    return;
  }
  // The canvas can disappear with its scene while the keys live on, so it is looked up on every
  // call and rebuilt when gone. This comes before the duration is examined, so even a release may
  // build it.
  SceneObject* canvas = BLOCK_CANVAS.Get();
  if (!canvas) {
    canvas = MakeCanvas("BLOCK_CANVAS", "UI_EFFECT", GameUtil::WorldCamera(), platform::RenderMode::ScreenSpaceCamera);
    if (auto* c = canvas->GetComponent<platform::Canvas>()) c->set_worldCamera(GameUtil::UICamera());
    SceneObject* mask = SceneObject::Create("BLOCK_MASK");
    ObjectExtensions::SetParent(mask, canvas, false);
    // Fully transparent, still a raycast target: it catches every pointer.
    mask->AddComponent<platform::Image>()->set_color(platform::Color(1, 1, 1, 0));
    auto& rt = platform::RectTransform::Of(*mask);
    // Stretched anchors make the mask follow the canvas size, and the size delta is added on top:
    // a 1280 x 720 canvas gets a 1380 x 820 mask, leaving no uncovered edge.
    rt.set_anchorMin({0, 0});
    rt.set_anchorMax({1, 1});
    rt.set_sizeDelta({100, 100});
    rt.set_localPosition({0, 0, 0});
    BLOCK_CANVAS = canvas;
  }
  // Repeated on every call, since siblings added since the last one would otherwise come after the
  // blocker.
  canvas->SetAsLastSibling();

  const std::string k(key);
  Scheduler* scheduler = MainApplication::scheduler.Get();
  // A timer still pending for this key must be cancelled first. If a key is blocked for 2 seconds
  // and after 1 second blocked again for 5, the old timer would otherwise release it at 2 seconds.
  // The value -1 marks a key held without a timer.
  if (auto it = lockedKeys.find(k); it != lockedKeys.end() && it->second != -1 && scheduler) {
    scheduler->CancelTimeout(it->second);
  }
  // Zero releases this key alone, and the canvas is hidden once no key is left: with "a" and "b"
  // held, releasing "a" keeps input blocked. Releasing a key that is not held changes nothing for
  // the others.
  if (duration == 0.0f) {
    lockedKeys.erase(k);
    if (lockedKeys.empty()) canvas->SetActive(false);
    return;
  }
  // A duration of -1 or less holds the key with no new timer, so it takes a later call with the
  // same key, either zero or timed, to end the block.
  if (duration <= -1.0f) {
    lockedKeys.emplace(k, -1);  // an entry already there keeps its value
    canvas->SetActive(true);
    return;
  }
  // Checked before the canvas is shown: with no scheduler nothing would ever end the timed block.
  if (!scheduler) {
    XDebug::LogError("GameUtil.BlockAll: no scheduler for the release of key '" + k + "'");
    return;
  }
  canvas->SetActive(true);
  // The callback captures its own copy of the key, because the caller's string may be gone by the
  // time the timer fires. It then does the same as a call with duration 0.
  const int id = scheduler->AddTimeout(
      [k](float) {
        lockedKeys.erase(k);
        // The canvas may have gone with its scene; the keys are still kept right.
        if (SceneObject* c = BLOCK_CANVAS.Get(); c && lockedKeys.empty()) c->SetActive(false);
      },
      duration, false);
  // Replaces any earlier id or -1, so that the next call for this key cancels the newest timer.
  lockedKeys.insert_or_assign(k, id);
}

// Answers from the keys and not from the canvas, so it stays true for a held key even after the
// canvas is destroyed.
bool GameUtil::IsBlockAllActive() { return !lockedKeys.empty(); }

// ---- render textures ------------------------------------------------------------------------

platform::RenderTexture* GameUtil::CreateUIRenderTexture(int width, int height) {
  using platform::RenderTexture;
  // Both limits are inclusive: 1 and kMaxSize pass, while 0 and kMaxSize + 1 are refused with
  // null, so callers must be ready for a null result.
  if (width <= 0 || height <= 0 || width > RenderTexture::kMaxSize || height > RenderTexture::kMaxSize) {
    XDebug::LogError("GameUtil.CreateUIRenderTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                     " is outside 1..16384");
    return nullptr;
  }
  RenderTexture* texture = RenderTexture::GetTemporary(width, height, 24, platform::RenderTextureFormat::Default,
                                                       platform::RenderTextureReadWrite::Default, 4);
  if (!texture) return nullptr;
  texture->set_useMipMap(false);
  texture->set_autoGenerateMips(false);
  // Listing the texture is what lets RecycleAllRenderTexture release it later. Failed requests
  // have already returned, so no null is listed here.
  RtxCacheList->push_back(platform::Ref<platform::Object>(texture));
  return texture;
}

void GameUtil::RecycleUIRenderTexture(platform::Object* obj) {
  // Scripts may pass any object; null or anything that is not a render texture is ignored.
  auto* texture = dynamic_cast<platform::RenderTexture*>(obj);
  if (!texture) return;
  auto it = std::find_if(RtxCacheList->begin(), RtxCacheList->end(),
                         [&](const platform::Ref<platform::Object>& r) { return r.Get() == texture; });
  // The entry is removed before the release so that RecycleAllRenderTexture cannot release the
  // same texture a second time. A texture missing from the list is released all the same.
  if (it != RtxCacheList->end()) RtxCacheList->erase(it);
  platform::RenderTexture::ReleaseTemporary(texture);
}

void GameUtil::RecycleAllRenderTexture() {
  if (RtxCacheList->empty()) return;
  // A copy: a release may be observed by code that touches the list.
  const std::vector<platform::Ref<platform::Object>> lent(RtxCacheList->begin(), RtxCacheList->end());
  for (const auto& r : lent) {
    // Scripts can reach and replace this list, so an entry may be gone or be another kind of
    // object; such entries are skipped and then dropped by the clear below.
    if (auto* texture = dynamic_cast<platform::RenderTexture*>(r.Get())) platform::RenderTexture::ReleaseTemporary(texture);
  }
  RtxCacheList->clear();
}

// ---- materials and shaders ------------------------------------------------------------------

void GameUtil::UpdateMaterialShader(SceneObject* go, std::string_view shaderName) {
  if (!go) return;
  auto* graphic = go->GetComponentInChildren<platform::SkeletonGraphic>();
  if (!graphic) return;
  std::shared_ptr<platform::Shader> shader = platform::Shader::Find(shaderName);
  if (!shader) {
    XDebug::LogError("GameUtil.UpdateMaterialShader: no shader named '" + std::string(shaderName) + "'");
    return;
  }
  const std::shared_ptr<platform::Material>& current = graphic->material();
  // The graphic gets its own copy, so others sharing the material keep their shader. The shader is
  // passed by copy here because the next line still needs it.
  auto copy = current ? std::make_shared<platform::Material>(*current) : std::make_shared<platform::Material>(shader);
  copy->set_shader(std::move(shader));
  graphic->set_material(std::move(copy));
}

// Changes the given material in place, unlike UpdateMaterialShader, so everything that shares it
// is affected. If the shader is not found the material stays as it was.
void GameUtil::SetShader(const std::shared_ptr<platform::Material>& mat, std::string_view shaderName) {
  if (!mat || mat->name() == shaderName) return;
  std::shared_ptr<platform::Shader> shader = platform::Shader::Find(shaderName);
  if (!shader) {
    LogShaderFailure(shaderName, "shader not found");
    return;
  }
  mat->set_shader(std::move(shader));
}

std::shared_ptr<platform::Material> GameUtil::CreateMaterial(const std::shared_ptr<platform::Material>& mat,
                                                             std::string_view shaderName) {
  std::shared_ptr<platform::Shader> shader = platform::Shader::Find(shaderName);
  if (!shader) {
    LogShaderFailure(shaderName, "shader not found");
    // The failure case hands back the caller's own material, not a copy, so changing the result
    // would change the original. On success the new material is built from the shader alone and
    // takes no properties from mat.
    return mat;
  }
  return std::make_shared<platform::Material>(std::move(shader));
}

// ---- device ---------------------------------------------------------------------------------

void GameUtil::Vibrate() { platform::Application::Vibrate(); }

void GameUtil::OpenUrl(std::string_view url) {
  // Any other scheme is refused before it reaches the platform, and so is an address without one.
  if (!IsWebAddress(url)) {
    XDebug::LogError("GameUtil.OpenUrl: only http and https addresses are opened, not '" +
                     std::string(WithoutQuery(url)) + "'");
    return;
  }
  platform::Console::Info("try to open url = " + std::string(WithoutQuery(url)));
  // The platform receives the complete address; only the log line above is shortened, so "a/b?c=1"
  // is logged as "a/b".
  platform::Application::OpenURL(std::string(url));
}

bool GameUtil::GetMultiTouchEnabled() { return platform::Input::multiTouchEnabled(); }
void GameUtil::SetMultiTouchEnabled(bool enabled) { platform::Input::set_multiTouchEnabled(enabled); }

}  // namespace fv::CorvinaGame

// ---- script registration --------------------------------------------------------------------

namespace fv::CorvinaGame {

void GameUtil::BindObjects(platform::LuaEnv& env) {
  using facade_binding::RequireFirst;
  using S = std::string;
  const S ns = "CorvinaGame.GameUtil.";
  // Objects are required where a member acts on one: nil is a "bad argument" error, while a
  // destroyed object arrives as null and the member does nothing.
#define FV_GO(name) Function(#name, RequireFirst(ns + #name, &name))
  // The macro uses one name three times: FV_GO(SetPosition) registers "SetPosition", names it
  // "CorvinaGame.GameUtil.SetPosition" for argument errors and binds &SetPosition, so script and
  // native names cannot drift apart. LuaDefaults fills trailing arguments: CreateCanvas with just
  // a name uses "SCENE_BG". BlockAll calls that omit the key all share one default key, so
  // releasing without a key ends a block made without one.
  platform::LuaNamespace(env, "CorvinaGame.GameUtil")
      .Function("FindGOByTag", [](const S& tag) { return FindGOByTag(tag); })
      .Function("CreateCanvas", [](const S& name, const S& layer) { return CreateCanvas(name, layer); },
                platform::LuaDefaults(S("SCENE_BG")))
      .Function("FindOrAddCanvas",
                [](const S& name, const S& layer, bool scale) { return FindOrAddCanvas(name, layer, scale); },
                platform::LuaDefaults(S("Canvas"), S("SCENE_BG"), false))
      .Function("CreateWorldCanvas", [](const S& name, const S& layer) { return CreateWorldCanvas(name, layer); },
                platform::LuaDefaults(S("Default")))
      .Function("SetCanvasRenderMode", RequireFirst(ns + "SetCanvasRenderMode", &SetCanvasRenderMode),
                platform::LuaDefaults(2))
      .FV_GO(ModifySceneObjectLayer)
      .FV_GO(SetAllChildrenSpriteMaskInteraction)
      .FV_GO(SetParticleSystemVisible)
      .FV_GO(ResetCullMode)
      .Function("FitTextContentSize", RequireFirst(ns + "FitTextContentSize", &FitTextContentSize),
                platform::LuaDefaults(false))
      .Function("ShowLimitStringWithDots", RequireFirst(ns + "ShowLimitStringWithDots", &ShowLimitStringWithDots),
                platform::LuaDefaults(-1.0f))
      .Function("GetLocalizationCharCount", [](const S& s) { return GetLocalizationCharCount(s); })
      .FV_GO(SetLocalPosition)
      .FV_GO(SetPosition)
      .FV_GO(SetLocalPositionZero)
      .FV_GO(SetPositionZero)
      .FV_GO(SetLocalPositionX)
      .FV_GO(SetLocalPositionY)
      .FV_GO(SetLocalPositionZ)
      .FV_GO(SetPositionX)
      .FV_GO(SetPositionY)
      .FV_GO(SetPositionZ)
      .FV_GO(MoveLocalPositionX)
      .FV_GO(SetLocalRotation)
      .FV_GO(SetRotation)
      .FV_GO(SetEulerAngles)
      .FV_GO(SetLocalEulerAnglesZero)
      .FV_GO(SetLocalEulerAnglesX)
      .FV_GO(SetLocalEulerAnglesY)
      .FV_GO(SetLocalEulerAnglesZ)
      .FV_GO(SetLocalEulerAnglesX_Add)
      .FV_GO(SetLocalEulerAnglesY_Add)
      // A scene object, a component, or anything else (which does nothing).
      .Function("SetLocalEulerAnglesZ_Add", [](platform::Object* obj, float z) { SetLocalEulerAnglesZ_Add(obj, z); })
      .FV_GO(SetEulerAnglesX)
      .FV_GO(SetEulerAnglesY)
      .FV_GO(SetEulerAnglesZ)
      .FV_GO(SetEulerAnglesX_Add)
      .FV_GO(SetEulerAnglesY_Add)
      .FV_GO(SetEulerAnglesZ_Add)
      .FV_GO(SetLocalScale)
      .FV_GO(SetLocalScaleOne)
      .FV_GO(SetLocalScaleX)
      .FV_GO(SetLocalScaleY)
      .FV_GO(SetLocalScaleZ)
      .FV_GO(PlayEngineAnimation)
      .Function("BlockAll", [](float duration, const S& key, const S& trace) { BlockAll(duration, key, trace); },
                platform::LuaDefaults(S(), S()))
      .Function("IsBlockAllActive", [] { return IsBlockAllActive(); })
      .Function("CreateUIRenderTexture", [](int w, int h) { return CreateUIRenderTexture(w, h); })
      .Function("RecycleUIRenderTexture", [](platform::Object* obj) { RecycleUIRenderTexture(obj); })
      .Function("RecycleAllRenderTexture", [] { RecycleAllRenderTexture(); })
      .FV_GO(UpdateMaterialShader)
      .Function("SetShader", [](const std::shared_ptr<platform::Material>& m, const S& s) { SetShader(m, s); })
      .Function("CreateMaterial", [](const std::shared_ptr<platform::Material>& m, const S& s) { return CreateMaterial(m, s); })
      .Function("Vibrate", [] { Vibrate(); })
      .Function("OpenUrl", [](const S& url) { OpenUrl(url); })
      .Function("GetMultiTouchEnabled", [] { return GetMultiTouchEnabled(); })
      .Function("SetMultiTouchEnabled", [](bool on) { SetMultiTouchEnabled(on); });
#undef FV_GO
  // The shared fields, read and written as GameUtil.RenderTextureCounter and
  // GameUtil.RtxCacheList (the very list native code appends to; nil leaves an empty one).
  platform::LuaClass<GameUtil>(env, "CorvinaGame.GameUtil")
      .StaticProperty("RenderTextureCounter", [] { return RenderTextureCounter; }, [](int v) { RenderTextureCounter = v; })
      .StaticProperty("RtxCacheList", [] { return RtxCacheList; }, [](std::shared_ptr<UObjectList> list) {
        // Null is turned into an empty list because native code dereferences RtxCacheList without
        // a check. Textures listed only in the replaced list are no longer reached by
        // RecycleAllRenderTexture.
        RtxCacheList = list ? std::move(list) : std::make_shared<UObjectList>();
      });
}

}  // namespace fv::CorvinaGame

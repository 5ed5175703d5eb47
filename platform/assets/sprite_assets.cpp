/*
 * Holds the picture assets as descriptions: texture sizes, sprite rectangles and atlas name lists,
 * each checked while parsing. A parsed sprite keeps only the path of its texture and resolves it
 * on the first call to texture(). Atlas binding is separate: RequestAtlas passes a tag to the
 * subscribed handlers, their callback stores an atlas under that tag, and BoundAtlas looks it up.
 * Handlers and bindings live in one process-wide record, so they outlast any single sprite or
 * atlas.
 */
#include "platform/assets/sprite_assets.h"

#include "platform/assets/json_util.h"

#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/core/console.h"

namespace fv::platform {

Texture2D::Texture2D(std::string name, int width, int height)
    : Texture(std::move(name), width, height) {}

std::unique_ptr<Texture2D> Texture2D::FromPng(std::string name, std::string_view bytes, std::string& error) {
  // Signature (8 bytes), then the IHDR chunk: length (4), "IHDR", width (4), height (4).
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  // The size test must come first: it keeps `substr` from throwing on short input and covers the
  // last byte read below, at offset 23. Nothing after these 24 bytes is looked at.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") {
    error = "not a PNG image";
    return nullptr;
  }
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Most significant byte first: 00 00 01 00 gives 256. Without the cast, a byte from 0x80 up
    // could be sign-extended where char is signed and set all the higher bits.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint32_t width = be32(16);
  const std::uint32_t height = be32(20);
  // The PNG limit is 2^31 - 1; zero is not an image.
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
    error = "PNG image of invalid size";
    return nullptr;
  }
  return std::make_unique<Texture2D>(std::move(name), static_cast<int>(width), static_cast<int>(height));
}

// Created on the first call; later calls return the same pointer.
Texture2D* Texture2D::blackTexture() {
  static auto* t = [] {
    auto* made = new Texture2D("Black", 4, 4);
    made->set_hideFlags(HideFlags::HideAndDontSave);
    return made;
  }();
  return t;
}

Texture2D* Texture2D::whiteTexture() {
  static auto* t = [] {
    auto* made = new Texture2D("White", 4, 4);
    made->set_hideFlags(HideFlags::HideAndDontSave);
    return made;
  }();
  return t;
}

// Asset::Adopt takes over the ownership, so the caller gets a plain pointer it must not delete. A
// `pixelsPerUnit` of zero, below zero or NaN leaves the default of 100. No texture path is set, so
// texture() never does a lookup for such a sprite.
Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, std::string name, float pixelsPerUnit) {
  Sprite* sprite = Asset::Adopt(std::unique_ptr<Sprite>(new Sprite(std::move(name), rect)));
  sprite->m_Texture = texture;
  if (pixelsPerUnit > 0.0f) sprite->m_PixelsPerUnit = pixelsPerUnit;
  return sprite;
}

Sprite* Sprite::CreateWithPivot(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit) {
  Sprite* sprite = Create(texture, rect, {}, pixelsPerUnit);
  sprite->m_Pivot = pivot;
  return sprite;
}

namespace {
// A missing key counts as success and leaves `rect` alone; a missing part keeps the value it had.
// {"x": 8} therefore changes only x.
bool ReadRect(const nlohmann::json& doc, const char* key, Rect& rect, std::string& error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_object()) {
    error = std::string("sprite.") + key + " must be an object";
    return false;
  }
  float* parts[] = {&rect.x, &rect.y, &rect.width, &rect.height};
  const char* keys[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    auto v = it->find(keys[i]);
    if (v == it->end()) continue;
    if (!v->is_number()) {
      error = std::string("sprite.") + key + "." + keys[i] + " must be a number";
      return false;
    }
    *parts[i] = v->get<float>();
  }
  return true;
}
}  // namespace

std::unique_ptr<Sprite> Sprite::Parse(std::string name, std::string_view json, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = "a sprite must be a JSON object";
    return nullptr;
  }
  Rect rect;
  if (!ReadRect(doc, "rect", rect, error)) return nullptr;
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<Sprite> sprite(new Sprite(std::move(name), rect));
  if (auto it = doc.find("texture"); it != doc.end()) {
    if (!it->is_string()) {
      error = "sprite.texture must be a resource path";
      return nullptr;
    }
    sprite->m_TexturePath = it->get<std::string>();
  }
  if (auto it = doc.find("pixelsPerUnit"); it != doc.end()) {
    // Written as a negated `>` so that NaN would fail as well; the finite test then stops
    // infinity.
    if (!it->is_number() || !(it->get<double>() > 0.0) || !std::isfinite(it->get<double>())) {
      error = "sprite.pixelsPerUnit must be a positive number";
      return nullptr;
    }
    sprite->m_PixelsPerUnit = it->get<float>();
  }
  // The flag records that the key was present, so textureRect() can tell a given rectangle from an
  // absent one and fall back to `rect`.
  if (doc.contains("textureRect")) {
    if (!ReadRect(doc, "textureRect", sprite->m_TextureRect, error)) return nullptr;
    sprite->m_TextureRectSet = true;
  }
  if (auto it = doc.find("packed"); it != doc.end()) {
    if (!it->is_boolean()) {
      error = "sprite.packed must be true or false";
      return nullptr;
    }
    sprite->m_Packed = it->get<bool>();
  }
  if (auto it = doc.find("packingMode"); it != doc.end()) {
    // The range check has to precede the cast, so that the result is one of the two declared
    // modes.
    if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 1) {
      error = "sprite.packingMode must be 0 (tight) or 1 (rectangle)";
      return nullptr;
    }
    sprite->m_PackingMode = static_cast<SpritePackingMode>(it->get<int>());
  }
  return sprite;
}

Texture2D* Sprite::texture() {
  if (!m_TexturePath.empty()) {
    // Once only: a texture unloaded later must not come back through its sprite.
    m_Texture = Resources::Load<Texture2D>(m_TexturePath);
    // Cleared even when the lookup found nothing, so a missing resource is not searched for again
    // on each call.
    m_TexturePath.clear();
  }
  return m_Texture.Get();
}

SpriteAtlas::SpriteAtlas(std::string name, std::string tag, std::vector<std::string> spriteNames)
    : Asset(std::move(name)), m_Tag(std::move(tag)), m_SpriteNames(std::move(spriteNames)) {}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string name, std::string_view json, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = "a sprite atlas must be a JSON object";
    return nullptr;
  }
  // Copied, not moved, because `name` is still needed for the asset itself.
  std::string tag = name;
  if (auto it = doc.find("tag"); it != doc.end()) {
    if (!it->is_string()) {
      error = "spriteatlas.tag must be a text";
      return nullptr;
    }
    tag = it->get<std::string>();
  }
  std::vector<std::string> sprites;
  if (auto it = doc.find("sprites"); it != doc.end()) {
    if (!it->is_array()) {
      error = "spriteatlas.sprites must be a list of names";
      return nullptr;
    }
    for (const auto& s : *it) {
      if (!s.is_string()) {
        error = "spriteatlas.sprites must be a list of names";
        return nullptr;
      }
      sprites.push_back(s.get<std::string>());
    }
  }
  return std::make_unique<SpriteAtlas>(std::move(name), std::move(tag), std::move(sprites));
}

// Exact, case-sensitive comparison over the list, so the cost grows with the number of sprites.
bool SpriteAtlas::CanBindTo(std::string_view spriteName) const {
  for (const std::string& s : m_SpriteNames) {
    if (s == spriteName) return true;
  }
  return false;
}

namespace {
// Ids only count up, so walking `handlers` by key calls them in the order they subscribed, even
// after removals. std::less<> lets `bound` be searched with a string_view without building a
// string.
struct AtlasRequests {
  int nextId = 1;
  std::map<int, SpriteAtlasManager::RequestHandler> handlers;  // by id: subscription order
  std::map<std::string, Ref<SpriteAtlas>, std::less<>> bound;
};
// A local static is built on first use, so subscribing during static initialization of another
// source file works.
AtlasRequests& Requests() {
  static AtlasRequests requests;
  return requests;
}
}  // namespace

int SpriteAtlasManager::AddAtlasRequested(RequestHandler handler) {
  const int id = Requests().nextId++;
  Requests().handlers.emplace(id, std::move(handler));
  return id;
}

// An id that is unknown or already removed does nothing.
void SpriteAtlasManager::RemoveAtlasRequested(int id) { Requests().handlers.erase(id); }

int SpriteAtlasManager::requestHandlerCount() { return static_cast<int>(Requests().handlers.size()); }

void SpriteAtlasManager::RequestAtlas(const std::string& tag) {
  if (Requests().handlers.empty()) {
    Console::Warning("SpriteAtlasManager: no handler for the atlas request of '" + tag + "'");
    return;
  }
  // A handler may subscribe or unsubscribe while it runs.
  std::vector<RequestHandler> handlers;
  // Iterating a copy keeps the loop valid while the map changes. A handler added during the round
  // waits for the next request; one removed during it is still called this time.
  for (const auto& [id, handler] : Requests().handlers) handlers.push_back(handler);
  for (const RequestHandler& handler : handlers) {
    // The tag is captured by value, so a handler may keep the callback and call it after a slow
    // load, when RequestAtlas has long returned. If several handlers supply an atlas for the same
    // tag, the last call replaces the earlier ones.
    handler(tag, [tag](SpriteAtlas* atlas) {
      if (atlas) Requests().bound[tag] = atlas;
    });
  }
}

// Uses find, as operator[] would add an empty entry for each unknown tag asked about.
SpriteAtlas* SpriteAtlasManager::BoundAtlas(std::string_view tag) {
  auto it = Requests().bound.find(tag);
  return it == Requests().bound.end() ? nullptr : it->second.Get();
}

// A callback still held by a handler can bind its tag again after this.
void SpriteAtlasManager::ClearBindings() { Requests().bound.clear(); }

}  // namespace fv::platform

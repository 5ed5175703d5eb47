/*
 * Two components show remote pictures obtained through FaceBookAvatarHelper. One shows the avatar
 * of a user id, first from the cache and then from a download; the other hides its image,
 * downloads a picture and fades it in. Both hold the texture they show, and both keep a single
 * delegate so that OnDestroy can withdraw a waiting request.
 */
#include "platform_services/picture/picture_components.h"

#include "platform/core/console.h"
#include "platform/core/reference_fields.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_shortcuts.h"

namespace fv::services {
namespace {

bool ReadText(const nlohmann::json& fields, const char* name, std::string& out, std::string& error) {
  auto it = fields.find(name);
  // A missing field is fine and keeps the current value; only a field of another type fails.
  if (it == fields.end()) return true;
  if (!it->is_string()) {
    error = std::string(name) + " must be a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

// Copies the text settings alone. The shown texture, the sprite and the download state belong to
// one instance and start afresh in the copy.
FaceBookAvatar::FaceBookAvatar(const FaceBookAvatar& other)
    : platform::Component(other),
      fbUid(other.fbUid),
      fbAccessToken(other.fbAccessToken),
      fbAvaterUrl(other.fbAvaterUrl) {}

bool FaceBookAvatar::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return ReadText(fields, "fbUid", fbUid, error) && ReadText(fields, "fbAccessToken", fbAccessToken, error) &&
         ReadText(fields, "fbAvaterUrl", fbAvaterUrl, error);
}

void FaceBookAvatar::VisitReferences(platform::ReferenceVisitor& fields) {
  platform::Component::VisitReferences(fields);
  fields(m_RawImage, m_SpriteRenderer);
}

void FaceBookAvatar::set_FBUid(const std::string& uid) {
  // The old id is unbound before the assignment overwrites it. Empty ids are ignored by both
  // calls.
  FaceBookAvatarHelper::UnBindingAvatar(fbUid);
  fbUid = uid;
  FaceBookAvatarHelper::BindingAvatar(fbUid);
}

// Looks in the cache without downloading. The id must be set first, as ReadFromCache does nothing
// while either text is empty.
void FaceBookAvatar::set_FBAvaterUrl(const std::string& url) {
  fbAvaterUrl = url;
  ReadFromCache();
}

void FaceBookAvatar::OnEnable() {
  // The lookup runs on the first enable only; later ones keep the components and picture already
  // found.
  if (m_Found) return;
  m_Found = true;
  m_RawImage = GetComponent<platform::RawImage>();
  m_SpriteRenderer = GetComponent<platform::SpriteRenderer>();
  ReadFromCache();
}

void FaceBookAvatar::ReadFromCache() {
  if (fbUid.empty() || fbAvaterUrl.empty()) return;
  FaceBookAvatarHelper::NoteAvatarKey(fbUid, Key());
  Show(FaceBookAvatarHelper::GetCachedAvatar(Key()));
}

const FaceBookAvatarHelper::FinishCallback& FaceBookAvatar::DownloadEnd() {
  // Built once and reused, because RemoveDownloadCallback finds the entry by comparing delegates.
  // It captures a Ref and tests it, so a callback arriving after the component is gone does
  // nothing.
  if (!m_DownloadEnd) {
    platform::Ref<FaceBookAvatar> self(this);
    m_DownloadEnd = FaceBookAvatarHelper::FinishCallback([self](platform::Texture2D* texture) {
      FaceBookAvatar* avatar = self.Get();
      if (!avatar) return;
      avatar->m_IsDownloading = false;
      avatar->Show(texture);
    });
  }
  return m_DownloadEnd;
}

void FaceBookAvatar::Refresh() {
  // The access token only has to be present; it is not passed to the download.
  if (fbUid.empty() || fbAvaterUrl.empty() || fbAccessToken.empty()) return;
  // Set before the request, because a cached picture calls back at once and clears the flag; set
  // afterwards, it would stay true.
  m_IsDownloading = true;
  // Kept apart from Key(), since the id or URL may change while the download runs and OnDestroy
  // needs the key it was registered under.
  m_DownloadKey = Key();
  FaceBookAvatarHelper::NoteAvatarKey(fbUid, m_DownloadKey);
  FaceBookAvatarHelper::DownloadAvatar(fbUid, fbAvaterUrl, DownloadEnd());
}

void FaceBookAvatar::Show(platform::Texture2D* texture) {
  // A failed load leaves the picture already shown in place.
  if (!texture) return;
  platform::StrongRef<platform::Texture2D> previous = std::move(m_Shown);
  // The new hold is taken before the old one is let go. Showing the same texture again skips
  // LetGo, since m_Shown still holds it.
  m_Shown = platform::StrongRef<platform::Texture2D>(texture);
  if (previous.Get() != texture) FaceBookAvatarHelper::LetGo(previous);
  if (platform::RawImage* image = m_RawImage.Get()) image->set_texture(texture);
  if (platform::SpriteRenderer* renderer = m_SpriteRenderer.Get()) {
    if (platform::Sprite* old = m_Sprite.Get()) platform::Object::DestroyImmediate(old);
    const platform::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    m_Sprite = platform::Sprite::CreateWithPivot(texture, whole, platform::Vector2{0.5f, 0.5f}, 100.0f);
    renderer->set_sprite(m_Sprite.Get());
    transform().set_localScale(platform::Vector3{0.26f, 0.26f, 1.0f});
  }
}

void FaceBookAvatar::OnDestroy() {
  if (m_IsDownloading) FaceBookAvatarHelper::RemoveDownloadCallback(m_DownloadKey, m_DownloadEnd);
  m_IsDownloading = false;
  // If this was the last binding, the cache drops its hold here, but m_Shown still keeps the
  // texture alive. LetGo below then destroys it if no other component holds it.
  FaceBookAvatarHelper::UnBindingAvatar(fbUid);
  if (platform::Sprite* sprite = m_Sprite.Get()) platform::Object::DestroyImmediate(sprite);
  FaceBookAvatarHelper::LetGo(m_Shown);
}

RemotePicture::RemotePicture(const RemotePicture& other)
    : platform::Component(other), m_Url(other.m_Url), m_Key(other.m_Key) {}

bool RemotePicture::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return ReadText(fields, "url", m_Url, error) && ReadText(fields, "key", m_Key, error);
}

void RemotePicture::VisitReferences(platform::ReferenceVisitor& fields) {
  platform::Component::VisitReferences(fields);
  fields(m_RawImage);
}

bool RemotePicture::HasExtension(std::string_view url) {
  const std::size_t slash = url.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
  const std::size_t dot = last.find('.');
  return dot != std::string_view::npos && !url.ends_with('.');
}

const FaceBookAvatarHelper::FinishCallback& RemotePicture::FinishStep() {
  if (!m_FinishStep) {
    platform::Ref<RemotePicture> self(this);
    m_FinishStep = FaceBookAvatarHelper::FinishCallback([self](platform::Texture2D* texture) {
      if (RemotePicture* picture = self.Get()) picture->Finish(texture);
    });
  }
  return m_FinishStep;
}

void RemotePicture::Refresh(const std::string& key, const std::string& url) {
  m_RawImage = GetComponent<platform::RawImage>();
  if (platform::RawImage* image = m_RawImage.Get()) {
    // Hidden at once: a fade still running from an earlier refresh is stopped first.
    platform::Tweens::Kill(image);
    platform::Color colour = image->color();
    colour.a = 0.0f;
    image->set_color(colour);
  }
  // Logged without returning: an empty URL has no extension, so the next check ends the refresh.
  if (url.empty()) platform::Console::Error("url is null , load remote picture failed");
  if (!HasExtension(url)) {
    Finish(nullptr);
    return;
  }
  m_Key = key;
  m_Url = url;
  // Set before the call, because a cached picture runs Finish, which clears it, before the call
  // returns.
  m_IsDownloading = true;
  FaceBookAvatarHelper::DownLoadCommonPicture(m_Key, m_Url, FinishStep());
}

void RemotePicture::Finish(platform::Texture2D* texture) {
  m_IsDownloading = false;
  platform::RawImage* image = m_RawImage.Get();
  if (!image) return;
  if (texture) {
    platform::StrongRef<platform::Texture2D> previous = std::move(m_Shown);
    m_Shown = platform::StrongRef<platform::Texture2D>(texture);
    if (previous.Get() != texture) FaceBookAvatarHelper::LetGo(previous);
    image->set_texture(texture);
  } else {
    platform::Console::Error("邮件图片配置错误");
  }
  // Runs after a failure too, as Refresh made the image transparent and it would otherwise stay
  // hidden.
  platform::TweenFade(image, 1.0f, 0.5f);
}

void RemotePicture::OnDestroy() {
  // The two-part download is keyed by the key followed by the URL, so the same joined text is
  // needed to find the waiting callback.
  if (m_IsDownloading) FaceBookAvatarHelper::RemoveDownloadCallback(m_Key + m_Url, m_FinishStep);
  m_IsDownloading = false;
  FaceBookAvatarHelper::LetGo(m_Shown);
}

}  // namespace fv::services

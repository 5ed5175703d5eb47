#pragma once
// The components that show cached remote pictures: `FaceBookAvatar`, a player's avatar bound
// to a user id, and `RemotePicture`, a mail picture given by a key and a URL and faded in
// once ready. Each holds the texture it shows, so the cache may drop it while it is shown.
// Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/component.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform_services/picture/face_book_avatar_helper.h"

namespace fv::services {

class FaceBookAvatar : public platform::Component {
 public:
  FaceBookAvatar() = default;
  // A copy takes the settings only: its object, images and download are its own.
  FaceBookAvatar(const FaceBookAvatar& other);

  const std::string& FBUid() const { return fbUid; }
  void set_FBUid(const std::string& uid);
  const std::string& FBAccessToken() const { return fbAccessToken; }
  void set_FBAccessToken(const std::string& token) { fbAccessToken = token; }
  const std::string& FBAvaterUrl() const { return fbAvaterUrl; }
  void set_FBAvaterUrl(const std::string& url);
  void Refresh();

  bool isDownloading() const { return m_IsDownloading; }
  // The texture shown, or null.
  platform::Texture2D* shownTexture() const { return m_Shown.Get(); }

  // Content fields: "fbUid", "fbAccessToken", "fbAvaterUrl" (texts).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<FaceBookAvatar>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  std::string Key() const { return fbUid + fbAvaterUrl; }
  void ReadFromCache();
  void Show(platform::Texture2D* texture);
  const FaceBookAvatarHelper::FinishCallback& DownloadEnd();

  platform::Ref<platform::RawImage> m_RawImage;
  platform::Ref<platform::SpriteRenderer> m_SpriteRenderer;
  std::string fbUid;
  std::string fbAccessToken;
  std::string fbAvaterUrl;
  bool m_IsDownloading = false;
  bool m_Found = false;
  std::string m_DownloadKey;  // the key text of the download this avatar waits on
  platform::StrongRef<platform::Texture2D> m_Shown;
  platform::Ref<platform::Sprite> m_Sprite;  // made for the sprite renderer
  FaceBookAvatarHelper::FinishCallback m_DownloadEnd;  // one delegate, so it can be removed
};

class RemotePicture : public platform::Component {
 public:
  RemotePicture() = default;
  RemotePicture(const RemotePicture& other);

  void Refresh(const std::string& key, const std::string& url);

  const std::string& url() const { return m_Url; }
  const std::string& key() const { return m_Key; }
  bool isDownloading() const { return m_IsDownloading; }
  platform::Texture2D* shownTexture() const { return m_Shown.Get(); }

  // The extension rule: a "." in the URL's last path segment, not at its very end.
  static bool HasExtension(std::string_view url);

  // Content fields: "url", "key" (texts, kept for the scripts' first `Refresh`).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<RemotePicture>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void OnDestroy() override;

 private:
  void Finish(platform::Texture2D* texture);
  const FaceBookAvatarHelper::FinishCallback& FinishStep();

  std::string m_Url;
  std::string m_Key;
  platform::Ref<platform::RawImage> m_RawImage;
  bool m_IsDownloading = false;
  platform::StrongRef<platform::Texture2D> m_Shown;
  FaceBookAvatarHelper::FinishCallback m_FinishStep;
};

}  // namespace fv::services

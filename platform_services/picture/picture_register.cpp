/*
 * Makes the picture components creatable by name and puts them and the picture cache within reach
 * of scripts. `RegisterPictureServices` only hands over the address of `BindPictureServices`; the
 * script classes are described when that function is called with a Lua environment. Each bound
 * entry forwards to the static helper or to the component instance it is given, so no state is
 * kept here.
 */
#include "platform_services/picture/picture_register.h"

#include <string>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_env.h"
#include "platform_services/picture/face_book_avatar_helper.h"
#include "platform_services/picture/picture_components.h"

namespace fv::services {

void RegisterPictureServices() {
  platform::ComponentFactory::Register<FaceBookAvatar>("FaceBookAvatar");
  platform::ComponentFactory::Register<RemotePicture>("RemotePicture");
  platform::LuaBindings::Add("picture", &BindPictureServices);
}

void BindPictureServices(platform::LuaEnv& env) {
  using H = FaceBookAvatarHelper;
  using S = std::string;
  using Cb = H::FinishCallback;
  // `DownloadAvatar` and `DownLoadCommonPicture` are each added twice under one name; the two
  // forms differ in their argument count, three or two. The callback arrives by value and is moved
  // on, so the lambda keeps none of it.
  platform::LuaClass<H>(env, "FaceBookAvatarHelper")
      .Function("BindingAvatar", [](const S& uid) { H::BindingAvatar(uid); })
      .Function("UnBindingAvatar", [](const S& uid) { H::UnBindingAvatar(uid); })
      .Function("CreateGUID", [](const S& key) { return H::CreateGUID(key); })
      .Function("RemoveDownloadCallback", [](const S& key, Cb cb) { H::RemoveDownloadCallback(key, cb); })
      .Function("GetCachedAvatar", [](const S& key) { return H::GetCachedAvatar(key); })
      .Function("DownloadAvatar", [](const S& uid, const S& url, Cb cb) { H::DownloadAvatar(uid, url, std::move(cb)); })
      .Function("DownloadAvatar", [](const S& url, Cb cb) { H::DownloadAvatar(url, std::move(cb)); })
      .Function("DownLoadCommonPicture", [](const S& key, const S& url, Cb cb) {
        H::DownLoadCommonPicture(key, url, std::move(cb));
      })
      .Function("DownLoadCommonPicture", [](const S& url, Cb cb) { H::DownLoadCommonPicture(url, std::move(cb)); })
      .Function("RemoveCached", [](const S& key) { H::RemoveCached(key); });
  // The text getters are lambdas without a declared return type, so the `const std::string&` they
  // read comes back as a copy and not as a reference into the component. Writes go through the
  // component's own setters.
  platform::LuaClass<FaceBookAvatar>(env, "FaceBookAvatar")
      .Base<platform::Component>()
      .Property("FBUid", [](const FaceBookAvatar& a) { return a.FBUid(); },
                [](FaceBookAvatar& a, const S& v) { a.set_FBUid(v); })
      .Property("FBAccessToken", [](const FaceBookAvatar& a) { return a.FBAccessToken(); },
                [](FaceBookAvatar& a, const S& v) { a.set_FBAccessToken(v); })
      .Property("FBAvaterUrl", [](const FaceBookAvatar& a) { return a.FBAvaterUrl(); },
                [](FaceBookAvatar& a, const S& v) { a.set_FBAvaterUrl(v); })
      .Property("isDownloading", &FaceBookAvatar::isDownloading)
      .Method("Refresh", [](FaceBookAvatar& a) { a.Refresh(); });
  // `url` and `key` have a getter and no setter here. `Refresh` takes the key first and the URL
  // second, the same order as the three-argument `DownLoadCommonPicture`.
  platform::LuaClass<RemotePicture>(env, "RemotePicture")
      .Base<platform::Component>()
      .Property("url", [](const RemotePicture& p) { return p.url(); })
      .Property("key", [](const RemotePicture& p) { return p.key(); })
      .Property("isDownloading", &RemotePicture::isDownloading)
      .Method("Refresh", [](RemotePicture& p, const S& key, const S& url) { p.Refresh(key, url); });
}

}  // namespace fv::services

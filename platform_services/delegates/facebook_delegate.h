#pragma once
// The game's social login and sharing delegate: the hub's `facebook`, the scripts' way to
// the social SDK (OutsideServices::Social). It starts the SDK (at creation and on every
// pause notification), logs the player in with read permissions, refreshes the token, logs
// out, shares, sends app requests, reads graph paths and sends app events.
//
//   MainApplication.facebook:ShowLoginPrompt(function(uid, token, asked, granted) end,
//                                            function(reason) end)
//
// Every SDK result is posted to the main-thread dispatcher before it touches the component
// or a script callback: the SDK delivers on the main thread, where the post runs at once,
// and an SDK that delivered elsewhere would still reach the scripts on the main thread only.
// A login result goes to the callbacks stored when it arrives (a newer prompt wins); one
// that arrives after the component is gone calls nothing.
//
// The share, app-request and friends callbacks are required: without one the request is
// still made and its result writes an error line. No access token is ever written to a log.
//
// Main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/hub/platform_delegates.h"
#include "engine/core/singleton.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/outside/social_sdk.h"

namespace fv::services {

// (user id, access token, requested permissions, granted permissions)
using FacebookLoginSuccessDelegate =
    platform::Action<std::string, std::string, std::vector<std::string>, std::vector<std::string>>;
using FacebookShareCallbackDelegate = platform::Action<std::string>;
// (friend ids, friend names, total count); index i of the ids belongs to index i of the names
using FacebookGetFriendsCallbackDelegate =
    platform::Action<std::vector<std::string>, std::vector<std::string>, int>;

// What a friends reply gives. Anything not shaped as the graph path answers gives what can
// be read of it, else two empty lists and 0; never throws.
struct FriendsReply {
  std::vector<std::string> ids;
  std::vector<std::string> names;
  int totalCount = 0;
};
FriendsReply ReadFriendsReply(const SocialResult& result);
// The one text the share, image-share and app-request callbacks get.
std::string ShareResultText(const SocialResult& result);

class FacebookDelegate : public Singleton<FacebookDelegate>, public IFacebookDelegate {
 public:
  static constexpr const char* kFriendsPath = "/me/friends";

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  void ShowLoginPrompt(FacebookLoginSuccessDelegate successCallback,
                       platform::ACTION_STRING failCallback);
  void RefreshAccessToken(platform::ACTION_STRING callback);
  void Logout(platform::ACTION_SCENEOBJECT successCallback);
  bool IsLoggedIn();
  bool IsGranted(const std::string& permission) const;
  void ShareLink(const std::string& url, FacebookShareCallbackDelegate callback);
  void ShareImage(const std::string& imageUrl, FacebookShareCallbackDelegate callback);
  void AppRequest(const std::string& selectPanelTitle, const std::string& message,
                  const std::vector<std::string>& toIds, FacebookShareCallbackDelegate callback);
  void GetAppFriends(FacebookGetFriendsCallbackDelegate callback);
  void ApiCall(const std::string& path, platform::ACTION_STRING callback);
  void DeletePermissions(const std::string& path, platform::ACTION_STRING callback);
  void Log(const std::string& eventName, float valueToSum, const TextMap* parameters);

  const std::vector<std::string> requestedPermissions{"public_profile", "email"};
  std::vector<std::string> grantedPermissions;
  FacebookLoginSuccessDelegate LoginSuccessCallback;
  platform::ACTION_STRING LoginFailCallback;
  platform::ACTION_STRING refreshTokenCallback;

 private:
  // The installed SDK; null (with an error line naming `operation`) when none is.
  std::shared_ptr<SocialSdk> Sdk(const char* operation) const;
  void InitSdk();
  void OnLoginResult(const SocialLoginResult& result);
  void OnRefreshResult(const SocialLoginResult& result);
};

// The registered factory's slot: adds a FacebookDelegate to the root.
DelegateHandle<IFacebookDelegate> AddFacebookDelegate(platform::SceneObject& root);

}  // namespace fv::services

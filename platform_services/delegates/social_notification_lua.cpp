/*
 * Makes the Facebook, notification and tracking-consent types reachable from Lua and plugs them
 * into the application at start-up. InstallSocialAndNotifications only stores function pointers
 * and registrations; BindSocialAndNotifications does the binding later, once for an environment it
 * is given. The bindings hold no state: each lambda acts on the object the script passes in, or on
 * static members.
 */
#include "platform_services/delegates/social_notification_lua.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/delegates/app_tracking_authorization.h"
#include "platform_services/delegates/facebook_delegate.h"
#include "platform_services/delegates/notification_delegate.h"

namespace fv::services {
namespace {

using S = std::string;
using Texts = std::vector<std::string>;
// A script's table of texts (nil for none), in key order: a Lua table keeps no order of its own.
using ScriptMap = std::optional<std::map<std::string, std::string>>;

}  // namespace

// The quoted names are the script-facing contract: renaming a C++ member leaves scripts working,
// while changing a quoted name breaks them. Base<platform::Component>() links the three component
// classes to their base, and the static tracking class has none.
void BindSocialAndNotifications(platform::LuaEnv& env) {
  using F = FacebookDelegate;
  // The property getters return copies. A script that alters the list read from grantedPermissions
  // changes nothing in the delegate until it assigns the whole list back. requestedPermissions has
  // a getter only, so it offers scripts no assignment.
  platform::LuaClass<F>(env, "FacebookDelegate")
      .Base<platform::Component>()
      .Method("ShowLoginPrompt",
              [](F& d, FacebookLoginSuccessDelegate ok, platform::ACTION_STRING fail) {
                // The callbacks arrive by value, so they are moved on rather than copied; the
                // lambda must not use them after this call.
                d.ShowLoginPrompt(std::move(ok), std::move(fail));
              })
      .Method("RefreshAccessToken",
              [](F& d, platform::ACTION_STRING cb) { d.RefreshAccessToken(std::move(cb)); })
      .Method("Logout", [](F& d, platform::ACTION_SCENEOBJECT cb) { d.Logout(std::move(cb)); })
      .Method("IsLoggedIn", [](F& d) { return d.IsLoggedIn(); })
      .Method("IsGranted", [](const F& d, const S& permission) { return d.IsGranted(permission); })
      .Method("ShareLink",
              [](F& d, const S& url, FacebookShareCallbackDelegate cb) {
                d.ShareLink(url, std::move(cb));
              })
      .Method("ShareImage",
              [](F& d, const S& url, FacebookShareCallbackDelegate cb) {
                d.ShareImage(url, std::move(cb));
              })
      .Method("AppRequest",
              [](F& d, const S& title, const S& message, const Texts& toIds,
                 FacebookShareCallbackDelegate cb) {
                // toIds is the script's list already converted to a vector of texts. It is passed
                // by reference and not moved, unlike the callback.
                d.AppRequest(title, message, toIds, std::move(cb));
              })
      .Method("GetAppFriends",
              [](F& d, FacebookGetFriendsCallbackDelegate cb) { d.GetAppFriends(std::move(cb)); })
      .Method("ApiCall", [](F& d, const S& path,
                            platform::ACTION_STRING cb) { d.ApiCall(path, std::move(cb)); })
      .Method("DeletePermissions",
              [](F& d, const S& path, platform::ACTION_STRING cb) {
                d.DeletePermissions(path, std::move(cb));
              })
      .Method("Log",
              [](F& d, const S& eventName, float valueToSum, const ScriptMap& parameters) {
                // Nil becomes a null pointer, whereas an empty table goes on as a pointer to an
                // empty map, so Log can tell the two apart.
                if (!parameters) return d.Log(eventName, valueToSum, nullptr);
                TextMap map;
                for (const auto& [key, value] : *parameters) map[key] = value;
                // The map is local to this lambda, so the pointer is valid only until Log returns.
                d.Log(eventName, valueToSum, &map);
              })
      .Property("requestedPermissions", [](const F& d) { return d.requestedPermissions; })
      .Property(
          "grantedPermissions", [](const F& d) { return d.grantedPermissions; },
          [](F& d, Texts granted) { d.grantedPermissions = std::move(granted); })
      .Property(
          "LoginSuccessCallback", [](const F& d) { return d.LoginSuccessCallback; },
          [](F& d, FacebookLoginSuccessDelegate cb) { d.LoginSuccessCallback = std::move(cb); })
      .Property(
          "LoginFailCallback", [](const F& d) { return d.LoginFailCallback; },
          [](F& d, platform::ACTION_STRING cb) { d.LoginFailCallback = std::move(cb); })
      .Property(
          "refreshTokenCallback", [](const F& d) { return d.refreshTokenCallback; },
          [](F& d, platform::ACTION_STRING cb) { d.refreshTokenCallback = std::move(cb); });

  using N = Notification;
  // The launch values and isInited are bound as fields, directly on the members, so scripts see
  // the object's current state. ChannelId is a class constant, wrapped in a getter that makes a
  // text of it and ignores the instance.
  platform::LuaClass<N>(env, "Notification")
      .Base<platform::Component>()
      .Method("GetLaunchNoticeKey", [](const N& n) { return n.GetLaunchNoticeKey(); })
      .Method("GetLaunchNoticeTS", [](const N& n) { return n.GetLaunchNoticeTS(); })
      .Method("IsLaunchByLocalNotice", [](const N& n) { return n.IsLaunchByLocalNotice(); })
      .Method("IsOpen", [](N& n) { return n.IsOpen(); })
      .Method("OpenSettings", [](N& n) { n.OpenSettings(); })
      .Method("RequestOpen", [](N& n) { n.RequestOpen(); })
      .Method("Schedule", [](N& n, const S& title, const S& body, std::int64_t ts,
                             const S& key) { n.Schedule(title, body, ts, key); })
      .Method("UnscheduleAll", [](N& n) { n.UnscheduleAll(); })
      .Method("ProcessLastNotification", [](N& n) { n.ProcessLastNotification(); })
      .Property("ChannelId", [](const N&) { return S(N::ChannelId); })
      .Field("launchNoticeKey", &N::launchNoticeKey)
      .Field("launchNoticeTS", &N::launchNoticeTS)
      .Field("launchByLocalNotice", &N::launchByLocalNotice)
      .Field("isInited", &N::isInited);

  using A = AppTrackingAuthorization;
  // NeedRequestAppTracking is static and bound with Function, so it takes no instance; the other
  // calls here work on a component. CallBackDelegate can be read as well as replaced.
  platform::LuaClass<A>(env, "AppTrackingAuthorization")
      .Base<platform::Component>()
      .Function("NeedRequestAppTracking", [] { return A::NeedRequestAppTracking(); })
      .Method("OnCallBackAuthorizationForNoneIOS",
              [](A& a, int status) { a.OnCallBackAuthorizationForNoneIOS(status); })
      .Method("DoOnCallBackAuthorization",
              [](A& a, const S& json) { a.DoOnCallBackAuthorization(json); })
      .Method("DumpStatus", [](A& a, int status) { a.DumpStatus(status); })
      .Property(
          "CallBackDelegate", [](const A& a) { return a.CallBackDelegate; },
          [](A& a, platform::ACTION_INT cb) { a.CallBackDelegate = std::move(cb); });

  using T = Features::AppTracking::AppTrackingTransparency;
  // Only static members are bound, so scripts need no object. The status getter runs T::status()
  // on each read instead of keeping a value from binding time.
  platform::LuaClass<T>(env, "Features.AppTracking.AppTrackingTransparency")
      .StaticProperty("status", [] { return T::status(); })
      .Function("RequestAppTrackingAuthorization", [] { T::RequestAppTrackingAuthorization(); });
  using Status = T::AuthorizationStatus;
  // The enum values are bound by name, so scripts can compare a status without relying on its
  // numbers.
  platform::LuaEnum<Status>(env, "Features.AppTracking.AppTrackingTransparency.AuthorizationStatus")
      .Value("notDetermined", Status::notDetermined)
      .Value("restricted", Status::restricted)
      .Value("denied", Status::denied)
      .Value("authorized", Status::authorized);
}

// No delegate is created here. The factories receive the addresses of the Add functions, which run
// when the slots are called, so this must come before whatever uses the slots.
void InstallSocialAndNotifications(PlatformDelegateFactories& factories) {
  factories.facebookDelegate = &AddFacebookDelegate;
  factories.notification = &AddNotification;
  // This component has no slot in the factories; it is made by its registered name, so that text
  // must match the name used to ask for it.
  platform::ComponentFactory::Register<AppTrackingAuthorization>("AppTrackingAuthorization");
  platform::LuaBindings::Add("social_notifications", &BindSocialAndNotifications);
}

}  // namespace fv::services

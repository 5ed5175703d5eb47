/*
 * Passes the game's social requests to the installed SDK and turns its answers into plain texts,
 * lists and numbers for the callbacks. An operation looks the SDK up through Sdk when it is
 * called; with none installed it ends after the error line, its callback uncalled. Results return
 * through OnMain. Login and refresh keep their callbacks in members and reach the component
 * through a Ref, so a newer call replaces an older one's callback, while share, request and graph
 * calls carry theirs inside the request. IsGranted answers from the list that OnLoginResult
 * stores.
 */
#include "platform_services/delegates/facebook_delegate.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/hub/main_application.h"
#include "platform/core/console.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform_services/outside/outside_services.h"

namespace fv::services {
namespace {

using Json = nlohmann::json;

// An SDK callback that hands its result to the main thread before anything else runs.
template <class Result>
std::function<void(const Result&)> OnMain(std::function<void(const Result&)> step) {
  // The result is captured by copy, because a queued post may run after the SDK's reference has
  // ended. The step is copied too, so the returned function can be called more than once.
  return [step = std::move(step)](const Result& result) {
    platform::MainThreadDispatcher::Post([step, result] { step(result); });
  };
}

// A text value as it is, anything else as JSON; null as "".
std::string TextForm(const Json& value) {
  // dump would put quotes around a string, so strings are taken out directly: "12" and the number
  // 12 both give 12 without quotes.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return std::string();
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default handler
  // would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The whole text as a decimal 32-bit integer, else 0.
int DecimalInt(const std::string& text) {
  // from_chars skips no spaces and takes no plus sign. "42" gives 42; "42.0" stops at the point,
  // so ptr is not end and the answer is 0; "3000000000" is out of range and also gives 0.
  int out = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end ? out : 0;
}

// A required callback: a result without one is an error line, not a silent drop.
void CallRequired(const char* operation, const FacebookShareCallbackDelegate& callback,
                  const std::string& text) {
  if (!callback) {
    platform::Console::Error(std::string("FacebookDelegate.") + operation +
                             ": result without a callback");
    return;
  }
  callback(text);
}

// The pointer in operation is stored, not the text, so it must outlive the request; the callers
// here pass string literals.
std::function<void(const SocialResult&)> ShareStep(const char* operation,
                                                   FacebookShareCallbackDelegate callback) {
  return OnMain<SocialResult>([operation, callback = std::move(callback)](const SocialResult& r) {
    CallRequired(operation, callback, ShareResultText(r));
  });
}

// Checks at once, then every 0.1 s of scaled game time, until the SDK reports the logout.
platform::Routine LogoutPoll(std::shared_ptr<SocialSdk> sdk,
                             platform::ACTION_SCENEOBJECT callback) {
  while (sdk->IsLoggedIn()) co_await platform::WaitForSeconds(0.1f);
  // Reached only once IsLoggedIn has turned false. Logout has no scene object to report, so the
  // argument is null.
  callback(nullptr);
}

}  // namespace

// The order of the tests decides the text: an error wins over a cancel, and a cancel over a raw
// result. With error "net" and cancelled set the callback gets "net"; with neither and a raw
// result of "{}" it gets "success". An empty string means the SDK reported nothing at all.
std::string ShareResultText(const SocialResult& result) {
  if (!result.error.empty()) return result.error;
  if (result.cancelled) return "canceled";
  if (result.rawResult.empty()) return std::string();
  return "success";
}

FriendsReply ReadFriendsReply(const SocialResult& result) {
  FriendsReply reply;
  if (!result.error.empty() || result.cancelled || result.rawResult.empty()) return reply;
  // With exceptions turned off, malformed text gives a discarded value instead of a throw. That
  // value is not an object, so the next test stops both broken JSON and a root of another kind.
  const Json root = Json::parse(result.rawResult, nullptr, false);
  if (!root.is_object()) return reply;
  if (const auto data = root.find("data"); data != root.end() && data->is_array()) {
    for (const Json& friendEntry : *data) {
      // An entry must have both fields before either is added, which keeps the two lists the same
      // length and their indexes matched. From {"id":"7","name":"A"} and {"id":"8"} come the ids
      // ["7"] and the names ["A"].
      if (!friendEntry.is_object() || !friendEntry.contains("name") || !friendEntry.contains("id"))
        continue;
      reply.ids.push_back(TextForm(friendEntry["id"]));
      reply.names.push_back(TextForm(friendEntry["name"]));
    }
  }
  if (const auto summary = root.find("summary"); summary != root.end() && summary->is_object()) {
    // The total is read apart from the entries, so it can differ from the length of the lists.
    // Both 5 and "5" give 5; null becomes an empty text and so 0.
    if (const auto count = summary->find("total_count"); count != summary->end())
      reply.totalCount = DecimalInt(TextForm(*count));
  }
  return reply;
}

std::shared_ptr<SocialSdk> FacebookDelegate::Sdk(const char* operation) const {
  // Looked up anew on each call, so nothing here holds on to an SDK that has been replaced. The
  // returned pointer keeps it alive for the caller's work.
  std::shared_ptr<SocialSdk> sdk = OutsideServices::Social();
  if (!sdk)
    platform::Console::Error(std::string("FacebookDelegate.") + operation +
                             ": no social SDK installed");
  return sdk;
}

void FacebookDelegate::Awake() {
  InitSdk();
}

// The flag is ignored, so pausing and resuming both lead to InitSdk, which reports an activation
// when the SDK is already initialized.
void FacebookDelegate::OnApplicationPause(bool) {
  InitSdk();
}

void FacebookDelegate::InitSdk() {
  std::shared_ptr<SocialSdk> sdk = Sdk("Init");
  if (!sdk) return;
  if (sdk->IsInitialized()) {
    sdk->ActivateApp();
    return;
  }
  // The callback holds the SDK and not the component, so activation is still reported if the
  // component has gone by then. Its arrival is not taken as success: IsInitialized is asked again
  // first.
  sdk->Init([sdk] {
    platform::MainThreadDispatcher::Post([sdk] {
      if (sdk->IsInitialized()) sdk->ActivateApp();
    });
  });
}

void FacebookDelegate::ShowLoginPrompt(FacebookLoginSuccessDelegate successCallback,
                                       platform::ACTION_STRING failCallback) {
  std::shared_ptr<SocialSdk> sdk = Sdk("ShowLoginPrompt");
  if (!sdk) return;
  // OnLoginResult judges success by IsLoggedIn, so the earlier session is dropped first; one left
  // in place would make a cancelled prompt look like a login.
  sdk->LogOut();
  // Both callbacks are stored before the request, since the result may arrive while the SDK call
  // is still running.
  LoginSuccessCallback = std::move(successCallback);
  LoginFailCallback = std::move(failCallback);
  platform::Ref<FacebookDelegate> self(this);
  sdk->LogInWithReadPermissions(requestedPermissions,
                                OnMain<SocialLoginResult>([self](const SocialLoginResult& r) {
                                  if (FacebookDelegate* d = self.Get()) d->OnLoginResult(r);
                                }));
}

void FacebookDelegate::OnLoginResult(const SocialLoginResult& result) {
  std::shared_ptr<SocialSdk> sdk = Sdk("login result");
  if (!sdk) return;
  // The session decides the outcome, not the error or cancelled fields of the result. When the
  // callback for that outcome is empty, neither branch runs and grantedPermissions keeps its old
  // content.
  const bool loggedIn = sdk->IsLoggedIn();
  // Copies: a callback may start a new prompt, which replaces the stored ones.
  if (loggedIn && LoginSuccessCallback) {
    const FacebookLoginSuccessDelegate success = LoginSuccessCallback;
    const std::optional<SocialAccessToken> token = sdk->CurrentAccessToken();
    // Updated before the callback runs, so that IsGranted already answers for this login when
    // asked from inside it. A session without a token gives an empty list and two empty strings.
    grantedPermissions = token ? token->permissions : std::vector<std::string>();
    success(token ? token->userId : std::string(), token ? token->tokenString : std::string(),
            requestedPermissions, grantedPermissions);
  } else if (!loggedIn && LoginFailCallback) {
    const platform::ACTION_STRING fail = LoginFailCallback;
    // The analytics event is an extra: without the qn delegate an error line is written and the
    // fail callback still runs.
    if (IQnDelegate* qn = MainApplication::qnDelegate.Get()) {
      EventParameters parameters;
      parameters["reason"] = result.result.rawResult;
      qn->LogEvent("fb_login_failure", parameters, false);
    } else {
      platform::Console::Error("qnDelegate is null, can not log facebook login failure");
    }
    // Here a cancel wins over an error text, the opposite of ShareResultText.
    fail(result.result.cancelled ? std::string("Login Cancelled") : result.result.error);
  }
}

void FacebookDelegate::RefreshAccessToken(platform::ACTION_STRING callback) {
  std::shared_ptr<SocialSdk> sdk = Sdk("RefreshAccessToken");
  if (!sdk) return;
  refreshTokenCallback = std::move(callback);
  platform::Ref<FacebookDelegate> self(this);
  sdk->RefreshCurrentAccessToken(OnMain<SocialLoginResult>([self](const SocialLoginResult& r) {
    if (FacebookDelegate* d = self.Get()) d->OnRefreshResult(r);
  }));
}

void FacebookDelegate::OnRefreshResult(const SocialLoginResult& result) {
  // Copied because the callback may call RefreshAccessToken again, which replaces the member while
  // the old function is still running.
  const platform::ACTION_STRING callback = refreshTokenCallback;
  if (!callback) return;
  if (!result.token) {
    // The SDK's error text only: the result carries no token to leak.
    platform::Console::Warning(
        "FacebookDelegate.RefreshAccessToken: no access token in the result: " +
        result.result.error);
    // An empty string is how the caller learns that the refresh gave no token.
    callback(std::string());
    return;
  }
  callback(result.token->tokenString);
}

void FacebookDelegate::Logout(platform::ACTION_SCENEOBJECT successCallback) {
  std::shared_ptr<SocialSdk> sdk = Sdk("Logout");
  // With no session there is nothing to wait for: the method returns and successCallback is not
  // called.
  if (!sdk || !sdk->IsLoggedIn()) return;
  sdk->LogOut();
  // The callback waits until the SDK itself reports the logout. The coroutine takes over the SDK
  // pointer and so keeps it alive between checks.
  StartCoroutine(LogoutPoll(std::move(sdk), std::move(successCallback)));
}

bool FacebookDelegate::IsLoggedIn() {
  std::shared_ptr<SocialSdk> sdk = Sdk("IsLoggedIn");
  return sdk && sdk->IsLoggedIn();
}

// Exact, case-sensitive match against the permissions of the last login result stored by
// OnLoginResult; before one the list starts empty and the answer is false.
bool FacebookDelegate::IsGranted(const std::string& permission) const {
  for (const std::string& granted : grantedPermissions) {
    if (granted == permission) return true;
  }
  return false;
}

void FacebookDelegate::ShareLink(const std::string& url, FacebookShareCallbackDelegate callback) {
  if (std::shared_ptr<SocialSdk> sdk = Sdk("ShareLink")) {
    sdk->ShareLink(url, "", "", std::nullopt, ShareStep("ShareLink", std::move(callback)));
  }
}

void FacebookDelegate::ShareImage(const std::string& imageUrl,
                                  FacebookShareCallbackDelegate callback) {
  if (std::shared_ptr<SocialSdk> sdk = Sdk("ShareImage")) {
    // The same SDK call as in ShareLink, with no link and the image address in the last place
    // before the callback.
    sdk->ShareLink(std::nullopt, "", "", imageUrl, ShareStep("ShareImage", std::move(callback)));
  }
}

void FacebookDelegate::AppRequest(const std::string& selectPanelTitle, const std::string& message,
                                  const std::vector<std::string>& toIds,
                                  FacebookShareCallbackDelegate callback) {
  if (std::shared_ptr<SocialSdk> sdk = Sdk("AppRequest")) {
    // The SDK takes the message first and the panel title near the end, the reverse of this
    // method's order. Both are strings, so swapping them would still compile.
    sdk->AppRequest(message, SocialSdk::AppRequestAction::Send, std::nullopt, toIds, std::nullopt,
                    selectPanelTitle, ShareStep("AppRequest", std::move(callback)));
  }
}

void FacebookDelegate::GetAppFriends(FacebookGetFriendsCallbackDelegate callback) {
  std::shared_ptr<SocialSdk> sdk = Sdk("GetAppFriends");
  if (!sdk) return;
  // The callback travels with its own request, so overlapping calls do not replace each other's as
  // logins do.
  sdk->GraphApi(
      kFriendsPath, SocialSdk::GraphMethod::Get,
      OnMain<SocialResult>([callback = std::move(callback)](const SocialResult& r) {
        if (!callback) {
          platform::Console::Error("FacebookDelegate.GetAppFriends: result without a callback");
          return;
        }
        FriendsReply reply = ReadFriendsReply(r);
        // A failed or cancelled request also ends here, with two empty lists and 0, so the
        // callback cannot tell it from a player without friends.
        callback(std::move(reply.ids), std::move(reply.names), reply.totalCount);
      }));
}

void FacebookDelegate::ApiCall(const std::string& path, platform::ACTION_STRING callback) {
  if (std::shared_ptr<SocialSdk> sdk = Sdk("ApiCall")) {
    sdk->GraphApi(path, SocialSdk::GraphMethod::Get,
                  OnMain<SocialResult>([callback = std::move(callback)](const SocialResult& r) {
                    // The reply text is handed over unparsed; the error and cancelled fields are
                    // not passed on.
                    callback(r.rawResult);
                  }));
  }
}

void FacebookDelegate::DeletePermissions(const std::string& path,
                                         platform::ACTION_STRING callback) {
  if (std::shared_ptr<SocialSdk> sdk = Sdk("DeletePermissions")) {
    sdk->GraphApi(path, SocialSdk::GraphMethod::Delete,
                  OnMain<SocialResult>([callback = std::move(callback)](const SocialResult& r) {
                    callback(r.rawResult);
                  }));
  }
}

void FacebookDelegate::Log(const std::string& eventName, float valueToSum,
                           const TextMap* parameters) {
  std::shared_ptr<SocialSdk> sdk = Sdk("Log");
  if (!sdk) return;
  TextMap copied;
  // A null map is allowed and sends the event with no parameters.
  if (parameters) {
    for (const auto& [key, value] : *parameters) copied[key] = value;
  }
  sdk->LogAppEvent(eventName, valueToSum, copied);
}

DelegateHandle<IFacebookDelegate> AddFacebookDelegate(platform::SceneObject& root) {
  auto* delegate = root.AddComponent<FacebookDelegate>();
  return DelegateHandle<IFacebookDelegate>(delegate, delegate);
}

}  // namespace fv::services

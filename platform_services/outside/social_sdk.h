#pragma once
// The social network's login and sharing SDK, an outside SDK the social delegate stands on,
// told by kind: initialisation and app activation, login with read permissions, logout and
// the logged-in state, the current access token, token refresh, link share, app request,
// graph requests and app events. It delivers every result on the main thread (the fake: in
// the next frame).
//
// The fake: automatic (the program's healthy SDK: logins succeed with the permissions asked
// for, shares and requests complete, "/me/friends" answers two friends) or scripted (each
// request waits until the test answers it, oldest first). Its lines withhold access tokens.
//
// Threads: main thread (delegate and test alike).

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/simulated_sdks.h"
#include "platform_services/outside/outside_log.h"

namespace fv::services {

struct SocialAccessToken {
  std::string userId;
  std::string tokenString;  // a secret: never printed
  std::vector<std::string> permissions;
};

// What every request answers: the raw result text, an error text (empty on success) and
// whether the player cancelled.
struct SocialResult {
  std::string rawResult;
  std::string error;
  bool cancelled = false;
};
// A login's or a token refresh's result, with the token it left (none when it failed).
struct SocialLoginResult {
  SocialResult result;
  std::optional<SocialAccessToken> token;
};

class SocialSdk {
 public:
  enum class AppRequestAction { None, Send, AskFor, Turn };
  enum class GraphMethod { Get, Post, Delete };
  using ResultCallback = std::function<void(const SocialResult&)>;
  using LoginCallback = std::function<void(const SocialLoginResult&)>;

  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() = 0;
  // `done` runs on the main thread once initialisation ended (initialised or not).
  virtual void Init(std::function<void()> done) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) = 0;
  virtual void LogOut() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual std::optional<SocialAccessToken> CurrentAccessToken() = 0;
  virtual void RefreshCurrentAccessToken(LoginCallback callback) = 0;
  virtual void ShareLink(const std::optional<std::string>& contentUrl, const std::string& title,
                         const std::string& description, const std::optional<std::string>& photoUrl,
                         ResultCallback callback) = 0;
  virtual void AppRequest(const std::string& message, AppRequestAction action, const std::optional<std::string>& objectId,
                          const std::vector<std::string>& to, const std::optional<std::string>& data,
                          const std::string& title, ResultCallback callback) = 0;
  virtual void GraphApi(const std::string& path, GraphMethod method, ResultCallback callback) = 0;
  virtual void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum, const TextMap& parameters) = 0;
};

class FakeSocialSdk : public SocialSdk {
 public:
  static constexpr std::string_view kUserId = "sim-social-user-1";
  static constexpr std::string_view kFriendsReply =
      R"({"data":[{"name":"Ada","id":"1001"},{"name":"Ben","id":"1002"}],"summary":{"total_count":2}})";

  explicit FakeSocialSdk(platform::SimulationMode mode) : m_Mode(mode), m_Log("social") {}

  bool IsInitialized() override { return m_Initialized; }
  void Init(std::function<void()> done) override;
  void ActivateApp() override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) override;
  void LogOut() override;
  bool IsLoggedIn() override;
  std::optional<SocialAccessToken> CurrentAccessToken() override { return m_Token; }
  void RefreshCurrentAccessToken(LoginCallback callback) override;
  void ShareLink(const std::optional<std::string>& contentUrl, const std::string& title, const std::string& description,
                 const std::optional<std::string>& photoUrl, ResultCallback callback) override;
  void AppRequest(const std::string& message, AppRequestAction action, const std::optional<std::string>& objectId,
                  const std::vector<std::string>& to, const std::optional<std::string>& data, const std::string& title,
                  ResultCallback callback) override;
  void GraphApi(const std::string& path, GraphMethod method, ResultCallback callback) override;
  void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum, const TextMap& parameters) override;

  // Scripted: answers the oldest waiting login or refresh (the token, when given, becomes the
  // current one), or the oldest waiting share, app request or graph request. Delivered in the
  // next frame; false when none of that kind waits.
  bool AnswerLogin(SocialLoginResult result);
  bool AnswerRequest(SocialResult result);
  // The SDK reports the player logged out only after `questions` more IsLoggedIn questions
  // (a logout the platform takes time to finish); 0, the default, at once.
  void SetLogoutDelay(int questions) { m_LogoutDelay = questions; }
  // Scripted: `Init` leaves the SDK not initialised.
  void SetInitFails(bool fails) { m_InitFails = fails; }

  std::vector<std::string> Lines() const { return m_Log.Lines(); }
  int waitingLogins() const { return static_cast<int>(m_Logins.size()); }
  int waitingRequests() const { return static_cast<int>(m_Requests.size()); }

 private:
  SocialAccessToken AutomaticToken(std::vector<std::string> permissions) const;
  void Later(std::function<void()> step);
  void Request(std::string line, ResultCallback callback, SocialResult automatic);

  const platform::SimulationMode m_Mode;
  OutsideLog m_Log;
  bool m_Initialized = false;
  bool m_InitFails = false;
  std::optional<SocialAccessToken> m_Token;
  bool m_LogoutPending = false;
  int m_LogoutDelay = 0;
  int m_LogoutQuestions = 0;
  std::deque<LoginCallback> m_Logins;
  std::deque<ResultCallback> m_Requests;
  int m_Serial = 0;
};

}  // namespace fv::services

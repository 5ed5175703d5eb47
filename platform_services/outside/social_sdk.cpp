/*
 * Simulates the social SDK without a network. Calls write log lines, and callbacks wait in two
 * first-in, first-out queues: one for logins and token refreshes, one for shares, app requests and
 * graph requests. Automatic mode answers a callback inside the call that queued it, while scripted
 * mode leaves it until AnswerLogin or AnswerRequest takes it out. The current token changes at the
 * moment of answering, but the callback goes through the main thread dispatcher and so runs later.
 */
#include "platform_services/outside/social_sdk.h"

#include <utility>

#include "platform/core/main_thread_dispatcher.h"
#include "platform_services/common/boxed_value.h"

namespace fv::services {
namespace {

std::string Texts(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + OutsideLog::Quote(texts[i]);
  return out + "]";
}

// An absent text prints as a bare null, which keeps it apart in the log from a text that is
// present but empty.
std::string Optional(const std::optional<std::string>& text) { return text ? OutsideLog::Quote(*text) : "null"; }

std::string Printed(const SocialLoginResult& result) {
  std::string line = result.token ? "token of " + OutsideLog::Quote(result.token->userId) + " " +
                                        OutsideLog::Withheld(result.token->tokenString) + " " +
                                        Texts(result.token->permissions)
                                  : std::string("no token");
  if (result.result.cancelled) line += ", cancelled";
  if (!result.result.error.empty()) line += ", error " + OutsideLog::Quote(result.result.error);
  return line;
}

}  // namespace

// The steps passed in capture their own callback and result, not the fake itself, so a queued step
// stays valid if the fake is destroyed first.
void FakeSocialSdk::Later(std::function<void()> step) { platform::MainThreadDispatcher::Enqueue(std::move(step)); }

// Callers raise m_Serial first, so tokens differ: the first login gives SIMTOKEN1001 and a refresh
// after it SIMTOKEN1002.
SocialAccessToken FakeSocialSdk::AutomaticToken(std::vector<std::string> permissions) const {
  return {std::string(kUserId), "SIMTOKEN" + std::to_string(1000 + m_Serial), std::move(permissions)};
}

void FakeSocialSdk::Init(std::function<void()> done) {
  m_Log.Write("Init()");
  // The flag is set before `done` is queued, so `done` already sees the final state. With
  // SetInitFails(true), `done` still runs but IsInitialized stays false.
  m_Initialized = !m_InitFails;
  Later([done = std::move(done)] {
    if (done) done();
  });
}

void FakeSocialSdk::ActivateApp() { m_Log.Write("ActivateApp()"); }

void FakeSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) {
  m_Log.Write("LogInWithReadPermissions(" + Texts(permissions) + ")");
  if (m_Mode == platform::SimulationMode::Automatic) {
    ++m_Serial;
    SocialLoginResult result{{R"({"status":"ok"})", "", false}, AutomaticToken(permissions)};
    // In automatic mode the queue is empty before this push, because each login is answered at
    // once. AnswerLogin therefore takes exactly this callback from the front.
    m_Logins.push_back(std::move(callback));
    AnswerLogin(std::move(result));
    return;
  }
  m_Logins.push_back(std::move(callback));
}

void FakeSocialSdk::LogOut() {
  m_Log.Write("LogOut()");
  if (!m_Token) return;
  if (m_LogoutDelay <= 0) {
    m_Token.reset();
    return;
  }
  // The token stays in place for now; IsLoggedIn counts the questions and clears it later. Another
  // LogOut restarts the count.
  m_LogoutPending = true;
  m_LogoutQuestions = 0;
}

bool FakeSocialSdk::IsLoggedIn() {
  // With a delay of 2, the first two questions count to 1 and 2 and still answer true; the third
  // reaches 3, drops the token and answers false.
  if (m_LogoutPending && ++m_LogoutQuestions > m_LogoutDelay) {
    m_LogoutPending = false;
    m_Token.reset();
  }
  return m_Token.has_value();
}

void FakeSocialSdk::RefreshCurrentAccessToken(LoginCallback callback) {
  m_Log.Write("RefreshCurrentAccessToken()");
  m_Logins.push_back(std::move(callback));
  if (m_Mode == platform::SimulationMode::Automatic) {
    SocialLoginResult result{{R"({"status":"refreshed"})", "", false}, m_Token};
    // Without a token the refresh is answered with an error, and neither the serial nor the stored
    // token changes.
    if (!result.token) result.result = {"", "no access token to refresh", false};
    if (result.token) {
      ++m_Serial;
      result.token = AutomaticToken(result.token->permissions);
    }
    AnswerLogin(std::move(result));
  }
}

bool FakeSocialSdk::AnswerLogin(SocialLoginResult result) {
  if (m_Logins.empty()) return false;
  LoginCallback callback = std::move(m_Logins.front());
  m_Logins.pop_front();
  m_Log.Write("login answered: " + Printed(result));
  // The token is stored at once, so IsLoggedIn is true before the callback runs. It also cancels a
  // logout still counting down, which would otherwise erase the new token. An answer without a
  // token leaves the current one alone.
  if (result.token) {
    m_Token = result.token;
    m_LogoutPending = false;
  }
  Later([callback = std::move(callback), result = std::move(result)] {
    if (callback) callback(result);
  });
  return true;
}

// Common path of shares, app requests and graph requests. `automatic` is the healthy reply;
// scripted mode drops it and waits for AnswerRequest.
void FakeSocialSdk::Request(std::string line, ResultCallback callback, SocialResult automatic) {
  m_Log.Write(line);
  m_Requests.push_back(std::move(callback));
  if (m_Mode == platform::SimulationMode::Automatic) AnswerRequest(std::move(automatic));
}

bool FakeSocialSdk::AnswerRequest(SocialResult result) {
  if (m_Requests.empty()) return false;
  ResultCallback callback = std::move(m_Requests.front());
  m_Requests.pop_front();
  // The line is written before the lambda below moves `result` away.
  m_Log.Write("request answered: " + OutsideLog::Quote(result.rawResult) +
              (result.cancelled ? ", cancelled" : "") +
              (result.error.empty() ? std::string() : ", error " + OutsideLog::Quote(result.error)));
  Later([callback = std::move(callback), result = std::move(result)] {
    if (callback) callback(result);
  });
  return true;
}

void FakeSocialSdk::ShareLink(const std::optional<std::string>& contentUrl, const std::string& title,
                              const std::string& description, const std::optional<std::string>& photoUrl,
                              ResultCallback callback) {
  Request("ShareLink(" + Optional(contentUrl) + ", " + OutsideLog::Quote(title) + ", " + OutsideLog::Quote(description) +
              ", " + Optional(photoUrl) + ")",
          std::move(callback), {R"({"postId":"sim-post-1"})", "", false});
}

void FakeSocialSdk::AppRequest(const std::string& message, AppRequestAction action,
                               const std::optional<std::string>& objectId, const std::vector<std::string>& to,
                               const std::optional<std::string>& data, const std::string& title,
                               ResultCallback callback) {
  Request("AppRequest(" + OutsideLog::Quote(message) + ", " + std::to_string(static_cast<int>(action)) + ", " +
              Optional(objectId) + ", " + Texts(to) + ", " + Optional(data) + ", " + OutsideLog::Quote(title) + ")",
          std::move(callback), {R"({"request":"sim-request-1"})", "", false});
}

void FakeSocialSdk::GraphApi(const std::string& path, GraphMethod method, ResultCallback callback) {
  // Indexed by the GraphMethod value, so the order must match the enum: Get, Post, Delete.
  static constexpr const char* kMethods[] = {"GET", "POST", "DELETE"};
  std::string reply = R"({"success":true})";
  // The path must match exactly, and only for GET: a POST to "/me/friends" gets the plain success
  // reply.
  if (method == GraphMethod::Get) reply = path == "/me/friends" ? std::string(kFriendsReply) : R"({"id":"sim-social-user-1"})";
  Request("GraphApi(" + OutsideLog::Quote(path) + ", " + kMethods[static_cast<int>(method)] + ")", std::move(callback),
          {reply, "", false});
}

void FakeSocialSdk::LogAppEvent(const std::string& eventName, std::optional<float> valueToSum, const TextMap& parameters) {
  m_Log.Write("LogAppEvent(" + OutsideLog::Quote(eventName) + ", " +
              (valueToSum ? BoxedValue(*valueToSum).ToJson() : std::string("null")) + ", " + OutsideLog::Json(parameters) +
              ")");
}

}  // namespace fv::services

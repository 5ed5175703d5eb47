#include "app/hub/recording_delegates.h"

#include <fmt/format.h>

#include "platform/core/console.h"

namespace fv {
namespace {

// Prints before storing, because the line is moved into the list and would be unspecified
// afterwards.
void Record(std::vector<std::string>& calls, std::string line, std::string_view source) {
  platform::Console::Info(fmt::format("[analytics] {} {}", source, line));
  calls.push_back(std::move(line));
}

template <class T, class I>
DelegateHandle<I> AddTo(platform::SceneObject& root) {
  // The one pointer converts to both the component base and the interface, so T must derive from
  // both.
  auto* c = root.AddComponent<T>();
  return DelegateHandle<I>(c, c);
}

}  // namespace

std::string JoinParameters(const EventParameters& parameters) {
  std::string out;
  // The separator depends on what is already written: val=5 and uid=7 give "val=5,uid=7". Commas
  // or equals signs inside a value are not escaped.
  for (const auto& [k, v] : parameters) out += (out.empty() ? "" : ",") + k + "=" + v;
  return out;
}

void RecordingDcManager::Log(const std::string& eventname, const EventParameters& parameters) {
  Record(calls, eventname + "{" + JoinParameters(parameters) + "}", "DcManager");
}

void RecordingQnDelegate::LogEvent(const std::string& eventName, const EventParameters& parameters, bool appsfly) {
  Record(calls, "event:" + eventName + "{" + JoinParameters(parameters) + "}" + (appsfly ? "+af" : ""), "QnDelegate");
}

void RecordingQnDelegate::LogLoadingEvent(int step, int updateSize) {
  Record(calls, "loading:" + std::to_string(step) + "/" + std::to_string(updateSize), "QnDelegate");
}

void RecordingThinkingDataDelegate::LogLoadingEvent(int step, int updateSize) {
  Record(calls, "loading:" + std::to_string(step) + "/" + std::to_string(updateSize), "ThinkingDataDelegate");
}

void RecordingFirebaseDelegate::LogInternal(const std::string& name, const std::string& val) {
  Record(calls, name + "=" + val, "FirebaseDelegate");
}

PlatformDelegateFactories RecordingFactories() {
  PlatformDelegateFactories f;
  f.qnDelegate = &AddTo<RecordingQnDelegate, IQnDelegate>;
  f.firebaseDelegate = &AddTo<RecordingFirebaseDelegate, IFirebaseDelegate>;
  return f;
}

PlatformDelegateFactories AllRecordingFactories() {
  PlatformDelegateFactories f = RecordingFactories();
  f.thinkingDataDelegate = &AddTo<RecordingThinkingDataDelegate, IThinkingDataDelegate>;
  f.facebookDelegate = &AddTo<RecordingFacebookDelegate, IFacebookDelegate>;
  f.qnaDelegate = &AddTo<RecordingQNADelegate, IQNADelegate>;
  f.notification = &AddTo<RecordingNotification, INotificationDelegate>;
  f.nimboDelegate = [] { return std::make_shared<RecordingAdsDelegate>(); };
  f.faqDelegate = [] { return std::make_shared<RecordingFAQDelegate>(); };
  return f;
}

void RegisterRecordingDelegates() {
  PlatformDelegates::Register(AllRecordingFactories());
  CrashManager::SetPlatform(std::make_shared<RecordingCrashPlatform>());
  // Installed directly, so this sink's own firebaseDelegate stays empty; Instance fills that only
  // for the stub it makes.
  DcManager::SetInstance(std::make_shared<RecordingDcManager>());
}

}  // namespace fv

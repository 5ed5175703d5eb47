/*
 * Starts analytics, crash reporting and push through the outside platform and sends the game's
 * events to it. Awake takes the platform, the first OnEnable asks for the dependency check, and
 * only an Available answer leads to the set-up in OnDependencies. Callbacks given to the platform
 * hold a weak handle instead of the component, so an answer that comes after destruction does
 * nothing. The event methods send only while ready() holds.
 */
#include "platform_services/delegates/firebase_delegate.h"

#include "app/config/game_const.h"
#include "app/config/local_storage.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "app/logging/crash_manager.h"
#include "app/logging/x_debug.h"
#include "engine/core/engine_system.h"
#include "platform/core/application.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform_services/delegates/analytics_crash_lua.h"
#include "platform_services/delegates/thinking_data_delegate.h"
#include "platform_services/outside/crash_push.h"
#include "platform_services/outside/outside_services.h"

namespace fv::services {

// The handle is a small shared object that points back here. Callbacks hold it weakly, which lets
// them find out whether the component still exists.
FirebaseDelegate::FirebaseDelegate() { m_Handle->self = this; }

// A callback may have locked the handle at this moment and so keep it alive; clearing self is what
// tells it that the component is gone.
FirebaseDelegate::~FirebaseDelegate() { m_Handle->self = nullptr; }

void FirebaseDelegate::Awake() {
  m_Platform = OutsideServices::CrashPush();
  // The facade forwards here once it is switched on; until then it drops everything.
  if (m_Platform) CrashManager::SetPlatform(m_Platform);
}

void FirebaseDelegate::OnEnable() {
  // The check is asked for once, however often the component is enabled again. Without a platform
  // the flag stays unset.
  if (m_Checked || !m_Platform) return;
  m_Checked = true;
  std::weak_ptr<Handle> handle = m_Handle;
  m_Platform->CheckAndFixDependencies([handle](DependencyStatus status) {
    const std::shared_ptr<Handle> alive = handle.lock();
    if (alive && alive->self) alive->self->OnDependencies(status);
  });
}

void FirebaseDelegate::OnDependencies(DependencyStatus status) {
  // Any other status ends the set-up here: collection is not switched on, no push handlers are set
  // and the start events are not sent.
  if (status != DependencyStatus::Available) {
    XDebug::LogError("Could not resolve all Firebase dependencies: " + std::string(DependencyStatusName(status)));
    return;
  }
  m_Platform->SetAnalyticsCollectionEnabled(true);
  instance = m_Platform->DefaultApp();
  m_Platform->SetCrashCollectionEnabled(true);
  // The user id and the keys are set before CrashManager is switched on, so the first report it
  // forwards already carries them. The id is the one known at this moment.
  m_Platform->SetUserId(LogicContext::Instance()->UID());
  m_Platform->SetCustomKey("version", kBuildVersion);
  m_Platform->SetCustomKey("channel", GameConst::channel);
  // The platform takes keys as text, so the stored number is converted; with nothing stored the
  // default 0 is sent as "0".
  m_Platform->SetCustomKey("sequence", std::to_string(LocalStorage::GetSequence(LocalStorage::StorageKey::kAPM, 0)));
  CrashManager::Instance()->set_Enabled(true);

  std::weak_ptr<Handle> handle = m_Handle;
  m_Platform->SetPushHandlers(
      [handle](const std::string& token) {
        // The token is copied into the post, and the handle is locked only when the post runs,
        // since the component may be destroyed while it waits.
        platform::MainThreadDispatcher::Post([handle, token] {
          const std::shared_ptr<Handle> alive = handle.lock();
          if (alive && alive->self) alive->self->OnTokenReceived(token);
        });
      },
      [handle](const PushMessage& message) {
        // The platform's thread: only the handle and a copy of the message cross over.
        platform::MainThreadDispatcher::Post([handle, message] {
          const std::shared_ptr<Handle> alive = handle.lock();
          if (alive && alive->self) alive->self->OnMessageReceived(message);
        });
      });
  m_Platform->GetAnalyticsInstanceId([handle](std::string id) {
    const std::shared_ptr<Handle> alive = handle.lock();
    if (alive && alive->self) alive->self->app_instance_id = std::move(id);
  });
  // Both start events come last, after collection has been switched on.
  m_Platform->LogEvent(std::string(CrashPushPlatform::kAppOpenEvent));
  m_Platform->LogEvent("Vorlan start");
}

void FirebaseDelegate::OnMessageReceived(const PushMessage& message) {
  const TextMap& data = message.data;
  // Only a message that has a notification and a tracking_key in its data is reported; the rest
  // are dropped without a log line.
  if (!message.notification) return;
  const std::string* key = data.find("tracking_key");
  if (!key) return;
  MainApplication::Instance()->DcEx("receive_remote_notification", *key);
}

void FirebaseDelegate::Log(const std::string& eventName, const StringStringDictionary& parameters) {
  std::vector<std::pair<std::string, std::string>> list;
  list.reserve(parameters.size());
  for (const auto& [key, value] : parameters) list.emplace_back(key, value);
  // The list type selects the overload below, so both forms pass the same ready() test.
  Log(eventName, list);
}

void FirebaseDelegate::Log(const std::string& eventName, const std::vector<std::pair<std::string, std::string>>& parameters) {
  // An event logged too early is dropped, not queued for later.
  if (ready()) m_Platform->LogEvent(eventName, parameters);
}

void FirebaseDelegate::LogEventInt(const std::string& eventName, int val) {
  // The value goes out under the fixed parameter name "id" and stays a number:
  // LogEventInt("level", 5) sends the event level with id = 5.
  if (ready()) m_Platform->LogEvent(eventName, "id", val);
}

void FirebaseDelegate::LogEventString(const std::string& eventName, const std::string& val) {
  if (ready()) m_Platform->LogEvent(eventName, "id", val);
}

void FirebaseDelegate::LogInternal(const std::string& name, const std::string& val) {
  if (!ready()) return;
  const EngineSystem* engine = EngineSystem::Instance();
  m_Platform->LogEvent(name, {{"val", val},
                              {"uid", LogicContext::Instance()->UID()},
                              {"platform", engine ? engine->Platform() : std::string()},
                              {"deviceId", platform::Application::deviceUniqueIdentifier()}});
}

DelegateHandle<IFirebaseDelegate> AddFirebaseDelegate(platform::SceneObject& root) {
  auto* delegate = root.AddComponent<FirebaseDelegate>();
  return DelegateHandle<IFirebaseDelegate>(delegate, delegate);
}

void InstallAnalyticsAndCrash(PlatformDelegateFactories& factories) {
  factories.thinkingDataDelegate = &AddThinkingDataDelegate;
  factories.firebaseDelegate = &AddFirebaseDelegate;
  // The factories create the delegates, while this entry makes them known to scripts; one without
  // the other would leave scripts unable to use them.
  platform::LuaBindings::Add("analytics_and_crash", &BindAnalyticsAndCrash);
}

}  // namespace fv::services

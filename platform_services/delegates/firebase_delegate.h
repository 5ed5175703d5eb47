#pragma once
// The crash-reporting and push delegate: a component on the engine root over the outside
// crash-reporting and push platform (which also carries an analytics service). On its first
// enable it installs the platform as the crash facade's target and begins the platform's
// dependency check; only when the dependencies are available does it turn analytics and
// crash collection on, tag the crash reports (user id, "version", "channel", "sequence"),
// switch `CrashManager` on, listen for push messages and log the app-open and "Vorlan start"
// events. Until then, and for the whole run after a failed check, every logging call is
// dropped, never queued.
//
//   MainApplication::Instance()->Dc("DFileIndices", "true");   // LogInternal once ready
//
// Push messages come on the platform's own thread. The handler there touches nothing but a
// weak handle and its copy of the message: it posts both to the main-thread dispatcher (at
// once when already on the main thread), and the posted step reads the message and calls
// the hub's `DcEx`, since the hub, the player context and the analytics delegates are main
// thread only. A notification whose data holds "tracking_key" reports
// "receive_remote_notification" with that value; anything else reports nothing.
//
// Main thread, but the push handlers.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/hub/platform_delegates.h"
#include "engine/containers/script_containers.h"
#include "platform/core/component.h"

namespace fv::services {

class CrashPushPlatform;
struct CrashPushApp;
struct PushMessage;
enum class DependencyStatus;

class FirebaseDelegate : public platform::Component, public IFirebaseDelegate {
 public:
  static constexpr const char* kBuildVersion = "18.1.0";

  FirebaseDelegate();
  ~FirebaseDelegate() override;

  void Awake() override;
  // The first enable: the dependency check.
  void OnEnable() override;

  bool ready() const { return instance != nullptr; }

  void Log(const std::string& eventName, const StringStringDictionary& parameters);
  void Log(const std::string& eventName, const std::vector<std::pair<std::string, std::string>>& parameters);
  void LogEventInt(const std::string& eventName, int val);
  void LogEventString(const std::string& eventName, const std::string& val);
  void LogInternal(const std::string& name, const std::string& val) override;
  const std::string& GetAppInstanceId() const { return app_instance_id; }

  void OnTokenReceived(const std::string& token) { (void)token; }
  // Main thread (the push handler posts here).
  void OnMessageReceived(const PushMessage& message);

 private:
  struct Handle {
    FirebaseDelegate* self = nullptr;
  };
  void OnDependencies(DependencyStatus status);

  std::shared_ptr<Handle> m_Handle = std::make_shared<Handle>();
  std::shared_ptr<CrashPushPlatform> m_Platform;
  std::shared_ptr<const CrashPushApp> instance;
  std::string app_instance_id;
  bool m_Checked = false;
};

// The registered factory's slot: adds a FirebaseDelegate to the root.
DelegateHandle<IFirebaseDelegate> AddFirebaseDelegate(platform::SceneObject& root);

// Registers both delegates' factories in `factories` and their members for scripts.
void InstallAnalyticsAndCrash(PlatformDelegateFactories& factories);

}  // namespace fv::services

#pragma once
// What the shell calls on the platform delegates (the analytics, crash-reporting, social,
// account, ad, customer-service and notification SDK bridges). The delegates themselves live
// with the platform services, above this library; each registers a factory here at start-up,
// and the service hub creates them through `PlatformDelegates` on the engine root. Where no
// factory is registered the hub gets nothing and skips that delegate, which is also what a
// platform without SDKs sees.
//
// Handles: the component delegates are owned by their scene object (the engine root); the
// hub keeps a `DelegateHandle`, which reads as null once the component is destroyed. The two
// plain delegates (`AdsDelegate`, `FAQDelegate`) are shared objects.
//
// Main thread only (the delegates post their SDKs' callbacks to the main thread).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/containers/ordered_string_map.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace fv {

// Analytics events carry text parameters, in the order the caller gave them (the services
// receive and print them in that order).
using EventParameters = OrderedStringMap<std::string>;

// A component delegate as the hub holds it: the interface while its component lives.
template <class I>
class DelegateHandle {
 public:
  DelegateHandle() = default;
  DelegateHandle(platform::Component* component, I* api) : m_Component(component), m_Api(api) {}
  I* Get() const { return m_Component ? m_Api : nullptr; }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  platform::Component* component() const { return m_Component.Get(); }

 private:
  platform::Ref<platform::Component> m_Component;
  I* m_Api = nullptr;
};

// The maker's analytics SDK.
class IQnDelegate {
 public:
  virtual ~IQnDelegate() = default;
  // Seconds of the hub's error-report rate limit; 0 until the scripts set it.
  virtual float exceptThreshold() const = 0;
  virtual void SetExceptFrequency(float value) = 0;
  // One custom event whose id and name are both `eventName`; with `appsfly` it also goes to
  // the attribution channel. Reports no failure.
  virtual void LogEvent(const std::string& eventName, const EventParameters& parameters, bool appsfly) = 0;
  // The "loading" event of a boot step (`updateSize`: megabytes fetched by the update).
  virtual void LogLoadingEvent(int step, int updateSize) = 0;
};

// The second analytics SDK.
class IThinkingDataDelegate {
 public:
  virtual ~IThinkingDataDelegate() = default;
  virtual void LogLoadingEvent(int step, int updateSize) = 0;
};

// The crash-reporting and analytics platform. Once its dependencies resolve it switches
// `CrashManager` on, sets the crash reports' user id and custom keys ("sequence" comes from
// `LocalStorage::GetSequence(kAPM, 0)`), and never switches the facade off again.
class IFirebaseDelegate {
 public:
  virtual ~IFirebaseDelegate() = default;
  // Logs `name` with "val", "uid", "platform" and "deviceId"; nothing until the platform is ready.
  virtual void LogInternal(const std::string& name, const std::string& val) = 0;
};

// Social login and sharing SDK; account and sharing SDK. The shell only creates them.
class IFacebookDelegate {
 public:
  virtual ~IFacebookDelegate() = default;
};
class IQNADelegate {
 public:
  virtual ~IQNADelegate() = default;
};

// The type of the hub's `nimboDelegate` (the ad delegate); the scripts start its SDK.
class AdsDelegate {
 public:
  virtual ~AdsDelegate() = default;
};
// The type of the hub's `notificationDelegate` (local notifications).
class INotificationDelegate {
 public:
  virtual ~INotificationDelegate() = default;
};
// The customer-service delegate; the scripts start its SDK.
class IFAQDelegate {
 public:
  virtual ~IFAQDelegate() = default;
};

// The factories the platform services register. A component factory adds its component to
// `root` and returns both; a missing factory, or one returning an empty handle, means "none".
struct PlatformDelegateFactories {
  std::function<DelegateHandle<IQnDelegate>(platform::SceneObject& root)> qnDelegate;
  std::function<DelegateHandle<IThinkingDataDelegate>(platform::SceneObject& root)> thinkingDataDelegate;
  std::function<DelegateHandle<IFirebaseDelegate>(platform::SceneObject& root)> firebaseDelegate;
  std::function<DelegateHandle<IFacebookDelegate>(platform::SceneObject& root)> facebookDelegate;
  std::function<DelegateHandle<IQNADelegate>(platform::SceneObject& root)> qnaDelegate;
  std::function<DelegateHandle<INotificationDelegate>(platform::SceneObject& root)> notification;
  std::function<std::shared_ptr<AdsDelegate>()> nimboDelegate;
  std::function<std::shared_ptr<IFAQDelegate>()> faqDelegate;
};

class PlatformDelegates {
 public:
  // Replaces the registered factories (empty ones stay "none").
  static void Register(PlatformDelegateFactories factories);
  // Forgets every factory (tests, and platforms without SDKs).
  static void Reset();
  static const PlatformDelegateFactories& Factories();

  static DelegateHandle<IQnDelegate> CreateQnDelegate(platform::SceneObject& root);
  static DelegateHandle<IThinkingDataDelegate> CreateThinkingDataDelegate(platform::SceneObject& root);
  static DelegateHandle<IFirebaseDelegate> CreateFirebaseDelegate(platform::SceneObject& root);
  static DelegateHandle<IFacebookDelegate> CreateFacebookDelegate(platform::SceneObject& root);
  static DelegateHandle<IQNADelegate> CreateQNADelegate(platform::SceneObject& root);
  static DelegateHandle<INotificationDelegate> CreateNotification(platform::SceneObject& root);
  static std::shared_ptr<AdsDelegate> CreateNimboDelegate();
  static std::shared_ptr<IFAQDelegate> CreateFAQDelegate();
};

// The analytics event sink that the HTTP transport reports "http_error" to. The shipped
// sink is an empty stub: `Log` does nothing; made on first use, it keeps the hub's
// crash-reporting delegate of that moment. A platform service (or a test) may install
// another sink; `Instance` makes the stub on first use when none is installed.
class DcManager {
 public:
  virtual ~DcManager() = default;
  static DcManager& Instance();
  // Installs `sink` as the instance (null brings the stub back on next use).
  static void SetInstance(std::shared_ptr<DcManager> sink);

  virtual void Log(const std::string& eventname, const EventParameters& parameters);

  // The hub's crash-reporting delegate, kept at construction.
  DelegateHandle<IFirebaseDelegate> firebaseDelegate;
};

}  // namespace fv

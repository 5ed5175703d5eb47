/*
 * Keeps one process-wide set of delegate factories and one analytics sink. Register replaces the
 * whole set. Each Create call reads the set at that moment, runs the matching factory and returns
 * its result, or an empty one when there is no factory, so a later registration does not change a
 * delegate already handed out. The sink is separate: Reset leaves it in place.
 */
#include "app/hub/platform_delegates.h"

#include <utility>

#include "app/hub/main_application.h"

namespace fv {

namespace {
// A function-local static is built on first use, so registering from another file's static
// initialiser works too.
PlatformDelegateFactories& Registered() {
  static PlatformDelegateFactories factories;
  return factories;
}

template <class I, class F>
DelegateHandle<I> Make(const F& factory, platform::SceneObject& root) {
  // Calling an empty std::function would throw bad_function_call, so a missing factory yields an
  // empty handle instead.
  if (!factory) return {};
  return factory(root);
}

std::shared_ptr<DcManager>& DcSlot() {
  static std::shared_ptr<DcManager> sink;
  return sink;
}
}  // namespace

void PlatformDelegates::Register(PlatformDelegateFactories factories) { Registered() = std::move(factories); }
void PlatformDelegates::Reset() { Registered() = {}; }
const PlatformDelegateFactories& PlatformDelegates::Factories() { return Registered(); }

DelegateHandle<IQnDelegate> PlatformDelegates::CreateQnDelegate(platform::SceneObject& root) {
  return Make<IQnDelegate>(Registered().qnDelegate, root);
}
DelegateHandle<IThinkingDataDelegate> PlatformDelegates::CreateThinkingDataDelegate(platform::SceneObject& root) {
  return Make<IThinkingDataDelegate>(Registered().thinkingDataDelegate, root);
}
DelegateHandle<IFirebaseDelegate> PlatformDelegates::CreateFirebaseDelegate(platform::SceneObject& root) {
  return Make<IFirebaseDelegate>(Registered().firebaseDelegate, root);
}
DelegateHandle<IFacebookDelegate> PlatformDelegates::CreateFacebookDelegate(platform::SceneObject& root) {
  return Make<IFacebookDelegate>(Registered().facebookDelegate, root);
}
DelegateHandle<IQNADelegate> PlatformDelegates::CreateQNADelegate(platform::SceneObject& root) {
  return Make<IQNADelegate>(Registered().qnaDelegate, root);
}
DelegateHandle<INotificationDelegate> PlatformDelegates::CreateNotification(platform::SceneObject& root) {
  return Make<INotificationDelegate>(Registered().notification, root);
}
std::shared_ptr<AdsDelegate> PlatformDelegates::CreateNimboDelegate() {
  return Registered().nimboDelegate ? Registered().nimboDelegate() : nullptr;
}
std::shared_ptr<IFAQDelegate> PlatformDelegates::CreateFAQDelegate() {
  return Registered().faqDelegate ? Registered().faqDelegate() : nullptr;
}

DcManager& DcManager::Instance() {
  std::shared_ptr<DcManager>& slot = DcSlot();
  if (!slot) {
    slot = std::make_shared<DcManager>();
    // Copied once, when the stub is made: a stub made before the hub has this delegate keeps an
    // empty handle.
    slot->firebaseDelegate = MainApplication::firebaseDelegate;
  }
  return *slot;
}

// The previous sink dies here unless someone else shares it, so a reference from Instance must not
// be kept across this call.
void DcManager::SetInstance(std::shared_ptr<DcManager> sink) { DcSlot() = std::move(sink); }

void DcManager::Log(const std::string& eventname, const EventParameters& parameters) {
  (void)eventname;
  (void)parameters;
}

}  // namespace fv

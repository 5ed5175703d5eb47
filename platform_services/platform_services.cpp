/*
 * Brings the simulated SDKs, the outside fakes and the hub's delegates up in a fixed order, and
 * takes the SDK side down again. Start-up passes one `PlatformDelegateFactories` record through
 * the install calls and hands it to the hub once it is complete. Shut-down gathers its figures
 * around the drain, ends the SDK host and reports them in one line.
 */
#include "platform_services/platform_services.h"

#include <memory>
#include <string>

#include "app/hub/platform_delegates.h"
#include "platform/core/console.h"
#include "platform/native/java_bridge.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/firebase_delegate.h"
#include "platform_services/delegates/faq_delegate.h"
#include "platform_services/delegates/nimbo_delegate.h"
#include "platform_services/delegates/qn_delegate.h"
#include "platform_services/delegates/qna_delegate.h"
#include "platform_services/delegates/services_lua.h"
#include "platform_services/delegates/social_notification_lua.h"
#include "platform/lua/lua_env.h"
#include "platform_services/outside/outside_log.h"
#include "platform_services/outside/outside_services.h"
#include "platform_services/picture/picture_register.h"

namespace fv::services {

void RegisterPlatformServices() {
  // Printing goes on before the SDKs start, so calls made by the steps below are printed too.
  platform::JavaCallRecorder::SetPrinting(true);
  platform::SimulatedSdks::Start(platform::SimulationMode::Automatic);
  OutsideLog::SetPrinting(true);
  OutsideServices::InstallFakes(platform::SimulationMode::Automatic);
  // Every delegate is the real one; the recording stand-ins are for the shell's own tests.
  PlatformDelegateFactories factories;
  factories.qnDelegate = &AddQnDelegate;
  InstallAds(factories);
  InstallAccount(factories);
  InstallAnalyticsAndCrash(factories);
  InstallSocialAndNotifications(factories);
  InstallCustomerService(factories);
  platform::LuaBindings::Add("platform_services", &BindPlatformServices);
  RegisterPictureServices();
  // The record is moved away here, so every install call that takes `factories` has to come
  // earlier.
  PlatformDelegates::Register(std::move(factories));
  // The crash-reporting delegate installs the crash platform; the analytics sink is the silent one.
  DcManager::SetInstance(nullptr);
}

void ShutdownPlatformServices() {
  // Read before `Shutdown`, which ends the threads being counted.
  const int threads = platform::NativeSdkHost::ThreadCount();
  platform::NativeSdkHost::DrainAll();
  // Summed after the drain, so exceptions that escape from the drained work are included: 2 from
  // the host and 1 from the proxies are reported as 3.
  const int escaped = platform::NativeSdkHost::EscapedExceptions() + platform::JavaProxy::EscapedExceptions();
  platform::NativeSdkHost::Shutdown();
  // Turned off only after the host has ended, so calls made while draining still appear in the
  // record.
  platform::JavaCallRecorder::SetPrinting(false);
  OutsideLog::SetPrinting(false);
  platform::Console::Info("platform services: " + std::to_string(threads) + " SDK threads joined, " +
                          std::to_string(escaped) + " escaped exceptions");
}

}  // namespace fv::services

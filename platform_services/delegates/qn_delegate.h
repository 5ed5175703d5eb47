#pragma once
// The game's analytics delegate: a component on the engine root that initialises the maker's
// analytics SDK (BISdk, from "QNDSettings"), keeps the device info and the attribution the
// SDK reports, hands attribution changes to the scripts on the main thread, and turns the
// game's analytics calls into typed events.
//
// Attribution comes on the SDK's thread: the listener there posts a weak handle and the text
// to the main-thread dispatcher and touches nothing of the component; the posted step checks
// the handle, so a delegate destroyed meanwhile gets nothing. Device info arrives on the main
// thread (the bridge moves it through the action queue).
//
// Loading steps are timed on the SDK core's wall clock (DateUtil::SetWallClock in tests):
// "session_id" and "time" in the culture-independent "MM/dd/yyyy HH:mm:ss", "update_time"
// and "ts" rounded half to even; a clock set back gives a negative "update_time", sent as
// computed.
//
// Main thread, but the attribution listener.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/hub/platform_delegates.h"
#include "platform/core/component.h"
#include "platform_services/bi/bi_sdk.h"
#include "platform_services/common/callback_slot.h"
#include "sdk_core/util/date_util.h"

namespace fv::services {

class QnDelegate : public platform::Component, public IQnDelegate, public Quillon::SDK::BI::QnOnattributeChangedListener {
 public:
  using ScriptCallback = std::function<void(const std::string& json)>;

  QnDelegate();
  ~QnDelegate() override;

  // At creation: the SDK from its settings, then the attribution listener.
  void Awake() override;
  // The first time: ask the device info.
  void OnEnable() override;
  void OnApplicationPause(bool paused) override;

  // IQnDelegate
  float exceptThreshold() const override { return m_ExceptThreshold; }
  void SetExceptFrequency(float value) override { m_ExceptThreshold = value; }
  void set_exceptThreshold(float value) { m_ExceptThreshold = value; }
  void LogEvent(const std::string& eventName, const EventParameters& parameters, bool appsfly) override;
  void LogLoadingEvent(int step, int updateSize) override;

  void SetOnAttributeChangeLuaCallback(ScriptCallback callback) { m_LuaOnAttributeStringChanged = std::move(callback); }
  // Main thread: stores the text and calls the script callback (after the dispatcher's post).
  void onAttributionChanged(const std::string& jsonAttr) override;
  std::string GetAttributeData() { return Quillon::SDK::BI::BISdk::GetAttributeData(); }
  // Null without the flag; else only "appsflyer" on.
  static std::shared_ptr<Quillon::SDK::BI::ChannelSwitch> GetChannelSwitch(bool appsfly);
  void LogLogin(const std::string& channel, const std::string& uid, const std::string& way, int intime, int outtime,
                const EventParameters* parameters, const std::string& toplevelid, const std::string& userlevel, int coinnum,
                int diamondnum, int starnum, bool appsfly);
  void LogRegister(const std::string& channel, const std::string& uid, const EventParameters* parameters, bool appsfly);
  void LogLoadingComplete(bool success, const EventParameters* parameters, bool appsfly);
  void Logtest();
  void SetOnlineTimeParams(ValueDictionary* onlineTimeParams) { Quillon::SDK::BI::BISdk::SetOnlineTimeParams(onlineTimeParams); }
  // The last device-info JSON, null until the SDK answered.
  static std::optional<std::string> GetDeviceInfo();

  const std::string& attributeString() const { return m_AttributeString; }
  int hasPause() const { return m_HasPause; }

  // Forgets the static device info (registered with FacadeResets).
  static void ResetForTests();

 private:
  // Shared with the posted steps: null once the component is gone.
  struct Handle {
    QnDelegate* self = nullptr;
  };

  std::shared_ptr<Handle> m_Handle = std::make_shared<Handle>();
  ScriptCallback m_LuaOnAttributeStringChanged;
  std::string m_AttributeString;
  QNSDK::Plugin::DateTime m_SessionId;
  QNSDK::Plugin::DateTime m_LastTime;
  int m_HasPause = 2;
  float m_ExceptThreshold = 0;
  bool m_AskedDeviceInfo = false;
  const bool m_IsDebug = false;
};

// The registered factory's slot: adds a QnDelegate to the root.
DelegateHandle<IQnDelegate> AddQnDelegate(platform::SceneObject& root);

}  // namespace fv::services

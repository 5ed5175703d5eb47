/*
 * Turns the game's analytics calls into BISdk events and takes in what the SDK reports. Every
 * event leaves through a builder or `TrackCustomEvent`, with a channel switch that is null unless
 * the caller asked for appsflyer. Loading events depend on each other: each one reads and then
 * moves on the time of the last step and the pause mark. The device info is one static text shared
 * by all delegates, while the attribution belongs to a single delegate and reaches it through its
 * weak handle.
 */
#include "platform_services/delegates/qn_delegate.h"

#include <cmath>
#include <cstdio>

#include "app/hub/logic_context.h"
#include "engine/core/engine_system.h"
#include "engine/files/version.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/scene_object.h"
#include "platform_services/common/facade_resets.h"

namespace fv::services {
namespace {

using Quillon::SDK::BI::BISdk;
using Quillon::SDK::BI::ChannelSwitch;
using QNSDK::Plugin::DateTime;
using QNSDK::Plugin::DateTimeKind;
using QNSDK::Plugin::DateUtil;

// Both statics are made on first use, so the reset is registered once, and only in a process that
// has touched the text.
std::optional<std::string>& DeviceInfoText() {
  static std::optional<std::string> text;
  static const bool s_Reset = FacadeResets::Register("QnDelegate", [] { QnDelegate::ResetForTests(); });
  (void)s_Reset;
  return text;
}

// Milliseconds since the epoch: `LocalNow` multiplies by 1000 for microseconds, and "ts" divides
// by 1000 for seconds.
std::int64_t NowMillis() { return DateUtil::GetCurrentTimeStamp(false); }

DateTime LocalNow() { return DateTime::FromUnixMicros(NowMillis() * 1000, DateTimeKind::Utc).ToLocalTime(); }

// The one culture-independent general form, "MM/dd/yyyy HH:mm:ss".
std::string General(const DateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time.Month(), time.Day(), time.Year(), time.Hour(),
                time.Minute(), time.Second());
  return text;
}

// Half to even, as the default rounding mode does.
std::string Rounded(double seconds) { return std::to_string(static_cast<std::int64_t>(std::nearbyint(seconds))); }

}  // namespace

// The session starts at construction, and the first loading step is timed from that same moment.
// Copying `m_SessionId` into `m_LastTime` relies on the header declaring it first.
QnDelegate::QnDelegate() : m_SessionId(LocalNow()), m_LastTime(m_SessionId) { m_Handle->self = this; }

// A posted step that runs later finds either an expired handle or a null `self`, and does nothing
// in both cases.
QnDelegate::~QnDelegate() { m_Handle->self = nullptr; }

void QnDelegate::Awake() {
  // The SDK is initialised before the listener is handed to it; keep this order.
  BISdk::Init(m_IsDebug, false);
  std::weak_ptr<Handle> handle = m_Handle;
  BISdk::SetOnAttributeListener([handle](const std::optional<std::string>& json) {
    // The SDK's thread: only the handle and the text cross to the main thread.
    platform::MainThreadDispatcher::Post([handle, text = json.value_or("")] {
      const std::shared_ptr<Handle> alive = handle.lock();
      if (alive && alive->self) alive->self->onAttributionChanged(text);
    });
  });
}

void QnDelegate::OnEnable() {
  if (m_AskedDeviceInfo) return;
  m_AskedDeviceInfo = true;
  // The callback captures nothing of the delegate, so an answer that comes after its destruction
  // is still stored. Each answer replaces the last, even when it is null.
  BISdk::GetDeviceInfo([](const std::optional<std::string>& info) {
    platform::Console::Info("QnSDK received device info: " + info.value_or(""));
    DeviceInfoText() = info;
  });
}

// The argument is ignored, so pausing and resuming both set the mark. The next loading event sends
// "is_return" as 1 and puts the mark back to 2, which is what later steps send until another
// pause.
void QnDelegate::OnApplicationPause(bool) { m_HasPause = 1; }

// The listener passes a missing JSON on as empty text, and the script callback is called for that
// too. The text is stored first, so a script that reads it inside the callback sees the new value.
void QnDelegate::onAttributionChanged(const std::string& jsonAttr) {
  platform::Console::Info("QnSDK: onAttributionChanged " + jsonAttr);
  m_AttributeString = jsonAttr;
  if (m_LuaOnAttributeStringChanged) m_LuaOnAttributeStringChanged(jsonAttr);
}

std::shared_ptr<ChannelSwitch> QnDelegate::GetChannelSwitch(bool appsfly) {
  if (!appsfly) return nullptr;
  return std::make_shared<ChannelSwitch>(
      ChannelSwitch::NewBuilder().appendChannel(Quillon::SDK::BI::AnalyticsChannel::appsflyer).build());
}

void QnDelegate::LogEvent(const std::string& eventName, const EventParameters& parameters, bool appsfly) {
  // The SDK gets a raw pointer, so this local must own the switch until the call returns; the
  // typed events below do the same.
  const auto channels = GetChannelSwitch(appsfly);
  BISdk::TrackCustomEvent(eventName, eventName, &parameters, channels.get());
}

void QnDelegate::LogLoadingEvent(int step, int updateSize) {
  const DateTime now = LocalNow();
  const EngineSystem* engine = EngineSystem::Instance();
  // Loading events can be logged with no engine or no required version yet: the version then falls
  // back to the empty one and the platform to an empty string.
  const VersionPtr required = engine ? engine->RequiredVersion() : nullptr;
  EventParameters map;
  map["step"] = std::to_string(step);
  map["session_id"] = General(m_SessionId);
  map["time"] = General(now);
  // Microseconds since the previous step, as whole seconds: 2,500,000 gives "2" and 3,500,000
  // gives "4", since halves go to the even number.
  map["update_time"] = Rounded(static_cast<double>(now.unixMicros() - m_LastTime.unixMicros()) / 1e6);
  map["updateSize"] = std::to_string(updateSize);
  map["is_return"] = std::to_string(m_HasPause);
  // Both marks move on only after their old values are in the map; done earlier, "update_time"
  // would be 0 and "is_return" 2 at every step.
  m_HasPause = 2;
  m_LastTime = now;
  map["playerid"] = LogicContext::Instance()->UID();
  map["platform"] = engine ? engine->Platform() : std::string();
  map["version"] = (required ? required : Version::Empty())->ToString();
  // The clock is read again here, so "ts" can be slightly later than "time".
  map["ts"] = Rounded(static_cast<double>(NowMillis()) / 1000.0);
  map["network"] = "1";
  map["deviceId"] = platform::Application::deviceUniqueIdentifier();
  LogEvent("loading", map, false);
}

// `way` goes out as the event's type and `uid` as its user name; the two times are widened to 64
// bits for the builder.
void QnDelegate::LogLogin(const std::string& channel, const std::string& uid, const std::string& way, int intime,
                          int outtime, const EventParameters* parameters, const std::string& toplevelid,
                          const std::string& userlevel, int coinnum, int diamondnum, int starnum, bool appsfly) {
  auto builder = Quillon::SDK::BI::LoginEvent::Builder();
  builder->Type(way)
      .Channel(channel)
      .UserName(uid)
      .InTime(std::int64_t{intime})
      .OutTime(std::int64_t{outtime})
      .TopLevelId(toplevelid)
      .UserLevel(userlevel)
      .CoinNum(coinnum)
      .DiamondNum(diamondnum)
      .StarNum(starnum)
      .AddCustomParam(parameters);
  const auto channels = GetChannelSwitch(appsfly);
  builder->TrackEvent(channels.get());
}

void QnDelegate::LogRegister(const std::string& channel, const std::string& uid, const EventParameters* parameters,
                             bool appsfly) {
  auto builder = Quillon::SDK::BI::RegisterEvent::Builder();
  builder->Channel(channel).UserName(uid).AddCustomParam(parameters);
  const auto channels = GetChannelSwitch(appsfly);
  builder->TrackEvent(channels.get());
}

// A typed event apart from the "loading" steps: it neither reads nor moves their time and pause
// marks.
void QnDelegate::LogLoadingComplete(bool success, const EventParameters* parameters, bool appsfly) {
  auto builder = Quillon::SDK::BI::LoadingEvent::Builder();
  builder->IsSuccess(success).AddCustomParam(parameters);
  const auto channels = GetChannelSwitch(appsfly);
  builder->TrackEvent(channels.get());
}

// Sends a register event with fixed values and no channel switch, to exercise the string, bool,
// integer and double forms of custom parameters.
void QnDelegate::Logtest() {
  auto builder = Quillon::SDK::BI::RegisterEvent::Builder();
  // "k3" goes as the integer 9 and "k4" as the double 1.1.
  builder->Channel("channel")
      .UserName("user123")
      .AddCustomParam("k1", "v1")
      .AddCustomParam("k2", true)
      .AddCustomParam("k3", 9)
      .AddCustomParam("k4", 1.1);
  builder->TrackEvent(nullptr);
}

std::optional<std::string> QnDelegate::GetDeviceInfo() { return DeviceInfoText(); }

void QnDelegate::ResetForTests() { DeviceInfoText().reset(); }

DelegateHandle<IQnDelegate> AddQnDelegate(platform::SceneObject& root) {
  auto* delegate = root.AddComponent<QnDelegate>();
  return DelegateHandle<IQnDelegate>(delegate, delegate);
}

}  // namespace fv::services

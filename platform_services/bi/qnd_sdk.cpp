// The legacy facade's own definitions use its obsolete name.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "platform_services/bi/qnd_sdk.h"

#include <exception>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform_services/common/facade_resets.h"

namespace {

using Quillon::SDK::BI::BISdk;
namespace BI = Quillon::SDK::BI;

struct Actions {
  std::mutex lock;  // guards list
  std::vector<std::function<void(const std::string&)>> list;
};
Actions& ActionList() {
  static Actions* actions = new Actions;  // never freed: any thread may add at exit
  return *actions;
}

fv::platform::Ref<fv::platform::Component>& Instance() {
  static fv::platform::Ref<fv::platform::Component> instance;
  static const bool s_Reset = fv::services::FacadeResets::Register("QNDSdk", [] { QNDSdk::ResetForTests(); });
  (void)s_Reset;
  return instance;
}

template <class Builder>
void Track(Builder& builder, const QNDSdk::TextMap* customParams) {
  builder.AddCustomParam(customParams);
  BISdk::TrackEvent(builder.Build().get(), static_cast<const BI::ChannelSwitch*>(nullptr));
}

}  // namespace

std::string QNDSdk::JSONChannelSwitch::ToJson() const {
  fv::services::ValueDictionary map;
  for (const auto& [channel, on] : Channel) map.Set(channel, on);
  return map.ToJson();
}

QNDSdk* QNDSdk::getInstance() {
  auto& instance = Instance();
  if (instance) return static_cast<QNDSdk*>(instance.Get());
  fv::platform::SceneObject* object = fv::platform::SceneObject::Find("QNDSdk");
  if (object == nullptr) {
    object = fv::platform::SceneObject::Create("QNDSdk");
    fv::platform::SceneObject::DontDestroyOnLoad(object);
  }
  object->AddComponent<QNDSdk>();
  instance = object->GetComponent<QNDSdk>();
  return static_cast<QNDSdk*>(instance.Get());
}

void QNDSdk::init(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug) {
  getInstance();
  BISdk::Init(appId, appKey, signWay, isDebug, std::string(), false);
  s_IsInit = true;  // whatever the outcome, as this facade always did
}

void QNDSdk::initAndroid(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug) {
  fv::platform::Console::Info("initAndroid.");
  init(appId, appKey, signWay, isDebug);
}

void QNDSdk::initIos(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug) {
  init(appId, appKey, signWay, isDebug);
}

bool QNDSdk::checkAvailable() {
  if (s_IsInit) return true;
  fv::platform::Console::Info(errorMsgNotInit);
  return false;
}

std::string QNDSdk::dic2json(const TextMap* dictionary) {
  if (dictionary == nullptr) return "";
  return fv::services::OutsideLog::Json(*dictionary);
}

std::string QNDSdk::getAttributeWithChannel(AttributeChannel) { return BISdk::GetAttributeData(); }

void QNDSdk::setOnAttributeListener(std::shared_ptr<BI::QnOnattributeChangedListener> changedListener) {
  BISdk::SetOnAttributeListener([changedListener](const std::optional<std::string>& json) {
    if (changedListener) changedListener->onAttributionChanged(json.value_or(""));
  });
}

void QNDSdk::sendAttributeData(AttributeChannel, const std::string& jsonAttr) { BISdk::SendAttributeData(jsonAttr); }
void QNDSdk::setOnlineTimeParams(fv::services::ValueDictionary* params) { BISdk::SetOnlineTimeParams(params); }
void QNDSdk::getDeviceInfo(BI::TextCallback callback) { BISdk::GetDeviceInfo(std::move(callback)); }
void QNDSdk::setUserIsAgreePrivatePolicy(bool isAgree) { BISdk::SetUserIsAgreePrivatePolicy(isAgree); }
bool QNDSdk::isUserAgreePrivatePolicy() { return BISdk::IsUserAgreePrivatePolicy(); }

void QNDSdk::trackCCPA(bool isAgree, const TextMap* customParams) { BISdk::TrackCCPAEvent(isAgree, customParams, nullptr); }

void QNDSdk::trackAd(const std::string& type, const std::string& adtype, const std::string& entryid, const std::string& adid,
                     const std::string& adplatform, const std::string& positionid, const std::string& levelid,
                     const std::string& userlevel, const std::string& toplevelid, int coinnum, int diamondnum, int starnum,
                     const TextMap* customParams) {
  auto b = BI::AdEvent::Builder();
  b->Type(type).AdType(adtype).EntryID(entryid).AdID(adid).AdPlatform(adplatform).PositionID(positionid).LevelID(levelid)
      .UserLevel(userlevel).TopLevelID(toplevelid).CoinNum(coinnum).DiamondNum(diamondnum).StarNum(starnum);
  Track(*b, customParams);
}

void QNDSdk::trackLevel(const std::string& type, const std::string& levelid, const std::string& userlevel,
                        const std::string& activityid, int playtimes, const std::string& leveltype, const std::string& result,
                        const std::string& source, const std::string& abtest, int usepropcont, const std::string& toplevelid,
                        int coinnum, int diamondnum, int starnum, const TextMap* customParams) {
  auto b = BI::LevelEvent::Builder();
  b->Type(type).LevelID(levelid).UserLevel(userlevel).ActivityID(activityid).PlayTimes(playtimes).LevelType(leveltype)
      .Result(result).Source(source).ABTest(abtest).UsePropCount(usepropcont).TopLevelId(toplevelid).CoinNum(coinnum)
      .DiamondNum(diamondnum).StarNum(starnum);
  Track(*b, customParams);
}

void QNDSdk::trackProduct(const std::string& type, const std::string& proptype, const std::string& propid,
                          const std::string& propname, int propnum, int propnewnum, const std::string& scene,
                          const std::string& levelid, const std::string& userlevel, const std::string& uniqueid,
                          const std::string& source, const std::string& abtest, const std::string& toplevelid,
                          const std::string& inlevel, const TextMap* customParams) {
  auto b = BI::ProductEvent::Builder();
  b->Type(type).PropType(proptype).PropID(propid).PropName(propname).PropNum(propnum).PropNewNum(propnewnum).Scene(scene)
      .LevelID(levelid).UserLevel(userlevel).UniqueID(uniqueid).Source(source).ABTest(abtest).TopLevelID(toplevelid)
      .InLevel(inlevel);
  Track(*b, customParams);
}

void QNDSdk::trackEventLoading(bool isSuccess, const TextMap* customParams) {
  auto b = BI::LoadingEvent::Builder();
  b->IsSuccess(isSuccess);
  Track(*b, customParams);
}

void QNDSdk::logEventLogin(const std::string& type, const std::string& channel, const std::string& name, std::int64_t intime,
                           std::int64_t outtime, const std::string& toplevelid, const std::string& userlevel, int coinnum,
                           int diamondnum, int starnum, const TextMap* customParams) {
  auto b = BI::LoginEvent::Builder();
  b->Type(type).Channel(channel).UserName(name).InTime(intime).OutTime(outtime).TopLevelId(toplevelid).UserLevel(userlevel)
      .CoinNum(coinnum).DiamondNum(diamondnum).StarNum(starnum);
  Track(*b, customParams);
}

void QNDSdk::logEventRegist(const std::string& registChannel, const std::string& name, const TextMap* customParams) {
  auto b = BI::RegisterEvent::Builder();
  b->Channel(registChannel).UserName(name);
  Track(*b, customParams);
}

void QNDSdk::logEventCompletedTutorial(const std::string& type, const std::string& state, const std::string& channel,
                                       const std::string& levelid, const std::string& userlevel, const std::string& abtest,
                                       int length, const std::string& userfrom, const TextMap* customParams) {
  auto b = BI::TutorialEvent::Builder();
  b->Type(type).State(state).Channel(channel).LevelId(levelid).UserLevel(userlevel).ABTest(abtest).Times(length)
      .UserFrom(userfrom);
  Track(*b, customParams);
}

void QNDSdk::logCustomEvent(const std::string& eventName, const std::string& eventId, const TextMap* customParams) {
  BISdk::TrackCustomEvent(eventId, eventName, customParams, nullptr);
}

void QNDSdk::logAppsFlyerCustomEvent(const std::string& eventName, const TextMap* customParams) {
  auto b = BI::CustomEvent::Builder();
  b->SetEventName(eventName).AddCustomParam(customParams);
  JSONChannelSwitch channels;
  channels.Channel = {{"bi", false}, {"corvinaAnalytics", false}, {"appsflyer", true}, {"sensors", false}};
  BISdk::TrackEvent(b->Build().get(), &channels);
}

void QNDSdk::AddAction(std::function<void(const std::string&)> action) {
  Actions& actions = ActionList();
  std::lock_guard<std::mutex> guard(actions.lock);
  actions.list.push_back(std::move(action));
}

void QNDSdk::Update() {
  std::vector<std::function<void(const std::string&)>> due;
  {
    Actions& actions = ActionList();
    std::lock_guard<std::mutex> guard(actions.lock);
    due.swap(actions.list);
  }
  if (due.empty()) return;
  const std::string now = fv::services::BoxedValue(static_cast<float>(fv::platform::Time::time())).ToJson();
  for (const auto& action : due) {
    try {
      if (action) action(now);
    } catch (const std::exception& e) {
      fv::platform::Console::Error(std::string("action list in update: ") + e.what());
    } catch (...) {
      fv::platform::Console::Error("action list in update: unknown exception");
    }
  }
}

void QNDSdk::ResetForTests() {
  Instance() = {};
  s_IsInit = false;
  Actions& actions = ActionList();
  std::lock_guard<std::mutex> guard(actions.lock);
  actions.list.clear();
}

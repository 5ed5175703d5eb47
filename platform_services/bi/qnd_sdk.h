#pragma once
// The older interface of the maker's analytics SDK, kept for code written against it: each
// old call mapped onto BISdk and the typed events. Obsolete; the game does not call it.
//
// The per-frame action list is taken out under its lock and run outside it, so an entry that
// adds another (it then waits for the next frame) neither deadlocks nor is lost.
//
// Main thread, but `actionlist` (any thread, under its lock).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform_services/bi/bi_sdk.h"
#include "platform_services/outside/outside_log.h"

class [[deprecated("QNDSdk is obsoleted, please use BISdk instead.")]] QNDSdk : public fv::platform::Component {
 public:
  using TextMap = fv::services::TextMap;

  static constexpr std::string_view errorMsgEditor = "QNDSdk: SDK can not be used in Editor.";
  static constexpr std::string_view errorMsgStart = "QNDSdk: SDK not started. Start it manually using the 'start' method.";
  static constexpr std::string_view errorMsgPlatform = "QNDSdk: SDK can only be used in Android, iOS .";
  static constexpr std::string_view errorMsgNotInit = "QNDSdk: SDK not init .";
  static std::string_view sdkVer() { return "6.1.0"; }

  enum class AttributeChannel { AppsFlyer = 0, Adjust = 1 };

  class JSONChannelSwitch : public Quillon::SDK::BI::ChannelSwitch {
   public:
    // Text to flag, in insertion order.
    std::vector<std::pair<std::string, bool>> Channel;
    std::string ToJson() const override;
  };

  static QNDSdk* getInstance();
  static void init(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug);
  static void initAndroid(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug);
  static void initIos(const std::string& appId, const std::string& appKey, const std::string& signWay, bool isDebug);
  static bool IsEditor() { return false; }
  static bool checkAvailable();
  static std::string dic2json(const TextMap* dictionary);

  std::string getAttributeWithChannel(AttributeChannel channel);
  void setOnAttributeListener(std::shared_ptr<Quillon::SDK::BI::QnOnattributeChangedListener> changedListener);
  void sendAttributeData(AttributeChannel channel, const std::string& jsonAttr);
  void setOnlineTimeParams(fv::services::ValueDictionary* onlineTimeParams);
  void getDeviceInfo(Quillon::SDK::BI::TextCallback deviceInfoCallback);
  void setUserIsAgreePrivatePolicy(bool isAgree);
  bool isUserAgreePrivatePolicy();

  void trackCCPA(bool isAgree, const TextMap* customParams);
  void trackAd(const std::string& type, const std::string& adtype, const std::string& entryid, const std::string& adid,
               const std::string& adplatform, const std::string& positionid, const std::string& levelid,
               const std::string& userlevel, const std::string& toplevelid, int coinnum, int diamondnum, int starnum,
               const TextMap* customParams);
  void trackLevel(const std::string& type, const std::string& levelid, const std::string& userlevel,
                  const std::string& activityid, int playtimes, const std::string& leveltype, const std::string& result,
                  const std::string& source, const std::string& abtest, int usepropcont, const std::string& toplevelid,
                  int coinnum, int diamondnum, int starnum, const TextMap* customParams);
  void trackProduct(const std::string& type, const std::string& proptype, const std::string& propid,
                    const std::string& propname, int propnum, int propnewnum, const std::string& scene,
                    const std::string& levelid, const std::string& userlevel, const std::string& uniqueid,
                    const std::string& source, const std::string& abtest, const std::string& toplevelid,
                    const std::string& inlevel, const TextMap* customParams);
  void trackEventLoading(bool isSuccess, const TextMap* customParams);
  void logEventLogin(const std::string& type, const std::string& channel, const std::string& name, std::int64_t intime,
                     std::int64_t outtime, const std::string& toplevelid, const std::string& userlevel, int coinnum,
                     int diamondnum, int starnum, const TextMap* customParams);
  void logEventRegist(const std::string& registChannel, const std::string& name, const TextMap* customParams);
  void logEventCompletedTutorial(const std::string& type, const std::string& state, const std::string& channel,
                                 const std::string& levelid, const std::string& userlevel, const std::string& abtest,
                                 int length, const std::string& userfrom, const TextMap* customParams);
  void logCustomEvent(const std::string& eventName, const std::string& eventId, const TextMap* customParams);
  void logAppsFlyerCustomEvent(const std::string& eventName, const TextMap* customParams);

  // The per-frame drain of `actionlist`.
  void Update() override;

  // Callbacks run each frame with the game time in seconds as text; nothing here adds any.
  static void AddAction(std::function<void(const std::string&)> action);
  static bool isInit() { return s_IsInit; }

  static void ResetForTests();

 private:
  static inline bool s_IsInit = false;
};

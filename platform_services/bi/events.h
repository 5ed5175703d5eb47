/*
 * Gives each analytics event a typed class that turns into an action name and one JSON object. A
 * caller starts from the event's static Builder(), chains setters and calls Build(); the result
 * can then be passed on as a plain QNEvent. Much of the wiring is by text: a field stands in its
 * event class, in kFieldNames, in JsonMembersOf and, except for Params, as a setter with a Bind
 * line in the builder. Change these places together, because a wrong string still compiles.
 */
#pragma once
// The event classes of the maker's analytics SDK (qn_event.h): per class its action name,
// its fields in declaration order with their JSON keys (the lower-case field name, but "id"
// and "name" where noted), and its builder with one setter field per event field.
//
//   LoginEvent::Builder()->InTime(1700000000).Channel("guest").Build()->ToJson()
//     == R"({"intime":1700000000,"channel":"guest"})"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform_services/bi/qn_event.h"

namespace Quillon::SDK::BI {
// Declared ahead because the event names its builder as a template argument, while the builder is
// defined further down and takes the event as an argument of its own. Each event below breaks the
// cycle in the same way.
class ActivityEventBuilder;
class ActivityEvent : public QNAEvent<ActivityEvent, ActivityEventBuilder> {
 public:
  using EventBuilder = ActivityEventBuilder;
  // A compile-time constant, so the action name can be read without an event object; GetEventClass
  // gives the same text when only an object is at hand.
  static constexpr std::string_view kEventClass = "TrackActivity";
  // Makes a new string on each call, so the result stays valid after the event is gone. Being an
  // override, it answers with the concrete action name even through a QNEvent pointer.
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // Optional, so that a field never set differs from one set to "" or 0. Unset fields are left out
  // of the JSON, as the login example above shows with its two keys.
  std::optional<std::string> ActivityProgressID;
  std::optional<std::string> ActivityType;
  std::optional<std::string> RewardID;
  std::optional<std::string> ActivityID;
  std::optional<std::string> TopLevelID;
  // 64 bits leave room for values past 2147483647, such as a time of 1700000000000 in
  // milliseconds. The type fixes no unit, and nothing here checks that EndTime follows StartTime.
  std::optional<std::int64_t> StartTime;
  std::optional<std::int64_t> EndTime;
  // A number here, but text in the ad, level, login, product and tutorial events: level 12 is
  // written as 12 by this event and as "12" by those.
  std::optional<int> UserLevel;
  // Has three states: true, false and not set.
  std::optional<bool> IsFirstActivity;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"ActivityProgressID", "ActivityType", "RewardID", "ActivityID", "TopLevelID", "StartTime", "EndTime", "UserLevel", "IsFirstActivity", "Params"};
};

// The type_identity argument carries only a type, so the right overload can be picked without
// creating an event. Argument-dependent lookup finds the function through the event's namespace,
// so keep it in the same namespace as the class.
constexpr auto JsonMembersOf(std::type_identity<ActivityEvent>) {
  // The order of entries is the order of keys in the JSON, so an entry put in the middle moves the
  // later keys back. Params is named through QNEvent because this class inherits it and does not
  // declare it.
  return fv::platform::JsonMembers(
      fv::platform::JsonField("activityprogressid", &ActivityEvent::ActivityProgressID),
      fv::platform::JsonField("activitytype", &ActivityEvent::ActivityType),
      fv::platform::JsonField("rewardid", &ActivityEvent::RewardID),
      fv::platform::JsonField("activityid", &ActivityEvent::ActivityID),
      fv::platform::JsonField("toplevelid", &ActivityEvent::TopLevelID),
      fv::platform::JsonField("starttime", &ActivityEvent::StartTime),
      fv::platform::JsonField("endtime", &ActivityEvent::EndTime),
      fv::platform::JsonField("userlevel", &ActivityEvent::UserLevel),
      fv::platform::JsonField("isfirstactivity", &ActivityEvent::IsFirstActivity),
      fv::platform::JsonField("params", &QNEvent::Params));
}

// The setters are data members that are called like functions, and each call can be followed by
// the next, as in ActivityID("a1").UserLevel(3).Build().
class ActivityEventBuilder : public QNAEventBuilder<ActivityEvent, ActivityEventBuilder> {
 public:
  // The value type of a setter matches the type inside the event's optional. When a field's type
  // changes, change it in both classes.
  Setter<std::string> ActivityProgressID;
  Setter<std::string> ActivityType;
  Setter<std::string> RewardID;
  Setter<std::string> ActivityID;
  Setter<std::string> TopLevelID;
  Setter<std::int64_t> StartTime;
  Setter<std::int64_t> EndTime;
  Setter<int> UserLevel;
  Setter<bool> IsFirstActivity;

  // Ties each setter to a text name. Renaming a member does not touch its string, so both need
  // editing. The method is not virtual, so it has to be reached through the concrete builder type.
  void BindSetters() {
    Bind(ActivityProgressID, "ActivityProgressID");
    Bind(ActivityType, "ActivityType");
    Bind(RewardID, "RewardID");
    Bind(ActivityID, "ActivityID");
    Bind(TopLevelID, "TopLevelID");
    Bind(StartTime, "StartTime");
    Bind(EndTime, "EndTime");
    Bind(UserLevel, "UserLevel");
    Bind(IsFirstActivity, "IsFirstActivity");
  }
};

class AdEventBuilder;
// Nine text fields are followed by three int counts, and the JSON keeps that order.
class AdEvent : public QNAEvent<AdEvent, AdEventBuilder> {
 public:
  using EventBuilder = AdEventBuilder;
  static constexpr std::string_view kEventClass = "TrackAd";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  std::optional<std::string> EntryID;
  std::optional<std::string> PositionID;
  std::optional<std::string> AdPlatform;
  // AdType and Type are separate fields with the keys adtype and type; setting one does not fill
  // the other.
  std::optional<std::string> AdType;
  std::optional<std::string> LevelID;
  std::optional<std::string> UserLevel;
  std::optional<std::string> Type;
  std::optional<std::string> TopLevelID;
  std::optional<std::string> AdID;
  std::optional<int> CoinNum;
  std::optional<int> StarNum;
  std::optional<int> DiamondNum;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"EntryID", "PositionID", "AdPlatform", "AdType", "LevelID", "UserLevel", "Type", "TopLevelID", "AdID", "CoinNum", "StarNum", "DiamondNum", "Params"};
};

// With only EntryID "e1" and CoinNum 5 set, the result is {"entryid":"e1","coinnum":5}; the keys
// between them are simply missing.
constexpr auto JsonMembersOf(std::type_identity<AdEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("entryid", &AdEvent::EntryID),
      fv::platform::JsonField("positionid", &AdEvent::PositionID),
      fv::platform::JsonField("adplatform", &AdEvent::AdPlatform),
      fv::platform::JsonField("adtype", &AdEvent::AdType),
      fv::platform::JsonField("levelid", &AdEvent::LevelID),
      fv::platform::JsonField("userlevel", &AdEvent::UserLevel),
      fv::platform::JsonField("type", &AdEvent::Type),
      fv::platform::JsonField("toplevelid", &AdEvent::TopLevelID),
      fv::platform::JsonField("adid", &AdEvent::AdID),
      fv::platform::JsonField("coinnum", &AdEvent::CoinNum),
      fv::platform::JsonField("starnum", &AdEvent::StarNum),
      fv::platform::JsonField("diamondnum", &AdEvent::DiamondNum),
      fv::platform::JsonField("params", &QNEvent::Params));
}

// The order of setter calls does not matter for the output: CoinNum(5) called before EntryID("e1")
// still gives entryid first, since JsonMembersOf decides the key order.
class AdEventBuilder : public QNAEventBuilder<AdEvent, AdEventBuilder> {
 public:
  Setter<std::string> EntryID;
  Setter<std::string> PositionID;
  Setter<std::string> AdPlatform;
  Setter<std::string> AdType;
  Setter<std::string> LevelID;
  Setter<std::string> UserLevel;
  Setter<std::string> Type;
  Setter<std::string> TopLevelID;
  Setter<std::string> AdID;
  Setter<int> CoinNum;
  Setter<int> StarNum;
  Setter<int> DiamondNum;

  // Many of these setters share one type, so a line that pairs AdType with "Type" would compile.
  // Check each pair when copying lines.
  void BindSetters() {
    Bind(EntryID, "EntryID");
    Bind(PositionID, "PositionID");
    Bind(AdPlatform, "AdPlatform");
    Bind(AdType, "AdType");
    Bind(LevelID, "LevelID");
    Bind(UserLevel, "UserLevel");
    Bind(Type, "Type");
    Bind(TopLevelID, "TopLevelID");
    Bind(AdID, "AdID");
    Bind(CoinNum, "CoinNum");
    Bind(StarNum, "StarNum");
    Bind(DiamondNum, "DiamondNum");
  }
};

class CCPAEventBuilder;
// The one event here whose own field is not optional. If the builder's setter is never called, the
// event still reports isagree as false, so a consent has to be set explicitly.
class CCPAEvent : public QNAEvent<CCPAEvent, CCPAEventBuilder> {
 public:
  using EventBuilder = CCPAEventBuilder;
  static constexpr std::string_view kEventClass = "TrackCCPA";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // A plain bool has no unset state, so a user who was never asked looks the same as one who
  // refused. Without Params the whole object is {"isagree":false}.
  bool IsAgree = false;  // always present

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"IsAgree", "Params"};
};

constexpr auto JsonMembersOf(std::type_identity<CCPAEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("isagree", &CCPAEvent::IsAgree),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class CCPAEventBuilder : public QNAEventBuilder<CCPAEvent, CCPAEventBuilder> {
 public:
  // The setter carries a Set prefix that the field lacks: callers write SetIsAgree(true), the
  // event holds IsAgree and the JSON key is isagree.
  Setter<bool> SetIsAgree;

  // The bound text is the setter's own name, prefix included, and so differs from the "IsAgree" in
  // kFieldNames. Keep that in mind when renaming either one.
  void BindSetters() {
    Bind(SetIsAgree, "SetIsAgree");
  }
};

class CustomEventBuilder;
// For events that have no class of their own. The caller gives an id and a name, and further
// details have to go into Params, as there are no other fields.
class CustomEvent : public QNAEvent<CustomEvent, CustomEventBuilder> {
 public:
  using EventBuilder = CustomEventBuilder;
  // The only action name here without the Track prefix. Every custom event shares it, so it is
  // EventID and EventName that tell one from another.
  static constexpr std::string_view kEventClass = "CustomEvent";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // Nothing in this class requires either field, so an event built without an id has no id key at
  // all.
  std::optional<std::string> EventID;
  std::optional<std::string> EventName;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"EventID", "EventName", "Params"};
};

// The keys are shorter than the field names: SetEventID("e7") with SetEventName("open") gives
// {"id":"e7","name":"open"}, not eventid and eventname.
constexpr auto JsonMembersOf(std::type_identity<CustomEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("id", &CustomEvent::EventID),
      fv::platform::JsonField("name", &CustomEvent::EventName),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class CustomEventBuilder : public QNAEventBuilder<CustomEvent, CustomEventBuilder> {
 public:
  // Prefixed with Set, as in the CCPA builder; the setters of the other builders are called by the
  // bare field name.
  Setter<std::string> SetEventID;
  Setter<std::string> SetEventName;

  void BindSetters() {
    Bind(SetEventID, "SetEventID");
    Bind(SetEventName, "SetEventName");
  }
};

class LevelEventBuilder;
// Five int counts come first and nine text fields after them, so in the JSON the numbers stand
// ahead of the level they belong to.
class LevelEvent : public QNAEvent<LevelEvent, LevelEventBuilder> {
 public:
  using EventBuilder = LevelEventBuilder;
  static constexpr std::string_view kEventClass = "TrackLevel";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // The order here is coin, diamond, star; the ad event has coin, star, diamond and the login
  // event star, coin, diamond. Setters are called by name, so the difference shows only in the
  // order of JSON keys.
  std::optional<int> CoinNum;
  std::optional<int> DiamondNum;
  std::optional<int> StarNum;
  std::optional<int> UsePropCount;
  std::optional<int> PlayTimes;
  std::optional<std::string> Source;
  std::optional<std::string> Type;
  // Free text: no set of permitted results is fixed here, so callers have to agree on the words
  // they use.
  std::optional<std::string> Result;
  std::optional<std::string> LevelType;
  std::optional<std::string> UserLevel;
  std::optional<std::string> LevelID;
  std::optional<std::string> ActivityID;
  // Spelled TopLevelId, as in the login event, where the activity, ad, product and reward events
  // have TopLevelID. The JSON key is toplevelid in all of them, but code that moves between events
  // must use the right spelling.
  std::optional<std::string> TopLevelId;
  std::optional<std::string> ABTest;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"CoinNum", "DiamondNum", "StarNum", "UsePropCount", "PlayTimes", "Source", "Type", "Result", "LevelType", "UserLevel", "LevelID", "ActivityID", "TopLevelId", "ABTest", "Params"};
};

// LevelID("3") and PlayTimes(2) give {"playtimes":2,"levelid":"3"}: the count is a bare number and
// the id a quoted string, even when it holds only digits.
constexpr auto JsonMembersOf(std::type_identity<LevelEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("coinnum", &LevelEvent::CoinNum),
      fv::platform::JsonField("diamondnum", &LevelEvent::DiamondNum),
      fv::platform::JsonField("starnum", &LevelEvent::StarNum),
      fv::platform::JsonField("usepropcount", &LevelEvent::UsePropCount),
      fv::platform::JsonField("playtimes", &LevelEvent::PlayTimes),
      fv::platform::JsonField("source", &LevelEvent::Source),
      fv::platform::JsonField("type", &LevelEvent::Type),
      fv::platform::JsonField("result", &LevelEvent::Result),
      fv::platform::JsonField("leveltype", &LevelEvent::LevelType),
      fv::platform::JsonField("userlevel", &LevelEvent::UserLevel),
      fv::platform::JsonField("levelid", &LevelEvent::LevelID),
      fv::platform::JsonField("activityid", &LevelEvent::ActivityID),
      fv::platform::JsonField("toplevelid", &LevelEvent::TopLevelId),
      fv::platform::JsonField("abtest", &LevelEvent::ABTest),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class LevelEventBuilder : public QNAEventBuilder<LevelEvent, LevelEventBuilder> {
 public:
  Setter<int> CoinNum;
  Setter<int> DiamondNum;
  Setter<int> StarNum;
  Setter<int> UsePropCount;
  Setter<int> PlayTimes;
  Setter<std::string> Source;
  Setter<std::string> Type;
  Setter<std::string> Result;
  Setter<std::string> LevelType;
  Setter<std::string> UserLevel;
  Setter<std::string> LevelID;
  Setter<std::string> ActivityID;
  Setter<std::string> TopLevelId;
  Setter<std::string> ABTest;

  // Fourteen setters and fourteen lines, in the order of declaration. Keeping that order makes a
  // forgotten line easy to spot when a field is added.
  void BindSetters() {
    Bind(CoinNum, "CoinNum");
    Bind(DiamondNum, "DiamondNum");
    Bind(StarNum, "StarNum");
    Bind(UsePropCount, "UsePropCount");
    Bind(PlayTimes, "PlayTimes");
    Bind(Source, "Source");
    Bind(Type, "Type");
    Bind(Result, "Result");
    Bind(LevelType, "LevelType");
    Bind(UserLevel, "UserLevel");
    Bind(LevelID, "LevelID");
    Bind(ActivityID, "ActivityID");
    Bind(TopLevelId, "TopLevelId");
    Bind(ABTest, "ABTest");
  }
};

class LoadingEventBuilder;
// Each event describes one step on its own; the class keeps no link to earlier steps, so SessionId
// is the field by which a caller can group them.
class LoadingEvent : public QNAEvent<LoadingEvent, LoadingEventBuilder> {
 public:
  using EventBuilder = LoadingEventBuilder;
  static constexpr std::string_view kEventClass = "TrackLoading";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // A number, while SessionId is text. A StepId of 0 is a real value and not the same as leaving
  // the step unset.
  std::optional<int> StepId;
  std::optional<std::string> SessionId;
  // Wider than the int counts around it. Nothing here measures the time, so the caller supplies
  // the finished value in the unit it has chosen.
  std::optional<std::int64_t> LoadingTime;
  std::optional<bool> IsSuccess;
  std::optional<int> UpdateTimes;
  // An int, which is 32 bits on Android, so the largest value is 2147483647. The unit is not fixed
  // here; counted in bytes, that is just under 2 GiB.
  std::optional<int> UpdateSize;
  // Text, unlike the bool IsSuccess. In the JSON, IsSuccess(true) becomes a bare true, whereas a
  // value given here is quoted.
  std::optional<std::string> IsReturn;
  std::optional<std::string> NetWork;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"StepId", "SessionId", "LoadingTime", "IsSuccess", "UpdateTimes", "UpdateSize", "IsReturn", "NetWork", "Params"};
};

// Keys are all lower case, so the inner capital of NetWork disappears and the key reads network.
constexpr auto JsonMembersOf(std::type_identity<LoadingEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("stepid", &LoadingEvent::StepId),
      fv::platform::JsonField("sessionid", &LoadingEvent::SessionId),
      fv::platform::JsonField("loadingtime", &LoadingEvent::LoadingTime),
      fv::platform::JsonField("issuccess", &LoadingEvent::IsSuccess),
      fv::platform::JsonField("updatetimes", &LoadingEvent::UpdateTimes),
      fv::platform::JsonField("updatesize", &LoadingEvent::UpdateSize),
      fv::platform::JsonField("isreturn", &LoadingEvent::IsReturn),
      fv::platform::JsonField("network", &LoadingEvent::NetWork),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class LoadingEventBuilder : public QNAEventBuilder<LoadingEvent, LoadingEventBuilder> {
 public:
  Setter<int> StepId;
  Setter<std::string> SessionId;
  Setter<std::int64_t> LoadingTime;
  Setter<bool> IsSuccess;
  Setter<int> UpdateTimes;
  Setter<int> UpdateSize;
  Setter<std::string> IsReturn;
  Setter<std::string> NetWork;

  // The strings repeat the member spelling exactly, including StepId and NetWork; they are not the
  // lower-case JSON keys.
  void BindSetters() {
    Bind(StepId, "StepId");
    Bind(SessionId, "SessionId");
    Bind(LoadingTime, "LoadingTime");
    Bind(IsSuccess, "IsSuccess");
    Bind(UpdateTimes, "UpdateTimes");
    Bind(UpdateSize, "UpdateSize");
    Bind(IsReturn, "IsReturn");
    Bind(NetWork, "NetWork");
  }
};

class LoginEventBuilder;
class LoginEvent : public QNAEvent<LoginEvent, LoginEventBuilder> {
 public:
  using EventBuilder = LoginEventBuilder;
  static constexpr std::string_view kEventClass = "TrackLogin";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // InTime and OutTime are set independently, so an event may carry just one of them, as the
  // example at the top does. No duration is worked out from the pair.
  std::optional<std::int64_t> InTime;
  std::optional<std::int64_t> OutTime;
  // Leaves under the key name, not username; the register event treats its UserName in the same
  // way.
  std::optional<std::string> UserName;
  std::optional<std::string> Channel;
  std::optional<std::string> Type;
  std::optional<int> StarNum;
  std::optional<int> CoinNum;
  std::optional<int> DiamondNum;
  std::optional<std::string> UserLevel;
  std::optional<std::string> TopLevelId;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"InTime", "OutTime", "UserName", "Channel", "Type", "StarNum", "CoinNum", "DiamondNum", "UserLevel", "TopLevelId", "Params"};
};

// UserName("u"), Type("t") and StarNum(0) give name, type and starnum in that order, whatever the
// order of the calls.
constexpr auto JsonMembersOf(std::type_identity<LoginEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("intime", &LoginEvent::InTime),
      fv::platform::JsonField("outtime", &LoginEvent::OutTime),
      fv::platform::JsonField("name", &LoginEvent::UserName),
      fv::platform::JsonField("channel", &LoginEvent::Channel),
      fv::platform::JsonField("type", &LoginEvent::Type),
      fv::platform::JsonField("starnum", &LoginEvent::StarNum),
      fv::platform::JsonField("coinnum", &LoginEvent::CoinNum),
      fv::platform::JsonField("diamondnum", &LoginEvent::DiamondNum),
      fv::platform::JsonField("userlevel", &LoginEvent::UserLevel),
      fv::platform::JsonField("toplevelid", &LoginEvent::TopLevelId),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class LoginEventBuilder : public QNAEventBuilder<LoginEvent, LoginEventBuilder> {
 public:
  // Takes a 64-bit value like the event field. A setter declared as int would cut the range to
  // 2147483647 before the value reached the event.
  Setter<std::int64_t> InTime;
  Setter<std::int64_t> OutTime;
  Setter<std::string> UserName;
  Setter<std::string> Channel;
  Setter<std::string> Type;
  Setter<int> StarNum;
  Setter<int> CoinNum;
  Setter<int> DiamondNum;
  Setter<std::string> UserLevel;
  Setter<std::string> TopLevelId;

  // UserName is bound under its member name even though its JSON key is name; the renaming happens
  // only in JsonMembersOf.
  void BindSetters() {
    Bind(InTime, "InTime");
    Bind(OutTime, "OutTime");
    Bind(UserName, "UserName");
    Bind(Channel, "Channel");
    Bind(Type, "Type");
    Bind(StarNum, "StarNum");
    Bind(CoinNum, "CoinNum");
    Bind(DiamondNum, "DiamondNum");
    Bind(UserLevel, "UserLevel");
    Bind(TopLevelId, "TopLevelId");
  }
};

class ProductEventBuilder;
// The widest event here: sixteen text fields, two int counts and two 64-bit times. It describes a
// change to an item, and which of the fields apply is left to the caller.
class ProductEvent : public QNAEvent<ProductEvent, ProductEventBuilder> {
 public:
  using EventBuilder = ProductEventBuilder;
  static constexpr std::string_view kEventClass = "TrackProduct";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  // InLevel, UserLevel, PropLevel and LevelID are four separate text fields with keys of their
  // own. None is derived from another, so set each one that is meant.
  std::optional<std::string> InLevel;
  std::optional<std::string> UserLevel;
  // Not to be confused with PropSource further down; the keys are source and propsource, and both
  // may be present in one event.
  std::optional<std::string> Source;
  std::optional<std::string> PropLevel;
  std::optional<std::string> PropName;
  std::optional<std::string> UniqueID;
  std::optional<std::string> ItemID;
  std::optional<std::string> ChangeEvent;
  std::optional<std::string> TopLevelID;
  std::optional<std::string> PropID;
  std::optional<std::string> Type;
  std::optional<std::string> LevelID;
  std::optional<std::string> PropSource;
  std::optional<std::string> PropType;
  std::optional<std::string> ABTest;
  std::optional<std::string> Scene;
  // PropNum and PropNewNum are independent: neither is calculated from the other, and nothing
  // checks that they fit together.
  std::optional<int> PropNum;
  std::optional<int> PropNewNum;
  std::optional<std::int64_t> PropStartTime;
  std::optional<std::int64_t> PropEndTime;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"InLevel", "UserLevel", "Source", "PropLevel", "PropName", "UniqueID", "ItemID", "ChangeEvent", "TopLevelID", "PropID", "Type", "LevelID", "PropSource", "PropType", "ABTest", "Scene", "PropNum", "PropNewNum", "PropStartTime", "PropEndTime", "Params"};
};

// PropNum(3) and PropID("p1") give {"propid":"p1","propnum":3}, because the text fields are listed
// before the numbers.
constexpr auto JsonMembersOf(std::type_identity<ProductEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("inlevel", &ProductEvent::InLevel),
      fv::platform::JsonField("userlevel", &ProductEvent::UserLevel),
      fv::platform::JsonField("source", &ProductEvent::Source),
      fv::platform::JsonField("proplevel", &ProductEvent::PropLevel),
      fv::platform::JsonField("propname", &ProductEvent::PropName),
      fv::platform::JsonField("uniqueid", &ProductEvent::UniqueID),
      fv::platform::JsonField("itemid", &ProductEvent::ItemID),
      fv::platform::JsonField("changeevent", &ProductEvent::ChangeEvent),
      fv::platform::JsonField("toplevelid", &ProductEvent::TopLevelID),
      fv::platform::JsonField("propid", &ProductEvent::PropID),
      fv::platform::JsonField("type", &ProductEvent::Type),
      fv::platform::JsonField("levelid", &ProductEvent::LevelID),
      fv::platform::JsonField("propsource", &ProductEvent::PropSource),
      fv::platform::JsonField("proptype", &ProductEvent::PropType),
      fv::platform::JsonField("abtest", &ProductEvent::ABTest),
      fv::platform::JsonField("scene", &ProductEvent::Scene),
      fv::platform::JsonField("propnum", &ProductEvent::PropNum),
      fv::platform::JsonField("propnewnum", &ProductEvent::PropNewNum),
      fv::platform::JsonField("propstarttime", &ProductEvent::PropStartTime),
      fv::platform::JsonField("propendtime", &ProductEvent::PropEndTime),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class ProductEventBuilder : public QNAEventBuilder<ProductEvent, ProductEventBuilder> {
 public:
  Setter<std::string> InLevel;
  Setter<std::string> UserLevel;
  Setter<std::string> Source;
  Setter<std::string> PropLevel;
  Setter<std::string> PropName;
  Setter<std::string> UniqueID;
  Setter<std::string> ItemID;
  Setter<std::string> ChangeEvent;
  Setter<std::string> TopLevelID;
  Setter<std::string> PropID;
  Setter<std::string> Type;
  Setter<std::string> LevelID;
  Setter<std::string> PropSource;
  Setter<std::string> PropType;
  Setter<std::string> ABTest;
  Setter<std::string> Scene;
  Setter<int> PropNum;
  Setter<int> PropNewNum;
  Setter<std::int64_t> PropStartTime;
  Setter<std::int64_t> PropEndTime;

  // Close names such as PropID, ItemID and UniqueID all have string setters, so the compiler
  // cannot notice a swapped pair; compare member and string on every line.
  void BindSetters() {
    Bind(InLevel, "InLevel");
    Bind(UserLevel, "UserLevel");
    Bind(Source, "Source");
    Bind(PropLevel, "PropLevel");
    Bind(PropName, "PropName");
    Bind(UniqueID, "UniqueID");
    Bind(ItemID, "ItemID");
    Bind(ChangeEvent, "ChangeEvent");
    Bind(TopLevelID, "TopLevelID");
    Bind(PropID, "PropID");
    Bind(Type, "Type");
    Bind(LevelID, "LevelID");
    Bind(PropSource, "PropSource");
    Bind(PropType, "PropType");
    Bind(ABTest, "ABTest");
    Bind(Scene, "Scene");
    Bind(PropNum, "PropNum");
    Bind(PropNewNum, "PropNewNum");
    Bind(PropStartTime, "PropStartTime");
    Bind(PropEndTime, "PropEndTime");
  }
};

class RegisterEventBuilder;
// Has the same two ideas as the login event, channel and user name, with the same keys; the action
// name is what separates the two in the data.
class RegisterEvent : public QNAEvent<RegisterEvent, RegisterEventBuilder> {
 public:
  using EventBuilder = RegisterEventBuilder;
  // The text is shorter than the class name, so the action name cannot be derived from
  // RegisterEvent. Use this constant and do not build the string by hand.
  static constexpr std::string_view kEventClass = "TrackRegist";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  std::optional<std::string> Channel;
  std::optional<std::string> UserName;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"Channel", "UserName", "Params"};
};

// Channel("c") and UserName("u") give {"channel":"c","name":"u"}; with neither set and no Params,
// no key is left.
constexpr auto JsonMembersOf(std::type_identity<RegisterEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("channel", &RegisterEvent::Channel),
      fv::platform::JsonField("name", &RegisterEvent::UserName),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class RegisterEventBuilder : public QNAEventBuilder<RegisterEvent, RegisterEventBuilder> {
 public:
  Setter<std::string> Channel;
  Setter<std::string> UserName;

  // Only the two own fields are bound; Params has no setter in this class or in the other builders
  // of this file.
  void BindSetters() {
    Bind(Channel, "Channel");
    Bind(UserName, "UserName");
  }
};

class RewardEventBuilder;
// Nine text fields come before four int amounts. Each amount has its own field, so a reward of
// coins and stars together fits in one event.
class RewardEvent : public QNAEvent<RewardEvent, RewardEventBuilder> {
 public:
  using EventBuilder = RewardEventBuilder;
  static constexpr std::string_view kEventClass = "TrackReward";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  std::optional<std::string> PhaseID;
  // This field, ActivityType, RewardID, ActivityID and TopLevelID also exist in the activity event
  // under the same JSON keys, so the values can be matched across the two events.
  std::optional<std::string> ActivityProgressID;
  std::optional<std::string> ActivityType;
  std::optional<std::string> RewardType;
  std::optional<std::string> RewardLocation;
  std::optional<std::string> RewardID;
  // Text, although the name reads like a flag; IsFirstActivity in the activity event is a real
  // bool. No accepted words are fixed here.
  std::optional<std::string> IsFree;
  std::optional<std::string> ActivityID;
  std::optional<std::string> TopLevelID;
  std::optional<int> RewardStar;
  // Whole numbers only: a price of 4.99 cannot be held as it is, and the class does not say in
  // which currency or unit the amount counts.
  std::optional<int> RewardPrice;
  std::optional<int> RewardDiamond;
  std::optional<int> RewardCoin;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"PhaseID", "ActivityProgressID", "ActivityType", "RewardType", "RewardLocation", "RewardID", "IsFree", "ActivityID", "TopLevelID", "RewardStar", "RewardPrice", "RewardDiamond", "RewardCoin", "Params"};
};

// RewardID("r1") and RewardCoin(50) give {"rewardid":"r1","rewardcoin":50}; the three other
// amounts are left out and are not written as 0.
constexpr auto JsonMembersOf(std::type_identity<RewardEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("phaseid", &RewardEvent::PhaseID),
      fv::platform::JsonField("activityprogressid", &RewardEvent::ActivityProgressID),
      fv::platform::JsonField("activitytype", &RewardEvent::ActivityType),
      fv::platform::JsonField("rewardtype", &RewardEvent::RewardType),
      fv::platform::JsonField("rewardlocation", &RewardEvent::RewardLocation),
      fv::platform::JsonField("rewardid", &RewardEvent::RewardID),
      fv::platform::JsonField("isfree", &RewardEvent::IsFree),
      fv::platform::JsonField("activityid", &RewardEvent::ActivityID),
      fv::platform::JsonField("toplevelid", &RewardEvent::TopLevelID),
      fv::platform::JsonField("rewardstar", &RewardEvent::RewardStar),
      fv::platform::JsonField("rewardprice", &RewardEvent::RewardPrice),
      fv::platform::JsonField("rewarddiamond", &RewardEvent::RewardDiamond),
      fv::platform::JsonField("rewardcoin", &RewardEvent::RewardCoin),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class RewardEventBuilder : public QNAEventBuilder<RewardEvent, RewardEventBuilder> {
 public:
  Setter<std::string> PhaseID;
  Setter<std::string> ActivityProgressID;
  Setter<std::string> ActivityType;
  Setter<std::string> RewardType;
  Setter<std::string> RewardLocation;
  Setter<std::string> RewardID;
  Setter<std::string> IsFree;
  Setter<std::string> ActivityID;
  Setter<std::string> TopLevelID;
  Setter<int> RewardStar;
  Setter<int> RewardPrice;
  Setter<int> RewardDiamond;
  Setter<int> RewardCoin;

  // The reward amounts are the last four lines, and all are int setters, so a swapped string among
  // them would compile and go unnoticed.
  void BindSetters() {
    Bind(PhaseID, "PhaseID");
    Bind(ActivityProgressID, "ActivityProgressID");
    Bind(ActivityType, "ActivityType");
    Bind(RewardType, "RewardType");
    Bind(RewardLocation, "RewardLocation");
    Bind(RewardID, "RewardID");
    Bind(IsFree, "IsFree");
    Bind(ActivityID, "ActivityID");
    Bind(TopLevelID, "TopLevelID");
    Bind(RewardStar, "RewardStar");
    Bind(RewardPrice, "RewardPrice");
    Bind(RewardDiamond, "RewardDiamond");
    Bind(RewardCoin, "RewardCoin");
  }
};

class TutorialEventBuilder;
// Text fields with a single number, Times, among them. State is free text too, so the class
// enforces no order of tutorial steps.
class TutorialEvent : public QNAEvent<TutorialEvent, TutorialEventBuilder> {
 public:
  using EventBuilder = TutorialEventBuilder;
  static constexpr std::string_view kEventClass = "TrackTutorial";
  std::string GetEventClass() const override { return std::string(kEventClass); }

  std::optional<std::string> Type;
  std::optional<std::string> State;
  std::optional<std::string> Channel;
  std::optional<std::string> UserFrom;
  // The caller supplies the count; building a second event does not raise it.
  std::optional<int> Times;
  std::optional<std::string> UserLevel;
  // LevelId here, but LevelID in the ad, level and product events; the key is levelid in each
  // case.
  std::optional<std::string> LevelId;
  std::optional<std::string> ABTest;

  // The fields' own names, in description order ("Params" last).
  static constexpr std::string_view kFieldNames[] = {"Type", "State", "Channel", "UserFrom", "Times", "UserLevel", "LevelId", "ABTest", "Params"};
};

// Times(2) and State("done") give {"state":"done","times":2}, with Times in its declared place
// between UserFrom and UserLevel.
constexpr auto JsonMembersOf(std::type_identity<TutorialEvent>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonField("type", &TutorialEvent::Type),
      fv::platform::JsonField("state", &TutorialEvent::State),
      fv::platform::JsonField("channel", &TutorialEvent::Channel),
      fv::platform::JsonField("userfrom", &TutorialEvent::UserFrom),
      fv::platform::JsonField("times", &TutorialEvent::Times),
      fv::platform::JsonField("userlevel", &TutorialEvent::UserLevel),
      fv::platform::JsonField("levelid", &TutorialEvent::LevelId),
      fv::platform::JsonField("abtest", &TutorialEvent::ABTest),
      fv::platform::JsonField("params", &QNEvent::Params));
}

class TutorialEventBuilder : public QNAEventBuilder<TutorialEvent, TutorialEventBuilder> {
 public:
  Setter<std::string> Type;
  Setter<std::string> State;
  Setter<std::string> Channel;
  Setter<std::string> UserFrom;
  Setter<int> Times;
  Setter<std::string> UserLevel;
  Setter<std::string> LevelId;
  Setter<std::string> ABTest;

  // LevelId is bound with the spelling of this class. A line copied from the level event would
  // bring "LevelID" along, which no longer matches the member.
  void BindSetters() {
    Bind(Type, "Type");
    Bind(State, "State");
    Bind(Channel, "Channel");
    Bind(UserFrom, "UserFrom");
    Bind(Times, "Times");
    Bind(UserLevel, "UserLevel");
    Bind(LevelId, "LevelId");
    Bind(ABTest, "ABTest");
  }
};

}  // namespace Quillon::SDK::BI

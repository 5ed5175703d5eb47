// Typed analytics events: each class's JSON, the builders' setters and custom parameters,
// and the channel switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform_services/bi/channel_switch.h"
#include "platform_services/bi/events.h"

namespace Quillon::SDK::BI {
namespace {

// Every field set through its setter (texts "v<i>", ints <i>, 64-bit ints 1700000000000 + i,
// bools true, i the field's place) gives the keys in table order with "params" last; nothing
// set gives "{}", but a CCPA event always carries "isagree".
TEST(QNEventTest, EveryClassWritesItsKeysInOrderWithParamsLast) {
  // Each row holds two lambdas that build an event and the two texts those events must give.
  // AddCustomParam comes first in every full lambda while "params" is expected last, so the key
  // order has to come from the event class and not from the order of the calls.
  const struct {
    const char* name;
    const char* action;
    std::function<std::shared_ptr<QNEvent>()> full;
    std::function<std::shared_ptr<QNEvent>()> empty;
    // The number in a text or integer is the field's place counted from zero, so a swapped pair is
    // caught as well as a missing key: StartTime is place 5 and must read 1700000000005. Such
    // times exceed 32 bits, so a narrowed one would fail. Place 0 in LevelEvent and LoadingEvent
    // shows that a field set to zero is still written. Keys need not be the setter's name in lower
    // case: UserName gives "name".
    const char* fullJson;
    const char* emptyJson;
  } cases[] = {
      {"ActivityEvent", "TrackActivity",
       [] { auto b = ActivityEvent::Builder(); b->AddCustomParam("k", 1).ActivityProgressID("v0").ActivityType("v1").RewardID("v2").ActivityID("v3").TopLevelID("v4").StartTime(std::int64_t{1700000000000} + 5).EndTime(std::int64_t{1700000000000} + 6).UserLevel(7).IsFirstActivity(true); return b->Build(); },
       [] { return ActivityEvent::Builder()->Build(); },
       R"({"activityprogressid":"v0","activitytype":"v1","rewardid":"v2","activityid":"v3","toplevelid":"v4","starttime":1700000000005,"endtime":1700000000006,"userlevel":7,"isfirstactivity":true,"params":{"k":1}})",
       R"({})"},
      {"AdEvent", "TrackAd",
       [] { auto b = AdEvent::Builder(); b->AddCustomParam("k", 1).EntryID("v0").PositionID("v1").AdPlatform("v2").AdType("v3").LevelID("v4").UserLevel("v5").Type("v6").TopLevelID("v7").AdID("v8").CoinNum(9).StarNum(10).DiamondNum(11); return b->Build(); },
       [] { return AdEvent::Builder()->Build(); },
       R"({"entryid":"v0","positionid":"v1","adplatform":"v2","adtype":"v3","levelid":"v4","userlevel":"v5","type":"v6","toplevelid":"v7","adid":"v8","coinnum":9,"starnum":10,"diamondnum":11,"params":{"k":1}})",
       R"({})"},
      {"CCPAEvent", "TrackCCPA",
       [] { auto b = CCPAEvent::Builder(); b->AddCustomParam("k", 1).SetIsAgree(true); return b->Build(); },
       [] { return CCPAEvent::Builder()->Build(); },
       R"({"isagree":true,"params":{"k":1}})",
       R"({"isagree":false})"},
      {"CustomEvent", "CustomEvent",
       [] { auto b = CustomEvent::Builder(); b->AddCustomParam("k", 1).SetEventID("v0").SetEventName("v1"); return b->Build(); },
       [] { return CustomEvent::Builder()->Build(); },
       R"({"id":"v0","name":"v1","params":{"k":1}})",
       R"({})"},
      {"LevelEvent", "TrackLevel",
       [] { auto b = LevelEvent::Builder(); b->AddCustomParam("k", 1).CoinNum(0).DiamondNum(1).StarNum(2).UsePropCount(3).PlayTimes(4).Source("v5").Type("v6").Result("v7").LevelType("v8").UserLevel("v9").LevelID("v10").ActivityID("v11").TopLevelId("v12").ABTest("v13"); return b->Build(); },
       [] { return LevelEvent::Builder()->Build(); },
       R"({"coinnum":0,"diamondnum":1,"starnum":2,"usepropcount":3,"playtimes":4,"source":"v5","type":"v6","result":"v7","leveltype":"v8","userlevel":"v9","levelid":"v10","activityid":"v11","toplevelid":"v12","abtest":"v13","params":{"k":1}})",
       R"({})"},
      {"LoadingEvent", "TrackLoading",
       [] { auto b = LoadingEvent::Builder(); b->AddCustomParam("k", 1).StepId(0).SessionId("v1").LoadingTime(std::int64_t{1700000000000} + 2).IsSuccess(true).UpdateTimes(4).UpdateSize(5).IsReturn("v6").NetWork("v7"); return b->Build(); },
       [] { return LoadingEvent::Builder()->Build(); },
       R"({"stepid":0,"sessionid":"v1","loadingtime":1700000000002,"issuccess":true,"updatetimes":4,"updatesize":5,"isreturn":"v6","network":"v7","params":{"k":1}})",
       R"({})"},
      {"LoginEvent", "TrackLogin",
       [] { auto b = LoginEvent::Builder(); b->AddCustomParam("k", 1).InTime(std::int64_t{1700000000000} + 0).OutTime(std::int64_t{1700000000000} + 1).UserName("v2").Channel("v3").Type("v4").StarNum(5).CoinNum(6).DiamondNum(7).UserLevel("v8").TopLevelId("v9"); return b->Build(); },
       [] { return LoginEvent::Builder()->Build(); },
       R"({"intime":1700000000000,"outtime":1700000000001,"name":"v2","channel":"v3","type":"v4","starnum":5,"coinnum":6,"diamondnum":7,"userlevel":"v8","toplevelid":"v9","params":{"k":1}})",
       R"({})"},
      {"ProductEvent", "TrackProduct",
       [] { auto b = ProductEvent::Builder(); b->AddCustomParam("k", 1).InLevel("v0").UserLevel("v1").Source("v2").PropLevel("v3").PropName("v4").UniqueID("v5").ItemID("v6").ChangeEvent("v7").TopLevelID("v8").PropID("v9").Type("v10").LevelID("v11").PropSource("v12").PropType("v13").ABTest("v14").Scene("v15").PropNum(16).PropNewNum(17).PropStartTime(std::int64_t{1700000000000} + 18).PropEndTime(std::int64_t{1700000000000} + 19); return b->Build(); },
       [] { return ProductEvent::Builder()->Build(); },
       R"({"inlevel":"v0","userlevel":"v1","source":"v2","proplevel":"v3","propname":"v4","uniqueid":"v5","itemid":"v6","changeevent":"v7","toplevelid":"v8","propid":"v9","type":"v10","levelid":"v11","propsource":"v12","proptype":"v13","abtest":"v14","scene":"v15","propnum":16,"propnewnum":17,"propstarttime":1700000000018,"propendtime":1700000000019,"params":{"k":1}})",
       R"({})"},
      {"RegisterEvent", "TrackRegist",
       [] { auto b = RegisterEvent::Builder(); b->AddCustomParam("k", 1).Channel("v0").UserName("v1"); return b->Build(); },
       [] { return RegisterEvent::Builder()->Build(); },
       R"({"channel":"v0","name":"v1","params":{"k":1}})",
       R"({})"},
      {"RewardEvent", "TrackReward",
       [] { auto b = RewardEvent::Builder(); b->AddCustomParam("k", 1).PhaseID("v0").ActivityProgressID("v1").ActivityType("v2").RewardType("v3").RewardLocation("v4").RewardID("v5").IsFree("v6").ActivityID("v7").TopLevelID("v8").RewardStar(9).RewardPrice(10).RewardDiamond(11).RewardCoin(12); return b->Build(); },
       [] { return RewardEvent::Builder()->Build(); },
       R"({"phaseid":"v0","activityprogressid":"v1","activitytype":"v2","rewardtype":"v3","rewardlocation":"v4","rewardid":"v5","isfree":"v6","activityid":"v7","toplevelid":"v8","rewardstar":9,"rewardprice":10,"rewarddiamond":11,"rewardcoin":12,"params":{"k":1}})",
       R"({})"},
      {"TutorialEvent", "TrackTutorial",
       [] { auto b = TutorialEvent::Builder(); b->AddCustomParam("k", 1).Type("v0").State("v1").Channel("v2").UserFrom("v3").Times(4).UserLevel("v5").LevelId("v6").ABTest("v7"); return b->Build(); },
       [] { return TutorialEvent::Builder()->Build(); },
       R"({"type":"v0","state":"v1","channel":"v2","userfrom":"v3","times":4,"userlevel":"v5","levelid":"v6","abtest":"v7","params":{"k":1}})",
       R"({})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto full = c.full();
    EXPECT_EQ(full->GetEventClass(), c.action);
    EXPECT_EQ(full->ToJson(), c.fullJson);
    // The full event goes through the member ToJson and the empty one through the static form, so
    // the loop covers both entry points.
    EXPECT_EQ(QNEvent::ToJson(*c.empty()), c.emptyJson);
  }
}

// Records console lines so that a test can count what a builder call writes. The hook keeps a
// pointer to the fixture, so it must not stay registered longer than the fixture lives.
class QNEventEdgeTest : public ::testing::Test {
 protected:
  QNEventEdgeTest() {
    fv::platform::Console::SetEcho(false);
    // The log type and the second text are ignored, so every line passed to the hook counts, not
    // just errors. A test that expects exactly one line therefore also fails on an extra notice.
    m_Hook = fv::platform::Console::AddLogHook(
        [this](const std::string& line, const std::string&, fv::platform::LogType) { lines.push_back(line); });
  }
  // A destructor body runs before the members are destroyed, so the hook is gone while lines still
  // exists.
  ~QNEventEdgeTest() override { fv::platform::Console::RemoveLogHook(m_Hook); }
  std::vector<std::string> lines;

 private:
  int m_Hook = 0;
};

// The Part's edge cases of events and custom parameters.
TEST_F(QNEventEdgeTest, CustomParametersAndOptionalFields) {
  // One builder serves the whole first half: Build is called, more parameters are added and Build
  // is called again, so building must neither empty nor freeze the builder.
  auto custom = CustomEvent::Builder();
  custom->SetEventID("e1").SetEventName("n1");
  EXPECT_EQ(custom->Build()->ToJson(), R"({"id":"e1","name":"n1"})");
  EXPECT_FALSE(custom->Event().Params.has_value());

  // The same key twice keeps its place and the last value; a date-time arrives as text.
  custom->AddCustomParam("a", 1).AddCustomParam("b", "x").AddCustomParam("a", 2);
  custom->AddCustomParam("when", fv::QNSDK::Plugin::DateTime(2024, 1, 31, 23, 59, 58, 123));
  EXPECT_EQ(custom->Build()->ToJson(), R"({"id":"e1","name":"n1","params":{"a":2,"b":"x","when":"2024-01-31 23:59:58.123"}})");
  // The JSON alone cannot prove this, since a boxed date-time is written as the same quoted text;
  // only the accessor shows that the value is already stored as text.
  ASSERT_NE(custom->Event().Params->Find("when")->text(), nullptr);

  // Map forms: entries in the map's order, a null map adds nothing.
  auto login = LoginEvent::Builder();
  login->AddCustomParam(static_cast<const ValueDictionary*>(nullptr)).AddCustomParam(static_cast<const TextMap*>(nullptr));
  EXPECT_FALSE(login->Event().Params.has_value());
  EXPECT_EQ(login->Build()->ToJson(), "{}");  // InTime never set: no "intime"
  TextMap texts;
  texts["z"] = "1";
  texts["y"] = "2";
  // A null among custom parameters is data and is written as null, unlike an unset field of the
  // event, which is left out.
  const ValueDictionary values{{"n", 3.5}, {"m", fv::services::BoxedValue()}};
  // Zero is a set value, so "intime" now appears, although the same builder gave "{}" before. The
  // second map is appended to the first: z and y from texts, then n and m from values.
  login->InTime(0).AddCustomParam(&texts).AddCustomParam(&values);
  EXPECT_EQ(login->Build()->ToJson(), R"({"intime":0,"params":{"z":"1","y":"2","n":3.5,"m":null}})");
}

// `SetValue` with an unknown name or a value of another kind writes an error line and leaves
// the event as it was; null empties an optional field. Only the five setter types bind.
TEST_F(QNEventEdgeTest, SetValueRefusesUnknownNamesAndWrongKinds) {
  auto login = LoginEvent::Builder();
  login->Channel("c").StarNum(3);
  // The reference is {"channel":"c","starnum":3}. Comparing the whole JSON after each refusal
  // shows that neither the named field nor another one changed.
  const std::string before = login->Build()->ToJson();
  // Nothing is converted, even where the value would fit: the text "3" is not parsed for StarNum,
  // an int64 3 is not narrowed and an int 5 is not widened for InTime. The typed setter is looser,
  // since InTime(0) in the test above takes a plain int. Names are case-sensitive, so the JSON key
  // "channel" does not reach the field Channel.
  const struct {
    const char* field;
    fv::services::BoxedValue value;
  } refused[] = {
      {"NoSuchField", fv::services::BoxedValue(1)},
      {"StarNum", fv::services::BoxedValue("3")},
      {"StarNum", fv::services::BoxedValue(std::int64_t{3})},
      {"InTime", fv::services::BoxedValue(5)},
      {"Channel", fv::services::BoxedValue(1.5f)},
      {"channel", fv::services::BoxedValue("lower-case key is not the field name")},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.field);
    lines.clear();
    login->SetValue(r.field, r.value);
    EXPECT_EQ(login->Build()->ToJson(), before);
    // A fatal check, because lines[0] below would read past the end if nothing had been logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr(std::string("TrackLogin.") + r.field));
  }
  lines.clear();
  // The int64 matches the kind of InTime and the null clears Channel, so both calls succeed and
  // write no line.
  login->SetValue("InTime", fv::services::BoxedValue(std::int64_t{9})).SetValue("Channel", fv::services::BoxedValue());
  EXPECT_EQ(login->Build()->ToJson(), R"({"intime":9,"starnum":3})");
  EXPECT_TRUE(lines.empty());

  auto ccpa = CCPAEvent::Builder();
  ccpa->SetIsAgree(true);
  EXPECT_EQ(ccpa->Build()->ToJson(), R"({"isagree":true})");
  ccpa->SetValue("IsAgree", fv::services::BoxedValue());  // a plain bool cannot be emptied
  // Had null reset the flag to its default, this would read false; true is set first to make that
  // visible.
  EXPECT_EQ(ccpa->Build()->ToJson(), R"({"isagree":true})");

  static_assert(kSetterType<int> && kSetterType<std::int64_t> && kSetterType<float> && kSetterType<std::string> &&
                kSetterType<bool>);
  // The match is exact: float is accepted but double is not, and int but not unsigned, so a type
  // does not qualify by being convertible.
  static_assert(!kSetterType<double> && !kSetterType<unsigned> && !kSetterType<const char*>);
}

// Channel switches: a builder's switches share its map; the parameterless switch has every
// channel off and writes "{}".
TEST(ChannelSwitchTest, BuildersShareTheirMap) {
  ChannelSwitch::Builder builder = ChannelSwitch::NewBuilder();
  const ChannelSwitch early = builder.build();
  EXPECT_EQ(early.ToJson(), "{}");
  builder.appendChannel(AnalyticsChannel::appsflyer);
  // The append came after the build, yet early sees it, because build hands out the builder's map
  // and not a snapshot. Code that holds a switch must expect it to change for as long as its
  // builder is used.
  EXPECT_TRUE(early.IsChannelEnable(AnalyticsChannel::appsflyer));
  EXPECT_EQ(early.ToJson(), R"({"appsflyer":true})");
  // Removing a channel stores false in its entry instead of erasing it, so "appsflyer" stays in
  // the JSON.
  builder.removeChannel(AnalyticsChannel::appsflyer).appendChannel(AnalyticsChannel::sensors);
  EXPECT_EQ(builder.build().ToJson(), R"({"appsflyer":false,"sensors":true})");

  const ChannelSwitch none;
  EXPECT_FALSE(none.IsChannelEnable(AnalyticsChannel::sensors));
  EXPECT_EQ(none.ToJson(), "{}");
  EXPECT_EQ(ChannelSwitch::AllChannel().ToJson(), R"({"appsflyer":true,"sensors":true})");
  // After adding and removing everything both entries remain as false, so the JSON differs from
  // the "{}" of a switch that never had a channel, although both answer that a channel is off.
  EXPECT_EQ(ChannelSwitch::NewBuilder().appendAllChannel().removeAllChannel().build().ToJson(),
            R"({"appsflyer":false,"sensors":false})");
}

}  // namespace
}  // namespace Quillon::SDK::BI

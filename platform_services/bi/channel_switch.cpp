/*
 * Keeps a per-channel on/off map and writes it as JSON. Builder calls go through Put into a map
 * that built switches share; IsChannelEnable and ToJson read it, and both accept a null map.
 */
#include "platform_services/bi/channel_switch.h"

#include "platform_services/common/value_dictionary.h"

namespace Quillon::SDK::BI {
namespace {

constexpr AnalyticsChannel kAllChannels[] = {AnalyticsChannel::appsflyer, AnalyticsChannel::sensors};

// Updates in place, so a channel occurs once and keeps its first position: append appsflyer,
// append sensors, remove appsflyer gives {"appsflyer":false,"sensors":true}.
void Put(ChannelMap& map, AnalyticsChannel channel, bool on) {
  for (auto& [key, flag] : map) {
    if (key == channel) {
      flag = on;
      return;
    }
  }
  map.emplace_back(channel, on);
}

}  // namespace

const char* ChannelName(AnalyticsChannel channel) {
  switch (channel) {
    case AnalyticsChannel::appsflyer: return "appsflyer";
    case AnalyticsChannel::sensors: return "sensors";
  }
  return "unknown";
}

ChannelSwitch::Builder& ChannelSwitch::Builder::appendChannel(AnalyticsChannel channel) {
  Put(*channelDic, channel, true);
  return *this;
}

ChannelSwitch::Builder& ChannelSwitch::Builder::removeChannel(AnalyticsChannel channel) {
  // Stores false and does not erase, so the channel still shows in ToJson.
  Put(*channelDic, channel, false);
  return *this;
}

ChannelSwitch::Builder& ChannelSwitch::Builder::appendAllChannel() {
  for (AnalyticsChannel channel : kAllChannels) Put(*channelDic, channel, true);
  return *this;
}

ChannelSwitch::Builder& ChannelSwitch::Builder::removeAllChannel() {
  for (AnalyticsChannel channel : kAllChannels) Put(*channelDic, channel, false);
  return *this;
}

// The temporary builder dies here, but the switch co-owns the map.
ChannelSwitch ChannelSwitch::AllChannel() { return NewBuilder().appendAllChannel().build(); }

bool ChannelSwitch::IsChannelEnable(AnalyticsChannel channel) const {
  if (!channelDic) return false;
  for (const auto& [key, flag] : *channelDic) {
    if (key == channel) return flag;
  }
  return false;
}

std::string ChannelSwitch::ToJson() const {
  fv::services::ValueDictionary map;
  if (channelDic) {
    for (const auto& [channel, flag] : *channelDic) map.Set(ChannelName(channel), flag);
  }
  return map.ToJson();
}

}  // namespace Quillon::SDK::BI

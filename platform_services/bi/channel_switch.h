#pragma once
// Which further channels the native analytics SDK forwards one event to.
//
// A switch holds a map of channel to flag, in the order channels were first set; the
// parameterless switch holds none (every channel off). A builder's `build` hands out a switch
// sharing the builder's own map, so a later change through that builder shows in every
// switch it built, as callers of this SDK have always seen it.
//
// Plain data: no locking.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillon::SDK::BI {

enum class AnalyticsChannel { appsflyer = 2, sensors = 3 };

// Channel and flag, in insertion order.
using ChannelMap = std::vector<std::pair<AnalyticsChannel, bool>>;

class ChannelSwitch {
 public:
  class Builder {
   public:
    Builder& appendChannel(AnalyticsChannel channel);
    Builder& removeChannel(AnalyticsChannel channel);
    Builder& appendAllChannel();
    Builder& removeAllChannel();
    ChannelSwitch build() const { return ChannelSwitch(channelDic); }

    std::shared_ptr<ChannelMap> channelDic = std::make_shared<ChannelMap>();
  };

  ChannelSwitch() = default;
  explicit ChannelSwitch(std::shared_ptr<ChannelMap> channels) : channelDic(std::move(channels)) {}
  virtual ~ChannelSwitch() = default;

  static Builder NewBuilder() { return Builder(); }
  // Every channel on.
  static ChannelSwitch AllChannel();

  bool IsChannelEnable(AnalyticsChannel channel) const;
  // {"appsflyer":true,...} in the map's order; "{}" for an empty or missing map.
  virtual std::string ToJson() const;

  std::shared_ptr<ChannelMap> channelDic;  // null for the parameterless switch
};

// "appsflyer", "sensors".
const char* ChannelName(AnalyticsChannel channel);

}  // namespace Quillon::SDK::BI

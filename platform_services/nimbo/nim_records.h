#pragma once
// The ad SDK's result records (what the listener hands the game for each ad result), their
// JSON, the ad type codes and the consent states.
//
// Every field is a text that may be null: a JSON key that is missing, null or not a string
// leaves it null. "error", when it is an object, gives an error record (its "code" and
// "message" read the same way); missing, null or any other kind gives none.
//
//   auto ad = NimAd::Parse(json);          // a NimButtonAd for "adType" "2", NimNativeAd for "5"
//   ad->ToString();                        // {"positionId":...,"error":null}
//
// Text that is not a JSON object reads as "{}" (every field null) and writes a warning
// through the ad SDK logger: a result is never lost to a parse error.
//
// Plain data; a record handed across threads is not changed afterwards.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace com::nimbo::sdk {

using Text = std::optional<std::string>;

struct NimAdType {
  static constexpr std::string_view INTERSTITIALAD = "0";
  static constexpr std::string_view BANNERAD = "1";
  static constexpr std::string_view BUTTONAD = "2";
  static constexpr std::string_view NATIVEAD = "5";
  static constexpr std::string_view REWARDEDAD = "4";
  static constexpr std::string_view UNKOWN = "-1";
  // The iOS SDK's type names as codes; anything else, null included, is UNKOWN.
  static std::string convertAdTypeIOS(const Text& adType);
};

enum class ConsentState : int { ConsentStateUnknow = 0, ConsentStateSharePrivacy = 1, ConsentStateNoSharePrivacy = 2 };

struct NimError {
  Text code;
  Text message;
};

class NimAd {
 public:
  virtual ~NimAd() = default;

  // A record of the JSON's "adType": NimButtonAd, NimNativeAd or NimAd (see the file head).
  // Null or empty text reads as "{}".
  static std::shared_ptr<NimAd> Parse(const Text& json);
  // Only the NimAd fields (no button or native re-read), as the iOS messages read them.
  static std::shared_ptr<NimAd> ParsePlain(const Text& json);

  // The mapper's JSON of every field in order, "error" null when there is none.
  virtual std::string ToString() const;

  Text positionId;
  Text adType;
  Text platformId;
  Text platformDesc;
  Text bid;
  std::optional<NimError> error;
};

class NimButtonAd : public NimAd {
 public:
  std::string ToString() const override;
  Text buttonImageUrl;
};

class NimNativeAd : public NimAd {
 public:
  std::string ToString() const override;
  Text nativeAd;
};

class NimRewardItem {
 public:
  static std::shared_ptr<NimRewardItem> Parse(const Text& json);
  std::string ToString() const;

  Text platform;
  Text nimPosId;
  Text platformPosId;
  Text rewardType;
  Text rewardAmount;
  Text bid;
};

}  // namespace com::nimbo::sdk

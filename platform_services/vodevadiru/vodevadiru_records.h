#pragma once
// The customer-service SDK's records: the help view's player parameters, its ticket
// priority, the web view's error, and the settings asset "VODevadiruSettings".
//
//   auto param = std::make_shared<QNOpenWebViewParam>("en", "p-1", "Ann", "lvl 12", "dev-9",
//                                                     WorkLevel::high, "save-3");
//   VODevadiruError error(5, "timeout");
//   error.ToString();   // {"code":5,"desc":"timeout"}
//
// `ReadError` reads a message's text by the JSON object mapper's rules: a JSON object gives
// a record (a value of the wrong kind keeps the default: "code":"3" is code 0); anything
// else (empty, malformed, not an object, nested past the mapper's limit) gives none.
//
// Nothing in the program loads `VODevadiruSetting`; the native SDK has its own ids.
//
// Threads: plain values, any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/serialization/json_members.h"
#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/settings/comm_setting.h"

namespace VODevadiruSDK {

// A text that may be null, as the records' strings may be.
using Text = std::optional<std::string>;

enum class WorkLevel : int { higher = 1, high = 2, normal = 3, low = 4, lower = 5 };

struct QNOpenWebViewParam {
  QNOpenWebViewParam() = default;
  QNOpenWebViewParam(Text language, Text playerId, Text playerName, Text playerInfo, Text deviceId, WorkLevel workLevel,
                     Text archiveId)
      : language(std::move(language)),
        playerId(std::move(playerId)),
        playerName(std::move(playerName)),
        playerInfo(std::move(playerInfo)),
        deviceId(std::move(deviceId)),
        workLevel(workLevel),
        archiveId(std::move(archiveId)) {}

  Text language;
  Text playerId;
  Text playerName;
  Text playerInfo;
  Text deviceId;
  WorkLevel workLevel = WorkLevel::normal;
  Text archiveId;
};

class VODevadiruError {
 public:
  VODevadiruError() = default;
  VODevadiruError(int code, std::string desc) : code(code), desc(std::move(desc)) {}
  virtual ~VODevadiruError() = default;
  VODevadiruError(const VODevadiruError&) = default;
  VODevadiruError& operator=(const VODevadiruError&) = default;

  // The mapper's text: {"code":..,"desc":".."}.
  virtual std::string ToString() const;

  int code = 0;
  std::string desc;
};

constexpr auto JsonMembersOf(std::type_identity<VODevadiruError>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("code", &VODevadiruError::code), JsonField("desc", &VODevadiruError::desc));
}

// The record in `text`, or null when the text is no JSON object.
std::shared_ptr<VODevadiruError> ReadError(std::string_view text);

struct VODevadiruAndroidSetting {
  std::string AppID;
  std::string AppSecret;
  std::string GameID;
};

struct VODevadiruIOSSetting {
  std::string AppID;
  std::string AppSecret;
  std::string GameID;
  std::string desNSPhotoLibrary;
  std::string desNSCamera;
  std::string desNSPhotoLibraryAdd;
  std::string desNSMicrophone;
};

class VODevadiruSetting : public fv::QNSDK::Plugin::CommSettings::BaseSetting {
 public:
  static constexpr std::string_view AssetName = "VODevadiruSettings";
  static const fv::QNSDK::Plugin::TypeInfo& StaticType();
  const fv::QNSDK::Plugin::TypeInfo& GetType() const override { return StaticType(); }
  fv::platform::JsonReadResult ReadFields(const nlohmann::json& fields) override;

  VODevadiruAndroidSetting android;
  VODevadiruIOSSetting ios;
};

}  // namespace VODevadiruSDK

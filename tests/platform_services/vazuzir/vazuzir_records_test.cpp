// The account SDK's records: type names, the error wire record and its edge cases, the
// error's text form, and the message records' valid-only views.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform_services/vazuzir/vazuzir_records.h"

namespace VAZUzir::SDK {
namespace {

using ::testing::ElementsAre;

// Checks how texts from the account SDK become records, and what counts as a usable one. Reading
// and validity are separate stages: a text may give a record, yet its user or error is handed out
// just when it has what it needs. The tables and cases cover type names, error records, printed
// forms, message records, failed platforms and share states. They call the record types directly,
// with no bridge, thread or fixture involved.
TEST(VAZUzirRecordsTest, TypeNamesMatchIgnoringCaseAndNothingElse) {
  // Matching is by the whole name: "5" is not taken as the number of a type, although
  // VAZUzirSDKError has that value, and a leading space is not trimmed. A missing name gives
  // unknown, the same as an empty one.
  const struct {
    Text name;
    AuthErrorType type;
  } rows[] = {
      {"facebookerror", AuthErrorType::FacebookError}, {"FACEBOOKERROR", AuthErrorType::FacebookError},
      {"LineError", AuthErrorType::LineError},         {"twitterERROR", AuthErrorType::TwitterError},
      {"appleerror", AuthErrorType::AppleError},       {"vazuzirsdkerror", AuthErrorType::VAZUzirSDKError},
      {"NSURLError", AuthErrorType::NSURLError},       {"None", AuthErrorType::none},
      {"UNKNOWN", AuthErrorType::unknown},             {"Nope", AuthErrorType::unknown},
      {"5", AuthErrorType::unknown},                   {" FacebookError", AuthErrorType::unknown},
      {"", AuthErrorType::unknown},                    {std::nullopt, AuthErrorType::unknown},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name.value_or("<null>"));
    EXPECT_EQ(ParseAuthErrorType(row.name), row.type);
    // The constructor that takes a type name must agree with the parser for the same input.
    EXPECT_EQ(AuthError(row.name, 2, "m").ErrorType, row.type);
  }
}

// Reading the error text: what is a record, what is a valid one, and what it becomes.
TEST(VAZUzirRecordsTest, ErrorInfoFromJson) {
  // 70 nested arrays, placed inside an otherwise valid error in the last row, make the whole text
  // unreadable.
  std::string deep;
  for (int i = 0; i < 70; ++i) deep += "[";
  for (int i = 0; i < 70; ++i) deep += "]";
  // A record is valid with a non-empty type and a code other than -99. The message is optional:
  // the number 7 in its place leaves it empty and the record still valid. An unknown type name is
  // valid as well and becomes AuthErrorType::unknown.
  const struct {
    Text json;
    bool record;
    bool valid;
    AuthError error;  // when valid
  } rows[] = {
      {R"({"type":"facebookerror","message":"m","code":3})", true, true, {AuthErrorType::FacebookError, 3, "m"}},
      {R"({"type":"NoSuchType","message":"m","code":3})", true, true, {AuthErrorType::unknown, 3, "m"}},
      {R"({"type":"LineError","message":"m"})", true, false, {}},            // no "code": stays -99
      {R"({"type":"LineError","message":"m","code":"3"})", true, false, {}},  // wrong kind keeps -99
      {R"({"type":"LineError","code":-99})", true, false, {}},
      {R"({"type":"","message":"m","code":3})", true, false, {}},
      {R"({"message":"m","code":3})", true, false, {}},
      {R"({"type":"LineError","message":7,"code":0})", true, true, {AuthErrorType::LineError, 0, ""}},
      {R"({"type":"LineError","code":3,"extra":{"a":[1]}})", true, true, {AuthErrorType::LineError, 3, ""}},
      {"", false, false, {}},
      {std::nullopt, false, false, {}},
      {"not json", false, false, {}},
      {R"({"type":"LineError","code":3)", false, false, {}},
      {"[1,2]", false, false, {}},
      {"null", false, false, {}},
      {"\"text\"", false, false, {}},
      {R"({"type":"LineError","code":3,"x":)" + deep + "}", false, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json.value_or("<null>"));
    const std::optional<ErrorInfo> info = ErrorInfo::FromJson(row.json);
    EXPECT_EQ(info.has_value(), row.record);
    // Takes the optional itself, so rows without a record can be asked too and answer false.
    EXPECT_EQ(ErrorInfo::IsValid(info), row.valid);
    // Guards the dereference below, because several rows have no record at all.
    if (row.valid) {
      EXPECT_EQ(info->ToError(), row.error);
    }
  }
}

TEST(VAZUzirRecordsTest, TextFormsKeepTheirKeyOrder) {
  // Types are printed as numbers, 5 here and -1 for unknown, and quotes inside the message are
  // escaped.
  EXPECT_EQ(AuthError(AuthErrorType::VAZUzirSDKError, 8001, "m \"q\"").ToString(),
            R"({"ErrorType":5,"ErrorCode":8001,"ErrorMsg":"m \"q\""})");
  EXPECT_EQ(AuthError(AuthErrorType::unknown, -3, "").ToString(), R"({"ErrorType":-1,"ErrorCode":-3,"ErrorMsg":""})");
  // A fresh record holds the code -99 and an empty type, so it is not valid until both are filled.
  EXPECT_EQ(ErrorInfo{}.ToString(), R"({"type":"","message":"","code":-99})");
}

TEST(VAZUzirRecordsTest, MessagesGiveOnlyValidUsersAndErrors) {
  // The user has an empty id and the error has no code, so both are present in the text but
  // neither is usable.
  const auto message = JsonMessage::FromJson(
      R"({"initResultFlag":true,"user":{"appUserId":""},"error":{"type":"LineError","message":"m"}})");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->initResultFlag);
  // The raw field still shows the user that was read; the accessor on the next line filters it by
  // its empty id.
  EXPECT_TRUE(message->user.has_value());
  EXPECT_FALSE(message->User());
  EXPECT_FALSE(message->ErrorInfo());
  const auto valid = JsonMessage::FromJson(
      R"({"logOutFlag":"yes","user":{"appUserId":"u1"},"error":{"type":"LineError","code":2}})");
  ASSERT_TRUE(valid);
  EXPECT_FALSE(valid->logOutFlag);  // a wrong kind keeps the default
  EXPECT_EQ(valid->User()->appUserId, "u1");
  EXPECT_EQ(valid->ErrorInfo()->code, 2);
  EXPECT_FALSE(JsonMessage::FromJson("{"));
  // This is well-formed JSON, but a message has to be an object.
  EXPECT_FALSE(JsonMessage::FromJson("[]"));
}

// Failed platforms keep their order; numbers that name no platform stay numbers.
TEST(VAZUzirRecordsTest, RevokedPlatforms) {
  // The numbers are neither sorted nor filtered, so the caller sees them as the text lists them.
  const auto message = RevokeJsonMessage::FromJson(R"({"revokeFlag":false,"platforms":[9,1,7,-2,4]})");
  ASSERT_TRUE(message);
  const auto failed = message->FailedPlatforms();
  ASSERT_TRUE(failed);
  std::vector<int> numbers;
  for (LoginPlatform p : *failed) numbers.push_back(static_cast<int>(p));
  EXPECT_THAT(numbers, ElementsAre(9, 1, 7, -2, 4));
  EXPECT_EQ(message->FailedPlatforms()->front(), LoginPlatform::Guest);
  // An empty list, a missing one and one of the wrong kind give the same answer, so a caller has
  // one case to handle for no failed platforms.
  EXPECT_FALSE(RevokeJsonMessage::FromJson(R"({"revokeFlag":true,"platforms":[]})")->FailedPlatforms());
  EXPECT_FALSE(RevokeJsonMessage::FromJson(R"({"revokeFlag":true})")->FailedPlatforms());
  EXPECT_FALSE(RevokeJsonMessage::FromJson(R"({"platforms":"1"})")->FailedPlatforms());
}

TEST(VAZUzirRecordsTest, ShareStatesByName) {
  EXPECT_EQ(ToString(ShareState::start), "start");
  EXPECT_EQ(ToString(ShareState::complete), "complete");
  EXPECT_EQ(ToString(ShareState::cancel), "cancel");
  EXPECT_EQ(ToString(ShareState::error), "error");
  // A value outside the named states is printed as its number instead of failing.
  EXPECT_EQ(ToString(static_cast<ShareState>(7)), "7");
}

}  // namespace
}  // namespace VAZUzir::SDK

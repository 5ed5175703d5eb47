#include "platform/assets/settings_asset.h"

#include <gtest/gtest.h>

#include "platform/assets/asset_types.h"

namespace fv::platform {
namespace {

// The settings JSON form is checked field by field; anything else is refused with a reason.
TEST(SettingsAsset, ParsesItsJsonFormAndRefusesOthers) {
  struct Row {
    std::string json;
    const char* errorHas;  // "" → parses
  };
  const std::vector<Row> rows = {
      {R"({"class":"CvnADsSettings","fields":{"gameID":"g","ios":{"id":1}}})", ""},
      {R"({})", ""},
      {R"({"fields":{}})", ""},
      {R"([1,2])", "not a JSON object"},
      {R"({"class":3})", "\"class\""},
      {R"({"fields":[1]})", "\"fields\""},
      {R"({"fields":)", "JSON"},
      {std::string(200, '[') + std::string(200, ']'), "deeper"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json.substr(0, 60));
    std::string error;
    auto asset = SettingsAsset::Parse("s", row.json, error);
    if (*row.errorHas == '\0') {
      ASSERT_TRUE(asset) << error;
      EXPECT_TRUE(asset->fields().is_object());
    } else {
      EXPECT_FALSE(asset);
      EXPECT_NE(error.find(row.errorHas), std::string::npos) << error;
    }
  }
}

// Typed reads give the value, or the fallback when missing or of another type.
TEST(SettingsAsset, TypedReadsFallBack) {
  std::string error;
  auto asset = SettingsAsset::Parse("s", R"({"fields":{"n":5,"f":0.5,"b":true,"s":"x"}})", error);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->Get<int>("n", 0), 5);
  EXPECT_EQ(asset->Get<double>("f", 0.0), 0.5);
  EXPECT_TRUE(asset->Get<bool>("b", false));
  EXPECT_EQ(asset->Get<std::string>("s", ""), "x");
  EXPECT_EQ(asset->Get<std::string>("n", "fallback"), "fallback");
  EXPECT_EQ(asset->Get<int>("missing", 7), 7);
  EXPECT_TRUE(asset->Has("b"));
  EXPECT_FALSE(asset->Has("B"));
}

}  // namespace
}  // namespace fv::platform

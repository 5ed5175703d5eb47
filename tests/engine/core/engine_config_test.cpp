#include "engine/core/engine_config.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/files/file_util.h"
#include "engine/core/write_once.h"

namespace fv {
namespace {

// A write-once value reads its default until set, takes one set, and refuses the next.
TEST(WriteOnce, SetsExactlyOnce) {
  WriteOnce<bool> flag(false);
  EXPECT_FALSE(flag.Value());
  EXPECT_EQ(flag.ToString(), "False");
  flag.SetValue(true);
  EXPECT_TRUE(flag);
  EXPECT_EQ(flag.ToString(), "True");
  try {
    flag.SetValue(false);
    FAIL() << "a second set must throw";
  } catch (const InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "Value already set");
  }
  EXPECT_TRUE(flag.Value());
  // Even setting the same value again is a misuse.
  EXPECT_THROW(flag.SetValue(true), InvalidOperationException);

  WriteOnce<int> number(3);
  EXPECT_EQ(number.ToString(), "3");
}

// The switch the launcher sets starts false.
TEST(EngineConfig, DefaultsAndDerivedTimeouts) {
  EXPECT_FALSE(EngineConfig::AssetBundlesNameWithGUID.Value());
  EXPECT_EQ(EngineConfig::Web_Response_TimeOut * 2, 8000);
  EXPECT_EQ(EngineConfig::WEB_DOWNLOAD_TIMEOUT * 2, 60000);
  EXPECT_EQ(EngineConfig::Max_Asset_Load_Session_Count, 6);
}

// Parts are joined by one "/", empty parts skipped, nothing else normalised.
TEST(FileUtil, PathCombineTable) {
  struct Row {
    const char *a, *b, *expected;
  };
  const Row rows[] = {
      {"a", "b", "a/b"}, {"", "x", "x"},        {"x", "", "x"},
      {"", "", ""},      {"a/", "b", "a//b"},   {"file://", "/data", "file:////data"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " + " + row.b);
    EXPECT_EQ(FileUtil::PathCombine(row.a, row.b), row.expected);
  }
  EXPECT_EQ(FileUtil::PathCombine("Assets", "", "id"), "Assets/id");
}

}  // namespace
}  // namespace fv

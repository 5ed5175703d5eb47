#include "sdk_core/util/qn_comm_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "tests/support/temp_dir.h"

namespace fv::QNSDK::Plugin {
namespace {

namespace fs = std::filesystem;

class EngineGateTest : public ::testing::Test {
 protected:
  ~EngineGateTest() override { platform::Application::ResetToDefaults(); }
};

// The engine version is cut before its release letter; the gates compare what is left.
TEST_F(EngineGateTest, GatesCompareTheNumericPartOfTheEngineVersion) {
  struct Case {
    const char* engine;
    const char* cut;
    bool v2019_1, v2019_3, v2020, v2021, v2022_2;
  };
  const Case cases[] = {
      {"2019.4.40f1", "2019.4.40", true, true, false, false, false},
      {"2019.2.0b3", "2019.2.0", true, false, false, false, false},
      {"2020.1", "2020.1", true, true, true, false, false},
      {"2020.1.0a12", "2020.1.0", true, true, true, false, false},
      {"2021.3.16f1", "2021.3.16", true, true, true, true, false},
      {"2022.2.0c1", "2022.2.0", true, true, true, true, true},
      {"2023.1.5", "2023.1.5", true, true, true, true, true},
      {"2018.4.36e2", "2018.4.36", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    platform::Application::set_engineVersion(c.engine);
    EXPECT_EQ(QNCommUtil::CurEngineVersion(), c.cut);
    EXPECT_EQ(QNCommUtil::IsEngine2019_1OrNewer(), c.v2019_1);
    EXPECT_EQ(QNCommUtil::IsEngine2019_3OrNewer(), c.v2019_3);
    EXPECT_EQ(QNCommUtil::IsEngine2020OrNewer(), c.v2020);
    EXPECT_EQ(QNCommUtil::IsEngine2021OrNewer(), c.v2021);
    EXPECT_EQ(QNCommUtil::IsEngine2022_2OrNewer(), c.v2022_2);
  }
  // Two letter groups leave a letter behind: a format error, as the compare reports it.
  platform::Application::set_engineVersion("2020.1a1f2");
  EXPECT_THROW(QNCommUtil::IsEngine2020OrNewer(), FormatException);
}

// PEM blocks give their body joined; one line stands as it is; files read the same.
TEST(QNCommUtilPem, BodiesOfPemTexts) {
  const std::string pem = "-----BEGIN PUBLIC KEY-----\r\nMIIBIjAN\r\n  BgkqhkiG9w0B\t\r\n\r\n-----END PUBLIC KEY-----\r\n";
  EXPECT_EQ(QNCommUtil::ParsePemContent(pem), "MIIBIjANBgkqhkiG9w0B");
  EXPECT_EQ(QNCommUtil::ParsePemContent(std::nullopt), "");
  EXPECT_EQ(QNCommUtil::ParsePemContent(""), "");
  EXPECT_EQ(QNCommUtil::ParsePemLines({" one line\r "}), " one line\r ");
  EXPECT_EQ(QNCommUtil::ParsePemLines({}), "");

  test::TempDir dir;
  EXPECT_EQ(QNCommUtil::ReadPemFile(dir.Write("key.pem", pem).string()), "MIIBIjANBgkqhkiG9w0B");
  EXPECT_EQ(QNCommUtil::ReadPemFile((dir / "missing.pem").string()), "");
  EXPECT_EQ(QNCommUtil::ReadPemFile(""), "");
}

// Unpadded base64 decodes as the padded text does; what is not base64 is a format error.
TEST(QNCommUtilBase64, PaddingIsOptionalAndBadTextThrows) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  const Case cases[] = {
      {"", ""},           {"Zg==", "f"},      {"Zg", "f"},         {"Zm8=", "fo"},
      {"Zm8", "fo"},      {"Zm9v", "foo"},    {"Zm9vYg", "foob"},  {"Zm9vYmE", "fooba"},
      {"Zm9vYmFy", "foobar"}, {"+/+/", "\xfb\xff\xbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::uint8_t> bytes = QNCommUtil::FromBase64String(c.text);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  }
  for (const char* bad : {"Zm9vY", "Zm9v!A==", "Z===", "Zg=a", "Zg==Zg==", "Zm 9v"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(QNCommUtil::FromBase64String(bad), FormatException);
  }
}

TEST(QNCommUtilJoin, JoinsWithoutSeparatorAndNullForNothing) {
  const std::vector<std::string> parts = {"a", "", "bc"};
  const std::vector<std::string> none;
  EXPECT_EQ(QNCommUtil::Join(&parts), "abc");
  EXPECT_EQ(QNCommUtil::JoinArr(&parts), "abc");
  EXPECT_EQ(QNCommUtil::Join(&none), std::nullopt);
  EXPECT_EQ(QNCommUtil::Join(nullptr), std::nullopt);
}

struct Shape {
  virtual ~Shape() = default;
  virtual std::unique_ptr<Shape> Clone() const { return std::make_unique<Shape>(*this); }
  std::vector<int> points;
};
struct Circle : Shape {
  std::unique_ptr<Shape> Clone() const override { return std::make_unique<Circle>(*this); }
  std::string label;
};
struct Plain {
  std::vector<std::string> names;
};

// Deep copies keep the whole object (a derived one through its clone) and share nothing.
TEST(QNCommUtilDeepCopy, CopiesWholeAndIndependent) {
  Circle circle;
  circle.points = {1, 2};
  circle.label = "c";
  const Shape* shape = &circle;
  std::unique_ptr<Shape> copy = QNCommUtil::DeepCopyByBinary(shape);
  auto* copied = dynamic_cast<Circle*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->label, "c");
  circle.points.push_back(3);
  EXPECT_EQ(copied->points, (std::vector<int>{1, 2}));

  Plain plain{{"x"}};
  auto plainCopy = QNCommUtil::DeepCopyByXml(&plain);
  plain.names.clear();
  EXPECT_EQ(plainCopy->names, (std::vector<std::string>{"x"}));
  EXPECT_EQ(QNCommUtil::DeepCopyByReflection<Plain>(nullptr), nullptr);
}

// Folder helpers of the build tooling.
TEST(QNCommUtilFolders, EmptyFolderCountsOnlyMetaFiles) {
  test::TempDir dir;
  EXPECT_TRUE(QNCommUtil::IsEmptyFolder(dir / "missing"));
  dir.Write("Plugins/a.meta", "");
  dir.Write("Plugins/deep/er/b.meta", "");
  fs::create_directories(dir / "Plugins/empty");
  EXPECT_TRUE(QNCommUtil::IsEmptyFolder(dir / "Plugins"));
  dir.Write("Plugins/deep/er/c.txt", "");
  EXPECT_FALSE(QNCommUtil::IsEmptyFolder(dir / "Plugins"));
}

TEST(QNCommUtilFolders, ClearFolderKeepsTheFolderAndNeverFollowsLinks) {
  test::TempDir dir;
  dir.Write("outside/keep.txt", "keep");
  dir.Write("target/sub/x.txt", "x");
  dir.Write("target/y.txt", "y");
  fs::create_directory_symlink(dir / "outside", dir / "target/link");
  QNCommUtil::ClearFolder(dir / "target");
  EXPECT_TRUE(fs::is_directory(dir / "target"));
  EXPECT_TRUE(fs::is_empty(dir / "target"));
  EXPECT_EQ(test::TempDir::Read(dir / "outside/keep.txt"), "keep");
  QNCommUtil::ClearFolder(dir / "missing");  // nothing happens
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(QNCommUtilFolders, CreateFileMakesAnEmptyFileOnlyWhenNoneExists) {
  test::TempDir dir;
  const fs::path made = dir / "a/b/new.txt";
  QNCommUtil::CreateFile(made);
  EXPECT_TRUE(fs::is_regular_file(made));
  EXPECT_EQ(fs::file_size(made), 0u);
  const fs::path existing = dir.Write("old.txt", "content");
  QNCommUtil::CreateFile(existing);
  EXPECT_EQ(test::TempDir::Read(existing), "content");
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

#include "platform/core/console.h"
#include "sdk_core/util/md5_util.h"

namespace digest_test {
struct Point {
  int x = 0;
  std::string label;
};
constexpr auto JsonMembersOf(std::type_identity<Point>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("x", &Point::x), JsonField("label", &Point::label));
}
}  // namespace digest_test

namespace fv::QNSDK::Plugin {
namespace {

// Equal objects give equal digests, different ones differ; null is an error line and "".
TEST(MD5UtilObjects, DigestsFollowTheObjectsValue) {
  const digest_test::Point a{1, "a"}, same{1, "a"}, other{2, "a"};
  EXPECT_EQ(MD5Util::GetObjectMD5(&a), MD5Util::GetObjectMD5(&same));
  EXPECT_NE(MD5Util::GetObjectMD5(&a), MD5Util::GetObjectMD5(&other));
  EXPECT_EQ(MD5Util::GetObjectMD5(&a), MD5Util::GetMD5(MD5Util::Object2Bytes(a)));
  EXPECT_EQ(MD5Util::GetObjectMD5(&a).size(), 32u);
  platform::ConsoleCapture capture;
  platform::Console::SetEcho(false);
  EXPECT_EQ(MD5Util::GetObjectMD5<digest_test::Point>(nullptr), "");
  EXPECT_THAT(capture.Messages(platform::LogType::Error), ::testing::ElementsAre("obj is Null !"));
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

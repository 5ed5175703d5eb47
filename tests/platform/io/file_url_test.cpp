/*
 * Checks how file URLs turn into local paths and how a web request reads the file behind one. The
 * table test calls the mapping directly, with no disk access of its own. The fixture tests write
 * real files into a temporary folder, send a request with its security options already set, and
 * run frames until it is done before looking at the result, error text and bytes.
 */
#include "platform/io/file_url.h"

#include <gtest/gtest.h>

#include "platform/core/console.h"
#include "platform/io/web_request.h"
#include "tests/platform/io/web_test_support.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

// Every form the framework produces maps to the same absolute path; anything that is not an
// absolute local path is refused with a reason.
TEST(FileUrl, MapsAbsoluteFormsAndRefusesTheRest) {
  struct Row {
    const char* url;
    const char* path;  // null: refused
  };
  // Extra leading slashes collapse to one, the host may be empty or localhost, and the scheme
  // matches in either case. Escapes are decoded, so %20 gives a space and %41 gives A, while %zz
  // and %4 lack two hex digits and %00 would put a zero byte in the path.
  const Row rows[] = {
      {"file:///data/app/Version.bytes", "/data/app/Version.bytes"},
      {"file:////data/app/Version.bytes", "/data/app/Version.bytes"},
      {"file://///data/app/x", "/data/app/x"},
      {"file://localhost/data/x", "/data/x"},
      {"FILE:///data/x", "/data/x"},
      {"file:///data/with%20space/%41.txt", "/data/with space/A.txt"},
      {"file://", nullptr},
      {"file:///", nullptr},
      {"file://server/share/x", nullptr},
      {"file:relative/x", nullptr},
      {"file:///data/%00x", nullptr},
      {"file:///data/%zz", nullptr},
      {"file:///data/%4", nullptr},
      {"http://127.0.0.1/x", nullptr},
      {"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    std::string error;
    const auto path = FileUrl::ToPath(row.url, &error);
    if (row.path == nullptr) {
      EXPECT_FALSE(path.has_value());
      EXPECT_FALSE(error.empty());
    } else {
      // Must be an ASSERT, since the next line dereferences the optional.
      ASSERT_TRUE(path.has_value()) << error;
      EXPECT_EQ(path->string(), row.path);
    }
  }
  EXPECT_FALSE(FileUrl::ToPath(std::string("file:///a\0b", 11)).has_value());
}

class FileRequestTest : public ::testing::Test {
 protected:
  // Done does not mean successful: failed requests are returned too, and callers check result()
  // themselves.
  std::shared_ptr<WebRequest> Read(const std::string& url, bool allowFiles = true) {
    auto request = WebRequest::Get(url);
    request->set_security({.allowFileUrls = allowFiles});
    auto operation = request->SendWebRequest();
    EXPECT_TRUE(testing::RunFramesUntilDone(*operation));
    return request;
  }
  test::TempDir m_Dir;
};

// A shipped file is read through a web request in each URL form, also when it spans frames.
TEST_F(FileRequestTest, ReadsShippedFiles) {
  const std::string big(2'500'000, 'z');
  m_Dir.Write("Version/Version.bytes", "1.2.3\n");
  m_Dir.Write("big.bin", big);
  const std::string root = m_Dir.path().string();  // absolute: begins with "/"
  for (const std::string& url : {"file://" + root + "/Version/Version.bytes",
                                 "file:///" + root + "/Version/Version.bytes",  // four slashes
                                 "file://localhost" + root + "/Version/Version.bytes"}) {
    SCOPED_TRACE(url);
    auto request = Read(url);
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->downloadHandler()->text(), "1.2.3\n");
    EXPECT_EQ(request->error(), "");
  }
  auto request = Read("file:///" + root + "/big.bin");
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->downloadHandler()->text(), big);
  EXPECT_EQ(request->downloadedBytes(), big.size());
}

// A missing file, a folder, a file URL without leave and a size cap each fail with a reason.
TEST_F(FileRequestTest, RefusesWhatCannotBeRead) {
  m_Dir.Write("big.bin", std::string(5000, 'b'));
  const std::string root = m_Dir.path().string();
  auto missing = Read("file://" + root + "/absent.txt");
  EXPECT_EQ(missing->result(), WebRequestResult::ConnectionError);
  EXPECT_TRUE(missing->error().starts_with("Cannot read file")) << missing->error();
  auto folder = Read("file://" + root);
  EXPECT_EQ(folder->result(), WebRequestResult::ConnectionError);
  // The file exists and is readable, so only the missing permission can cause this failure.
  auto notAllowed = Read("file://" + root + "/big.bin", false);
  EXPECT_EQ(notAllowed->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(notAllowed->error(), "Protocol not allowed: file");
  // Here big.bin stands where the host goes, which leaves no path.
  auto relative = Read("file://big.bin");
  EXPECT_EQ(relative->result(), WebRequestResult::ConnectionError);
  // Built without Read, which sends at once, because the cap has to be set before sending. The
  // 5000 byte file exceeds the 100 byte limit, and that is reported as a processing error, not a
  // connection error.
  auto capped = WebRequest::Get("file://" + root + "/big.bin");
  capped->set_security({.allowFileUrls = true});
  capped->set_maxDownloadBytes(100);
  ASSERT_TRUE(testing::RunFramesUntilDone(*capped->SendWebRequest()));
  EXPECT_EQ(capped->result(), WebRequestResult::DataProcessingError);
}

}  // namespace
}  // namespace fv::platform

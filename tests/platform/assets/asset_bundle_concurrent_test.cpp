#include <gtest/gtest.h>

#include "platform/assets/asset_bundle.h"
#include "platform/core/console.h"
#include "platform/core/thread_pool.h"
#include "tests/platform/assets/bundle_helpers.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

// Several bundles read and decoded on worker threads at once each come back whole, and a
// request dropped before its worker ends is safe.
TEST(AssetBundleConcurrent, ParallelAsyncOpens) {
  Console::SetEcho(false);
  test::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "b" + std::to_string(i) + ".x";
    paths.push_back(dir.Write(name, test::MakeBundle({{"a.bytes", "text", std::string(50000, char('a' + i))}}, name))
                        .string());
  }
  std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
  for (const std::string& path : paths) requests.push_back(AssetBundle::LoadFromFileAsync(path));
  AssetBundle::LoadFromFileAsync(paths[0]).reset();  // dropped by the caller at once
  for (const auto& request : requests) request->WaitForWork();
  test::RunFrame();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(requests[i]->isDone());
    ASSERT_TRUE(requests[i]->assetBundle()) << requests[i]->error();
    EXPECT_EQ(requests[i]->assetBundle()->bundleName(), "b" + std::to_string(i) + ".x");
  }
  ThreadPool::Shared().WaitIdle();  // the dropped request's job too
  test::RunFrame();
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), requests.size() + 1);
  AssetBundle::UnloadAllAssetBundles(true);
}

}  // namespace
}  // namespace fv::platform

// The index workers publish their results to the main thread through the done flag alone;
// under ThreadSanitizer these runs show that nothing else is shared.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine_system.h"
#include "engine/indexload/file_manager.h"
#include "engine/indexload/load_file_indices_task.h"
#include "engine/indexload/patch_indices_task.h"
#include "engine/indexload/read_file_indices_task.h"
#include "tests/engine/indexload/indexload_fixture.h"

namespace fv {
namespace {

class IndexWorkersConcurrentTest : public test::IndexLoadFixture {};

// Eight verifying readers of one index and a patch of another run at once; each reader's
// result is read on the main thread after it is done.
TEST_F(IndexWorkersConcurrentTest, ReadersAndPatchPublishThroughDoneFlag) {
  std::vector<BundleFileInfoPtr> entries;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "b" + std::to_string(i) + ".x";
    entries.push_back(Entry(name, "h" + std::to_string(i), WriteStored(name, "h" + std::to_string(i), name)));
  }
  WriteFile(Persistent("Version/FileIndex.bytes"), IndexText(entries));

  std::vector<std::shared_ptr<ReadFileIndicesTask>> readers;
  for (int i = 0; i < 8; ++i) {
    readers.push_back(std::make_shared<ReadFileIndicesTask>(Persistent("Version/FileIndex.bytes"), true));
    readers.back()->Run();
  }
  auto merge = std::make_shared<FileIndices>();
  merge->FileList() = {Entry("n.x", "1")};
  auto patch = std::make_shared<PatchIndicesTask>(Persistent("Other/FileIndex.bytes"), merge);
  patch->Run();
  StepUntil([&] {
    return patch->Finished() && std::all_of(readers.begin(), readers.end(), [](const auto& r) { return r->IsDone(); });
  });
  for (const auto& reader : readers) {
    ASSERT_NE(reader->FileIndices(), nullptr);
    EXPECT_EQ(reader->FileIndices()->FileList().size(), 50u);
  }
  EXPECT_TRUE(patch->Success());
}

// The whole start-up load: its worker verifies while the main thread steps frames.
TEST_F(IndexWorkersConcurrentTest, StartUpLoadWithWorker) {
  WriteFile(Streaming("Version/FileIndex.bytes"), IndexText({Entry("a.x", "s")}));
  WriteFile(Persistent("Version/FileIndex.bytes"), IndexText({Entry("a.x", "d", WriteStored("a.x", "d", "a"))}));
  auto task = std::make_shared<LoadFileIndicesTask>(engine->FileManager()->FullAppFileIndicesUrl(),
                                                    engine->FileManager()->FullDynamicFileIndicesPath());
  task->Run();
  StepUntil([&] { return task->Finished(); });
  std::string hash;
  task->ResIndices()->GetBundleURL("a.x", hash);
  EXPECT_EQ(hash, "d");
}

}  // namespace
}  // namespace fv

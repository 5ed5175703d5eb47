// Preparations of several players at once: each opens its video on a pool thread while the
// others do, and the main thread takes the decoders over on the next frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "tests/platform/media/video_writer.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

// Every video has a different length, 4 to 9 frames, so a decoder handed to the wrong player shows
// up as a wrong frameCount.
TEST(VideoPrepareConcurrentTest, PlayersPreparedTogetherEachGetTheirOwnVideo) {
  Console::SetEcho(false);
  fv::test::TempDir dir;
  Runtime runtime(RuntimeOptions{.frameSeconds = 0.125});
  std::vector<VideoPlayer*> players;
  std::vector<int> prepared(6, 0);
  for (int i = 0; i < 6; ++i) {
    const test::VideoRecipe recipe{i % 2 ? "mp4" : "avi", i % 2 == 0, 4 + i, 8, 32, 16};
    const std::string name = "v" + std::to_string(i) + (i % 2 ? ".mp4" : ".avi");
    std::string error;
    ASSERT_TRUE(test::WriteVideo(dir / name, recipe, error)) << error;
    auto* p = SceneObject::Create(name)->AddComponent<VideoPlayer>();
    p->AddPrepareCompleted([&prepared, i](VideoPlayer*) { ++prepared[static_cast<std::size_t>(i)]; });
    // The first three players open their file by path and the rest through a loaded clip, so both
    // kinds of source are in preparation together.
    if (i < 3) {
      p->set_url((dir / name).string());
    } else {
      auto clip = VideoClip::FromFile(dir / name, error);
      ASSERT_NE(clip, nullptr) << error;
      p->set_clip(Asset::Adopt(std::move(clip)));
    }
    players.push_back(p);
  }
  // All players are asked to play before any frame runs, which lets their preparations overlap.
  for (VideoPlayer* p : players) p->Play();
  // The first step prepares and starts, showing frame 0; the next two advance by 0.125 s * 8 fps =
  // 1 frame each, to frame 2. The shortest video has 4 frames, so none ends.
  runtime.Run(3);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const VideoPlayer* p = players[static_cast<std::size_t>(i)];
    EXPECT_EQ(prepared[static_cast<std::size_t>(i)], 1);
    EXPECT_EQ(p->frameCount(), static_cast<std::uint64_t>(4 + i));
    EXPECT_EQ(p->frame(), 2);
    EXPECT_EQ(p->frameBuffer().frame(), 2);
  }
}

}  // namespace
}  // namespace fv::platform

// Video clips and the video player on real files written here (MJPEG in AVI, MPEG-4 in MP4):
// preparation on a pool job that lands on the next frame, frames decoded by the unscaled
// clock and read back as RGBA, the started and loop-point events, pause, stop, seeking,
// errors for missing, undecodable and network sources and for a file cut short while it
// plays, content fields, and the events from a script.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/asset_types.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/media/media_register.h"
#include "platform/media/render_texture_target.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "platform/render/render_texture.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "tests/platform/media/video_writer.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

using test::GreyOf;
using test::VideoRecipe;

// Which frame a flat grey picture shows (-1: none is close).
int FrameShown(const VideoFrameBuffer& buffer, bool fullRange = true) {
  if (buffer.pixels().empty()) return -1;
  // The pictures are flat, so the centre pixel speaks for the whole frame.
  const int red = buffer.GetPixel(buffer.width() / 2, buffer.height() / 2)[0];
  // The greys repeat after nine frames, so the answer is the frame number modulo 9: frame 12 reads
  // as 3.
  for (int f = 0; f < 9; ++f) {
    const int y = GreyOf(f);
    const int expected = fullRange ? y : (y - 16) * 255 / 219;
    // Lossy compression shifts the greys a little, hence the margin of 8. The first match wins, so
    // the greys must stay well over that margin apart.
    if (std::abs(red - expected) <= 8) return f;
  }
  return -1;
}

// Writes the video and returns its path. A failure is reported with EXPECT because the fatal
// ASSERT macros need a function returning void; the path comes back even then, and the caller
// fails when it opens the file.
std::filesystem::path Write(const fv::test::TempDir& dir, const char* name, const VideoRecipe& recipe) {
  std::string error;
  EXPECT_TRUE(test::WriteVideo(dir / name, recipe, error)) << error;
  return dir / name;
}

TEST(VideoClipTest, FrameRateCountLengthAndSizeComeFromTheContainer) {
  fv::test::TempDir dir;
  // The rows differ in container, codec, rate and size, and their lengths are 8/8 = 1 s, 12/24 =
  // 0.5 s and 10/5 = 2 s, so no value can be right by being a constant.
  const struct {
    const char* file;
    VideoRecipe recipe;
  } rows[] = {
      {"mjpeg.avi", {"avi", true, 8, 8, 64, 48}},
      {"mpeg4.mp4", {"mp4", false, 12, 24, 32, 16}},
      {"mjpeg.mkv", {"matroska", true, 10, 5, 16, 16}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    std::string error;
    std::unique_ptr<VideoClip> clip = VideoClip::FromFile(Write(dir, row.file, row.recipe), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_DOUBLE_EQ(clip->frameRate(), row.recipe.fps);
    EXPECT_EQ(clip->frameCount(), static_cast<std::uint64_t>(row.recipe.frames));
    // Containers may round their time stamps, so the length gets a millisecond of slack.
    EXPECT_NEAR(clip->length(), static_cast<double>(row.recipe.frames) / row.recipe.fps, 1e-3);
    EXPECT_EQ(clip->width(), static_cast<std::uint32_t>(row.recipe.width));
    EXPECT_EQ(clip->height(), static_cast<std::uint32_t>(row.recipe.height));
  }
  std::string error;
  // Bytes that are no video must give a null clip together with a message, not an empty clip.
  EXPECT_EQ(VideoClip::FromBytes("junk", std::string(5000, 'j'), error), nullptr);
  EXPECT_NE(error, "");
  // The packer types video files as clips, and a file that does not decode stops it.
  EXPECT_EQ(AssetTypes::ForPath("Video/Intro.MP4").name, "videoclip");
  EXPECT_EQ(AssetTypes::Decode("videoclip", "Video/bad.mp4", "not a video", error), nullptr);
}

// Frames of an eighth of a second over 8-frame-per-second videos: one video frame a frame.
class VideoPlayerTest : public ::testing::Test {
 protected:
  // The handlers registered here record each event with the number of the frame it came in, so a
  // test can check order and timing with one comparison of the events list. The error handler also
  // keeps the message text.
  VideoPlayerTest() : runtime(RuntimeOptions{.frameSeconds = 0.125}) {
    Console::SetEcho(false);
    RegisterMediaComponentTypes();
    object = SceneObject::Create("Screen");
    player = object->AddComponent<VideoPlayer>();
    player->AddPrepareCompleted([this](VideoPlayer*) { Log("prepared"); });
    player->AddStarted([this](VideoPlayer*) { Log("started"); });
    player->AddLoopPointReached([this](VideoPlayer*) { Log("loop point"); });
    player->AddErrorReceived([this](VideoPlayer*, std::string message) {
      Log("error");
      errors.push_back(std::move(message));
    });
  }
  void Log(const std::string& what) { events.push_back(std::to_string(Time::frameCount()) + " " + what); }
  // Writes a video, loads it and hands the clip to Asset, returning a plain pointer. The default
  // recipe gives 8 frames at 8 fps, one second of 64x48 pictures. The file name is fixed, so a
  // second call in one test would overwrite the first file.
  VideoClip* LoadClip(const VideoRecipe& recipe = {}) {
    std::string error;
    auto clip = VideoClip::FromFile(Write(dir, "clip.avi", recipe), error);
    EXPECT_NE(clip, nullptr) << error;
    return Asset::Adopt(std::move(clip));
  }

  // Members are destroyed in reverse order, so the runtime goes before the directory that holds
  // the files its players may still have open.
  fv::test::TempDir dir;
  ConsoleCapture console;
  Runtime runtime;
  SceneObject* object;
  VideoPlayer* player;
  std::vector<std::string> events;
  std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, PrepareCompletesOnALaterFrameThenPlayShowsFramesByTheClockUntilTheLoopPoint) {
  player->set_clip(LoadClip());
  // Giving the player a clip starts nothing by itself: this frame adds no event, and the first one
  // logged below belongs to frame 2.
  runtime.Step();
  player->Prepare();
  // The opened video is only taken over in a frame step, so right after Prepare the player still
  // has no frame count and refuses seeking.
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(player->canSetTime());
  EXPECT_EQ(player->frameCount(), 0u);
  runtime.Step();
  ASSERT_TRUE(player->isPrepared());
  EXPECT_EQ(events, std::vector<std::string>{"2 prepared"});
  EXPECT_EQ(player->frameCount(), 8u);
  EXPECT_FLOAT_EQ(player->frameRate(), 8.0f);
  EXPECT_DOUBLE_EQ(player->length(), 1.0);
  EXPECT_TRUE(player->canSetTime());
  // The first picture is already decoded when preparation completes, before Play is called.
  EXPECT_EQ(player->frame(), 0);
  EXPECT_EQ(FrameShown(player->frameBuffer()), 0);
  EXPECT_EQ(player->frameBuffer().width(), 64);
  EXPECT_EQ(player->frameBuffer().GetPixel(3, 3)[3], 255);

  Time::set_timeScale(0);  // video runs on unscaled time
  player->Play();
  runtime.Step();  // frame 3: the first frame of the playback is shown
  EXPECT_TRUE(player->isPlaying());
  // The starting step did not advance the clock, so step f shows frame f. Multiples of 0.125 are
  // exact in binary, which allows the exact comparison of the times.
  for (int f = 1; f < 8; ++f) {
    SCOPED_TRACE(f);
    runtime.Step();
    EXPECT_EQ(player->frame(), f);
    EXPECT_EQ(FrameShown(player->frameBuffer()), f);
    EXPECT_DOUBLE_EQ(player->time(), f * 0.125);
  }
  runtime.Step();  // time reaches 1 s
  // Playback started in frame 3 and lasts 8 steps, so the loop point falls in frame 11. Without
  // looping the player stops there and keeps showing the last picture, frame 7.
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->frame(), 7);
  EXPECT_EQ(events, (std::vector<std::string>{"2 prepared", "3 started", "11 loop point"}));
  // The time scale is global state; left at 0 it would stop scaled time for whatever runs next in
  // this process.
  Time::set_timeScale(1);
}

TEST_F(VideoPlayerTest, PlayPreparesFirstAndALoopingVideoStartsOverAtTheLoopPoint) {
  player->set_url("file://" + Write(dir, "loop.avi", {}).string());
  player->set_isLooping(true);
  player->Play();
  // Play on an unprepared player prepares first, and one step is enough for both events, in that
  // order.
  runtime.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"1 prepared", "1 started"}));
  // Eight steps of 0.125 s reach the end at 1 s in frame 9, where a looping player goes back to
  // frame 0 and plays on. The events below show that the restart raises no second started event.
  runtime.Run(8);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->frame(), 0);
  EXPECT_EQ(FrameShown(player->frameBuffer()), 0);
  runtime.Run(3);
  EXPECT_EQ(player->frame(), 3);
  EXPECT_EQ(FrameShown(player->frameBuffer()), 3);
  EXPECT_EQ(events, (std::vector<std::string>{"1 prepared", "1 started", "9 loop point"}));
}

TEST_F(VideoPlayerTest, PauseHoldsTheFrameStopDropsThePreparation) {
  player->set_clip(LoadClip());
  player->Play();
  runtime.Run(4);  // prepared and started at 1, then frames 1..3
  player->Pause();
  EXPECT_TRUE(player->isPaused());
  runtime.Run(5);
  EXPECT_EQ(player->frame(), 3);
  player->Play();  // goes on, and starts again
  // The first step after resuming, frame 10, raises started again and keeps showing frame 3; the
  // second moves on to frame 4.
  runtime.Run(2);
  EXPECT_EQ(player->frame(), 4);
  EXPECT_EQ(events, (std::vector<std::string>{"1 prepared", "1 started", "10 started"}));
  // Stop, unlike Pause, gives up the decoder: the frame becomes -1, the time 0, and the next Play
  // has to prepare anew.
  player->Stop();
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->frame(), -1);
  EXPECT_DOUBLE_EQ(player->time(), 0.0);
  player->Play();  // prepares again
  runtime.Step();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->frame(), 0);
}

TEST_F(VideoPlayerTest, SettingTimeOrFrameShowsThatFrameAndBadValuesAreRefused) {
  player->set_clip(LoadClip({"avi", true, 16, 8, 64, 48}));
  // Nothing is open yet, so the value is refused with a console message and is not kept for later.
  player->set_time(0.5);
  EXPECT_TRUE(console.Contains("VideoPlayer.time cannot be set before the video is prepared"));
  player->Prepare();
  runtime.Step();
  // Seeking decodes at once, with no step in between: 5 frames at 8 fps is 0.625 s.
  player->set_frame(5);
  EXPECT_EQ(player->frame(), 5);
  EXPECT_EQ(FrameShown(player->frameBuffer()), 5);
  EXPECT_DOUBLE_EQ(player->time(), 0.625);
  player->set_time(1.5);  // frame 12, past the grey cycle of 9: shows as 3
  EXPECT_EQ(player->frame(), 12);
  EXPECT_EQ(FrameShown(player->frameBuffer()), 3);
  player->set_frame(2);  // back
  EXPECT_EQ(FrameShown(player->frameBuffer()), 2);
  // A frame past the end is held to the last one, 15 of 0..15.
  player->set_frame(1000);
  EXPECT_EQ(player->frame(), 15);
  // NaN and infinity have no nearest frame to clamp to, so they are refused and the position stays
  // at 15.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    player->set_time(bad);
  }
  EXPECT_EQ(player->frame(), 15);
  EXPECT_TRUE(console.Contains("VideoPlayer.time assign attempt for 'Screen' is not valid. Input time is NaN."));
  EXPECT_TRUE(console.Contains("Input time is -Infinity."));
  // The cast makes a value outside the enumeration. The setter must leave both the source and the
  // finished preparation as they were.
  player->set_source(static_cast<VideoSource>(7));
  EXPECT_TRUE(console.Contains("VideoPlayer.source must be 0 (VideoClip) or 1 (Url), not 7"));
  EXPECT_EQ(player->source(), VideoSource::VideoClip);
  EXPECT_TRUE(player->isPrepared());
  // Refused values are reported on the console only; the error event does not fire for them.
  EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, ATargetOfAnotherSizeGetsScaledFrames) {
  // The 64x48 frames are scaled down to fit; the target keeps its own size and is not resized to
  // the video.
  auto target = std::make_shared<VideoFrameBuffer>(16, 12);
  player->set_targetTexture(target);
  player->set_clip(LoadClip());
  player->Play();
  runtime.Run(3);
  EXPECT_EQ(target->width(), 16);
  EXPECT_EQ(target->height(), 12);
  EXPECT_EQ(target->frame(), 2);
  EXPECT_EQ(FrameShown(*target), 2);
}

// A render texture as the target: frames at the texture's size land in its pixels, rows
// flipped to its bottom-up order. A texture that is gone only loses the frames.
TEST_F(VideoPlayerTest, ARenderTextureTargetGetsEachFrameInItsPixels) {
  RenderTexture* texture = RenderTexture::Make(16, 12, 0);
  ASSERT_NE(texture, nullptr);
  player->set_targetTexture(texture);
  EXPECT_EQ(player->targetRenderTexture(), texture);
  player->set_clip(LoadClip());
  player->Play();
  runtime.Run(3);
  ASSERT_EQ(texture->pixels().size(), 16u * 12u * 4u);
  const std::uint64_t writes = texture->writeCount();
  // Copies the texture's pixels into a frame buffer so that FrameShown can read them. The reversed
  // row order does not matter here, as each picture is one flat grey.
  auto shown = [&] {
    VideoFrameBuffer copy;
    copy.WriteFrame(texture->width(), texture->height(), texture->pixels(), 0);
    return FrameShown(copy);
  };
  EXPECT_EQ(shown(), 2);
  EXPECT_EQ(texture->pixels()[3], 255);  // opaque
  runtime.Step();
  EXPECT_EQ(shown(), 3);
  EXPECT_GT(texture->writeCount(), writes);

  // Flipped into the texture's bottom-up rows: the first row written is the texture's last.
  RenderTexture* small = RenderTexture::Make(2, 2, 0);
  RenderTextureTarget adapter(small);
  int w = 0, h = 0;
  ASSERT_TRUE(adapter.TargetSize(w, h));
  // Packs both sizes into one check: 2 * 10 + 2 = 22.
  EXPECT_EQ(w * 10 + h, 22);
  // Four pixels numbered 1 to 4: the rows (1, 2) and (3, 4) must land as (3, 4), then (1, 2).
  const std::vector<std::uint8_t> frame = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
  adapter.WriteFrame(2, 2, frame, 0);
  EXPECT_EQ(small->pixels(), (std::vector<std::uint8_t>{3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}));
  // 4x1 has the same 16 bytes as 2x2, so the adapter has to compare width and height; checking the
  // byte count alone would let this frame through.
  adapter.WriteFrame(4, 1, frame, 1);  // another size: dropped
  EXPECT_EQ(small->pixels()[0], 3);

  Object::DestroyImmediate(texture);
  // The player must notice that its target is gone and report null instead of a dangling pointer.
  EXPECT_EQ(player->targetRenderTexture(), nullptr);
  runtime.Step();  // the player keeps playing into its own buffer
  EXPECT_EQ(FrameShown(player->frameBuffer()), 4);
  // The cast picks the render texture overload, as the setter also takes a shared frame buffer.
  player->set_targetTexture(static_cast<RenderTexture*>(nullptr));
  EXPECT_EQ(player->targetTexture(), nullptr);
}

TEST_F(VideoPlayerTest, MissingUndecodableAndNonLocalSourcesRaiseTheErrorEvent) {
  const std::filesystem::path junk = dir.Write("junk.mp4", std::string(4000, 'z'));
  const struct {
    std::string url;
    const char* error;
  } rows[] = {
      {(dir / "none.mp4").string(), "no video file at"},
      {"file://" + junk.string(), "not a video container"},
      {"http://127.0.0.1:9/clip.mp4", "only local files and file:// URLs can be played"},
      {"concat:a.mp4|b.mp4", "only local files and file:// URLs can be played"},
      {"", "no video clip or URL to play"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    events.clear();
    errors.clear();
    player->set_url(row.url);
    player->Play();
    EXPECT_TRUE(events.empty());  // never inside the call
    runtime.Step();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(row.error), std::string::npos) << errors[0];
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    // A failed Play is not retried, so another frame must not report the error again.
    runtime.Step();
    EXPECT_EQ(errors.size(), 1u);
  }
}

TEST_F(VideoPlayerTest, AFileCutShortWhilePlayingRaisesTheErrorEventAndStops) {
  // 64 frames at 8 fps make 8 s, long enough for the seek below to land well beyond the part of
  // the file that is kept.
  const std::filesystem::path file = Write(dir, "long.avi", {"avi", true, 64, 8, 64, 48});
  const auto size = std::filesystem::file_size(file);
  player->set_url(file.string());
  player->Play();
  runtime.Run(2);
  ASSERT_TRUE(player->isPlaying());
  std::filesystem::resize_file(file, size / 4);  // the frames after the first quarter are gone
  // 6.0 s is frame 48; the step adds 0.125 s, so the frame that cannot be read, and that the
  // message names, is 49.
  player->set_time(6.0);
  runtime.Step();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("frame 49"), std::string::npos) << errors[0];
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, AHandlerMayDestroyThePlayer) {
  // This handler is added after the fixture's own, so started is logged before the object is
  // destroyed. The player must not touch its own members once the handlers return, and the
  // remaining steps run without it.
  player->AddStarted([this](VideoPlayer* p) { Object::DestroyImmediate(&p->sceneObject()); });
  player->set_clip(LoadClip());
  player->Play();
  runtime.Run(3);
  EXPECT_EQ(events, (std::vector<std::string>{"1 prepared", "1 started"}));
}

TEST(VideoContentTest, ContentPlacesPlayersWithClipsFromResources) {
  fv::test::TempDir dir;
  Console::SetEcho(false);
  std::string error;
  std::filesystem::create_directories(dir / "Resources/Video");
  ASSERT_TRUE(test::WriteVideo(dir / "Resources/Video/intro.avi", {}, error)) << error;
  Runtime runtime(RuntimeOptions{.frameSeconds = 0.125});
  RegisterMediaComponentTypes();
  Resources::SetRoot(dir / "Resources");
  // The clip is named relative to the resource root and without its extension. The factory returns
  // a component that belongs to no object yet; AddComponent then takes it over.
  auto made = ComponentFactory::Create("VideoPlayer", {{"clip", "Video/intro"}, {"isLooping", true}}, error);
  ASSERT_NE(made, nullptr) << error;
  auto* player = static_cast<VideoPlayer*>(SceneObject::Create("Intro")->AddComponent(std::move(made)));
  EXPECT_EQ(player->source(), VideoSource::VideoClip);
  EXPECT_EQ(player->clip()->frameCount(), 8u);
  EXPECT_TRUE(player->isLooping());
  // No call to Play is made: one step prepares and starts the video.
  runtime.Step();
  EXPECT_TRUE(player->isPlaying());  // play on awake
  // Each row has a single wrong field, and that is enough to refuse the whole component with
  // exactly this message.
  const struct {
    nlohmann::json fields;
    const char* error;
  } bad[] = {
      {{{"source", 2}}, "VideoPlayer.source must be 0 (clip) or 1 (URL)"},
      {{{"clip", "Video/none"}}, "VideoPlayer.clip: no video clip \"Video/none\""},
      {{{"url", 5}}, "VideoPlayer.url must be a text"},
  };
  for (const auto& row : bad) {
    SCOPED_TRACE(row.error);
    std::string e;
    EXPECT_EQ(ComponentFactory::Create("VideoPlayer", row.fields, e), nullptr);
    EXPECT_EQ(e, row.error);
  }
  // The root is global and points into a directory that disappears with this test, so it is
  // cleared.
  Resources::SetRoot({});
}

class VideoLuaTest : public test::LuaTest {
 protected:
  VideoLuaTest() : runtime(RuntimeOptions{.frameSeconds = 0.125}) {
    RegisterMediaComponentTypes();
    std::string error;
    EXPECT_TRUE(test::WriteVideo(dir / "story.mp4", {"mp4", false, 8, 8, 32, 16}, error)) << error;
    // With play on awake off, the video starts only when the script asks for it, which keeps the
    // event order under the script's control.
    SceneObject::Create("Story")->AddComponent<VideoPlayer>()->set_playOnAwake(false);
    env.SetGlobal("storyUrl", "file://" + (dir / "story.mp4").string());
  }
  fv::test::TempDir dir;
  Runtime runtime;
};

TEST_F(VideoLuaTest, AScriptPreparesPlaysAndHearsTheEvents) {
  // Setting the url also switches the source to Url. Locals end with the chunk, so the player is
  // stored in a global for the chunks that follow.
  Run(R"(
    log = {}
    local video = SceneObject.Find('Story'):GetComponent('VideoPlayer')
    video.url = storyUrl
    sourceIsUrl = video.source == VideoSource.Url
    video.prepareCompleted:Add(function(p) log[#log + 1] = 'prepared ' .. p.frameCount .. ' ' .. p.frameRate end)
    video.started:Add(function(p) log[#log + 1] = 'started' end)
    video.loopPointReached:Add(function(p) log[#log + 1] = 'end at ' .. p.time end)
    video.errorReceived:Add(function(p, message) log[#log + 1] = 'error' end)
    video:Prepare()
    player = video
  )");
  runtime.Step();
  Run(R"(
    player.frame = 1
    shownFrame = player.frame
    screen = RenderTexture(8, 4, 0)
    player.targetTexture = screen
    sameTarget = player.targetTexture == screen
    createdBefore = screen:IsCreated()
    player:Play()
  )");
  // One step starts the playback and at most eight more cover the video's 8 frames, so nine always
  // reach the end.
  runtime.Run(9);
  Run("joined = table.concat(log, ', '); playing = player.isPlaying; created = screen:IsCreated()");
  lua_State* L = env.State();
  lua_getglobal(L, "joined");
  // The count arrives in Lua as an integer and prints as 8, while the rate and time are floats and
  // print with .0. The string belongs to Lua, so it is compared before it is popped.
  EXPECT_STREQ(lua_tostring(L, -1), "prepared 8 8.0, started, end at 1.0");
  lua_pop(L, 1);
  for (const auto& [global, expected] :
       std::vector<std::pair<const char*, bool>>{{"sourceIsUrl", true}, {"playing", false}, {"sameTarget", true},
                                                 {"createdBefore", true}, {"created", true}}) {
    SCOPED_TRACE(global);
    lua_getglobal(L, global);
    EXPECT_EQ(lua_toboolean(L, -1) != 0, expected);
    lua_pop(L, 1);
  }
  lua_getglobal(L, "shownFrame");
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_pop(L, 1);
}

}  // namespace
}  // namespace fv::platform

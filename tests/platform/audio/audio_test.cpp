// Sound clips read from real files (WAV, OGG, FLAC written here with libsndfile), and audio
// sources stepped on the virtual clock: plays that end, loop and restart, pause, stop,
// one-shots over the clip, content fields, refused values, and a script that plays a sound.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/asset_types.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/media/media_register.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

// A tone of `frames` sample frames written by libsndfile in `format`.
void WriteSound(const std::filesystem::path& file, int format, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  // A failed assertion leaves just this helper, and the calling test runs on. sf_strerror takes
  // null here because a failed open gives no handle to ask.
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  // Samples of all channels are interleaved: 22050 stereo frames need 44100 floats.
  std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
  // This call counts in frames, not in single samples, both in its argument and in its result.
  EXPECT_EQ(sf_writef_float(out, samples.data(), frames), frames);
  // Closing completes the file on disk, so it has to happen before a test reads it.
  sf_close(out);
}

TEST(AudioClipTest, LengthAndChannelsComeFromTheFile) {
  fv::test::TempDir dir;
  const struct {
    const char* file;
    int format;
    int rate;
    int channels;
    int frames;
  } rows[] = {
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 4000},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 22050},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, 1, 24000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    WriteSound(dir / row.file, row.format, row.rate, row.channels, row.frames);
    std::string error;
    std::unique_ptr<AudioClip> clip = AudioClip::FromFile(dir / row.file, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), row.channels);
    EXPECT_EQ(clip->frequency(), row.rate);
    // The count is per channel: the stereo OGG gives 22050, not 44100.
    EXPECT_EQ(clip->samples(), row.frames);
    // Frames over rate: 4000 / 8000 = 0.5 s, 22050 / 44100 = 0.5 s, 24000 / 16000 = 1.5 s.
    EXPECT_NEAR(clip->length(), static_cast<double>(row.frames) / row.rate, 1e-6);
    EXPECT_EQ(clip->name(), "tone");
  }
}

TEST(AudioClipTest, BytesThatAreNoSoundAreRefused) {
  // No bytes at all, a WAV start followed by junk, and plain text. The count of 16 keeps the zero
  // bytes of the second one in the string.
  for (const std::string& bytes : {std::string(), std::string("RIFF\x10\0\0\0WAVEjunk", 16), std::string(300, 'x')}) {
    std::string error;
    EXPECT_EQ(AudioClip::FromBytes("bad", bytes, error), nullptr);
    EXPECT_NE(error, "");
  }
}

TEST(AudioClipTest, SoundFilesAreAudioClipAssets) {
  for (const char* path : {"a/b.wav", "Music/Theme.OGG", "x.flac"}) {
    EXPECT_EQ(AssetTypes::ForPath(path).name, "audioclip") << path;
  }
  fv::test::TempDir dir;
  // libsndfile creates the file but not the folders above it.
  std::filesystem::create_directories(dir / "Resources/Sounds");
  WriteSound(dir / "Resources/Sounds/click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 800);
  Runtime runtime;
  RegisterMediaComponentTypes();
  Resources::SetRoot(dir / "Resources");
  Ref<AudioClip> clip = Resources::Load<AudioClip>("Sounds/click");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  EXPECT_EQ(clip->path(), "Sounds/click.wav");
  // The resource root is set through a static call and would otherwise go on pointing into the
  // temporary folder after it is gone.
  Resources::SetRoot({});
}

// Frames of a quarter second, so every time below is exact.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() : runtime(RuntimeOptions{.frameSeconds = 0.25}) {
    Console::SetEcho(false);
    RegisterMediaComponentTypes();
    // The arguments after the name are frames, channels and rate: 8000 / 8000 is one second, 4000
    // / 8000 half a second.
    clip = AudioClip::Create("one second", 8000, 1, 8000);
    shortClip = AudioClip::Create("half second", 4000, 1, 8000);
    object = SceneObject::Create("Voice");
    source = object->AddComponent<AudioSource>();
    // The clip is set after the source was added, so play on awake finds nothing to play and each
    // test starts in silence.
    source->set_clip(clip);
  }
  ConsoleCapture console;
  Runtime runtime;
  AudioClip* clip;
  AudioClip* shortClip;
  SceneObject* object;
  AudioSource* source;
};

TEST_F(AudioSourceTest, APlayRunsOnTheUnscaledClockAndEndsAtTheClipsLength) {
  Time::set_timeScale(0);  // a paused game still hears its sounds
  source->Play();          // between frames: the next frame counts
  EXPECT_TRUE(source->isPlaying());
  // Three frames of 0.25 s leave the one-second clip playing, and the fourth reaches its end. The
  // time then goes back to 0 instead of staying at the length.
  for (float t : {0.25f, 0.5f, 0.75f}) {
    SCOPED_TRACE(t);
    runtime.Step();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), t);
  }
  runtime.Step();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  // The time scale is set through a static call, so it is put back for the tests that follow.
  Time::set_timeScale(1);
}

// A play asked for inside a frame (after the audio step or before it) counts from the next.
class PlayInUpdate : public Component {
 public:
  AudioSource* target = nullptr;
  bool fired = false;

 protected:
  void Update() override {
    // The flag limits this to one call. Play restarts the clip, so calling it in each update would
    // hold the time at 0.
    if (!fired && target) target->Play();
    fired = true;
  }
};

TEST_F(AudioSourceTest, APlayInsideAFrameCountsFromTheNextFrame) {
  object->AddComponent<PlayInUpdate>()->target = source;
  // Update starts the sound during this frame, so none of the frame's 0.25 s is counted. The next
  // step is the first to move the time.
  runtime.Step();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  runtime.Step();
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

TEST_F(AudioSourceTest, ALoopingClipWrapsAndPlayRestartsIt) {
  source->set_loop(true);
  source->Play();
  // Five frames are 1.25 s, and wrapping takes off one clip length: 1.25 - 1.0 = 0.25.
  runtime.Run(5);  // 1.25 s into a one-second clip
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
  source->Play();  // restarts
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  runtime.Run(2);
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

TEST_F(AudioSourceTest, PauseHoldsClipAndOneShotsStopEndsBoth) {
  source->Play();
  source->PlayOneShot(shortClip);
  runtime.Step();
  source->Pause();
  // A paused source does not count as playing. isPaused is what tells it apart from a stopped one.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  // Two seconds would be enough to end both sounds, so the unchanged time and count show that the
  // pause holds them both.
  runtime.Run(8);
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
  EXPECT_EQ(source->oneShotCount(), 1);
  source->UnPause();
  runtime.Step();
  // Playback goes on from 0.25 s, not from the start, and the one-shot has now used up its own 0.5
  // s.
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  EXPECT_EQ(source->oneShotCount(), 0);  // 0.5 s heard: over
  source->PlayOneShot(shortClip);
  // Unlike Pause, Stop drops the one-shots and sets the time back to 0.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 0);
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndKeepTheSourcePlayingUntilTheLastEnds) {
  source->PlayOneShot(shortClip);  // 0.5 s
  // A one-shot alone makes the source count as playing, without any call to Play.
  EXPECT_TRUE(source->isPlaying());
  runtime.Step();
  source->PlayOneShot(shortClip);  // a second one, 0.25 s after the first began
  EXPECT_EQ(source->oneShotCount(), 2);
  EXPECT_EQ(source->clip(), clip);  // the clip and its time are untouched
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  const struct {
    int shots;
    // The shots end at 0.5 s and 0.75 s from the first call. After one more step one is left,
    // after two none, and then the source is silent too.
    bool playing;
  } after[] = {{1, true}, {0, false}};
  for (const auto& a : after) {
    runtime.Step();
    EXPECT_EQ(source->oneShotCount(), a.shots);
    EXPECT_EQ(source->isPlaying(), a.playing);
  }
  // A null clip is reported and starts nothing.
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(console.Contains("PlayOneShot was called with a null AudioClip."));
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, NonFiniteValuesAreRefusedAndRangesClamped) {
  source->set_volume(0.5f);
  source->set_spatialBlend(1.0f);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    source->set_volume(bad);
    source->set_spatialBlend(bad);
    source->set_time(bad);
  }
  // Three setters, each given NaN and then infinity, make 3 * 2 = 6 error lines. The old values
  // must survive.
  EXPECT_EQ(console.Messages(LogType::Error).size(), 6u);
  EXPECT_TRUE(console.Contains("AudioSource.volume assign attempt for 'Voice' is not valid. Input volume is NaN."));
  EXPECT_FLOAT_EQ(source->volume(), 0.5f);
  EXPECT_FLOAT_EQ(source->spatialBlend(), 1.0f);
  // Finite values out of range are not errors. They are clamped, 3 to 1 and -1 to 0.
  source->set_volume(3);
  source->set_spatialBlend(-1);
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
  EXPECT_FLOAT_EQ(source->spatialBlend(), 0.0f);
  // A volume scale that is not finite keeps the one-shot from starting at all.
  source->PlayOneShot(shortClip, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(source->oneShotCount(), 0);
  source->Play();
  // The time can be moved during a play: 0.75 + 0.25 reaches the length of 1 s, and with no loop
  // the play ends.
  source->set_time(0.75f);
  runtime.Step();
  EXPECT_FALSE(source->isPlaying());  // from 0.75 s one frame reaches the end
}

TEST_F(AudioSourceTest, TurningTheObjectOffStopsItAndPlayOnAwakePlaysWhenItComesBack) {
  source->set_loop(true);
  source->Play();
  runtime.Run(3);
  // Turning the object off stops the sound instead of pausing it. That is why the time below is 0
  // and not the 0.75 s reached before.
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  // A Play on an inactive object is refused with a console line and is not kept for later.
  source->Play();
  EXPECT_TRUE(console.Contains("Can not play a disabled audio source"));
  EXPECT_FALSE(source->isPlaying());
  object->SetActive(true);  // playOnAwake is on by default
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  source->set_playOnAwake(false);
  // With playOnAwake off, coming back stays silent. This time the component is switched, not the
  // object.
  source->set_enabled(false);
  source->set_enabled(true);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, AClipDestroyedWhilePlayingEndsNothingStarted) {
  source->Play();
  runtime.Step();
  // The source loses its clip, but the play already begun keeps its length: it has run 0.25 s,
  // still plays at 0.75 s and ends at 1 s.
  Object::DestroyImmediate(clip);
  EXPECT_EQ(source->clip(), nullptr);
  runtime.Run(2);
  EXPECT_TRUE(source->isPlaying());
  runtime.Step();
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // no clip now: nothing
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioContentTest, ContentPlacesSourcesAndListenersWithTheirFields) {
  fv::test::TempDir dir;
  std::filesystem::create_directories(dir / "Resources/Sounds");
  WriteSound(dir / "Resources/Sounds/theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 22050);
  Console::SetEcho(false);
  Runtime runtime;
  RegisterMediaComponentTypes();
  Resources::SetRoot(dir / "Resources");
  std::string error;
  // The factory sets the fields before the component joins an object, so the clip is already there
  // when play on awake looks for it.
  auto made = ComponentFactory::Create(
      "AudioSource",
      {{"clip", "Sounds/theme"}, {"volume", 0.5}, {"loop", true}, {"mute", true}, {"spatialBlend", 0.25}}, error);
  ASSERT_NE(made, nullptr) << error;
  SceneObject* o = SceneObject::Create("Music");
  // The factory returns a general component. The cast holds because the type name asked for was
  // "AudioSource".
  auto* music = static_cast<AudioSource*>(o->AddComponent(std::move(made)));
  EXPECT_TRUE(music->isPlaying());  // play on awake, with the clip from content
  EXPECT_TRUE(music->loop());
  EXPECT_TRUE(music->mute());
  EXPECT_FLOAT_EQ(music->volume(), 0.5f);
  EXPECT_FLOAT_EQ(music->spatialBlend(), 0.25f);
  EXPECT_FLOAT_EQ(music->clip()->length(), 1.0f);
  // The clip is held while a source has it.
  Resources::UnloadUnusedAssets();
  // No Ref in this test holds the clip, so it survives the unload because the source itself keeps
  // it.
  EXPECT_NE(music->clip(), nullptr);

  // A braced pair that begins with a string becomes an object entry, so the first row is
  // {"volume": "loud"}. The messages are compared whole, not by fragment.
  const struct {
    nlohmann::json fields;
    const char* error;
  } bad[] = {
      {{{"volume", "loud"}}, "AudioSource.volume must be a finite number"},
      {{{"clip", "Sounds/none"}}, "AudioSource.clip: no audio clip \"Sounds/none\""},
      {{{"pitch", 2}}, "AudioSource has no field \"pitch\""},
  };
  for (const auto& row : bad) {
    SCOPED_TRACE(row.error);
    std::string e;
    EXPECT_EQ(ComponentFactory::Create("AudioSource", row.fields, e), nullptr);
    EXPECT_EQ(e, row.error);
  }
  // An empty object is enough for a listener.
  EXPECT_NE(ComponentFactory::Create("AudioListener", nlohmann::json::object(), error), nullptr);

  // A copy has the settings and its own play state.
  SceneObject* copy = SceneObject::Instantiate(*o);
  auto* copied = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  // Both sources share one clip object; the copy does not load its own.
  EXPECT_EQ(copied->clip(), music->clip());
  EXPECT_TRUE(copied->loop());
  Resources::SetRoot({});
}

class AudioLuaTest : public test::LuaTest {
 protected:
  AudioLuaTest() : runtime(RuntimeOptions{.frameSeconds = 0.25}) {
    RegisterMediaComponentTypes();
    SceneObject* o = SceneObject::Create("Voice");
    source = o->AddComponent<AudioSource>();
    source->set_clip(AudioClip::Create("click", 4000, 2, 8000));
    // With play on awake off, the script alone starts the sound.
    source->set_playOnAwake(false);
  }
  Runtime runtime;
  AudioSource* source;
};

TEST_F(AudioLuaTest, AScriptPlaysASound) {
  // Names without "local" become Lua globals, which the second script and the C++ checks below can
  // read. src is local to this chunk, so voice carries the source over to the next one.
  Run(R"(
    local src = SceneObject.Find('Voice'):GetComponent('AudioSource')
    src.volume = 0.5
    src.loop = false
    src.spatialBlend = 0
    clipLength, clipChannels = src.clip.length, src.clip.channels
    src:Play()
    playing = src.isPlaying
    src:PlayOneShot(src.clip, 0.5)
    local listener = SceneObject.Create('Ear'):AddComponent('AudioListener')
    hasListener = listener ~= nil
    voice = src
  )");
  EXPECT_FLOAT_EQ(source->volume(), 0.5f);
  EXPECT_TRUE(source->isPlaying());
  // The clip and the one-shot run side by side although both use the same AudioClip.
  EXPECT_EQ(source->oneShotCount(), 1);
  // Three frames are 0.75 s, more than the 0.5 s of either sound, so stillPlaying is false before
  // Stop is called.
  runtime.Run(3);  // half a second heard
  Run(R"(
    stillPlaying = voice.isPlaying
    voice:Stop()
    afterStop = voice.isPlaying
  )");
  lua_State* L = env.State();
  for (const auto& [global, expected] : std::vector<std::pair<const char*, bool>>{
           {"playing", true}, {"hasListener", true}, {"stillPlaying", false}, {"afterStop", false}}) {
    SCOPED_TRACE(global);
    lua_getglobal(L, global);
    EXPECT_EQ(lua_toboolean(L, -1) != 0, expected);
    // lua_getglobal pushes one value each time, and the pop keeps the stack level across the loop.
    lua_pop(L, 1);
  }
  lua_getglobal(L, "clipLength");
  // The clip has 4000 frames at 8000 per second, and 0.5 is exact in binary, so no tolerance is
  // needed.
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), 0.5);
  lua_pop(L, 1);
  lua_getglobal(L, "clipChannels");
  EXPECT_EQ(lua_tointeger(L, -1), 2);
  lua_pop(L, 1);
}

}  // namespace
}  // namespace fv::platform

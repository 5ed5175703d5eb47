// The audio manager's playing, from scripts through `MainApplication.audioManager`: clips
// loaded from packed bundles, voices in two channels, the two-frame one-shot gate, muting,
// pause and stop, the reaper handing finished voices back to the pool, and clearing.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/hub/app_bindings.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "app/logging/log_manager.h"
#include "engine/bundles/asset_loader_util.h"
#include "engine/bundles/resource_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/application.h"
#include "platform/core/player_prefs.h"
#include "platform/lua/lua_env.h"
#include "presentation/audio_manager.h"
#include "presentation/presentation_services.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"
#include "tests/presentation/alloc/audio_scene.h"

namespace fv::test {
namespace {

using CorvinaGame::AudioItem;
using CorvinaGame::AudioManager;
using platform::LogType;
using Type = AudioManager::AUDIO_TYPE;

// A mono 16-bit PCM WAV file of `seconds` at 8 kHz (silence: only its length matters).
std::string Wav(double seconds) { return SilentWav(static_cast<int>(seconds * 8000)); }

// Frames are a quarter second: "audio/click.wav" lasts two frames, "audio/long.wav" sixteen.
class AudioManagerTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    platform::Application::ResetToDefaults();
    platform::Application::set_preferencesFile((dir / "prefs.bin").string());
    platform::Application::set_platform(platform::RuntimePlatform::LinuxPlayer);
    platform::PlayerPrefs::Reload();
    engine->SetRelativeAssetPath("Assets/FernVale");
    engine->ResourceManager()->SetResBundleIndices(index);
    WatchAll(*engine->ResourceManager()->GetBundleCache());
    PackIndexed("audio.x", {{"audio/click.wav", Wav(0.5)},
                            {"audio/long.wav", Wav(4.0)},
                            {"audio/bgm.wav", Wav(2.0)},
                            {"audio/note.bytes", "not a sound"}});
    AddAppLuaBindings();
    RegisterPresentationServices();
    hub = MainApplication::Instance();
    hub->Init();
    audio = dynamic_cast<AudioManager*>(MainApplication::audioManager.Get());
    ASSERT_NE(audio, nullptr);
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    Run("A = MainApplication.audioManager");
  }
  void TearDown() override {
    env.reset();
    if (hub) hub->Destroy();
    hub.reset();
    LogManager::Instance()->Destroy();
    MainApplication::RegisterServiceFactories({});
    LogicContext::Instance()->Destroy();
    BundleFixture::TearDown();
    platform::PlayerPrefs::Reload();
    platform::Application::ResetToDefaults();
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  // Loads the clips from a script and waits for its callback.
  void LoadAll() {
    Run(R"(loaded = false
      A:LoadAudioClips({'audio/click.wav', 'audio/long.wav', 'audio/bgm.wav'}, function() loaded = true end))");
    ASSERT_TRUE(StepUntil([&] { return env->GetGlobal<bool>("loaded").value_or(false); }));
  }
  std::shared_ptr<AudioItem> Effect(const std::string& name) { return audio->Voice(Type::EFFECT, "audio/" + name); }
  std::shared_ptr<AudioItem> Music(const std::string& name) { return audio->Voice(Type::MUSIC, "audio/" + name); }
  static platform::AudioSource* Source(const std::shared_ptr<AudioItem>& item) {
    return item ? item->audioSource.Get() : nullptr;
  }

  platform::ConsoleCapture console;
  std::shared_ptr<MainApplication> hub;
  AudioManager* audio = nullptr;
  std::unique_ptr<platform::LuaEnv> env;
};

TEST_F(AudioManagerTest, LoadingCachesAudioClipsOnlyAndAlwaysCallsBack) {
  Run(R"(done = 0
    A:LoadAudioClips('audio/click.wav', function() done = done + 1 end)
    A:LoadAudioClips({'audio/long.wav', 'audio/note.bytes', 'audio/missing.wav'}, function() done = done + 1 end)
    A:LoadAudioClips({'audio/bgm.wav'}, nil))");
  ASSERT_TRUE(StepUntil([&] { return env->GetGlobal<int>("done").value_or(0) == 2 && audio->ClipCount() == 3; }));
  Run(R"(assert(A:HasAudioClipDict('audio/click.wav') and A:HasAudioClipDict('audio/long.wav'))
    assert(not A:HasAudioClipDict('audio/note.bytes') and not A:HasAudioClipDict('audio/missing.wav')))");
  // A null list is refused with a line, never a crash.
  Run("A:LoadAudioClips(nil, function() done = 100 end) A:UnloadAudioClips(nil, nil)");
  EXPECT_EQ(env->GetGlobal<int>("done").value_or(0), 2);
  EXPECT_TRUE(console.Contains("AudioManager.LoadAudioClips: no list of names"));
  EXPECT_TRUE(console.Contains("AudioManager.UnloadAudioClips: no list of names"));
}

// A one-shot in the frame of the last one, or the frame after, is dropped; two frames on it
// plays over the first.
TEST_F(AudioManagerTest, OneShotsAreGatedToEveryOtherFrame) {
  LoadAll();
  const struct {
    int frame;
    int oneShots;
  } rows[] = {{0, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}};
  int frame = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    for (; frame < row.frame; ++frame) Step();
    Run("A:PlayEffectAudio('audio/long.wav', true, false)");
    EXPECT_EQ(Source(Effect("long.wav"))->oneShotCount(), row.oneShots);
  }
  EXPECT_EQ(audio->VoiceCount(Type::EFFECT), 1u);
}

// A registered voice plays again as it is: from the start, keeping its loop flag.
TEST_F(AudioManagerTest, PlayingARegisteredNameRestartsItsVoiceAndIgnoresTheNewLoop) {
  LoadAll();
  Run("A:PlayEffectAudio('audio/long.wav', false, false)");
  std::shared_ptr<AudioItem> voice = Effect("long.wav");
  Step(3);
  EXPECT_GT(Source(voice)->time(), 0.0f);
  Run("A:PlayEffectAudio('audio/long.wav', false, true)");
  EXPECT_EQ(Effect("long.wav"), voice);
  EXPECT_EQ(Source(voice)->time(), 0.0f);
  EXPECT_TRUE(Source(voice)->isPlaying());
  EXPECT_FALSE(Source(voice)->loop());
  // Music loops, at half volume, under the clip's own name.
  Run("A:PlayMusicAudio('audio/bgm.wav')");
  EXPECT_TRUE(Source(Music("bgm.wav"))->loop());
  EXPECT_EQ(Source(Music("bgm.wav"))->volume(), 0.5f);
  EXPECT_EQ(Source(voice)->volume(), 1.0f);
  EXPECT_EQ(voice->goRoot()->name(), Source(voice)->clip()->name());
  EXPECT_EQ(voice->goRoot()->transform().parent(), &audio->transform());
}

// Two plays of an uncached name in one frame load it twice; the first load registers the
// voice and the second plays that same voice again.
TEST_F(AudioManagerTest, TwoPlaysOfAnUncachedNameInOneFrameShareOneVoice) {
  Run("A:PlayEffectAudio('audio/long.wav', false, false) A:PlayEffectAudio('audio/long.wav', false, false)");
  EXPECT_FALSE(audio->HasAudioClipDict("audio/long.wav"));
  ASSERT_TRUE(StepUntil([&] { return Effect("long.wav") != nullptr; }));
  Step();
  EXPECT_EQ(audio->VoiceCount(Type::EFFECT), 1u);
  EXPECT_EQ(audio->IdleVoiceCount(), 0u);
  // A name with no clip does nothing once its load has ended.
  Run("A:PlayEffectAudio('audio/missing.wav', false, false) A:PlayMusicAudio('audio/note.bytes')");
  Step(6);
  EXPECT_EQ(audio->VoiceCount(Type::EFFECT), 1u);
  EXPECT_EQ(audio->VoiceCount(Type::MUSIC), 0u);
}

TEST_F(AudioManagerTest, SwitchesMuteTheirChannelWithoutStoppingIt) {
  LoadAll();
  Run("A:PlayMusicAudio('audio/bgm.wav') A:PlayEffectAudio('audio/long.wav', false, true)");
  Run("A:SetMusicEnable(false)");
  Step();
  EXPECT_TRUE(Source(Music("bgm.wav"))->mute());
  EXPECT_TRUE(Source(Music("bgm.wav"))->isPlaying());
  EXPECT_FALSE(Source(Effect("long.wav"))->mute());
  // Started while off: muted from the start, heard once the switch is back on.
  Run("A:PlayMusicAudio('audio/long.wav') assert(not A:IsMusicEnable())");
  EXPECT_TRUE(Source(Music("long.wav"))->mute());
  Run("A:SetMusicEnable(true) A:SetEffectEnable(false)");
  EXPECT_FALSE(Source(Music("bgm.wav"))->mute());
  EXPECT_FALSE(Source(Music("long.wav"))->mute());
  EXPECT_TRUE(Source(Effect("long.wav"))->mute());
}

// Finished voices go back to the pool on the next frame step; paused ones never do; a
// paused-then-stopped voice is reused clean and reaped like any other.
TEST_F(AudioManagerTest, TheReaperPoolsFinishedVoicesButNotPausedOnes) {
  LoadAll();
  Run("A:PlayEffectAudio('audio/click.wav', false, false) A:PlayEffectAudio('audio/long.wav', false, false)");
  Run("A:PauseAudio('audio/long.wav')");
  std::shared_ptr<AudioItem> paused = Effect("long.wav");
  ASSERT_TRUE(StepUntil([&] { return !Effect("click.wav"); }));
  EXPECT_FALSE(Source(Effect("long.wav"))->isPlaying());
  EXPECT_EQ(audio->IdleVoiceCount(), 1u);
  Run("A:StopAudio('audio/click.wav')");  // already reaped: nothing
  EXPECT_EQ(audio->IdleVoiceCount(), 1u);
  Step(30);
  EXPECT_EQ(Effect("long.wav"), paused);
  EXPECT_TRUE(paused->IsPaused());

  Run("A:StopAudio('audio/long.wav')");
  EXPECT_EQ(audio->IdleVoiceCount(), 2u);
  EXPECT_FALSE(paused->IsPaused());
  EXPECT_FALSE(paused->goRoot()->activeSelf());
  EXPECT_EQ(Source(paused)->clip(), nullptr);
  Run("A:PlayEffectAudio('audio/click.wav', false, false) A:PlayEffectAudio('audio/bgm.wav', false, false)");
  EXPECT_EQ(audio->IdleVoiceCount(), 0u);
  std::shared_ptr<AudioItem> reused = Effect("bgm.wav");
  EXPECT_TRUE(reused == paused || Effect("click.wav") == paused);
  EXPECT_TRUE(Source(paused)->isPlaying());
  ASSERT_TRUE(StepUntil([&] { return audio->VoiceCount(Type::EFFECT) == 0; }));
  EXPECT_EQ(audio->IdleVoiceCount(), 2u);
  // Resume goes on where pause held it.
  Run("A:PlayEffectAudio('audio/long.wav', false, false) A:PauseAudio('audio/long.wav')");
  Step(4);
  Run("A:ResumeAudio('audio/long.wav') A:PauseAudio('audio/none.wav') A:ResumeAudio('audio/none.wav')");
  EXPECT_TRUE(Source(Effect("long.wav"))->isPlaying());
  EXPECT_FALSE(Effect("long.wav")->IsPaused());
}

// The same name in both channels: the finished effect leaves only its own channel, so the
// music of that name stays reachable.
TEST_F(AudioManagerTest, OneNameInBothChannelsKeepsTheVoiceThatStillPlays) {
  LoadAll();
  Run("A:PlayEffectAudio('audio/click.wav', false, false) A:PlayMusicAudio('audio/click.wav')");
  EXPECT_NE(Effect("click.wav"), Music("click.wav"));
  ASSERT_TRUE(StepUntil([&] { return !Effect("click.wav"); }));
  Step(4);
  ASSERT_NE(Music("click.wav"), nullptr);
  EXPECT_TRUE(Music("click.wav")->IsPlaying());
  Run("A:StopAudio('audio/click.wav')");
  EXPECT_EQ(audio->VoiceCount(Type::MUSIC), 0u);
  EXPECT_EQ(audio->IdleVoiceCount(), 2u);
}

// A voice stopped right after a one-shot and reused for another name plays that name's
// first one-shot.
TEST_F(AudioManagerTest, AReusedVoicesFirstOneShotPlays) {
  LoadAll();
  Run("A:PlayEffectAudio('audio/long.wav', true, false) A:StopAudio('audio/long.wav')");
  Step();
  Run("A:PlayEffectAudio('audio/click.wav', true, false)");
  EXPECT_EQ(audio->IdleVoiceCount(), 0u);
  EXPECT_EQ(Source(Effect("click.wav"))->oneShotCount(), 1);
}

// Unloading leaves a playing voice alone; the next play loads the clip again. Clearing a
// name destroys its voices and forgets the clip, which stays loaded.
TEST_F(AudioManagerTest, UnloadingAndClearingByName) {
  LoadAll();
  Run("A:PlayMusicAudio('audio/bgm.wav') A:UnloadAudioClip('audio/bgm.wav')");
  EXPECT_FALSE(audio->HasAudioClipDict("audio/bgm.wav"));
  EXPECT_FALSE(AssetLoaderUtil::HasAsset("audio/bgm.wav"));
  Step(2);
  EXPECT_TRUE(Music("bgm.wav")->IsPlaying());
  Run("A:StopAudio('audio/bgm.wav') A:PlayMusicAudio('audio/bgm.wav')");
  ASSERT_TRUE(StepUntil([&] { return Music("bgm.wav") != nullptr; }));
  EXPECT_TRUE(audio->HasAudioClipDict("audio/bgm.wav"));

  Run(R"(unloaded = false
    A:UnloadAudioClips({'audio/click.wav', 'audio/never.wav'}, function() unloaded = true end))");
  EXPECT_TRUE(env->GetGlobal<bool>("unloaded").value_or(false));
  EXPECT_FALSE(audio->HasAudioClipDict("audio/click.wav"));

  platform::Ref<platform::SceneObject> voiceObject(Music("bgm.wav")->goRoot());
  Run("A:ClearAudio('audio/bgm.wav') A:ClearAudio('audio/none.wav')");
  EXPECT_EQ(Music("bgm.wav"), nullptr);
  EXPECT_FALSE(voiceObject);
  EXPECT_FALSE(audio->HasAudioClipDict("audio/bgm.wav"));
  EXPECT_TRUE(AssetLoaderUtil::HasAsset("audio/bgm.wav"));
  EXPECT_EQ(audio->IdleVoiceCount(), 0u);
}

TEST_F(AudioManagerTest, ClearAllEmptiesEverythingAndIsQuietWhenEmpty) {
  Run("A:ClearAll()");
  Step();
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());

  LoadAll();
  Run("A:PlayEffectAudio('audio/click.wav', false, false) A:PlayMusicAudio('audio/bgm.wav')");
  ASSERT_TRUE(StepUntil([&] { return audio->IdleVoiceCount() == 1; }));
  Run("A:PlayEffectAudio('audio/long.wav', false, true)");
  EXPECT_EQ(audio->IdleVoiceCount(), 0u);
  Run("A:PlayEffectAudio('audio/click.wav', false, false)");
  Run("A:ClearAll()");
  EXPECT_EQ(audio->ClipCount(), 0u);
  EXPECT_EQ(audio->VoiceCount(Type::EFFECT) + audio->VoiceCount(Type::MUSIC) + audio->IdleVoiceCount(), 0u);
  EXPECT_FALSE(AssetLoaderUtil::HasAsset("audio/click.wav"));
  // Only the listener is left under the manager.
  EXPECT_EQ(audio->sceneObject().childCount(), 1u);
}

// A pooled voice whose object was destroyed from outside is never handed out again.
TEST_F(AudioManagerTest, ADestroyedPooledVoiceIsNotReused) {
  LoadAll();
  Run("A:PlayEffectAudio('audio/click.wav', false, false)");
  std::shared_ptr<AudioItem> first = Effect("click.wav");
  ASSERT_TRUE(StepUntil([&] { return audio->IdleVoiceCount() == 1; }));
  platform::Object::DestroyImmediate(first->goRoot());
  Run("A:PlayEffectAudio('audio/long.wav', false, false)");
  std::shared_ptr<AudioItem> second = Effect("long.wav");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->IsPlaying());
  EXPECT_EQ(audio->IdleVoiceCount(), 0u);
  // A voice whose object is gone does nothing and reads as not playing.
  EXPECT_FALSE(first->IsPlaying());
  first->Play(false);
  first->Pause();
  EXPECT_FALSE(first->IsPaused());
}

}  // namespace
}  // namespace fv::test

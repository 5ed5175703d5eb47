// Story videos on the virtual clock with the engine's player on clips written here, driven
// from scripts the way the game does: the callbacks of a playback (prepared, started, flash
// past 99% of the whole seconds, finish after the dissolve out), captions at their times,
// waiting on frame 1, errors whose callback raises or not, seeking, and the caption lines.

#include "presentation/video/video_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/localization/localization.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_env.h"
#include "platform/media/media_register.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/presentation_services.h"
#include "presentation/widgets/fading_msg.h"
#include "tests/platform/media/video_writer.h"
#include "tests/support/temp_dir.h"

namespace fv {
namespace {

using platform::LogType;
using platform::SceneObject;
using platform::VideoPlayer;

// Eighth-of-a-second frames; the clips run at 10 frames per second.
class VideoControllerTest : public ::testing::Test {
 protected:
  VideoControllerTest() : runtime(platform::RuntimeOptions{.frameSeconds = 0.125}) {
    platform::Console::SetEcho(false);
    platform::RegisterMediaComponentTypes();
    platform::ShaderRegistry::Register(VideoDissolveEffect::kShader, {"_MaskTex", "_Threshold"});
    Localization::SetTextTableLookup([](const std::string& name) -> std::optional<std::string> {
      if (name != "story") return std::nullopt;
      return std::string("a=Text A\nb=Text B\nc=Text C\nb@x=Text B at x\n");
    });
    Localization::Instance()->Init();
    Localization::Instance()->LoadFile("story");
    RegisterPresentationServices();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});

    screen = SceneObject::Create("Cg");
    player = screen->AddComponent<VideoPlayer>();
    player->set_playOnAwake(false);
    image = screen->AddComponent<platform::RawImage>();
    SceneObject* line = SceneObject::Create("Captions");
    line->SetParent(screen);
    text = line->AddComponent<platform::Text>();
    line->AddComponent<FadingMsg>();
    line->SetActive(false);
    controller = screen->AddComponent<VideoController>();
    env->SetGlobal("vc", controller);
    env->SetGlobal("captionText", text);
    env->SetGlobal("image", image);
    Run(R"(
      events = {}
      function note(what) events[#events + 1] = what end
      vc.captions = captionText
      vc.cgImage = image
    )");
    runtime.Step();  // the controller's start-up
  }
  ~VideoControllerTest() override {
    env.reset();
    Localization::SetTextTableLookup(nullptr);
    Localization::Instance()->Init();
    platform::ShaderRegistry::Reset();
  }
  platform::VideoClip* Clip(int frames) {
    std::string error;
    platform::test::VideoRecipe recipe;
    recipe.frames = frames;
    recipe.fps = 10;
    recipe.width = 16;
    recipe.height = 16;
    const std::string name = "clip" + std::to_string(frames) + ".avi";
    EXPECT_TRUE(platform::test::WriteVideo(dir / name, recipe, error)) << error;
    auto clip = platform::VideoClip::FromFile(dir / name, error);
    EXPECT_NE(clip, nullptr) << error;
    return platform::Asset::Adopt(std::move(clip));
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  std::vector<std::string> Events() {
    Run("count = #events");
    std::vector<std::string> out;
    const int n = env->GetGlobal<int>("count").value_or(0);
    for (int i = 1; i <= n; ++i) {
      Run("item = events[" + std::to_string(i) + "]");
      out.push_back(env->GetGlobal<std::string>("item").value_or(""));
    }
    return out;
  }
  // Plays `clip` from a script with callbacks that note their names.
  void Play(platform::VideoClip* clip) {
    env->SetGlobal("clip", clip);
    Run(R"(vc:SetVideoClip(clip)
      vc:Play(function() note('start') end, function() note('flash') end, function() note('finish') end,
              function() note('prepared') end, function(e) note('failed') end))");
  }
  bool StepUntil(const std::function<bool()>& done, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      runtime.Step();
    }
    return done();
  }
  bool Has(const std::string& event) {
    for (const std::string& e : Events()) {
      if (e == event) return true;
    }
    return false;
  }

  fv::test::TempDir dir;
  platform::ConsoleCapture console;
  platform::Runtime runtime;
  std::unique_ptr<platform::LuaEnv> env;
  SceneObject* screen = nullptr;
  VideoPlayer* player = nullptr;
  platform::RawImage* image = nullptr;
  platform::Text* text = nullptr;
  VideoController* controller = nullptr;
};

// A 10.7 s clip from Play to finish: started with the dissolve in and the captions, the
// flash once its time passes 9.9 s, the loop point, the dissolve out and the finish.
TEST_F(VideoControllerTest, APlaybackRunsFromPlayToFinish) {
  platform::VideoClip* clip = Clip(107);
  Run("vc:SetCaptions('0:2@a\\r\\n5:2@b') effect = vc:AddDissolveEffect()");
  auto* effect = screen->GetComponent<VideoDissolveEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(image->material(), effect->effectMaterial);
  Play(clip);
  ASSERT_TRUE(StepUntil([&] { return Has("start"); }));
  EXPECT_EQ(Events(), (std::vector<std::string>{"start"}));  // no prepared callback when it plays at once
  EXPECT_EQ(controller->Duration(), 10u);
  // The dissolve in: from 1 to 0 over about 0.67 s of unscaled time.
  const double dissolveStart = platform::Time::unscaledTime();
  EXPECT_GT(effect->effectMaterial->GetFloat("_Threshold"), 0.5f);
  ASSERT_TRUE(StepUntil([&] { return effect->threshold() == 0.0f; }));
  EXPECT_NEAR(platform::Time::unscaledTime() - dissolveStart, 1.0 / 1.5, 0.25);
  // Captions: "a" at once, "b" five seconds after the display started.
  EXPECT_TRUE(text->sceneObject().activeSelf());
  EXPECT_EQ(text->text(), "Text A");
  EXPECT_EQ(text->GetComponent<FadingMsg>()->Duration, 2.0f);
  const double captionStart = platform::Time::time();
  ASSERT_TRUE(StepUntil([&] { return text->text() == "Text B"; }));
  EXPECT_NEAR(platform::Time::time() - captionStart, 5.0 - 0.75, 0.5);
  // The flash: once, as the time passes 9.9 s.
  double before = 0;
  ASSERT_TRUE(StepUntil([&] {
    if (Has("flash")) return true;
    before = controller->Time();
    return false;
  }));
  EXPECT_LE(before, 9.9);
  EXPECT_GT(controller->Time(), 9.9);
  EXPECT_LT(controller->Time(), 10.7);
  // The loop point starts the dissolve out; the finish comes once it is over.
  ASSERT_TRUE(StepUntil([&] { return effect->threshold() > 0.0f; }));
  EXPECT_FALSE(Has("finish"));
  ASSERT_TRUE(StepUntil([&] { return Has("finish"); }));
  runtime.Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"start", "flash", "finish"}));
  EXPECT_EQ(screen->GetComponent<VideoDissolveEffect>(), nullptr);
  EXPECT_NE(image->material(), nullptr);
  EXPECT_NE(image->material()->shader(), platform::Shader::Find(VideoDissolveEffect::kShader));
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());
}

// With noPlayAfterPrepare the prepared callback fires once and frame 1 shows until
// PlayVideo; then the start callback fires.
TEST_F(VideoControllerTest, NoPlayAfterPrepareWaitsOnFrameOne) {
  Run("vc.noPlayAfterPrepare = true");
  Play(Clip(30));
  ASSERT_TRUE(StepUntil([&] { return Has("prepared"); }));
  for (int i = 0; i < 8; ++i) runtime.Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"prepared"}));
  EXPECT_EQ(player->frame(), 1);
  EXPECT_FALSE(controller->IsPlayingVideo());
  EXPECT_TRUE(controller->IsPrepared());
  Run("vc:PlayVideo()");
  ASSERT_TRUE(StepUntil([&] { return Has("start"); }));
  EXPECT_EQ(Events(), (std::vector<std::string>{"prepared", "start"}));
  EXPECT_TRUE(controller->IsPlaying());
  // RestartVideo pauses; its seek to 0 does not move a video back.
  for (int i = 0; i < 6; ++i) runtime.Step();
  const double at = controller->Time();
  Run("vc:RestartVideo()");
  EXPECT_FALSE(controller->IsPlaying());
  EXPECT_EQ(controller->Time(), at);
}

// A failure callback that raises is kept for the next error; one that returns is cleared.
// The flash callback fires at the first error only.
TEST_F(VideoControllerTest, ErrorsKeepARaisingFailureCallbackOnly) {
  Run(R"(fails = 0
    vc:SetVideoUrl('/no/such/video.mp4')
    vc:Play(nil, function() note('flash') end, nil, nil, function(e) fails = fails + 1 error('bad: ' .. e) end))");
  ASSERT_TRUE(StepUntil([&] { return env->GetGlobal<int>("fails").value_or(0) == 1; }));
  EXPECT_FALSE(console.Messages(LogType::Error).empty());
  Run("vc:PlayVideo()");
  ASSERT_TRUE(StepUntil([&] { return env->GetGlobal<int>("fails").value_or(0) == 2; }));
  EXPECT_EQ(Events(), (std::vector<std::string>{"flash"}));

  Run(R"(quiet = 0
    vc:Play(nil, nil, nil, nil, function(e) quiet = quiet + 1 end))");
  ASSERT_TRUE(StepUntil([&] { return env->GetGlobal<int>("quiet").value_or(0) == 1; }));
  Run("vc:PlayVideo()");
  for (int i = 0; i < 6; ++i) runtime.Step();
  EXPECT_EQ(env->GetGlobal<int>("quiet").value_or(0), 1);
  // Invoke guards a script's own call.
  Run("vc:Invoke(function() error('oops') end) vc:Invoke(nil) vc:Invoke(function() note('invoked') end)");
  EXPECT_TRUE(Has("invoked"));
}

TEST_F(VideoControllerTest, SeekGoesOnlyForwardAndHidesTheCaptions) {
  Run("vc:Seek(0.5)");  // before preparation: nothing, not even a line
  EXPECT_TRUE(console.Messages(LogType::Warning).empty());
  Run("vc:SetCaptions('0:20@a')");
  Play(Clip(107));
  ASSERT_TRUE(StepUntil([&] { return controller->Time() >= 2.0; }));
  const struct {
    const char* name;
    float nTime;
    double expected;  // the time after the seek; < 0: unchanged
    bool hides;
  } rows[] = {
      {"forward", 0.5f, 5.0, true},
      {"backward", 0.1f, -1, false},
      {"clamped", 7.0f, 10.0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Run("vc:PauseVideo()");
    text->sceneObject().SetActive(true);
    console.Clear();
    const double at = controller->Time();
    env->SetGlobal("n", row.nTime);
    Run("vc:Seek(n)");
    EXPECT_EQ(controller->Time(), row.expected < 0 ? at : row.expected);
    EXPECT_EQ(text->sceneObject().activeSelf(), !row.hides);
    ASSERT_EQ(console.Messages(LogType::Warning).size(), 1u);
    EXPECT_NE(console.Messages(LogType::Warning)[0].find("time:"), std::string::npos);
    EXPECT_NE(console.Messages(LogType::Warning)[0].find("  video.time:"), std::string::npos);
  }
  EXPECT_NE(console.Messages(LogType::Warning)[0].find("time:10  video.time:5"), std::string::npos);
}

// A clip under one second has Duration 0: NTime stays 0, seeks target 0 and the flash
// waits for the loop point.
TEST_F(VideoControllerTest, AClipUnderOneSecondFlashesAtItsEnd) {
  Play(Clip(6));
  ASSERT_TRUE(StepUntil([&] { return Has("start"); }));
  EXPECT_EQ(controller->Duration(), 0u);
  runtime.Step();
  EXPECT_EQ(controller->NTime(), 0.0);
  const double at = controller->Time();
  Run("vc:Seek(0.7)");  // targets 0, which it is past
  EXPECT_EQ(controller->Time(), at);
  EXPECT_NE(console.Messages(LogType::Warning).back().find("time:0  video.time:"), std::string::npos);
  Run("vc:PlayVideo()");
  ASSERT_TRUE(StepUntil([&] { return Has("finish"); }));
  EXPECT_EQ(Events(), (std::vector<std::string>{"start", "flash", "finish"}));
  // Destroying the controller takes the player with it.
  platform::Object::Destroy(controller);
  runtime.Step();
  EXPECT_EQ(screen->GetComponent<VideoPlayer>(), nullptr);
}

TEST(CaptionLines, SplitAtTheFirstAtAndColon) {
  const struct {
    const char* line;
    bool ok;
    float start, duration;
    const char* key;
  } rows[] = {
      {"0:2@a", true, 0, 2, "a"},
      {"5.5:2.25@b", true, 5.5f, 2.25f, "b"},
      {"x:1@c", true, 0, 1, "c"},
      {"1:y@d", true, 1, 0, "d"},
      {"1,5:2@e", true, 0, 2, "e"},
      {"3:2@b@x", true, 3, 2, "b@x"},
      {"1:2:3@k", true, 1, 0, "k"},
      {"nan:inf@k", true, 0, 0, "k"},
      {"3:2", false, 0, 0, ""},
      {"3@k", false, 0, 0, ""},
      {"", false, 0, 0, ""},
      {"\xff\xfe:1@\xc3", true, 0, 1, "\xc3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    float start = -9, duration = -9;
    std::string key;
    ASSERT_EQ(CaptionsController::ParseLine(row.line, start, duration, key), row.ok);
    if (!row.ok) continue;
    EXPECT_EQ(start, row.start);
    EXPECT_EQ(duration, row.duration);
    EXPECT_EQ(key, row.key);
  }
  CaptionsController ctrl(nullptr);
  ctrl.SetCaptions(nullptr);
  EXPECT_TRUE(ctrl.lines.empty());
  const std::string text = "0:2@a\r\n\r\n5:2@b\r\n";
  ctrl.SetCaptions(&text);
  EXPECT_EQ(ctrl.lines, (std::vector<std::string>{"0:2@a", "", "5:2@b", ""}));
}

// Captions in a display: skipped lines take no time, an unparsable start shows at once.
TEST_F(VideoControllerTest, CaptionsShowAtTheirTimes) {
  auto ctrl = std::make_shared<CaptionsController>(text);
  const std::string captions = "0:2@a\r\nnope\r\nx:1@c\r\n\r\n5:2@b@x\r\n";
  ctrl->SetCaptions(&captions);
  const double begin = platform::Time::time();
  controller->StartCoroutine(CaptionsController::Display(ctrl));
  EXPECT_TRUE(text->sceneObject().activeSelf());
  // A wait of 0 ends at the next frame.
  std::vector<std::pair<std::string, double>> shown{{text->text(), 0.0}};
  for (int i = 0; i < 60; ++i) {
    runtime.Step();
    if (text->text() != shown.back().first) shown.emplace_back(text->text(), platform::Time::time() - begin);
  }
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].first, "Text A");
  EXPECT_LE(shown[1].second, 0.125);
  EXPECT_EQ(shown[2].first, "Text C");
  EXPECT_LE(shown[2].second, 0.25);
  EXPECT_EQ(shown[3].first, "Text B at x");
  EXPECT_NEAR(shown[3].second, 5.0, 0.25);
  EXPECT_EQ(text->GetComponent<FadingMsg>()->Duration, 2.0f);
}

// Content fields, copies and the player taken from the object when content gave none.
TEST_F(VideoControllerTest, ContentFieldsAndCopies) {
  std::string error;
  EXPECT_EQ(platform::ComponentFactory::Create("VideoController", nlohmann::json::parse(R"({"speed": 1})"), error),
            nullptr);
  EXPECT_EQ(platform::ComponentFactory::Create("VideoDissolveEffect", nlohmann::json::parse(R"({"speed": "x"})"),
                                               error),
            nullptr);
  SceneObject* root = SceneObject::Create("Story");
  root->SetActive(false);
  root->AddComponent<VideoPlayer>()->set_playOnAwake(false);
  SceneObject* cg = SceneObject::Create("Cg");
  cg->SetParent(root);
  auto* raw = cg->AddComponent<platform::RawImage>();
  SceneObject* line = SceneObject::Create("Line");
  line->SetParent(root);
  auto* caption = line->AddComponent<platform::Text>();
  root->AddComponent(platform::ComponentFactory::Create(
      "VideoController",
      nlohmann::json::parse(R"({"captions": "Line", "cgImage": "Cg", "noPlayAfterPrepare": true})"), error));
  root->AddComponent(
      platform::ComponentFactory::Create("VideoDissolveEffect", nlohmann::json::parse(R"({"cgImage": "Cg"})"), error));
  root->SetActive(true);
  auto* placed = root->GetComponent<VideoController>();
  ASSERT_NE(placed, nullptr) << error;
  EXPECT_EQ(placed->captions.Get(), caption);
  EXPECT_EQ(placed->cgImage.Get(), raw);
  EXPECT_EQ(placed->video.Get(), root->GetComponent<VideoPlayer>());
  EXPECT_TRUE(placed->noPlayAfterPrepare);
  EXPECT_EQ(root->GetComponent<VideoDissolveEffect>()->cgImage(), raw);

  SceneObject* copy = SceneObject::Instantiate(*root);
  auto* copied = copy->GetComponent<VideoController>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(&copied->captions->sceneObject(), copy->FindChild("Line"));
  EXPECT_EQ(&copied->cgImage->sceneObject(), copy->FindChild("Cg"));
  EXPECT_EQ(copied->video.Get(), copy->GetComponent<VideoPlayer>());
  EXPECT_EQ(&copy->GetComponent<VideoDissolveEffect>()->cgImage()->sceneObject(), copy->FindChild("Cg"));
}

// A dissolve whose speed never gets it there ends at once.
TEST_F(VideoControllerTest, ADissolveThatCannotMoveEndsAtOnce) {
  Run(R"(effect = vc:AddDissolveEffect()
    ends = 0
    effect:Play(1, function() ends = ends + 1 end, 0)
    effect:Play(0, function() ends = ends + 1 end, 0 / 0))");
  EXPECT_EQ(env->GetGlobal<int>("ends").value_or(0), 2);
  EXPECT_EQ(screen->GetComponent<VideoDissolveEffect>()->threshold(), 1.0f);
}

}  // namespace
}  // namespace fv

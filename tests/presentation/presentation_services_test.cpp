// The presentation services the hub builds: the audio manager under "AudioRoot" and the
// sprite-atlas loader on the engine root, made through the registered factories; and the
// loader's answers to the engine's atlas requests, queued until the resource manager
// arrives and then loaded from packed bundles.

#include "presentation/presentation_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logging/log_manager.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "engine/bundles/dev_resource_manager.h"
#include "engine/bundles/resource_manager.h"
#include "platform/assets/sprite_assets.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/application.h"
#include "platform/core/player_prefs.h"
#include "presentation/audio_manager.h"
#include "presentation/sprite_atlas_loader.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"
#include "tools/pack_command.h"

namespace fv::test {
namespace {

using platform::LogType;
using platform::SceneObject;
using platform::SpriteAtlas;
using platform::SpriteAtlasManager;

class PresentationServicesTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    platform::Application::ResetToDefaults();
    platform::Application::set_preferencesFile((dir / "prefs.bin").string());
    platform::Application::set_platform(platform::RuntimePlatform::LinuxPlayer);  // no SDK delegates
    platform::PlayerPrefs::Reload();
    SpriteAtlasManager::ClearBindings();
    engine->SetRelativeAssetPath("Assets/FernVale");
    manager = engine->ResourceManager();
    manager->SetResBundleIndices(index);
    WatchAll(*manager->GetBundleCache());
  }
  void TearDown() override {
    if (hub) hub->Destroy();
    hub.reset();
    LogManager::Instance()->Destroy();
    MainApplication::RegisterServiceFactories({});
    LogicContext::Instance()->Destroy();
    SpriteAtlasManager::ClearBindings();
    BundleFixture::TearDown();
    platform::PlayerPrefs::Reload();
    platform::Application::ResetToDefaults();
  }

  // An atlas bundle as content ships it: "prefab/spriteatlas/<tag lower>.x" holding
  // "assets/fernvale/prefab/spriteatlas/<Tag>.spriteatlas".
  void PackAtlas(const std::string& tag) {
    PackIndexed(SpriteAtlasLoader::BundleNameOf(tag),
                {{"prefab/spriteatlas/" + tag + ".spriteatlas", R"({"tag": ")" + tag + R"(", "sprites": ["a"]})"}});
  }
  platform::ConsoleCapture console;
  BaseResourceManager* manager = nullptr;
  std::shared_ptr<MainApplication> hub;
};

TEST_F(PresentationServicesTest, HubInitPutsTheAudioManagerOnAudioRootAndTheAtlasLoaderOnTheRoot) {
  RegisterPresentationServices();
  hub = MainApplication::Instance();
  hub->Init();

  SceneObject* audioRoot = MainApplication::s_goAudioRoot.Get();
  ASSERT_NE(audioRoot, nullptr);
  auto* audio = dynamic_cast<CorvinaGame::AudioManager*>(MainApplication::audioManager.Get());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(&audio->sceneObject(), audioRoot);
  ASSERT_EQ(audioRoot->childCount(), 1u);
  SceneObject* ear = audioRoot->GetChild(0);
  EXPECT_EQ(ear->name(), "listener");
  EXPECT_NE(ear->GetComponent<platform::AudioListener>(), nullptr);
  EXPECT_EQ(ear->transform().localPosition(), platform::Vector3(0, 0, 0));
  EXPECT_TRUE(audio->IsMusicEnable());
  EXPECT_TRUE(audio->IsEffectEnable());
  EXPECT_EQ(audio->musicVolume(), 0.5f);
  EXPECT_EQ(audio->effectVolume(), 1.0f);

  auto* loader = dynamic_cast<SpriteAtlasLoader*>(MainApplication::spriteAtlasLoader.component());
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(&loader->sceneObject(), hostObject);
  EXPECT_EQ(loader->resourceManager(), nullptr);
  EXPECT_EQ(SpriteAtlasManager::requestHandlerCount(), 1);

  // Its first frames do nothing visible; a second Init makes nothing twice.
  Step(3);
  hub->Init();
  EXPECT_EQ(audioRoot->GetComponents<CorvinaGame::AudioManager>().size(), 1u);
  EXPECT_EQ(hostObject->GetComponents<SpriteAtlasLoader>().size(), 1u);
  EXPECT_EQ(audioRoot->childCount(), 1u);
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());

  // The loader leaves the engine's requests when it goes.
  platform::Object::DestroyImmediate(loader);
  EXPECT_EQ(SpriteAtlasManager::requestHandlerCount(), 0);
}

TEST_F(PresentationServicesTest, AudioSwitchesAreIndependent) {
  SceneObject* go = SceneObject::Create("AudioRoot");
  auto* audio = go->AddComponent<CorvinaGame::AudioManager>();
  audio->SetMusicEnable(false);
  audio->SetMusicEnable(false);
  EXPECT_FALSE(audio->IsMusicEnable());
  EXPECT_TRUE(audio->IsEffectEnable());
  audio->SetEffectEnable(false);
  audio->SetMusicEnable(true);
  EXPECT_TRUE(audio->IsMusicEnable());
  EXPECT_FALSE(audio->IsEffectEnable());
}

class AtlasRequestTest : public PresentationServicesTest {
 protected:
  // The engine's request for `tag`, as the loader receives it; the answer goes to `answers`
  // as "<tag>:<atlas tag or null>".
  void Ask(const std::string& tag) {
    loader->OnAtlasRequested(tag, [this, tag](SpriteAtlas* atlas) {
      answers.push_back(tag + ":" + (atlas ? atlas->tag() : std::string("null")));
    });
  }
  void SetUp() override {
    PresentationServicesTest::SetUp();
    loader = hostObject->AddComponent<SpriteAtlasLoader>();
  }
  SpriteAtlasLoader* loader = nullptr;
  std::vector<std::string> answers;
};

// Requests before the manager arrives wait, one per tag, and are loaded in their order once
// it does; one after it loads at once. Tags keep their case inside the bundle only.
TEST_F(AtlasRequestTest, RequestsQueuedBeforeSetDelegateAreServedAfterItInOrder) {
  PackAtlas("Icons");
  PackAtlas("Shop");
  PackAtlas("Map");
  Ask("Shop");
  Ask("Icons");
  Ask("Shop");  // already queued: dropped
  Step(4);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(loader->pendingCount(), 2u);

  loader->SetDelegate(nullptr);  // no manager yet: still waiting
  EXPECT_EQ(loader->pendingCount(), 2u);

  loader->SetDelegate(manager);
  EXPECT_EQ(loader->pendingCount(), 0u);
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"Shop:Shop", "Icons:Icons"}));

  Ask("Map");
  EXPECT_EQ(loader->pendingCount(), 0u);
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers.back(), "Map:Map");
  Step(4);
  EXPECT_EQ(answers.size(), 3u);
}

// The engine's own request path: the atlas handed back binds to its tag.
TEST_F(AtlasRequestTest, AnEngineRequestBindsTheLoadedAtlas) {
  PackAtlas("Icons");
  loader->SetDelegate(manager);
  SpriteAtlasManager::RequestAtlas("Icons");
  ASSERT_TRUE(StepUntil([] { return SpriteAtlasManager::BoundAtlas("Icons") != nullptr; }));
  EXPECT_EQ(SpriteAtlasManager::BoundAtlas("Icons")->spriteNames(), (std::vector<std::string>{"a"}));
}

// A bundle the index lacks, or one that fails to open, leaves the request unanswered; a
// bundle without the atlas answers null.
TEST_F(AtlasRequestTest, MissingBundlesStayUnansweredAndAMissingAssetAnswersNull) {
  IndexMissing(SpriteAtlasLoader::BundleNameOf("Broken"), {"prefab/spriteatlas/Broken.spriteatlas"});
  PackIndexed(SpriteAtlasLoader::BundleNameOf("Empty"), {{"prefab/spriteatlas/other.bytes", "x"}});
  loader->SetDelegate(manager);
  Ask("Unlisted");
  Ask("Broken");
  Ask("Empty");
  ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }));
  Step(20);
  EXPECT_EQ(answers, (std::vector<std::string>{"Empty:null"}));
}

// Development mode reads bundles at once and reports no task: the atlas comes straight from
// the bundle it read, or null when the bundle lacks it or is not there.
TEST_F(AtlasRequestTest, DevelopmentModeAnswersAtOnce) {
  DevResourceManager dev((dir / "dev").string());
  dev.Init(engine.get());
  auto packInto = [&](const std::string& tag, const std::string& asset, const std::string& body) {
    const std::string folder = "content/" + tag;
    dir.Write(folder + "/assets/fernvale/prefab/spriteatlas/" + asset, body);
    tools::PackedBundle out;
    std::string error;
    ASSERT_TRUE(tools::PackBundle({.contentFolder = dir / folder, .outFolder = dir / "dev/Assets/FernVale",
                                   .fileName = SpriteAtlasLoader::BundleNameOf(tag), .hashInFileName = false},
                                  out, error))
        << error;
  };
  packInto("Icons", "Icons.spriteatlas", R"({"tag": "Icons", "sprites": ["a"]})");
  packInto("Empty", "other.bytes", "x");
  Ask("Icons");
  loader->SetDelegate(&dev);
  EXPECT_EQ(answers, (std::vector<std::string>{"Icons:Icons"}));
  Ask("Empty");
  Ask("Missing");
  EXPECT_EQ(answers, (std::vector<std::string>{"Icons:Icons", "Empty:null", "Missing:null"}));
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());
}

TEST(SpriteAtlasLoaderNames, TheBundleIsLowerCaseAndTheAssetKeepsTheTagsCase) {
  EXPECT_EQ(SpriteAtlasLoader::BundleNameOf("UI_Main"), "prefab/spriteatlas/ui_main.x");
  EXPECT_EQ(SpriteAtlasLoader::AssetNameOf("UI_Main"), "assets/fernvale/prefab/spriteatlas/UI_Main.spriteatlas");
}

}  // namespace
}  // namespace fv::test

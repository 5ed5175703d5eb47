#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/mono_singleton.h"
#include "engine/core/singleton.h"
#include "engine/core/type_name.h"
#include "tests/engine/engine_fixture.h"
#include "platform/core/scene_manager.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::SceneManager;
using platform::SceneObject;

class Delegate : public Singleton<Delegate> {};
class LevelManager : public Singleton<LevelManager> {};
class QuitProbe : public Singleton<QuitProbe> {};
class NeverMade : public Singleton<NeverMade> {};
class Processor : public MonoSingleton<Processor> {};
class Crowd : public MonoSingleton<Crowd> {};

class ComponentSingletonTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SceneManager::RegisterScene("Town", [](platform::Scene&) {});
  }
  void TearDown() override {
    SceneManager::UnregisterScene("Town");
    EngineFixture::TearDown();
  }
  void ChangeScene() {
    auto load = SceneManager::LoadSceneAsync("Town");
    ASSERT_TRUE(load);
    Step(3);
    ASSERT_TRUE(load->isDone());
  }
};

// Made on first use: "(singleton) " and the full type name, kept across scene changes.
TEST_F(ComponentSingletonTest, MadeOnFirstUseSurvivesSceneChanges) {
  Delegate* made = Delegate::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->sceneObject().name(), "(singleton) " + FullTypeName<Delegate>());
  EXPECT_EQ(FullTypeName<Delegate>(), "fv::(anonymous namespace)::Delegate");
  EXPECT_EQ(Delegate::Instance(), made);
  ChangeScene();
  EXPECT_EQ(Delegate::Instance(), made);
  EXPECT_EQ(made->sceneObject().scene(), SceneManager::GetDontDestroyOnLoadScene());
}

// One found in a scene lives with that scene; after it is gone the next use makes another.
TEST_F(ComponentSingletonTest, FoundInSceneLivesWithTheScene) {
  SceneObject* placed = SceneObject::Create("Level");
  auto* inScene = placed->AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::Instance(), inScene);
  ChangeScene();
  LevelManager* next = LevelManager::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->sceneObject().name(), "(singleton) " + FullTypeName<LevelManager>());
}

// After the application quits no instance is made again: null and the warning, each time.
// A destroy alone does not count as quitting.
TEST_F(ComponentSingletonTest, NothingAfterQuit) {
  QuitProbe* first = QuitProbe::Instance();
  platform::Object::DestroyImmediate(&first->sceneObject());
  QuitProbe* second = QuitProbe::Instance();
  ASSERT_NE(second, nullptr);
  runtime->Quit();
  ConsoleCapture capture;
  EXPECT_EQ(QuitProbe::Instance(), nullptr);
  EXPECT_EQ(QuitProbe::Instance(), nullptr);
  const std::string warning = "[Singleton] Instance " + FullTypeName<QuitProbe>() +
                              " already destroyed on application quit.Won't create again - returning null.";
  EXPECT_EQ(capture.Messages(platform::LogType::Warning), (std::vector<std::string>{warning, warning}));
  // Every type's flag counts from the quit, also one never asked for before.
  EXPECT_EQ(NeverMade::Instance(), nullptr);
  EXPECT_TRUE(NeverMade::IsApplicationQuitting());
}

// With none in the scene it is made (info line) and survives scene changes; later calls
// are silent.
TEST_F(ComponentSingletonTest, MonoSingletonMadeWhenMissing) {
  ConsoleCapture capture;
  Processor* made = Processor::Instance();
  ASSERT_NE(made, nullptr);
  const std::string name = "(singleton) " + FullTypeName<Processor>();
  EXPECT_EQ(made->sceneObject().name(), name);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"[Singleton] An instance of " +
                                                         FullTypeName<Processor>() + " is needed in the scene, so '" +
                                                         name + " (SceneObject)' was created with DontDestroyOnLoad."});
  capture.Clear();
  made->set_hideFlags(platform::HideFlags::HideInHierarchy);
  EXPECT_EQ(Processor::Instance(), made);
  EXPECT_EQ(made->hideFlags(), platform::HideFlags::None);
  ChangeScene();
  EXPECT_EQ(Processor::Instance(), made);
  EXPECT_TRUE(capture.Messages().empty());
}

// Two in the scene: the error on the call that finds them, one of them returned, and later
// calls return that one silently; one in the scene: the "Using instance" line.
TEST_F(ComponentSingletonTest, MonoSingletonWithTwoInScene) {
  auto* a = SceneObject::Create("A")->AddComponent<Crowd>();
  SceneObject::Create("B")->AddComponent<Crowd>();
  ConsoleCapture capture;
  EXPECT_EQ(Crowd::Instance(), a);
  EXPECT_EQ(capture.Messages(platform::LogType::Error),
            std::vector<std::string>{"[Singleton] Something went really wrong  - there should never be more "
                                     "than 1 singleton! Reopening the scene might fix it."});
  capture.Clear();
  EXPECT_EQ(Crowd::Instance(), a);
  EXPECT_TRUE(capture.Messages().empty());
  // Gone with its scene: the single one found next is announced.
  ChangeScene();
  SceneObject* c = SceneObject::Create("C");
  auto* only = c->AddComponent<Crowd>();
  EXPECT_EQ(Crowd::Instance(), only);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"[Singleton] Using instance already created: C"});
}

}  // namespace
}  // namespace fv

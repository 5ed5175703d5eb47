#include "sdk_core/types/type_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk_core/settings/comm_setting.h"
#include "sdk_core/loom/plugin_runtime_ext.h"
#include "sdk_core/util/qn_comm_util.h"

namespace zoo {

using fv::QNSDK::Plugin::QNObject;
using fv::QNSDK::Plugin::TypeInfo;

struct IPet {
  virtual ~IPet() = default;
  static const TypeInfo& StaticType() {
    static const TypeInfo type({.fullName = "Zoo.IPet", .isInterface = true});
    return type;
  }
};
struct Animal : QNObject {
  static const TypeInfo& StaticType() {
    static const TypeInfo type({.fullName = "Zoo.Animal", .isAbstract = true});
    return type;
  }
  const TypeInfo& GetType() const override { return StaticType(); }
};
struct Dog : Animal, IPet {
  static const TypeInfo& StaticType() {
    static const TypeInfo type({.fullName = "Zoo.Dog",
                                .base = &Animal::StaticType(),
                                .interfaces = {&IPet::StaticType()},
                                .create = [] { return std::unique_ptr<QNObject>(new Dog()); }});
    return type;
  }
  const TypeInfo& GetType() const override { return StaticType(); }
};
struct Puppy : Dog {
  static const TypeInfo& StaticType() {
    static const TypeInfo type({.fullName = "Zoo.Puppy",
                                .base = &Dog::StaticType(),
                                .create = [] { return std::unique_ptr<QNObject>(new Puppy()); }});
    return type;
  }
  const TypeInfo& GetType() const override { return StaticType(); }
};
// Concrete but without a parameterless constructor.
struct Statue : Animal {
  static const TypeInfo& StaticType() {
    static const TypeInfo type({.fullName = "Zoo.Statue", .base = &Animal::StaticType()});
    return type;
  }
  const TypeInfo& GetType() const override { return StaticType(); }
};
struct Hidden : Animal {
  static const TypeInfo& StaticType() {
    static const TypeInfo type({.fullName = "Zoo.Hidden",
                                .base = &Animal::StaticType(),
                                .create = [] { return std::unique_ptr<QNObject>(new Hidden()); }});
    return type;
  }
  const TypeInfo& GetType() const override { return StaticType(); }
};

// Registered before any test scans, as facades register at start-up.
class ZooModules : public ::testing::Environment {
 public:
  void SetUp() override {
    using fv::QNSDK::Plugin::TypeRegistry;
    TypeRegistry::RegisterModule({"Zoo", {&IPet::StaticType(), &Animal::StaticType(), &Dog::StaticType(),
                                          &Puppy::StaticType()}});
    TypeRegistry::RegisterModule({"System.Zoo", {&Hidden::StaticType()}});
    TypeRegistry::RegisterModule({"FvEngine.Zoo", {&Hidden::StaticType()}});
  }
};
[[maybe_unused]] const auto* const kZooModules = ::testing::AddGlobalTestEnvironment(new ZooModules);

}  // namespace zoo

namespace fv::QNSDK::Plugin {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Names(const std::vector<const TypeInfo*>& types) {
  std::vector<std::string> names;
  for (const TypeInfo* t : types) names.push_back(t->FullName());
  return names;
}

// The scans see the SDK core's modules and every registered module but the engine's and
// the runtime's, in registration order.
TEST(TypeScan, AllTypesSkipEngineAndRuntimeModules) {
  EXPECT_THAT(Names(TypeUtil::GetAllTypes()),
              ElementsAre("QNSDK.Plugin.CommSettings.BaseSetting", "QNSDK.Plugin.CommSettings.CommSetting",
                          "QNSDK.Plugin.IPluginRuntimeExt", "QNSDK.Plugin.CommSettings.CommonSetting",
                          "QNSDK.Plugin.PluginRuntimeExt", "Zoo.IPet", "Zoo.Animal", "Zoo.Dog", "Zoo.Puppy"));
  EXPECT_EQ(Names(QNCommUtil::GetAllTypes()), Names(TypeUtil::GetAllTypes()));
  EXPECT_EQ(TypeUtil::GetType("Zoo.Hidden"), nullptr);
}

// TypeUtil takes every concrete assignable type (the base itself, implementers of an
// interface); QNCommUtil strict subclasses only.
TEST(TypeScan, TheTwoBaseScansDiffer) {
  EXPECT_THAT(Names(TypeUtil::GetTypeOfBase<zoo::Dog>()), ElementsAre("Zoo.Dog", "Zoo.Puppy"));
  EXPECT_THAT(Names(TypeUtil::GetTypeOfBase<zoo::IPet>()), ElementsAre("Zoo.Dog", "Zoo.Puppy"));
  EXPECT_THAT(Names(TypeUtil::GetTypeOfBase<zoo::Animal>()), ElementsAre("Zoo.Dog", "Zoo.Puppy"));
  EXPECT_TRUE(TypeUtil::GetTypeOfBase(nullptr).empty());

  EXPECT_THAT(Names(QNCommUtil::GetTypeOfBase(&zoo::Dog::StaticType())), ElementsAre("Zoo.Puppy"));
  EXPECT_TRUE(QNCommUtil::GetTypeOfBase(&zoo::IPet::StaticType()).empty());
  EXPECT_THAT(Names(QNCommUtil::GetTypeOfBase(&zoo::Animal::StaticType())), ElementsAre("Zoo.Dog", "Zoo.Puppy"));

  auto pets = TypeUtil::GetObjectOfBase<zoo::IPet>();
  ASSERT_EQ(pets.size(), 2u);
  EXPECT_NE(dynamic_cast<zoo::Puppy*>(pets[1].get()), nullptr);
  auto dogs = QNCommUtil::GetObjectOfBase<zoo::Dog>();
  ASSERT_EQ(dogs.size(), 1u);
  EXPECT_EQ(&dogs[0]->GetType(), &zoo::Puppy::StaticType());
}

TEST(TypeScan, AssignabilityTests) {
  const TypeInfo* dog = &zoo::Dog::StaticType();
  const TypeInfo* puppy = &zoo::Puppy::StaticType();
  const TypeInfo* pet = &zoo::IPet::StaticType();
  EXPECT_TRUE(TypeUtil::IsType(puppy, dog));
  EXPECT_TRUE(TypeUtil::IsType(dog, dog));
  EXPECT_TRUE(TypeUtil::IsSubOf(puppy, pet));  // through its base's interface
  EXPECT_FALSE(TypeUtil::IsType(dog, puppy));
  EXPECT_FALSE(TypeUtil::IsType(nullptr, dog));
  EXPECT_FALSE(TypeUtil::IsType(dog, nullptr));
  EXPECT_TRUE(TypeUtil::IsType<zoo::Animal>(puppy));
  EXPECT_FALSE(QNCommUtil::IsType<zoo::Dog>(nullptr));
  EXPECT_TRUE(puppy->IsSubclassOf(*dog));
  EXPECT_FALSE(dog->IsSubclassOf(*dog));
  EXPECT_FALSE(dog->IsSubclassOf(*pet));
}

// Lookups by module fall back to the full name; a type without a constructor throws.
TEST(TypeScan, LookupsAndCreation) {
  EXPECT_EQ(TypeUtil::GetType("Zoo", "Zoo.Dog"), &zoo::Dog::StaticType());
  EXPECT_EQ(TypeUtil::GetType("NoSuchModule", "Zoo.Dog"), &zoo::Dog::StaticType());
  EXPECT_EQ(TypeUtil::GetType("QNPluginRuntime", "Zoo.Dog"), &zoo::Dog::StaticType());
  EXPECT_EQ(TypeUtil::GetType("Zoo", "Zoo.Cat"), nullptr);
  EXPECT_EQ(TypeUtil::GetType("zoo.dog"), nullptr);  // exact names only
  EXPECT_EQ(zoo::Dog::StaticType().Name(), "Dog");
  EXPECT_THROW(zoo::Statue::StaticType().CreateInstance(), MissingMethodException);
  EXPECT_THROW(zoo::Animal::StaticType().CreateInstance(), MissingMethodException);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin

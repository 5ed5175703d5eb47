// Components come from blocks kept per size class: whatever the order of making and
// destroying, and whatever the size, each component keeps its own bytes, the usual owners
// (AddComponent, factories, copies, Destroy) work unchanged, and under AddressSanitizer a
// destroyed component's memory cannot be used.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "tests/platform/core/core_test_helpers.h"
#include "tests/platform/core/sized_components.h"

namespace fv::platform::test {
namespace {

class ComponentPoolTest : public CoreTest {
 protected:
  struct Made {
    Ref<Component> ref;
    Patterned* component;
    int updatesBefore;
  };

  // Checks every component still alive: pattern intact, one Update per frame since it
  // started, no two overlapping.
  void ExpectAliveIntact(int frames) {
    std::vector<const Patterned*> alive;
    for (const Made& m : made) {
      if (!m.ref) continue;
      SCOPED_TRACE(m.component->Bytes());
      EXPECT_TRUE(m.component->Intact());
      EXPECT_EQ(m.component->updates - m.updatesBefore, frames);
      alive.push_back(m.component);
    }
    EXPECT_TRUE(Disjoint(alive));
  }

  std::vector<Made> made;
};

// Rounds of making every size in turns, destroying every other one (alternately at once,
// at the end of the frame and with the object), then making more into the freed blocks.
TEST_F(ComponentPoolTest, SizesMadeAndDestroyedInTurnsKeepTheirOwnBytes) {
  unsigned char seed = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 30; ++i) {
      for (const SizedKind& kind : SizedKinds()) {
        SCOPED_TRACE(kind.name);
        SceneObject* o = SceneObject::Create("o");
        auto* c = static_cast<Patterned*>(o->AddComponent(kind.make(++seed)));
        ASSERT_NE(c, nullptr);
        made.push_back({Ref<Component>(c), c, 0});
      }
    }
    Frame();  // Start, then the first Update
    for (Made& m : made) m.updatesBefore = m.ref ? m.component->updates : 0;
    int turn = 0;
    for (Made& m : made) {
      if (!m.ref || turn++ % 2 == 0) continue;
      switch (turn % 3) {
        case 0: Object::DestroyImmediate(m.ref.Get()); break;
        case 1: Object::Destroy(m.ref.Get()); break;
        default: Object::Destroy(&m.component->sceneObject()); break;
      }
    }
    Frames(2);
    ExpectAliveIntact(2);
    for (Made& m : made) m.updatesBefore = m.ref ? m.component->updates : 0;
  }
}

// Unattached components (a factory's, dropped before use), copies made by Instantiate and
// components handed over as unique_ptr live and die like any other.
TEST_F(ComponentPoolTest, CopiesAndUnattachedComponentsKeepTheirOwnBytes) {
  SceneObject* original = SceneObject::Create("original");
  unsigned char seed = 7;
  for (const SizedKind& kind : SizedKinds()) {
    kind.make(++seed).reset();  // made and freed without ever being attached
    std::unique_ptr<Component> owned = kind.make(++seed);
    auto* c = static_cast<Patterned*>(original->AddComponent(std::move(owned)));
    made.push_back({Ref<Component>(c), c, 0});
  }
  SceneObject* copy = SceneObject::Instantiate(*original);
  ASSERT_EQ(copy->componentCount(), original->componentCount());
  for (std::size_t i = 1; i < copy->componentCount(); ++i) {
    auto* c = static_cast<Patterned*>(copy->GetComponentAt(i));
    made.push_back({Ref<Component>(c), c, 0});
  }
  Object::DestroyImmediate(original);
  Frames(3);
  ExpectAliveIntact(3);
  for (std::size_t i = 1; i < copy->componentCount(); ++i) {
    EXPECT_TRUE(static_cast<Patterned*>(copy->GetComponentAt(i))->Intact());
  }
}

// AddressSanitizer sees a destroyed component's block, and the bytes just past a live one,
// as poisoned: a use after destroy or an overrun into the neighbour block is reported.
class ComponentPoolDeathTest : public ::testing::Test {};

#if defined(__SANITIZE_ADDRESS__)
Patterned* DestroyedComponent() {
  SceneObject* o = SceneObject::Create("gone");
  auto* c = static_cast<Patterned*>(o->AddComponent(MakeSized<40>(1)));
  Object::DestroyImmediate(o);
  return c;
}

TEST_F(ComponentPoolDeathTest, UseAfterDestroyIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Console::SetEcho(false);
        Runtime runtime;
        Patterned* c = DestroyedComponent();
        volatile int updates = c->updates;
        (void)updates;
      },
      "use-after-poison");
}

TEST_F(ComponentPoolDeathTest, OverrunIntoTheNextBlockIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Console::SetEcho(false);
        Runtime runtime;
        SceneObject* o = SceneObject::Create("o");
        auto* c = static_cast<Sized<40>*>(o->AddComponent(MakeSized<40>(1)));
        o->AddComponent(MakeSized<40>(2));  // the neighbour block
        volatile std::size_t past = sizeof(Sized<40>);
        reinterpret_cast<volatile char*>(c)[past] = 0;
      },
      "use-after-poison");
}
#else
TEST_F(ComponentPoolDeathTest, UseAfterDestroyIsCaught) { GTEST_SKIP() << "needs AddressSanitizer"; }
#endif

}  // namespace
}  // namespace fv::platform::test

// Delayed calls by name on the virtual clock: when they run, scaled time, cancelling by
// name or all, and a component destroyed or switched off before its call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::platform {
namespace {

class Caller : public Component {
 public:
  // The name is copied into an owned string because the view need not outlive the call, while the
  // tests read `calls` much later.
  bool OnMessage(std::string_view method, std::string_view) override {
    calls.emplace_back(method);
    return true;
  }
  std::vector<std::string> calls;
};

class InvokeTest : public ::testing::Test {
 protected:
  InvokeTest() { Console::SetEcho(false); }
  // Steps of 0.25 s add up exactly in binary, so delays of 0.25, 0.5 and 1 s fall due right on a
  // frame with no rounding slack.
  Runtime runtime{RuntimeOptions{.frameSeconds = 0.25}};
};

TEST_F(InvokeTest, CallsRunOnceTheirTimeHasPassed) {
  auto* c = SceneObject::Create("c")->AddComponent<Caller>();
  c->Invoke("Late", 1.0f);
  c->Invoke("Soon", 0.0f);
  c->Invoke("Late", 0.5f);
  EXPECT_TRUE(c->IsInvoking());
  EXPECT_TRUE(c->IsInvoking("Late"));
  EXPECT_FALSE(c->IsInvoking("Other"));
  EXPECT_TRUE(c->calls.empty()) << "never inside the call";
  runtime.Step();
  EXPECT_EQ(c->calls, (std::vector<std::string>{"Soon"}));
  runtime.Step();
  // Two steps make 0.5 s. The second "Late" runs although it was queued last, and the first, due
  // at 1 s, stays pending: calls sharing a name do not replace each other.
  EXPECT_EQ(c->calls, (std::vector<std::string>{"Soon", "Late"}));
  EXPECT_TRUE(c->IsInvoking("Late"));
  runtime.Step();
  runtime.Step();  // 1 s
  EXPECT_EQ(c->calls.size(), 3u);
  EXPECT_FALSE(c->IsInvoking());
}

TEST_F(InvokeTest, ScaledTimeAndCancelling) {
  auto* c = SceneObject::Create("c")->AddComponent<Caller>();
  Time::set_timeScale(0.5f);
  c->Invoke("A", 0.25f);
  c->Invoke("B", 0.25f);
  c->Invoke("C", 0.25f);
  // At half scale a step adds 0.25 * 0.5 = 0.125 s, so a delay of 0.25 s is reached on the second
  // step.
  runtime.Step();
  EXPECT_TRUE(c->calls.empty()) << "half a frame of game time";
  c->CancelInvoke("B");
  EXPECT_FALSE(c->IsInvoking("B"));
  runtime.Step();
  EXPECT_EQ(c->calls, (std::vector<std::string>{"A", "C"}));
  c->Invoke("D", 1.0f);
  c->CancelInvoke();
  EXPECT_FALSE(c->IsInvoking());
  // Ten steps at half scale add 1.25 s, past the 1 s delay of "D", so an unchanged count means
  // cancelled and not merely still waiting.
  for (int i = 0; i < 10; ++i) runtime.Step();
  EXPECT_EQ(c->calls.size(), 2u);
  Time::set_timeScale(1.0f);
}

TEST_F(InvokeTest, OffComponentsAreCalledDestroyedOnesAreNot) {
  SceneObject* o = SceneObject::Create("o");
  auto* off = o->AddComponent<Caller>();
  off->Invoke("Tick", 0.25f);
  off->set_enabled(false);
  auto* doomed = SceneObject::Create("d")->AddComponent<Caller>();
  doomed->Invoke("Tick", 0.25f);
  // `doomed` is not read again after this; the step below has to get past its pending call without
  // reaching it.
  Object::DestroyImmediate(&doomed->sceneObject());
  runtime.Step();
  EXPECT_EQ(off->calls, (std::vector<std::string>{"Tick"}));
}

}  // namespace
}  // namespace fv::platform

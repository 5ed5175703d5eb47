// Account and share results under load: two SDK threads deliver sign-in results and share
// results while the main thread shares and replaces the sign-in callback every frame. Each
// result arrives exactly once, on the main thread, in its thread's order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/qna_delegate.h"
#include "platform_services/vazuzir/vazuzir_sdk.h"
#include "sdk_core/loom/loom_util.h"
#include "tests/platform_services/support/account_fixture.h"

namespace VAZUzir::SDK {
namespace {

using fv::platform::NativeSdkHost;
using fv::platform::SimulatedAccountSdk;

// Checks how results travel from SDK threads to the game's callbacks. A simulated SDK calls the
// listener on a named thread, the listener puts an action in a queue, and a step on the main
// thread runs the action and with it the callback. The first test puts two such threads under load
// and checks count, order and thread; the second follows one result at a time and looks at the
// queue between the stages. Both drain the simulated threads before the last step, since a result
// that is not yet queued can't be delivered by it.
class VAZUzirDeliveryTest : public fv::services::test::AccountFixture {};

// Held by shared pointer, with a copy in the callbacks, so it lives as long as a callback that may
// still write to it.
struct Received {
  std::mutex lock;  // guards the fields: a wrongly delivered result would come off the main thread
  std::map<std::string, std::vector<int>> byThread;  // "a"/"b" sign-ins, "share-a"/"share-b" shares
  int offMain = 0;
};

void Note(Received& received, const std::string& key, int n) {
  const bool onMain = fv::services::test::AccountThread() == "main";
  std::lock_guard<std::mutex> guard(received.lock);
  received.byThread[key].push_back(n);
  // Adds one for a call away from the main thread and zero otherwise; the test expects the sum to
  // stay 0.
  received.offMain += !onMain;
}

// The user id "a-12" as ("a", 12).
void NoteUser(Received& received, const MaybeUser& user) {
  // A missing user is filed under its own key, so the test can tell it from a lost result.
  if (!user) return Note(received, "none", 0);
  // Relies on one-letter thread names: the number starts at index 2, after the letter and the
  // hyphen.
  const std::string& id = user->appUserId;
  Note(received, id.substr(0, 1), std::stoi(id.substr(2)));
}

// With 200 frames of 5 sign-ins, each thread must end with 1000 sign-ins and 200 completed shares.
TEST_F(VAZUzirDeliveryTest, EveryResultOnceOnMainInEachThreadsOrder) {
  constexpr int kFrames = 200;
  constexpr int kPerFrame = 5;
  auto received = std::make_shared<Received>();
  fv::platform::SceneObject* root = fv::platform::SceneObject::Create("EngineRoot");
  auto* delegate = dynamic_cast<fv::services::QNADelegate*>(fv::services::AddQNADelegate(*root).Get());
  ASSERT_NE(delegate, nullptr);
  // Counts the Share calls of both threads together, because the simulated SDK is addressed by
  // that running number: frame 0 uses 0 and 1, frame 1 uses 2 and 3.
  int shares = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // The scripts re-register and share every frame; the SDK threads answer meanwhile.
    VAZUzirSDK::Instance().onAuthResult = [received](MaybeUser user, MaybeError) { NoteUser(*received, user); };
    for (const char* thread : {"a", "b"}) {
      const std::string key = std::string("share-") + thread;
      const int n = frame;
      delegate->Share("c", "u", [received, key, n](const std::string& result) {
        // The start event is delivered too; noting "complete" alone leaves one number for each
        // share.
        if (result == "complete") Note(*received, key, n);
      });
      const int share = shares++;
      const std::string sdkThread = std::string("account-") + thread;
      for (int i = 0; i < kPerFrame; ++i) {
        // Numbers run on across frames, so frame 3 with i = 2 gives 17, and the full run gives 0
        // to 999 without gaps.
        const std::string id = std::string(thread) + "-" + std::to_string(frame * kPerFrame + i);
        ASSERT_TRUE(SimulatedAccountSdk::DeliverResult("onSignInResult", {R"({"appUserId":")" + id + R"("})", ""}, sdkThread));
      }
      ASSERT_TRUE(SimulatedAccountSdk::DeliverShare(share, "onStart", {1}, sdkThread));
      ASSERT_TRUE(SimulatedAccountSdk::DeliverShare(share, "onResult", {1}, sdkThread));
    }
    // Runs queued results while the SDK threads may still be delivering more, which is the overlap
    // under test.
    Step();
  }
  // Lets the outstanding deliveries reach the queue before the final steps; without it the counts
  // below could come up short.
  NativeSdkHost::DrainAll();
  Step();
  Step();

  std::lock_guard<std::mutex> guard(received->lock);
  EXPECT_EQ(received->offMain, 0);
  EXPECT_EQ(received->byThread.count("none"), 0u);
  for (const char* key : {"a", "b", "share-a", "share-b"}) {
    SCOPED_TRACE(key);
    const std::vector<int>& got = received->byThread[key];
    // The rfind call with position 0 tests for the prefix "share", which selects 200 instead of
    // 1000.
    const int expected = std::string(key).rfind("share", 0) == 0 ? kFrames : kFrames * kPerFrame;
    // Must stop on a wrong size, since the loop below indexes up to the expected count.
    ASSERT_EQ(static_cast<int>(got.size()), expected);
    int outOfOrder = 0;
    // With the right size, finding i at index i rules out loss, repetition and reordering at once.
    for (int i = 0; i < expected; ++i) outOfOrder += got[static_cast<std::size_t>(i)] != i;
    EXPECT_EQ(outOfOrder, 0);
  }
}

// Each result kind's road: called on the SDK thread, delivered in the action queue's step on
// the main thread, not before; the listener itself calls nothing.
TEST_F(VAZUzirDeliveryTest, DeliveryTable) {
  // Captured by reference in callbacks that the singleton keeps, so no result may be delivered
  // after this test's body ends.
  std::vector<std::string> got;
  const auto flag = [&got](const char* what) {
    // Appends the name of the thread the callback runs on, which is what the expected "@main"
    // checks.
    return [&got, what](bool, MaybeError) { got.push_back(std::string(what) + "@" + fv::services::test::AccountThread()); };
  };
  const auto user = [&got](const char* what) {
    return [&got, what](MaybeUser, MaybeError) { got.push_back(std::string(what) + "@" + fv::services::test::AccountThread()); };
  };
  VAZUzirSDK::Init(kAppId, kSecret, false, flag("init"));
  VAZUzirSDK& sdk = VAZUzirSDK::Instance();
  sdk.onLogoutResult = flag("logout");
  sdk.onFinishRewardServerResult = flag("reward");
  sdk.onAuthResult = user("signin");
  sdk.onBindResult = user("bind");
  sdk.onUnBindResult = user("unbind");
  VAZUzirUIManager::onUIClosed = [&got](MaybeUser) { got.push_back("closed@" + fv::services::test::AccountThread()); };
  // This is share number 0 of the test. The same callback serves the start, complete, cancel and
  // error rows, so it must stay registered after its first result.
  VAZUzirSDK::Share(LoginPlatform::Facebook, "c", "u", [&got](LoginPlatform, ShareState state, MaybeError) {
    got.push_back(ToString(state) + "@" + fv::services::test::AccountThread());
  });
  const struct {
    bool share;
    const char* method;
    fv::platform::JavaArgs args;
    const char* expected;
  } rows[] = {
      {false, "onInitResult", {true, ""}, "init@main"},
      {false, "onLogoutResult", {true, ""}, "logout@main"},
      {false, "onFinishRewardServerResult", {false, ""}, "reward@main"},
      {false, "onSignInResult", {"", ""}, "signin@main"},
      {false, "onBindResult", {"", ""}, "bind@main"},
      {false, "onUnbindResult", {"", ""}, "unbind@main"},
      {false, "onCloseUIResult", {""}, "closed@main"},
      {true, "onStart", {1}, "start@main"},
      {true, "onResult", {1}, "complete@main"},
      {true, "onCancel", {1}, "cancel@main"},
      {true, "onError", {1, ""}, "error@main"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    got.clear();
    const bool sent = row.share ? SimulatedAccountSdk::DeliverShare(0, row.method, row.args, "account-x")
                                : SimulatedAccountSdk::DeliverResult(row.method, row.args, "account-x");
    ASSERT_TRUE(sent);
    NativeSdkHost::DrainAll();
    // The listener has run on its own thread by now, so a callback called directly from it would
    // already show here.
    EXPECT_TRUE(got.empty());
    // One result makes one queue entry, and the previous row's entry is gone.
    EXPECT_EQ(fv::QNSDK::Util::LoomUtil::pendingCount(), 1u);
    Step();
    EXPECT_EQ(got, std::vector<std::string>{row.expected});
  }
}

}  // namespace
}  // namespace VAZUzir::SDK

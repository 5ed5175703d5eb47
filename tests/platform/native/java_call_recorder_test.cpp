/*
 * Checks what the recorder keeps about bridge calls and what it prints for them. The tests call a
 * small simulated class through JavaClass and JavaObject, then compare the stored records, their
 * one-line form and the captured console output. Printing, capacity and the records are
 * process-wide, so the fixture puts them back after a test.
 */
#include "platform/native/java_call_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/native/java_bridge.h"

namespace fv::platform {
namespace {

constexpr const char* kSdk = "com.example.sim.KeyedSdk";

// Defines a class whose methods do almost nothing, so that the tests look at the recording and not
// at results.
class JavaCallRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::SetEcho(false);
    // Records name the calling thread, and the tests expect "main", so the test thread claims that
    // role before any call.
    MainThread::Claim();
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
    JavaClassDef sdk(kSdk);
    sdk.StaticField("token", JavaType::String());
    sdk.StaticMethod("init", {JavaType::String(), JavaType::String(), JavaType::Boolean()},
                     [](const JavaInvocation&) { return JavaValue(); });
    // Returns the argument value itself, so a secret mark on the argument is still there on the
    // result.
    sdk.StaticMethod("echo", {JavaType::String()}, [](const JavaInvocation& call) { return call.args[0]; });
    JavaVm::Define(std::move(sdk));
  }
  void TearDown() override {
    // Undoes the settings that single tests change, such as the capacity of 2, which would
    // otherwise cut the records of later tests.
    JavaCallRecorder::SetPrinting(false);
    JavaCallRecorder::SetCapacity(4096);
    JavaCallRecorder::Clear();
    JavaVm::ResetForTests();
  }
};

// A record holds target, member, typed arguments, result and thread; the program's printed
// line is "[sdk] " and the record's line.
TEST_F(JavaCallRecorderTest, RecordsEveryCallAndPrintsItsLine) {
  ConsoleCapture capture;
  JavaCallRecorder::SetPrinting(true);
  JavaClass sdk(kSdk);
  sdk.CallStatic("init", {"app", nullptr, true});
  JavaObject json = JavaObject::New("org.json.JSONObject", {"{}"});
  json.Call("length");
  // A call that finds no method is still recorded, as the fourth record, with the exception in
  // place of a result.
  EXPECT_THROW(sdk.CallStatic("nope", {1}), JavaException);

  const auto records = JavaCallRecorder::Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].kind, JavaCallRecord::Kind::StaticCall);
  EXPECT_EQ(records[0].target, kSdk);
  EXPECT_EQ(records[0].member, "init");
  EXPECT_EQ(records[0].argumentKinds,
            (std::vector<JavaValue::Kind>{JavaValue::Kind::String, JavaValue::Kind::Null, JavaValue::Kind::Boolean}));
  EXPECT_EQ(records[0].thread, "main");
  // The object's display name is asked for at run time, so the expected text does not depend on
  // how objects are numbered or named.
  const std::vector<std::string> lines = {
      "main: static com.example.sim.KeyedSdk.init(\"app\", null, true) -> null",
      "main: new org.json.JSONObject(\"{}\") -> " + json.state()->DisplayName(),
      "main: " + json.state()->DisplayName() + ".length() -> 0",
      "main: static com.example.sim.KeyedSdk.nope(1) -> threw java.lang.NoSuchMethodError: no static method with "
      "name='nope' signature='(I)' in class Lcom/example/sim/KeyedSdk;",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].ToLine(), lines[i]);
    EXPECT_TRUE(capture.Contains("[sdk] " + lines[i]));
  }
}

// A text marked secret shows as "<N chars withheld>" in every record and printed line, as an
// argument, a field value and a result alike; N counts characters, not bytes.
TEST_F(JavaCallRecorderTest, NoLineHoldsAMarkedSecret) {
  ConsoleCapture capture;
  JavaCallRecorder::SetPrinting(true);
  // 16 characters. Both secrets contain "SECRET", so one search finds a leak of either.
  const std::string key = "k3y-SECRET-value";
  const std::string token = "tøken-SECRET";  // 12 characters, 13 bytes
  JavaClass sdk(kSdk);
  sdk.CallStatic("init", {"app", JavaValue::Secret(key), false});
  // Setting a field makes a record too, with the new value as its only checked argument.
  sdk.SetStatic("token", JavaValue::Secret(token));
  sdk.CallStatic("echo", {JavaValue::Secret(key)});

  const auto records = JavaCallRecorder::Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].arguments[1], "<16 chars withheld>");
  EXPECT_EQ(records[1].arguments[0], "<12 chars withheld>");
  EXPECT_EQ(records[2].result, "<16 chars withheld>");
  for (const auto& record : records) {
    const std::string line = record.ToLine();
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
  }
  // Checked before the loop, which would pass without testing anything if no line had been
  // printed.
  ASSERT_EQ(capture.Messages().size(), 3u);
  for (const std::string& message : capture.Messages()) {
    EXPECT_EQ(message.rfind("[sdk] ", 0), 0u);
    EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
  }
}

// Past its capacity the recorder drops the oldest records and counts them.
TEST_F(JavaCallRecorderTest, DropsTheOldestPastItsCapacity) {
  JavaCallRecorder::SetCapacity(2);
  JavaClass sdk(kSdk);
  // Three calls against a capacity of 2: "a" is dropped, "b" and "c" stay in order, and the drop
  // count is 1.
  for (const char* text : {"a", "b", "c"}) sdk.CallStatic("echo", {text});
  const auto records = JavaCallRecorder::Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].arguments[0], "\"b\"");
  EXPECT_EQ(records[1].arguments[0], "\"c\"");
  EXPECT_EQ(JavaCallRecorder::Dropped(), 1u);
}

}  // namespace
}  // namespace fv::platform

/*
 * Checks the simulated Java side and the C++ handles that call into it, by defining a small class
 * and comparing what comes back with what Java would give. DefineSdk registers the class in the
 * process-wide JavaVm, the tests reach it through JavaClass and JavaObject, and calls in the other
 * direction go through Listener, whose handlers keep the arguments they got. Failures on the Java
 * side reach the caller as JavaException, while failures inside a proxy are logged and counted
 * instead. Because the VM, the recorder and the counter of escaped exceptions are shared, the
 * fixture resets them before and after a test.
 */
#include "platform/native/java_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/java_call_recorder.h"

namespace fv::platform {
namespace {

constexpr const char* kSdk = "com.example.sim.Sdk";
// Both the parameter type of "answer" and the interface name Listener hands to JavaProxy use this
// constant, so the proxy fits the declared parameter.
constexpr const char* kListener = "com.example.sim.Listener";

// A small simulated SDK: statics, a parameterless constructor, instance calls and fields,
// and a method that hands a listener proxy every value kind.
void DefineSdk(std::atomic<int>* setUps = nullptr) {
  // The set-up below captures setUps as a raw pointer, so a counter passed in must outlive the
  // definition; with null nothing is counted.
  JavaClassDef sdk(kSdk);
  sdk.StaticField("version", JavaType::String(), JavaValue("1.0"));
  sdk.StaticField("made", JavaType::Int(), JavaValue(0));
  // Replaces the declared 0 with 1, so a test that reads 1 from "made" knows the set-up ran before
  // the read.
  sdk.SetUp([setUps](JavaClassSetUp& statics) {
    if (setUps) ++*setUps;
    statics.SetStatic("made", JavaValue(1));
  });
  sdk.StaticMethod("add", {JavaType::Int(), JavaType::Int()},
                   [](const JavaInvocation& call) { return JavaValue(call.args[0].AsInt() + call.args[1].AsInt()); });
  // The two overloads answer with different kinds, so the result tells which one ran: primitive
  // true gives true, boxed true gives the text "boxed:1".
  sdk.StaticMethod("flag", {JavaType::Boolean()}, [](const JavaInvocation& call) { return JavaValue(call.args[0].AsBool()); });
  sdk.StaticMethod("flag", {JavaType::BoxedBoolean()},
                   [](const JavaInvocation& call) { return JavaValue(std::string("boxed:") + (call.args[0].AsBool() ? "1" : "0")); });
  // Answers with its second argument, which must be a non-null text because the optional from
  // AsText is dereferenced; the activity may be null.
  sdk.StaticMethod("init", {JavaType::Object("android.app.Activity"), JavaType::String()},
                   [](const JavaInvocation& call) { return JavaValue(*call.args[1].AsText()); });
  // The return type is spelled out because the body only throws: it would otherwise be deduced as
  // void, not the JavaValue a method body returns.
  sdk.StaticMethod("fail", {}, [](const JavaInvocation&) -> JavaValue {
    throw JavaException("java.lang.IllegalStateException", "not ready");
  });
  // Throws a plain C++ exception rather than a JavaException; the caller is expected to see it as
  // java.lang.RuntimeException with the same text.
  sdk.StaticMethod("crash", {}, [](const JavaInvocation&) -> JavaValue { throw std::runtime_error("boom"); });
  sdk.Constructor({});
  sdk.Field("level", JavaType::Int(), JavaValue(3));
  // Declared without a default, so a new object reads it as null.
  sdk.Field("name", JavaType::String());
  // Reads "level" from the object at call time, not from the default: after a set to 9,
  // describe("x") gives "x@9".
  sdk.Method("describe", {JavaType::String()}, [](const JavaInvocation& call) {
    return JavaValue(*call.args[0].AsText() + "@" + std::to_string(call.self->Field("level").AsInt()));
  });
  // Calls the listener before it returns, so the caller can look at the listener's arguments
  // straight after the call. The seven values must keep the order and kinds that Listener binds
  // for "onAll", or the proxy refuses them.
  sdk.Method("answer", {JavaType::Object(kListener), JavaType::StringArray()}, [](const JavaInvocation& call) {
    auto proxy = call.args[0].AsProxy();
    // Wraps the receiver itself, which lets the test compare object identity on the listener's
    // side.
    auto self = JavaValue(call.self);
    proxy->Invoke("onAll", {JavaValue(), JavaValue(true), JavaValue::Boxed(false), JavaValue(7), JavaValue("t"), self,
                            call.args[1]});
    return JavaValue();
  });
  // The definition is moved into the VM, so members have to be added to it before this line.
  JavaVm::Define(std::move(sdk));
}

// Stands in for a C++ listener given to Java. Its handlers capture this, so they are tied to this
// one instance and must not run after it is gone.
class Listener : public JavaProxy {
 public:
  Listener() : JavaProxy(kListener) {
    Bind("onAll",
         {JavaType::String(), JavaType::Boolean(), JavaType::BoxedBoolean(), JavaType::Int(), JavaType::String(),
          JavaType::Object(kSdk), JavaType::StringArray()},
         [this](const JavaArgs& args) {
           seen = args;
           return JavaValue();
         });
    // Bound for the primitive only, which gives the tests a method that a boxed Boolean must fail
    // to match.
    Bind("onFlag", {JavaType::Boolean()}, [this](const JavaArgs& args) {
      seen = args;
      return JavaValue();
    });
    Bind("onThrow", {}, [](const JavaArgs&) -> JavaValue { throw std::runtime_error("listener broke"); });
  }
  // Arguments of the last accepted "onAll" or "onFlag" call. A later call overwrites them, and a
  // refused one leaves them as they were.
  JavaArgs seen;
};

// Gives a test a newly defined SDK class and a zero count of escaped exceptions, so that counts
// and removed methods don't carry over from one test to the next.
class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::SetEcho(false);
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
    JavaProxy::ResetEscapedExceptionsForTests();
    // Comes after the VM reset, so that the reset cannot undo the definition.
    DefineSdk();
  }
  void TearDown() override {
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
    JavaProxy::ResetEscapedExceptionsForTests();
  }
};

// Static calls and fields, the player class's activity, constructor, instance call and field
// set/get, and the boolean/boxed-Boolean overloads, each read back as the caller sees it.
TEST_F(JavaBridgeTest, CallsFieldsAndObjectsAnswerAsDeclared) {
  JavaClass sdk(kSdk);
  const JavaValue activity = JavaClass(kPlayerClass).GetStatic("currentActivity");
  // Stops the test here if the kind is wrong, since the next line dereferences the object.
  ASSERT_EQ(activity.kind(), JavaValue::Kind::Object);
  EXPECT_EQ(activity.AsObject()->className(), kHostActivityClass);
  // The activity is made once, by the player class's set-up: a second read is the same object.
  EXPECT_EQ(JavaClass(kPlayerClass).GetStatic("currentActivity"), activity);

  struct Row {
    const char* name;
    std::function<JavaValue()> call;
    JavaValue expected;
  };
  // Shared by the rows below, which capture it by reference; a value set in one row is seen by the
  // rows after it.
  JavaObject object = JavaObject::New(kSdk);
  // The order of rows matters. "version" is read as "1.0" before it is set to "2.0", and "level"
  // is read as 3 before it is set to 9, which the last row then needs for "x@9".
  const std::vector<Row> rows = {
      {"static call", [&] { return sdk.CallStatic("add", {2, 40}); }, JavaValue(42)},
      {"static field", [&] { return sdk.GetStatic("version"); }, JavaValue("1.0")},
      {"static field made at set-up", [&] { return sdk.GetStatic("made"); }, JavaValue(1)},
      {"static field set", [&] { sdk.SetStatic("version", JavaValue("2.0")); return sdk.GetStatic("version"); }, JavaValue("2.0")},
      {"boolean overload", [&] { return sdk.CallStatic("flag", {true}); }, JavaValue(true)},
      {"boxed Boolean overload", [&] { return sdk.CallStatic("flag", {JavaValue::Boxed(true)}); }, JavaValue("boxed:1")},
      {"activity parameter", [&] { return sdk.CallStatic("init", {activity, "app"}); }, JavaValue("app")},
      {"null for a reference", [&] { return sdk.CallStatic("init", {nullptr, "n"}); }, JavaValue("n")},
      {"field default", [&] { return object.Get("level"); }, JavaValue(3)},
      {"field set", [&] { object.Set("level", 9); return object.Get("level"); }, JavaValue(9)},
      {"null field", [&] { return object.Get("name"); }, JavaValue()},
      {"instance call", [&] { return object.Call("describe", {"x"}); }, JavaValue("x@9")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The streamed second call runs only when the comparison fails, so a passing row makes its
    // call once.
    EXPECT_EQ(row.call(), row.expected) << row.call().ToDisplay();
  }
}

// Every value kind reaches a proxy as sent: null, boolean, boxed Boolean (not a boolean),
// int, text, object, String array.
TEST_F(JavaBridgeTest, EveryValueKindReachesAProxy) {
  auto listener = std::make_shared<Listener>();
  JavaObject object = JavaObject::New(kSdk);
  // The nullopt becomes a null element, so the array covers a null inside an array as well as
  // plain text.
  const JavaValue names = JavaValue::Strings({"a", std::nullopt});
  object.Call("answer", {JavaValue(listener), names});
  // Must stop the test on a mismatch, because the lines below index all seven entries.
  ASSERT_EQ(listener->seen.size(), 7u);
  EXPECT_TRUE(listener->seen[0].isNull());
  EXPECT_EQ(listener->seen[1].kind(), JavaValue::Kind::Boolean);
  EXPECT_EQ(listener->seen[2].kind(), JavaValue::Kind::BoxedBoolean);
  EXPECT_FALSE(listener->seen[2].AsBool());
  EXPECT_EQ(listener->seen[3].AsInt(), 7);
  EXPECT_EQ(listener->seen[4].AsText(), "t");
  // Compares the state pointers: the listener got the very object that was called, not a copy.
  EXPECT_EQ(listener->seen[5].AsObject(), object.state());
  EXPECT_EQ(listener->seen[6].AsArray(), names.AsArray());
  EXPECT_EQ(JavaProxy::EscapedExceptions(), 0);

  // A boxed Boolean does not match a bound boolean: the invocation is refused, logged and
  // counted, never thrown to the Java side.
  ConsoleCapture capture;
  // Emptied first, so that staying empty after the call shows the handler did not run.
  listener->seen.clear();
  EXPECT_TRUE(listener->Invoke("onFlag", {JavaValue::Boxed(true)}).isNull());
  EXPECT_TRUE(listener->seen.empty());
  EXPECT_TRUE(listener->Invoke("onMissing", {}).isNull());
  EXPECT_TRUE(listener->Invoke("onThrow", {}).isNull());
  // One each for the mismatched kind, the unbound name and the handler that threw; the earlier
  // valid call added none.
  EXPECT_EQ(JavaProxy::EscapedExceptions(), 3);
  // The signature in the message is built from the arguments sent, hence the boxed type and not
  // the bound primitive.
  EXPECT_TRUE(capture.Contains("no method with name='onFlag' signature='(Ljava/lang/Boolean;)'"));
  EXPECT_TRUE(capture.Contains(".onThrow: listener broke"));
  // The same method takes a primitive true, so the refusal above came from the kind of the
  // argument and not from the name.
  listener->Invoke("onFlag", {true});
  EXPECT_EQ(listener->seen.size(), 1u);
}

// Missing names, wrong kinds and Java-side throws raise JavaException with a Java message,
// and each is recorded.
TEST_F(JavaBridgeTest, MistakesRaiseJavaExceptions) {
  JavaClass sdk(kSdk);
  JavaObject object = JavaObject::New(kSdk);
  struct Row {
    const char* name;
    std::function<void()> call;
    std::string message;
  };
  // Signatures in the messages describe the arguments passed, not the declared ones: an int shows
  // as I, a text as Ljava/lang/String; and a null as Ljava/lang/Object;, so {nullptr, 1} gives
  // (Ljava/lang/Object;I). The row that removes "add" stays last, because earlier rows need that
  // method present for their refusals to come from the arguments.
  const std::vector<Row> rows = {
      {"missing class", [] { JavaClass("com.example.Nope"); }, "java.lang.ClassNotFoundException: com.example.Nope"},
      {"missing static method", [&] { sdk.CallStatic("nope"); },
       "java.lang.NoSuchMethodError: no static method with name='nope' signature='()' in class Lcom/example/sim/Sdk;"},
      {"wrong argument kinds", [&] { sdk.CallStatic("add", {1, "2"}); },
       "java.lang.NoSuchMethodError: no static method with name='add' signature='(ILjava/lang/String;)' in class "
       "Lcom/example/sim/Sdk;"},
      {"too few arguments", [&] { sdk.CallStatic("add", {1}); },
       "java.lang.NoSuchMethodError: no static method with name='add' signature='(I)' in class Lcom/example/sim/Sdk;"},
      {"null for a primitive", [&] { sdk.CallStatic("add", {nullptr, 1}); },
       "java.lang.NoSuchMethodError: no static method with name='add' signature='(Ljava/lang/Object;I)' in class "
       "Lcom/example/sim/Sdk;"},
      // Null takes the reference overload, as in Java; its body then meets the null.
      {"null picks the boxed overload", [&] { sdk.CallStatic("flag", {nullptr}); },
       "java.lang.NullPointerException: null cannot be unboxed to boolean"},
      {"object of the wrong class", [&] { sdk.CallStatic("init", {object.AsValue(), "x"}); },
       "java.lang.NoSuchMethodError: no static method with name='init' signature='(Lcom/example/sim/Sdk;Ljava/lang/String;)' "
       "in class Lcom/example/sim/Sdk;"},
      {"instance method called static", [&] { sdk.CallStatic("describe", {"x"}); },
       "java.lang.NoSuchMethodError: no static method with name='describe' signature='(Ljava/lang/String;)' in class "
       "Lcom/example/sim/Sdk;"},
      {"missing instance method", [&] { object.Call("add", {1, 2}); },
       "java.lang.NoSuchMethodError: no method with name='add' signature='(II)' in class Lcom/example/sim/Sdk;"},
      {"missing static field", [&] { sdk.GetStatic("nope"); },
       "java.lang.NoSuchFieldError: no static field with name='nope' in class Lcom/example/sim/Sdk;"},
      {"missing field", [&] { object.Get("nope"); },
       "java.lang.NoSuchFieldError: no field with name='nope' in class Lcom/example/sim/Sdk;"},
      {"field of another kind", [&] { object.Set("level", "high"); },
       "java.lang.NoSuchFieldError: no field with name='level' signature='Ljava/lang/String;' in class Lcom/example/sim/Sdk;"},
      {"constructor with arguments", [&] { JavaObject::New(kSdk, {1}); },
       "java.lang.NoSuchMethodError: no constructor with signature='(I)' in class Lcom/example/sim/Sdk;"},
      {"Java-side throw", [&] { sdk.CallStatic("fail"); }, "java.lang.IllegalStateException: not ready"},
      {"other exception on the Java side", [&] { sdk.CallStatic("crash"); }, "java.lang.RuntimeException: boom"},
      {"call on null", [] { JavaObject(JavaValue()).Call("x"); }, "java.lang.NullPointerException: call of 'x' on null"},
      {"text read as int", [] { (void)JavaValue("1").AsInt(); },
       "java.lang.ClassCastException: java.lang.String cannot be cast to int"},
      {"removed method", [&] { ASSERT_TRUE(JavaVm::RemoveMethod(kSdk, "add")); sdk.CallStatic("add", {1, 2}); },
       "java.lang.NoSuchMethodError: no static method with name='add' signature='(II)' in class Lcom/example/sim/Sdk;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, so that the last record further down belongs to this row's call.
    JavaCallRecorder::Clear();
    try {
      row.call();
      // Reached only when the call returned normally. It reports the failure without throwing, and
      // the loop goes on to the record check.
      ADD_FAILURE() << "no exception";
    } catch (const JavaException& e) {
      EXPECT_EQ(std::string(e.what()), row.message);
    }
    const auto records = JavaCallRecorder::Records();
    // Reading a text as an int is a conversion on a value and not a call through the bridge, so
    // that row leaves no record.
    if (std::string(row.name) != "text read as int") {
      // Guards back(), which is undefined on an empty vector.
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.back().exception, row.message);
    }
  }
}

// The JSON object constructor keeps good text (order included) and throws on malformed text
// or on a JSON value that is not an object.
TEST_F(JavaBridgeTest, JsonObjectConstructorThrowsOnMalformedText) {
  // The keys are given as b then a, so a container that sorted them would print a different text
  // and fail the next check.
  JavaObject good = JavaObject::New("org.json.JSONObject", {R"({"b":1,"a":"x"})"});
  EXPECT_EQ(good.Call("toString"), JavaValue(R"({"b":1,"a":"x"})"));
  EXPECT_EQ(good.Call("length"), JavaValue(2));
  EXPECT_EQ(good.Call("optString", {"a"}), JavaValue("x"));
  EXPECT_EQ(good.Call("has", {"c"}), JavaValue(false));
  EXPECT_EQ(JavaObject::New("org.json.JSONObject").Call("toString"), JavaValue("{}"));

  // "[1]" is well-formed JSON and tests only the rule that the top value is an object; "{" and
  // "{\"a\":}" break the syntax.
  for (const char* text : {"", "{", "{\"a\":}", "[1]", "nope"}) {
    SCOPED_TRACE(text);
    try {
      JavaObject::New("org.json.JSONObject", {text});
      ADD_FAILURE() << "no exception";
    } catch (const JavaException& e) {
      // Only the exception class is compared, so the wording of the parser's message is free to
      // change.
      EXPECT_EQ(e.javaClass(), "org.json.JSONException");
    }
  }
}

// The reflective array class makes a String[] and sets its elements; bad indexes and element
// kinds raise the Java exceptions.
TEST_F(JavaBridgeTest, ReflectiveArrayMakesAndSetsStringArrays) {
  JavaClass reflect("java.lang.reflect.Array");
  // Takes the element class as a value and the length, as Java's reflective call does.
  const JavaValue array = reflect.CallStatic("newInstance", {JavaClass("java.lang.String").AsValue(), 3});
  ASSERT_EQ(array.kind(), JavaValue::Kind::StringArray);
  // The array changes in place although the JavaValue is const: the value refers to shared
  // elements, so later reads through it show the change. Index 1 is left unset and stays null.
  reflect.CallStatic("set", {array, 0, "a"});
  reflect.CallStatic("set", {array, 2, "c"});
  EXPECT_EQ(array.ToDisplay(), R"(String[]{"a", null, "c"})");
  // With length 3 the valid indexes are 0 to 2, so 3 is the first one past the end.
  EXPECT_THROW(reflect.CallStatic("set", {array, 3, "d"}), JavaException);
  EXPECT_THROW(reflect.CallStatic("set", {array, 0, 1}), JavaException);  // int where an Object is declared
  // A boxed Boolean is a reference, unlike the int above, but a String[] still cannot hold it.
  EXPECT_THROW(reflect.CallStatic("set", {array, 0, JavaValue::Boxed(true)}), JavaException);
  EXPECT_THROW(reflect.CallStatic("newInstance", {JavaClass("java.lang.String").AsValue(), -1}), JavaException);
}

}  // namespace
}  // namespace fv::platform

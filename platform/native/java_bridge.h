#pragma once
// The simulated Java call bridge: what the SDK facades use to reach the native Android SDKs,
// and what the simulated SDKs use to be reached and to answer.
//
// The facade side (the engine's Java call bridge as the Parts use it):
//   - `JavaClass`: a class handle by Java name; static calls and static fields.
//   - `JavaObject`: an object, made by a constructor (`JavaObject::New`) or returned by a
//     call; instance calls and field get/set.
//   - `JavaProxy`: our object implementing a named Java interface; the Java side invokes it
//     by method name through `JavaProxy::Invoke`.
// The Java side: a simulated SDK describes each of its classes in a `JavaClassDef`
// (constructors, static and instance methods with their parameter types, static and
// instance fields, a static initialiser) and defines it with `JavaVm::Define`.
//
// Methods are found as Java finds them: by name and by the kinds of the arguments. A missing
// class, method or field, arguments that match no overload (a boxed Boolean where a
// `boolean` is declared, say), or a throw on the Java side raise `JavaException` with a
// Java-style message ("java.lang.NoSuchMethodError: no static method with name='init'
// signature='(Z)' in class Lcom/x/Sdk;"). Null matches any reference parameter. Every call
// is recorded (`JavaCallRecorder`), a raised exception included.
//
// Built-in classes: "java.lang.Object", "java.lang.String", "java.lang.Class",
// "java.lang.reflect.Array" (static "newInstance"(class, length) and "set"(array, index,
// value), for String arrays), "org.json.JSONObject" (constructors () and (String), which
// throws "org.json.JSONException" on malformed text; "toString", "has", "optString",
// "length"), and the engine's player class `kPlayerClass`, whose static "currentActivity"
// holds the host activity, an object of `kHostActivityClass` (an "android.app.Activity"),
// made by the player class's static initialiser on first use.
//
// A class's static initialiser runs once, under a once-flag, on the class's first use (the
// first handle, constructor or call), before that use; defining the class again gives it
// fresh statics and a fresh initialiser.
//
// Threads: every member from any thread. Method bodies run on the caller's thread without
// any bridge lock held, so a body may call the bridge or invoke proxies; fields are guarded
// per object and per class.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/java_value.h"

namespace fv::platform {

// The engine's own Java classes, as the SDKs see them.
inline constexpr std::string_view kPlayerClass = "org.fernvale.engine.FernValePlayer";
inline constexpr std::string_view kHostActivityClass = "org.fernvale.engine.FernValeActivity";

// A Java exception reaching our side. `what()` is the Java message:
// "<exception class>: <detail>", or the class alone without a detail.
class JavaException : public std::runtime_error {
 public:
  JavaException(std::string_view javaClass, std::string_view detail);
  const std::string& javaClass() const { return m_JavaClass; }

 private:
  std::string m_JavaClass;
};

// A declared parameter or field type. An object type names a class or interface; the empty
// name (or "java.lang.Object") takes any reference: objects, proxies, texts, boxed Booleans
// and arrays.
struct JavaType {
  JavaValue::Kind kind = JavaValue::Kind::Object;
  std::string className;

  static JavaType Boolean() { return {JavaValue::Kind::Boolean, {}}; }
  static JavaType BoxedBoolean() { return {JavaValue::Kind::BoxedBoolean, {}}; }
  static JavaType Int() { return {JavaValue::Kind::Int, {}}; }
  static JavaType String() { return {JavaValue::Kind::String, {}}; }
  static JavaType StringArray() { return {JavaValue::Kind::StringArray, {}}; }
  static JavaType Object(std::string className = {}) { return {JavaValue::Kind::Object, std::move(className)}; }

  std::string Descriptor() const;
  bool Accepts(const JavaValue& value) const;
};

// A simulated Java object: its class, identity, fields, and whatever state the simulation
// keeps for it (`native`).
class JavaObjectState {
 public:
  JavaObjectState(std::string className, std::map<std::string, JavaValue, std::less<>> fields);
  const std::string& className() const { return m_ClassName; }
  std::uint64_t id() const { return m_Id; }
  // "com.x.Y@12"
  std::string DisplayName() const;

  // Raw field access for Java-side bodies: no type check, no record.
  JavaValue Field(std::string_view name) const;
  void SetField(std::string_view name, JavaValue value);

  // The simulation's own state for this object.
  template <class T>
  std::shared_ptr<T> Native() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return std::static_pointer_cast<T>(m_Native);
  }
  void SetNative(std::shared_ptr<void> native) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Native = std::move(native);
  }

 private:
  const std::string m_ClassName;
  const std::uint64_t m_Id;
  mutable std::mutex m_Lock;  // guards m_Fields, m_Native
  std::map<std::string, JavaValue, std::less<>> m_Fields;
  std::shared_ptr<void> m_Native;
};

// What a Java-side body is called with.
struct JavaInvocation {
  std::string_view className;
  std::string_view method;
  std::shared_ptr<JavaObjectState> self;  // null for static methods
  const JavaArgs& args;
};
// Returns the result (null for void); throws JavaException for a Java-side throw. Any other
// exception reaches the caller as "java.lang.RuntimeException".
using JavaBody = std::function<JavaValue(const JavaInvocation&)>;

// Static fields a class's initialiser sets.
class JavaClassSetUp {
 public:
  virtual ~JavaClassSetUp() = default;
  virtual void SetStatic(std::string_view field, JavaValue value) = 0;
};

class JavaClassDef {
 public:
  explicit JavaClassDef(std::string name) : m_Name(std::move(name)) {}

  // Another class or interface name this class's objects answer to as a parameter type.
  JavaClassDef& Implements(std::string name);
  // A constructor; its body, when given, starts the new object (`self`).
  JavaClassDef& Constructor(std::vector<JavaType> params, JavaBody body = {});
  JavaClassDef& StaticMethod(std::string name, std::vector<JavaType> params, JavaBody body);
  JavaClassDef& Method(std::string name, std::vector<JavaType> params, JavaBody body);
  JavaClassDef& StaticField(std::string name, JavaType type, JavaValue initial = {});
  JavaClassDef& Field(std::string name, JavaType type, JavaValue initial = {});
  JavaClassDef& SetUp(std::function<void(JavaClassSetUp&)> setUp);

  const std::string& name() const { return m_Name; }

  // The definition as built, read by the bridge; simulations use the builders above.
  struct MethodDef {
    std::string name;
    std::vector<JavaType> params;
    JavaBody body;
    bool isStatic = false;
  };
  struct FieldDef {
    JavaType type;
    JavaValue initial;
  };
  std::string m_Name;
  std::vector<std::string> m_Implements;
  std::vector<MethodDef> m_Constructors;
  std::vector<MethodDef> m_Methods;
  std::map<std::string, FieldDef, std::less<>> m_StaticFields;
  std::map<std::string, FieldDef, std::less<>> m_Fields;
  std::function<void(JavaClassSetUp&)> m_SetUp;
};

struct JavaClassRuntime;

// The Java side's class table.
class JavaVm {
 public:
  // Defines `def`, replacing a class of the same name (fresh statics and initialiser).
  static void Define(JavaClassDef def);
  static bool Undefine(std::string_view name);
  static bool IsDefined(std::string_view name);
  // Removes every overload of `method` (static or instance): later calls raise
  // NoSuchMethodError, as against an SDK version without it. False when there was none.
  static bool RemoveMethod(std::string_view className, std::string_view method);
  // Forgets every class but the built-ins, which start fresh. For tests.
  static void ResetForTests();

  // True when a value of `value`'s class answers to the class or interface `name`.
  static bool IsInstanceOf(const JavaValue& value, std::string_view name);

 private:
  friend class JavaClass;
  friend class JavaObject;
  // The class, its initialiser run; throws ClassNotFoundException.
  static std::shared_ptr<JavaClassRuntime> Find(std::string_view name);
};

// A class handle by Java name (the facades' `AndroidJavaClass`-style handle).
class JavaClass {
 public:
  // Throws JavaException ("java.lang.ClassNotFoundException") when no such class exists.
  explicit JavaClass(std::string_view name);

  JavaValue CallStatic(std::string_view method, const JavaArgs& args = {}) const;
  JavaValue GetStatic(std::string_view field) const;
  void SetStatic(std::string_view field, JavaValue value) const;

  const std::string& name() const { return m_Name; }
  // The class as a Java value (a "java.lang.Class" object), e.g. for Array.newInstance.
  JavaValue AsValue() const;

 private:
  std::string m_Name;
  std::shared_ptr<JavaClassRuntime> m_Class;
};

// An object handle (the facades' `AndroidJavaObject`-style handle).
class JavaObject {
 public:
  // Calls the constructor of `className` that matches `args`.
  static JavaObject New(std::string_view className, const JavaArgs& args = {});
  // Wraps an object value; throws "java.lang.ClassCastException" for any other kind but
  // null, and "java.lang.NullPointerException" on use when null.
  explicit JavaObject(const JavaValue& value);

  JavaValue Call(std::string_view method, const JavaArgs& args = {}) const;
  JavaValue Get(std::string_view field) const;
  void Set(std::string_view field, JavaValue value) const;

  bool isNull() const { return m_Object == nullptr; }
  const std::shared_ptr<JavaObjectState>& state() const { return m_Object; }
  JavaValue AsValue() const { return JavaValue(m_Object); }

 private:
  JavaObject() = default;
  std::shared_ptr<JavaObjectState> m_Object;
};

// Our object implementing the Java interface `javaInterface`. A subclass binds its methods
// (`Bind`); the Java side calls `Invoke`. Invoke never lets an exception reach the Java side:
// an unknown method, arguments that match no bound method, or a throwing handler are written
// as an exception line, counted in `EscapedExceptions` (tests assert it stays 0) and answered
// with null.
class JavaProxy : public std::enable_shared_from_this<JavaProxy> {
 public:
  using Handler = std::function<JavaValue(const JavaArgs&)>;

  explicit JavaProxy(std::string javaInterface);
  virtual ~JavaProxy() = default;
  JavaProxy(const JavaProxy&) = delete;
  JavaProxy& operator=(const JavaProxy&) = delete;

  const std::string& javaInterface() const { return m_Interface; }
  std::uint64_t id() const { return m_Id; }
  std::string DisplayName() const;

  // Called by the Java side, on its thread.
  JavaValue Invoke(std::string_view method, const JavaArgs& args);

  // Proxy invocations that ended in an exception, over every proxy of the process.
  static int EscapedExceptions();
  static void ResetEscapedExceptionsForTests();

 protected:
  // Binds `method` with `params`; bind in the constructor, before the proxy is shared.
  void Bind(std::string method, std::vector<JavaType> params, Handler handler);

 private:
  struct Bound {
    std::string method;
    std::vector<JavaType> params;
    Handler handler;
  };
  const std::string m_Interface;
  const std::uint64_t m_Id;
  std::vector<Bound> m_Methods;  // written only before the proxy is shared
};

// For Java-side bodies: the text of an "org.json.JSONObject" value, without a record;
// nullopt for null or any other value.
std::optional<std::string> JavaJsonText(const JavaValue& value);

// Text of "(ZLjava/lang/String;)" for these arguments, as in the messages.
std::string JavaSignature(const JavaArgs& args);

}  // namespace fv::platform

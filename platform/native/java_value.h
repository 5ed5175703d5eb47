#pragma once
// One value crossing the simulated Java bridge: an argument, a result or a field.
//
// Kinds are those the system passes: null, a primitive boolean, a boxed `java.lang.Boolean`
// (a different Java type: a method taking `boolean` is not found with a boxed argument), a
// primitive int, a `String`, an object (a simulated Java object or one of our proxies) and a
// `String[]`. Objects and arrays are references, as in Java: copies of a value share them.
//
// A text may be marked secret (app keys and secrets, tokens): the bridge passes it as any
// other text, but `JavaCallRecorder` prints it only as "<N chars withheld>".
//
// Threads: a value is plain data; the objects and arrays it refers to guard themselves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

class JavaObjectState;
class JavaProxy;

// A Java `String[]`: elements may be null. Shared by every value that refers to it.
struct JavaStringArray {
  std::vector<std::optional<std::string>> elements;
};

class JavaValue {
 public:
  enum class Kind { Null, Boolean, BoxedBoolean, Int, String, Object, StringArray };

  JavaValue() = default;  // null
  JavaValue(std::nullptr_t) {}
  JavaValue(bool value) : m_Kind(Kind::Boolean), m_Bool(value) {}
  JavaValue(int value) : m_Kind(Kind::Int), m_Int(value) {}
  JavaValue(const char* text) : m_Kind(Kind::String), m_Text(text) {}
  JavaValue(std::string text) : m_Kind(Kind::String), m_Text(std::move(text)) {}
  JavaValue(std::string_view text) : m_Kind(Kind::String), m_Text(text) {}
  JavaValue(std::shared_ptr<JavaObjectState> object);
  JavaValue(std::shared_ptr<JavaProxy> proxy);
  JavaValue(std::shared_ptr<JavaStringArray> array);

  static JavaValue Boxed(bool value);
  // A text the recorder must not print.
  static JavaValue Secret(std::string text);
  // A new `String[]` of `elements`.
  static JavaValue Strings(std::vector<std::optional<std::string>> elements);

  Kind kind() const { return m_Kind; }
  bool isNull() const { return m_Kind == Kind::Null; }
  bool isSecret() const { return m_Secret; }

  // The held value; throws JavaException ("java.lang.ClassCastException") for another kind,
  // as a Java cast would. `AsBool` takes a boolean or a non-null boxed Boolean. `AsText` of
  // null is nullopt; `AsObject` and `AsArray` of null are null pointers.
  bool AsBool() const;
  int AsInt() const;
  std::optional<std::string> AsText() const;
  // The object behind an object value (a proxy has one too: its Java face).
  std::shared_ptr<JavaObjectState> AsObject() const;
  // The proxy behind an object value, or null when it is a plain Java object.
  std::shared_ptr<JavaProxy> AsProxy() const;
  std::shared_ptr<JavaStringArray> AsArray() const;

  // The Java type descriptor of this value: "Z", "Ljava/lang/Boolean;", "I",
  // "Ljava/lang/String;", "Lcom/x/Y;", "[Ljava/lang/String;"; null is "Ljava/lang/Object;".
  std::string Descriptor() const;
  // Printed form for the recorder and messages: null, true, Boolean(true), 7, "text" (quoted,
  // escaped), com.x.Y@12, String[]{"a", null}; a secret text as "<N chars withheld>".
  std::string ToDisplay() const;

  // Same kind and content; objects and arrays by identity.
  bool operator==(const JavaValue& other) const;

 private:
  Kind m_Kind = Kind::Null;
  bool m_Bool = false;
  bool m_Secret = false;
  int m_Int = 0;
  std::string m_Text;
  std::shared_ptr<JavaObjectState> m_Object;
  std::shared_ptr<JavaProxy> m_Proxy;
  std::shared_ptr<JavaStringArray> m_Array;
};

using JavaArgs = std::vector<JavaValue>;

// A "java.lang.String" in JNI form: "com.x.Y" becomes "Lcom/x/Y;".
std::string JavaClassDescriptor(std::string_view className);

}  // namespace fv::platform

#include "platform/native/java_value.h"

#include <cstdio>

#include "platform/native/java_bridge.h"

namespace fv::platform {
namespace {

const char* KindName(JavaValue::Kind kind) {
  switch (kind) {
    case JavaValue::Kind::Null: return "null";
    case JavaValue::Kind::Boolean: return "boolean";
    case JavaValue::Kind::BoxedBoolean: return "java.lang.Boolean";
    case JavaValue::Kind::Int: return "int";
    case JavaValue::Kind::String: return "java.lang.String";
    case JavaValue::Kind::Object: return "java.lang.Object";
    case JavaValue::Kind::StringArray: return "java.lang.String[]";
  }
  return "?";
}

[[noreturn]] void CastFails(JavaValue::Kind from, const char* to) {
  throw JavaException("java.lang.ClassCastException",
                      std::string(KindName(from)) + " cannot be cast to " + to);
}

// Code points, as a reader counts characters; a byte that starts no sequence counts as one.
std::size_t CountChars(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

JavaValue::JavaValue(std::shared_ptr<JavaObjectState> object) {
  if (!object) return;
  m_Kind = Kind::Object;
  m_Object = std::move(object);
}

JavaValue::JavaValue(std::shared_ptr<JavaProxy> proxy) {
  if (!proxy) return;
  m_Kind = Kind::Object;
  m_Proxy = std::move(proxy);
}

JavaValue::JavaValue(std::shared_ptr<JavaStringArray> array) {
  if (!array) return;
  m_Kind = Kind::StringArray;
  m_Array = std::move(array);
}

JavaValue JavaValue::Boxed(bool value) {
  JavaValue boxed(value);
  boxed.m_Kind = Kind::BoxedBoolean;
  return boxed;
}

JavaValue JavaValue::Secret(std::string text) {
  JavaValue secret(std::move(text));
  secret.m_Secret = true;
  return secret;
}

JavaValue JavaValue::Strings(std::vector<std::optional<std::string>> elements) {
  auto array = std::make_shared<JavaStringArray>();
  array->elements = std::move(elements);
  return JavaValue(std::move(array));
}

bool JavaValue::AsBool() const {
  if (m_Kind == Kind::Boolean || m_Kind == Kind::BoxedBoolean) return m_Bool;
  if (m_Kind == Kind::Null) throw JavaException("java.lang.NullPointerException", "null cannot be unboxed to boolean");
  CastFails(m_Kind, "boolean");
}

int JavaValue::AsInt() const {
  if (m_Kind == Kind::Int) return m_Int;
  CastFails(m_Kind, "int");
}

std::optional<std::string> JavaValue::AsText() const {
  if (m_Kind == Kind::String) return m_Text;
  if (m_Kind == Kind::Null) return std::nullopt;
  CastFails(m_Kind, "java.lang.String");
}

std::shared_ptr<JavaObjectState> JavaValue::AsObject() const {
  if (m_Kind == Kind::Null || m_Object) return m_Object;
  if (m_Proxy) return nullptr;
  CastFails(m_Kind, "java.lang.Object");
}

std::shared_ptr<JavaProxy> JavaValue::AsProxy() const { return m_Proxy; }

std::shared_ptr<JavaStringArray> JavaValue::AsArray() const {
  if (m_Kind == Kind::Null || m_Kind == Kind::StringArray) return m_Array;
  CastFails(m_Kind, "java.lang.String[]");
}

std::string JavaValue::Descriptor() const {
  switch (m_Kind) {
    case Kind::Null: return "Ljava/lang/Object;";
    case Kind::Boolean: return "Z";
    case Kind::BoxedBoolean: return "Ljava/lang/Boolean;";
    case Kind::Int: return "I";
    case Kind::String: return "Ljava/lang/String;";
    case Kind::Object: return JavaClassDescriptor(m_Proxy ? m_Proxy->javaInterface() : m_Object->className());
    case Kind::StringArray: return "[Ljava/lang/String;";
  }
  return "?";
}

std::string JavaValue::ToDisplay() const {
  switch (m_Kind) {
    case Kind::Null: return "null";
    case Kind::Boolean: return m_Bool ? "true" : "false";
    case Kind::BoxedBoolean: return m_Bool ? "Boolean(true)" : "Boolean(false)";
    case Kind::Int: return std::to_string(m_Int);
    case Kind::String: {
      if (m_Secret) return "<" + std::to_string(CountChars(m_Text)) + " chars withheld>";
      std::string out;
      AppendQuoted(out, m_Text);
      return out;
    }
    case Kind::Object: return m_Proxy ? m_Proxy->DisplayName() : m_Object->DisplayName();
    case Kind::StringArray: {
      std::string out = "String[]{";
      bool first = true;
      for (const auto& element : m_Array->elements) {
        if (!first) out += ", ";
        first = false;
        if (element) {
          AppendQuoted(out, *element);
        } else {
          out += "null";
        }
      }
      return out + "}";
    }
  }
  return "?";
}

bool JavaValue::operator==(const JavaValue& other) const {
  if (m_Kind != other.m_Kind) return false;
  switch (m_Kind) {
    case Kind::Null: return true;
    case Kind::Boolean:
    case Kind::BoxedBoolean: return m_Bool == other.m_Bool;
    case Kind::Int: return m_Int == other.m_Int;
    case Kind::String: return m_Text == other.m_Text;
    case Kind::Object: return m_Object == other.m_Object && m_Proxy == other.m_Proxy;
    case Kind::StringArray: return m_Array == other.m_Array;
  }
  return false;
}

std::string JavaClassDescriptor(std::string_view className) {
  std::string out = "L";
  for (char c : className) out += c == '.' ? '/' : c;
  return out + ";";
}

}  // namespace fv::platform

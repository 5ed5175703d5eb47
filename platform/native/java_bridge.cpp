/*
 * Simulates a Java VM in-process: native code defines classes as C++ bodies and reaches them
 * through class, object and proxy handles that fail with Java-style exceptions. Definitions live
 * in one registry keyed by class name; a handle finds its class there, picks the first overload
 * whose parameters accept the arguments, and runs a copy of its body with no lock held. Calls
 * through the handles are wrapped so that the result or the exception reaches the call recorder.
 * Proxies carry calls the other way, into C++ handlers, and turn an escaping exception into a
 * console report and a null result. JSON objects, string arrays and the player's current activity
 * are built in.
 */
#include "platform/native/java_bridge.h"

#include <atomic>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/native/java_call_recorder.h"

namespace fv::platform {

// One defined class: its definition (methods may be removed), statics, once-flag.
struct JavaClassRuntime : JavaClassSetUp {
  // Reads the initial values from `def`, since `definition` has already been moved from. The class
  // keeps its own copies, so a later write never changes the declared initial value.
  explicit JavaClassRuntime(JavaClassDef definition) : def(std::move(definition)) {
    for (const auto& [name, field] : def.m_StaticFields) statics.emplace(name, field.initial);
  }

  // Takes the class lock itself, so a caller must not hold it. An undeclared name is stored
  // without complaint, but `JavaClass::GetStatic` checks the definition first and will still
  // answer NoSuchFieldError for it.
  void SetStatic(std::string_view field, JavaValue value) override {
    std::lock_guard<std::mutex> guard(lock);
    auto it = statics.find(field);
    if (it == statics.end()) {
      statics.emplace(std::string(field), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }

  // Threads that arrive during the first run wait until it ends. If the set-up throws, the flag
  // stays unset and the next `Find` tries again. A set-up must not call `Find` for its own class,
  // as that would enter the same `call_once` from inside.
  void RunSetUp() {
    std::call_once(setUpOnce, [this] {
      if (def.m_SetUp) def.m_SetUp(*this);
    });
  }

  std::mutex lock;  // guards def.m_Methods (removal), statics
  // Constructors, field definitions and implemented names are read without the lock; that holds
  // only as long as nothing changes them after the class is registered. `RemoveMethod` touches
  // `m_Methods` alone.
  JavaClassDef def;
  std::map<std::string, JavaValue, std::less<>> statics;
  std::once_flag setUpOnce;
};

namespace {

// Shared by objects and proxies, so an id in a display name such as "Foo@7" belongs to one of them
// only. `ResetForTests` does not restart it.
std::atomic<std::uint64_t> g_NextId{1};
// Counts the proxy calls that ended in an exception, over all proxies.
std::atomic<int> g_ProxyEscapes{0};

void DefineBuiltIns(std::map<std::string, std::shared_ptr<JavaClassRuntime>, std::less<>>& classes);

struct Registry {
  // Runs while the static in `GetRegistry` is still being initialised, so `DefineBuiltIns` must
  // not call `GetRegistry` or `Lookup` directly. Set-ups and bodies may, because they run later.
  Registry() { DefineBuiltIns(classes); }
  std::mutex lock;  // guards classes
  std::map<std::string, std::shared_ptr<JavaClassRuntime>, std::less<>> classes;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // never freed: SDK threads may call at exit
  return *registry;
}

// Hands out shared ownership, so a class found here stays usable after `Undefine` or a
// redefinition drops it from the map. The registry lock is released on return, which lets callers
// take a class lock afterwards.
std::shared_ptr<JavaClassRuntime> Lookup(std::string_view name) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.classes.find(name);
  return it == registry.classes.end() ? nullptr : it->second;
}

// Counts must be equal; there are no default or variadic parameters. Callers take the first match
// in definition order, not the closest one, so an overload taking any object hides a String
// overload defined after it.
bool Matches(const std::vector<JavaType>& params, const JavaArgs& args) {
  if (params.size() != args.size()) return false;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!params[i].Accepts(args[i])) return false;
  }
  return true;
}

// Runs a body; a Java-side throw stays a JavaException, anything else becomes one.
JavaValue RunBody(const JavaBody& body, const JavaInvocation& invocation) {
  try {
    return body(invocation);
  } catch (const JavaException&) {
    // Must come before the `std::exception` handler: `JavaException` is a `std::runtime_error` and
    // would otherwise be wrapped again, losing its own Java class name.
    throw;
  } catch (const std::exception& e) {
    throw JavaException("java.lang.RuntimeException", e.what());
  } catch (...) {
    throw JavaException("java.lang.RuntimeException", "unknown exception");
  }
}

// Records the call around `run`: its result, or the exception it raised (then rethrown).
template <class F>
JavaValue Recorded(JavaCallRecord record, F&& run) {
  try {
    JavaValue result = run();
    // The record is handed over once `run` has ended, so calls a body makes itself reach the
    // recorder before the call that contains them.
    record.result = result.ToDisplay();
    JavaCallRecorder::Record(std::move(record));
    // Only `JavaException` is recorded on failure. Bodies meet this because `RunBody` converts
    // whatever else they throw.
    return result;
  } catch (const JavaException& e) {
    record.exception = e.what();
    JavaCallRecorder::Record(std::move(record));
    throw;
  }
}

JavaClassDef::FieldDef const* FindFieldDef(const std::map<std::string, JavaClassDef::FieldDef, std::less<>>& fields,
                                           std::string_view name) {
  auto it = fields.find(name);
  return it == fields.end() ? nullptr : &it->second;
}

// Searches this class's own methods only; names listed with `Implements` contribute no methods.
// `self` is null for static calls.
JavaValue CallMethod(JavaClassRuntime& cls, bool isStatic, std::string_view method,
                     const std::shared_ptr<JavaObjectState>& self, const JavaArgs& args) {
  JavaBody body;
  {
    // Lock order is class lock first, then registry lock: `Matches` may reach `Lookup` through
    // `IsInstanceOf`. Code holding the registry lock must therefore never take a class lock.
    std::lock_guard<std::mutex> guard(cls.lock);
    for (const auto& candidate : cls.def.m_Methods) {
      if (candidate.isStatic != isStatic || candidate.name != method) continue;
      if (Matches(candidate.params, args)) {
        // Copied so that it can run after the lock is released. A body may then call into its own
        // class or remove methods, and a method removed during a call still finishes.
        body = candidate.body;
        break;
      }
    }
  }
  // A matching method defined with an empty body ends here too, unlike a constructor, for which an
  // empty body is valid.
  if (!body) {
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string("no ") + (isStatic ? "static " : "") + "method with name='" +
                            std::string(method) + "' signature='" + JavaSignature(args) + "' in class " +
                            JavaClassDescriptor(cls.def.name()));
  }
  return RunBody(body, JavaInvocation{cls.def.name(), method, self, args});
}

[[noreturn]] void NoSuchField(const JavaClassRuntime& cls, bool isStatic, std::string_view field,
                              std::string_view descriptor = {}) {
  std::string detail = std::string("no ") + (isStatic ? "static " : "") + "field with name='" + std::string(field) + "'";
  if (!descriptor.empty()) detail += " signature='" + std::string(descriptor) + "'";
  throw JavaException("java.lang.NoSuchFieldError", detail + " in class " + JavaClassDescriptor(cls.def.name()));
}

// Copies the declared initial values into a new object without running a constructor or recording
// anything. `JavaObject::New` runs the constructor body afterwards.
std::shared_ptr<JavaObjectState> MakeObject(JavaClassRuntime& cls) {
  std::map<std::string, JavaValue, std::less<>> fields;
  for (const auto& [name, field] : cls.def.m_Fields) fields.emplace(name, field.initial);
  return std::make_shared<JavaObjectState>(cls.def.name(), std::move(fields));
}

// --- built-in classes --------------------------------------------------------------------

// The class name a "java.lang.Class" object stands for.
struct ClassName {
  std::string name;
};

// Builds the object directly, without looking up "java.lang.Class", so it works even when that
// class is undefined. Each call gives a new object with its own id.
JavaValue ClassObject(std::string_view name) {
  auto object = std::make_shared<JavaObjectState>("java.lang.Class", std::map<std::string, JavaValue, std::less<>>{});
  object->SetNative(std::make_shared<ClassName>(ClassName{std::string(name)}));
  return JavaValue(std::move(object));
}

struct JsonState {
  nlohmann::ordered_json value;
};

// The reference stays valid after the local pointer is gone because the object itself holds the
// state. An object made without a constructor has no state and throws here.
nlohmann::ordered_json& JsonOf(const JavaInvocation& call) {
  auto state = call.self->Native<JsonState>();
  if (!state) throw JavaException("java.lang.IllegalStateException", "JSONObject not constructed");
  return state->value;
}

void Add(std::map<std::string, std::shared_ptr<JavaClassRuntime>, std::less<>>& classes, JavaClassDef def) {
  // The name is copied out first, since `def` is moved from in the next statement.
  std::string name = def.name();
  classes[name] = std::make_shared<JavaClassRuntime>(std::move(def));
}

void DefineBuiltIns(std::map<std::string, std::shared_ptr<JavaClassRuntime>, std::less<>>& classes) {
  Add(classes, JavaClassDef("java.lang.Object").Constructor({}));
  Add(classes, JavaClassDef("java.lang.String"));
  Add(classes, JavaClassDef("java.lang.Class"));

  JavaClassDef array("java.lang.reflect.Array");
  array.StaticMethod("newInstance", {JavaType::Object("java.lang.Class"), JavaType::Int()},
                     [](const JavaInvocation& call) -> JavaValue {
                       // The parameter type lets null through, as every non-primitive parameter
                       // does, so null is checked here.
                       auto cls = call.args[0].AsObject();
                       if (!cls) throw JavaException("java.lang.NullPointerException", "componentType is null");
                       auto named = cls->Native<ClassName>();
                       const int length = call.args[1].AsInt();
                       if (length < 0) throw JavaException("java.lang.NegativeArraySizeException", std::to_string(length));
                       if (!named || named->name != "java.lang.String") {
                         throw JavaException("java.lang.IllegalArgumentException",
                                             "only String arrays are simulated, not " + (named ? named->name : std::string("?")));
                       }
                       // Each element starts as an empty optional, the null of a Java string
                       // array: length 3 gives three nulls, length 0 an empty array.
                       return JavaValue::Strings(std::vector<std::optional<std::string>>(static_cast<std::size_t>(length)));
                     });
  // The two unnamed object parameters accept any value, numbers and strings included, so the body
  // has to check the kinds itself.
  array.StaticMethod("set", {JavaType::Object(), JavaType::Int(), JavaType::Object()},
                     [](const JavaInvocation& call) -> JavaValue {
                       if (call.args[0].isNull()) throw JavaException("java.lang.NullPointerException", "array is null");
                       if (call.args[0].kind() != JavaValue::Kind::StringArray) {
                         throw JavaException("java.lang.IllegalArgumentException", "Argument is not an array");
                       }
                       auto target = call.args[0].AsArray();
                       const int index = call.args[1].AsInt();
                       const int length = static_cast<int>(target->elements.size());
                       // Valid indexes run from 0 to length - 1: with length 3, index 2 is written
                       // while 3 and -1 throw.
                       if (index < 0 || index >= length) {
                         throw JavaException("java.lang.ArrayIndexOutOfBoundsException",
                                             "length=" + std::to_string(length) + "; index=" + std::to_string(index));
                       }
                       const JavaValue& value = call.args[2];
                       // Null is a valid element; any other value has to be a string.
                       if (!value.isNull() && value.kind() != JavaValue::Kind::String) {
                         throw JavaException("java.lang.IllegalArgumentException", "array element type mismatch");
                       }
                       target->elements[static_cast<std::size_t>(index)] = value.AsText();
                       return {};
                     });
  Add(classes, std::move(array));

  JavaClassDef json("org.json.JSONObject");
  json.Constructor({}, [](const JavaInvocation& call) -> JavaValue {
    call.self->SetNative(std::make_shared<JsonState>(JsonState{nlohmann::ordered_json::object()}));
    return {};
  });
  json.Constructor({JavaType::String()}, [](const JavaInvocation& call) -> JavaValue {
    const std::optional<std::string> text = call.args[0].AsText();
    if (!text) throw JavaException("java.lang.NullPointerException", "json text is null");
    // The last argument turns parser exceptions off, so malformed text comes back as a discarded
    // value and is reported as a JSONException instead.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
      // Reports the length of the text, not its content.
      throw JavaException("org.json.JSONException", "Malformed JSON text of " + std::to_string(text->size()) + " chars");
    }
    // Well-formed JSON can still be refused: "[1]" parses, but its type is array, not object.
    if (!parsed.is_object()) {
      throw JavaException("org.json.JSONException", "Value of type " + std::string(parsed.type_name()) +
                                                        " cannot be converted to JSONObject");
    }
    call.self->SetNative(std::make_shared<JsonState>(JsonState{std::move(parsed)}));
    return {};
  });
  json.Method("toString", {}, [](const JavaInvocation& call) -> JavaValue {
    // Compact output on one line, with keys in insertion order. The `replace` handler substitutes
    // invalid UTF-8, where the default one would throw.
    return JavaValue(JsonOf(call).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  });
  json.Method("length", {}, [](const JavaInvocation& call) -> JavaValue { return static_cast<int>(JsonOf(call).size()); });
  json.Method("has", {JavaType::String()}, [](const JavaInvocation& call) -> JavaValue {
    return JsonOf(call).contains(call.args[0].AsText().value_or(""));
  });
  json.Method("optString", {JavaType::String()}, [](const JavaInvocation& call) -> JavaValue {
    const auto& value = JsonOf(call);
    auto it = value.find(call.args[0].AsText().value_or(""));
    // A missing key and a JSON null both read as empty text. Strings come back without quotes,
    // anything else as its JSON text: 5 gives "5", true gives "true".
    if (it == value.end() || it->is_null()) return JavaValue("");
    if (it->is_string()) return JavaValue(it->get<std::string>());
    return JavaValue(it->dump());
  });
  Add(classes, std::move(json));

  Add(classes, JavaClassDef(std::string(kHostActivityClass)).Implements("android.app.Activity").Implements("android.content.Context"));
  JavaClassDef player{std::string(kPlayerClass)};
  player.StaticField("currentActivity", JavaType::Object("android.app.Activity"));
  // Runs on the first `Find` of the player class, not when it is defined, so a host activity class
  // redefined before then is the one used. `Find` holds no registry lock at that point, so
  // `Lookup` can take it.
  player.SetUp([](JavaClassSetUp& statics) {
    auto cls = Lookup(kHostActivityClass);
    // With the host activity class undefined, the field is null. The value is fixed by this one
    // run; defining the class later does not refresh it.
    statics.SetStatic("currentActivity", cls ? JavaValue(MakeObject(*cls)) : JavaValue());
  });
  Add(classes, std::move(player));
}

}  // namespace

// --- JavaException, JavaType, JavaObjectState --------------------------------------------

JavaException::JavaException(std::string_view javaClass, std::string_view detail)
    : std::runtime_error(detail.empty() ? std::string(javaClass) : std::string(javaClass) + ": " + std::string(detail)),
      m_JavaClass(javaClass) {}

std::string JavaType::Descriptor() const {
  switch (kind) {
    case JavaValue::Kind::Boolean: return "Z";
    case JavaValue::Kind::BoxedBoolean: return "Ljava/lang/Boolean;";
    case JavaValue::Kind::Int: return "I";
    case JavaValue::Kind::String: return "Ljava/lang/String;";
    case JavaValue::Kind::StringArray: return "[Ljava/lang/String;";
    case JavaValue::Kind::Null:
    // An object type without a class name means any object and is written as java.lang.Object; a
    // null type is written the same way.
    case JavaValue::Kind::Object: return JavaClassDescriptor(className.empty() ? "java.lang.Object" : className);
  }
  return "?";
}

// Null fits every type but the two primitives. Otherwise kinds must be equal, with no boxing: an
// unboxed boolean does not fit a boxed parameter. Only an object type with no name, or named
// java.lang.Object, takes values of every kind.
bool JavaType::Accepts(const JavaValue& value) const {
  const bool primitive = kind == JavaValue::Kind::Boolean || kind == JavaValue::Kind::Int;
  if (value.isNull()) return !primitive;
  if (kind == JavaValue::Kind::Object) {
    if (className.empty() || className == "java.lang.Object") return true;
    return JavaVm::IsInstanceOf(value, className);
  }
  return value.kind() == kind;
}

JavaObjectState::JavaObjectState(std::string className, std::map<std::string, JavaValue, std::less<>> fields)
    : m_ClassName(std::move(className)), m_Id(g_NextId++), m_Fields(std::move(fields)) {}

std::string JavaObjectState::DisplayName() const { return m_ClassName + "@" + std::to_string(m_Id); }

// An unknown name reads as null here. `JavaObject::Get` and `Set` check the name against the class
// definition before they come to the object.
JavaValue JavaObjectState::Field(std::string_view name) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  auto it = m_Fields.find(name);
  return it == m_Fields.end() ? JavaValue() : it->second;
}

void JavaObjectState::SetField(std::string_view name, JavaValue value) {
  std::lock_guard<std::mutex> guard(m_Lock);
  auto it = m_Fields.find(name);
  if (it == m_Fields.end()) {
    m_Fields.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

// --- JavaClassDef ---------------------------------------------------------------------------

JavaClassDef& JavaClassDef::Implements(std::string name) {
  m_Implements.push_back(std::move(name));
  return *this;
}

JavaClassDef& JavaClassDef::Constructor(std::vector<JavaType> params, JavaBody body) {
  // "<init>" is the name the JVM itself gives constructors. `New` selects by parameters alone and
  // never compares it.
  m_Constructors.push_back({"<init>", std::move(params), std::move(body), false});
  return *this;
}

JavaClassDef& JavaClassDef::StaticMethod(std::string name, std::vector<JavaType> params, JavaBody body) {
  m_Methods.push_back({std::move(name), std::move(params), std::move(body), true});
  return *this;
}

JavaClassDef& JavaClassDef::Method(std::string name, std::vector<JavaType> params, JavaBody body) {
  m_Methods.push_back({std::move(name), std::move(params), std::move(body), false});
  return *this;
}

JavaClassDef& JavaClassDef::StaticField(std::string name, JavaType type, JavaValue initial) {
  // Declaring the same name again replaces the type and the initial value.
  m_StaticFields[std::move(name)] = {std::move(type), std::move(initial)};
  return *this;
}

JavaClassDef& JavaClassDef::Field(std::string name, JavaType type, JavaValue initial) {
  m_Fields[std::move(name)] = {std::move(type), std::move(initial)};
  return *this;
}

JavaClassDef& JavaClassDef::SetUp(std::function<void(JavaClassSetUp&)> setUp) {
  m_SetUp = std::move(setUp);
  return *this;
}

// --- JavaVm ---------------------------------------------------------------------------------

void JavaVm::Define(JavaClassDef def) {
  auto cls = std::make_shared<JavaClassRuntime>(std::move(def));
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // `std::move` is only a cast, so the name is still read from a valid `cls` before the map entry
  // takes it over. An existing class of that name is replaced whole: its statics and its finished
  // set-up go with it.
  registry.classes[cls->def.name()] = std::move(cls);
}

// `JavaClass` handles made earlier keep working because they own the class. `JavaObject` handles
// look it up by name on each call and fail from now on with ClassNotFoundException.
bool JavaVm::Undefine(std::string_view name) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.classes.find(name);
  if (it == registry.classes.end()) return false;
  registry.classes.erase(it);
  return true;
}

bool JavaVm::IsDefined(std::string_view name) { return Lookup(name) != nullptr; }

// Removes every overload of the name, static and instance alike, and returns false when there was
// none. `JavaClass` handles to this class see the removal too, as they share it.
bool JavaVm::RemoveMethod(std::string_view className, std::string_view method) {
  auto cls = Lookup(className);
  if (!cls) return false;
  std::lock_guard<std::mutex> guard(cls->lock);
  auto& methods = cls->def.m_Methods;
  const auto before = methods.size();
  std::erase_if(methods, [&](const JavaClassDef::MethodDef& m) { return m.name == method; });
  return methods.size() != before;
}

void JavaVm::ResetForTests() {
  std::map<std::string, std::shared_ptr<JavaClassRuntime>, std::less<>> fresh;
  // Built before the lock is taken, so other threads wait only for the swap.
  DefineBuiltIns(fresh);
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.classes.swap(fresh);
  // `fresh` (the old classes) dies after the lock is released.
}

// Strings, arrays and numbers are never instances of a named class here. A proxy matches its one
// interface exactly.
bool JavaVm::IsInstanceOf(const JavaValue& value, std::string_view name) {
  if (value.kind() != JavaValue::Kind::Object) return false;
  if (auto proxy = value.AsProxy()) return proxy->javaInterface() == name;
  auto object = value.AsObject();
  if (object->className() == name) return true;
  auto cls = Lookup(object->className());
  if (!cls) return false;
  // Looks one level deep: the listed names are not followed to their own definitions, so a class
  // must list each type it should pass as. The host activity lists both Activity and Context for
  // this reason.
  for (const std::string& other : cls->def.m_Implements) {
    if (other == name) return true;
  }
  return false;
}

// The set-up runs after the registry lock is released, and before the caller can see the class, so
// statics are filled in by the first read.
std::shared_ptr<JavaClassRuntime> JavaVm::Find(std::string_view name) {
  auto cls = Lookup(name);
  if (!cls) throw JavaException("java.lang.ClassNotFoundException", name);
  cls->RunSetUp();
  return cls;
}

// --- JavaClass ------------------------------------------------------------------------------

JavaClass::JavaClass(std::string_view name) : m_Name(name) {
  try {
    m_Class = JavaVm::Find(name);
  } catch (const JavaException& e) {
    // A successful lookup leaves no record; a failed one is recorded as a static read of "class",
    // so the missing class shows up in the call list.
    JavaCallRecord record = JavaCallRecorder::Make(JavaCallRecord::Kind::StaticGet, m_Name, "class", {});
    record.exception = e.what();
    JavaCallRecorder::Record(std::move(record));
    throw;
  }
}

JavaValue JavaClass::CallStatic(std::string_view method, const JavaArgs& args) const {
  return Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::StaticCall, m_Name, std::string(method), args),
                  [&] { return CallMethod(*m_Class, true, method, nullptr, args); });
}

JavaValue JavaClass::GetStatic(std::string_view field) const {
  return Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::StaticGet, m_Name, std::string(field), {}), [&] {
    // The definition decides whether a field exists; the statics map only holds its value.
    if (!FindFieldDef(m_Class->def.m_StaticFields, field)) NoSuchField(*m_Class, true, field);
    std::lock_guard<std::mutex> guard(m_Class->lock);
    auto it = m_Class->statics.find(field);
    return it == m_Class->statics.end() ? JavaValue() : it->second;
  });
}

void JavaClass::SetStatic(std::string_view field, JavaValue value) const {
  Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::StaticSet, m_Name, std::string(field), {value}), [&] {
    const auto* def = FindFieldDef(m_Class->def.m_StaticFields, field);
    if (!def) NoSuchField(*m_Class, true, field);
    // A value of the wrong type is reported as a missing field with the value's descriptor, as in
    // JNI, where a field is looked up by name and signature together.
    if (!def->type.Accepts(value)) NoSuchField(*m_Class, true, field, value.Descriptor());
    // Moving is fine here: the record's argument list was built before this lambda runs.
    m_Class->SetStatic(field, std::move(value));
    return JavaValue();
  });
}

JavaValue JavaClass::AsValue() const { return ClassObject(m_Name); }

// --- JavaObject -----------------------------------------------------------------------------

JavaObject JavaObject::New(std::string_view className, const JavaArgs& args) {
  JavaObject made;
  Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::New, std::string(className), {}, args), [&] {
    auto cls = JavaVm::Find(className);
    JavaBody body;
    // Kept apart from `body` because a constructor may match and have no body, as the one of
    // java.lang.Object does.
    bool found = false;
    for (const auto& constructor : cls->def.m_Constructors) {
      if (!Matches(constructor.params, args)) continue;
      body = constructor.body;
      found = true;
      break;
    }
    if (!found) {
      throw JavaException("java.lang.NoSuchMethodError", "no constructor with signature='" + JavaSignature(args) +
                                                             "' in class " + JavaClassDescriptor(className));
    }
    auto object = MakeObject(*cls);
    if (body) RunBody(body, JavaInvocation{cls->def.name(), "<init>", object, args});
    // Set only once the constructor body has succeeded; if it throws, the exception leaves `New`
    // and no handle is returned.
    made.m_Object = std::move(object);
    return made.AsValue();
  });
  return made;
}

JavaObject::JavaObject(const JavaValue& value) {
  // Proxies share the object kind but have no class in the registry to find methods in, so they
  // are refused.
  if (value.kind() == JavaValue::Kind::Object && value.AsProxy()) {
    throw JavaException("java.lang.ClassCastException", "a proxy is not a Java object handle");
  }
  m_Object = value.AsObject();
}

JavaValue JavaObject::Call(std::string_view method, const JavaArgs& args) const {
  // Worked out before the null check so that a call on a null handle is still recorded, with
  // "null" as its target.
  const std::string target = m_Object ? m_Object->DisplayName() : "null";
  return Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::Call, target, std::string(method), args), [&] {
    if (!m_Object) throw JavaException("java.lang.NullPointerException", "call of '" + std::string(method) + "' on null");
    // Looked up by name on each call, so an existing object uses the newest definition of its
    // class, while its fields stay as they were created.
    auto cls = JavaVm::Find(m_Object->className());
    return CallMethod(*cls, false, method, m_Object, args);
  });
}

JavaValue JavaObject::Get(std::string_view field) const {
  const std::string target = m_Object ? m_Object->DisplayName() : "null";
  return Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::Get, target, std::string(field), {}), [&] {
    if (!m_Object) throw JavaException("java.lang.NullPointerException", "read of '" + std::string(field) + "' on null");
    auto cls = JavaVm::Find(m_Object->className());
    if (!FindFieldDef(cls->def.m_Fields, field)) NoSuchField(*cls, false, field);
    return m_Object->Field(field);
  });
}

void JavaObject::Set(std::string_view field, JavaValue value) const {
  const std::string target = m_Object ? m_Object->DisplayName() : "null";
  Recorded(JavaCallRecorder::Make(JavaCallRecord::Kind::Set, target, std::string(field), {value}), [&] {
    if (!m_Object) throw JavaException("java.lang.NullPointerException", "write of '" + std::string(field) + "' on null");
    auto cls = JavaVm::Find(m_Object->className());
    const auto* def = FindFieldDef(cls->def.m_Fields, field);
    if (!def) NoSuchField(*cls, false, field);
    if (!def->type.Accepts(value)) NoSuchField(*cls, false, field, value.Descriptor());
    m_Object->SetField(field, std::move(value));
    return JavaValue();
  });
}

// --- JavaProxy ------------------------------------------------------------------------------

JavaProxy::JavaProxy(std::string javaInterface) : m_Interface(std::move(javaInterface)), m_Id(g_NextId++) {}

std::string JavaProxy::DisplayName() const { return m_Interface + "@" + std::to_string(m_Id); }

// Appends without a lock, so finish binding before calls can arrive from another thread. Overloads
// are tried in the order they were bound.
void JavaProxy::Bind(std::string method, std::vector<JavaType> params, Handler handler) {
  m_Methods.push_back({std::move(method), std::move(params), std::move(handler)});
}

JavaValue JavaProxy::Invoke(std::string_view method, const JavaArgs& args) {
  // Lives outside the `try` so that the failure path below can complete the same record.
  JavaCallRecord record = JavaCallRecorder::Make(JavaCallRecord::Kind::Proxy, DisplayName(), std::string(method), args);
  std::string failure;
  try {
    const Bound* bound = nullptr;
    for (const Bound& candidate : m_Methods) {
      if (candidate.method == method && Matches(candidate.params, args)) {
        bound = &candidate;
        break;
      }
    }
    if (!bound) {
      throw JavaException("java.lang.NoSuchMethodError", "no method with name='" + std::string(method) + "' signature='" +
                                                             JavaSignature(args) + "' in proxy " +
                                                             JavaClassDescriptor(m_Interface));
    }
    // The handler's exceptions, Java or not, are caught below, as are those of a missing binding;
    // the calling side sees a null result.
    JavaValue result = bound->handler(args);
    record.result = result.ToDisplay();
    JavaCallRecorder::Record(std::move(record));
    return result;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  ++g_ProxyEscapes;
  record.exception = failure;
  JavaCallRecorder::Record(std::move(record));
  Console::Exception("JavaProxy " + DisplayName() + "." + std::string(method) + ": " + failure);
  return {};
}

int JavaProxy::EscapedExceptions() { return g_ProxyEscapes.load(); }

void JavaProxy::ResetEscapedExceptionsForTests() { g_ProxyEscapes = 0; }

std::optional<std::string> JavaJsonText(const JavaValue& value) {
  // A proxy is of the object kind as well but carries no JSON state, so it is sorted out before
  // `AsObject` is used.
  if (value.kind() != JavaValue::Kind::Object || value.AsProxy()) return std::nullopt;
  auto state = value.AsObject()->Native<JsonState>();
  if (!state) return std::nullopt;
  // Same dump settings as the `toString` method, so both give the same text for the same object;
  // this path records no call.
  return state->value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Joins the descriptors of the actual values, without separators or a return type; no arguments
// gives "()". It shows what the caller passed, which may differ from every declared overload.
std::string JavaSignature(const JavaArgs& args) {
  std::string out = "(";
  for (const JavaValue& arg : args) out += arg.Descriptor();
  return out + ")";
}

}  // namespace fv::platform

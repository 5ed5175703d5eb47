#pragma once
// Every call that crosses the simulated Java bridge, in the order the calls were made.
//
// The bridge records each static call, static field read or write, constructor, instance
// call, field read or write and proxy invocation with its target (a class name, or an
// object as "com.x.Y@12"), member, argument kinds and printed arguments, printed result or
// the Java exception it raised, and the thread it ran on ("main", a native SDK thread's
// name, or "thread" for any other). Arguments the SDK facades mark secret are never kept:
// only "<N chars withheld>" is, so no record, printed or not, holds them.
//
// Tests read the records; the program switches printing on, and each record is then also
// written as an info line "[sdk] " followed by `JavaCallRecord::ToLine()`, printed under the
// recorder's lock so the lines come out in record order.
//
// At most `capacity` records are kept (4096 by default); older ones are dropped first and
// counted, so a long run does not grow without bound.
//
// Threads: every member from any thread (one lock).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/native/java_value.h"

namespace fv::platform {

struct JavaCallRecord {
  enum class Kind { StaticCall, StaticGet, StaticSet, New, Call, Get, Set, Proxy };

  std::uint64_t sequence = 0;  // 1, 2, ... in record order; set by the recorder
  Kind kind = Kind::StaticCall;
  std::string target;
  std::string member;  // method or field; empty for a constructor
  std::vector<JavaValue::Kind> argumentKinds;
  std::vector<std::string> arguments;  // printed as JavaValue::ToDisplay
  std::string result;                  // printed; "null" for void
  std::string exception;               // the JavaException's message when the call threw
  std::string thread;                  // set by the recorder

  // "main: static com.x.Sdk.init(\"id\", <12 chars withheld>) -> null", "ads: proxy
  // com.x.Listener@4.onAdLoaded(\"{}\") -> null", "main: get static com.x.P.currentActivity
  // -> com.x.A@1", "main: set com.x.O@3.level = 2", "main: new org.json.JSONObject(\"[\") ->
  // threw org.json.JSONException: ...".
  std::string ToLine() const;
};

class JavaCallRecorder {
 public:
  // Makes a record from a call; the bridge calls these.
  static JavaCallRecord Make(JavaCallRecord::Kind kind, std::string target, std::string member,
                             const JavaArgs& arguments);
  static void Record(JavaCallRecord record);

  static std::vector<JavaCallRecord> Records();
  // Records dropped because the capacity was reached.
  static std::uint64_t Dropped();
  static void Clear();

  static void SetPrinting(bool printing);
  static void SetCapacity(std::size_t capacity);
};

}  // namespace fv::platform

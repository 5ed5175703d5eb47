#include "platform/native/java_call_recorder.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/main_thread.h"
#include "platform/native/native_thread.h"

namespace fv::platform {
namespace {

struct RecorderState {
  std::mutex lock;  // guards every field
  std::deque<JavaCallRecord> records;
  std::uint64_t next = 1;
  std::uint64_t dropped = 0;
  std::size_t capacity = 4096;
  bool printing = false;
};

RecorderState& State() {
  static RecorderState* state = new RecorderState;  // never freed: SDK threads may record at exit
  return *state;
}

std::string ThreadName() {
  if (const std::string* name = NativeThread::CurrentName()) return *name;
  if (std::this_thread::get_id() == MainThread::Id()) return "main";
  return "thread";
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& argument : arguments) out += (out.empty() ? "" : ", ") + argument;
  return out;
}

}  // namespace

std::string JavaCallRecord::ToLine() const {
  std::string line = thread + ": ";
  switch (kind) {
    case Kind::StaticCall: line += "static " + target + "." + member + "(" + JoinArguments(arguments) + ")"; break;
    case Kind::StaticGet: line += "get static " + target + "." + member; break;
    case Kind::StaticSet: line += "set static " + target + "." + member; break;
    case Kind::New: line += "new " + target + "(" + JoinArguments(arguments) + ")"; break;
    case Kind::Call: line += target + "." + member + "(" + JoinArguments(arguments) + ")"; break;
    case Kind::Get: line += "get " + target + "." + member; break;
    case Kind::Set: line += "set " + target + "." + member; break;
    case Kind::Proxy: line += "proxy " + target + "." + member + "(" + JoinArguments(arguments) + ")"; break;
  }
  if (kind == Kind::StaticSet || kind == Kind::Set) {
    line += " = " + JoinArguments(arguments);
    if (!exception.empty()) line += " -> threw " + exception;
    return line;
  }
  line += exception.empty() ? " -> " + result : " -> threw " + exception;
  return line;
}

JavaCallRecord JavaCallRecorder::Make(JavaCallRecord::Kind kind, std::string target, std::string member,
                                      const JavaArgs& arguments) {
  JavaCallRecord record;
  record.kind = kind;
  record.target = std::move(target);
  record.member = std::move(member);
  record.result = "null";
  for (const JavaValue& argument : arguments) {
    record.argumentKinds.push_back(argument.kind());
    record.arguments.push_back(argument.ToDisplay());
  }
  return record;
}

void JavaCallRecorder::Record(JavaCallRecord record) {
  record.thread = ThreadName();
  RecorderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  record.sequence = state.next++;
  if (state.printing) Console::Info("[sdk] " + record.ToLine());
  state.records.push_back(std::move(record));
  while (state.records.size() > state.capacity) {
    state.records.pop_front();
    ++state.dropped;
  }
}

std::vector<JavaCallRecord> JavaCallRecorder::Records() {
  RecorderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return {state.records.begin(), state.records.end()};
}

std::uint64_t JavaCallRecorder::Dropped() {
  RecorderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.dropped;
}

void JavaCallRecorder::Clear() {
  RecorderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.records.clear();
  state.dropped = 0;
}

void JavaCallRecorder::SetPrinting(bool printing) {
  RecorderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.printing = printing;
}

void JavaCallRecorder::SetCapacity(std::size_t capacity) {
  RecorderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.capacity = capacity == 0 ? 1 : capacity;
  while (state.records.size() > state.capacity) {
    state.records.pop_front();
    ++state.dropped;
  }
}

}  // namespace fv::platform

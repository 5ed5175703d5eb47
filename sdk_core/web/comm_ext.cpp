#include "sdk_core/web/comm_ext.h"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>

#include "platform/core/frame_hooks.h"
#include "platform/core/thread_pool.h"
#include "platform/core/time.h"

namespace fv::QNSDK::Plugin {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

[[noreturn]] void Overflow() { throw std::overflow_error("Value was either too large or too small for the type"); }
[[noreturn]] void BadFormat() { throw FormatException("Input string was not in a correct format."); }

template <class N>
N ParseNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  N value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) Overflow();
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) BadFormat();
  return value;
}

// Rounds half to even, as the runtime's conversion of floating values to integers does.
double RoundToEven(double d) {
  if (!std::isfinite(d)) Overflow();
  return std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
}

}  // namespace

CommExt::Scalar CommExt::Read(const std::any& value) {
  using K = Scalar::Kind;
  const std::any* v = &value;
  if (auto p = std::any_cast<bool>(v)) return {.kind = K::Bool, .b = *p};
  if (auto p = std::any_cast<char>(v)) return {.kind = K::Signed, .i = *p};
  if (auto p = std::any_cast<signed char>(v)) return {.kind = K::Signed, .i = *p};
  if (auto p = std::any_cast<short>(v)) return {.kind = K::Signed, .i = *p};
  if (auto p = std::any_cast<int>(v)) return {.kind = K::Signed, .i = *p};
  if (auto p = std::any_cast<long>(v)) return {.kind = K::Signed, .i = *p};
  if (auto p = std::any_cast<long long>(v)) return {.kind = K::Signed, .i = *p};
  if (auto p = std::any_cast<unsigned char>(v)) return {.kind = K::Unsigned, .u = *p};
  if (auto p = std::any_cast<unsigned short>(v)) return {.kind = K::Unsigned, .u = *p};
  if (auto p = std::any_cast<unsigned int>(v)) return {.kind = K::Unsigned, .u = *p};
  if (auto p = std::any_cast<unsigned long>(v)) return {.kind = K::Unsigned, .u = *p};
  if (auto p = std::any_cast<unsigned long long>(v)) return {.kind = K::Unsigned, .u = *p};
  if (auto p = std::any_cast<float>(v)) return {.kind = K::Floating, .d = *p};
  if (auto p = std::any_cast<double>(v)) return {.kind = K::Floating, .d = *p};
  if (auto p = std::any_cast<std::string>(v)) return {.kind = K::Text, .text = *p};
  if (auto p = std::any_cast<std::string_view>(v)) return {.kind = K::Text, .text = std::string(*p)};
  if (auto p = std::any_cast<const char*>(v)) return {.kind = K::Text, .text = *p ? *p : ""};
  throw InvalidCastException(std::string("Invalid cast from ") + value.type().name());
}

bool CommExt::ToBool(const Scalar& s) {
  using K = Scalar::Kind;
  switch (s.kind) {
    case K::Bool: return s.b;
    case K::Signed: return s.i != 0;
    case K::Unsigned: return s.u != 0;
    case K::Floating: return s.d != 0;
    case K::Text: {
      const std::string_view t = Trim(s.text);
      if (EqualsIgnoreCase(t, "True")) return true;
      if (EqualsIgnoreCase(t, "False")) return false;
      throw FormatException("String was not recognized as a valid Boolean.");
    }
  }
  return false;
}

std::int64_t CommExt::ToSigned(const Scalar& s, std::int64_t min, std::int64_t max) {
  using K = Scalar::Kind;
  std::int64_t value = 0;
  switch (s.kind) {
    case K::Bool: return s.b ? 1 : 0;
    case K::Signed: value = s.i; break;
    case K::Unsigned:
      if (s.u > static_cast<std::uint64_t>(max)) Overflow();
      return static_cast<std::int64_t>(s.u);
    case K::Floating: {
      const double r = RoundToEven(s.d);
      if (r < static_cast<double>(min) || r >= -static_cast<double>(min)) Overflow();
      value = static_cast<std::int64_t>(r);
      break;
    }
    case K::Text: value = ParseNumber<std::int64_t>(s.text); break;
  }
  if (value < min || value > max) Overflow();
  return value;
}

std::uint64_t CommExt::ToUnsigned(const Scalar& s, std::uint64_t max) {
  using K = Scalar::Kind;
  std::uint64_t value = 0;
  switch (s.kind) {
    case K::Bool: return s.b ? 1 : 0;
    case K::Signed:
      if (s.i < 0) Overflow();
      value = static_cast<std::uint64_t>(s.i);
      break;
    case K::Unsigned: value = s.u; break;
    case K::Floating: {
      const double r = RoundToEven(s.d);
      if (r < 0 || r >= 18446744073709551616.0) Overflow();
      value = static_cast<std::uint64_t>(r);
      break;
    }
    case K::Text: value = ParseNumber<std::uint64_t>(s.text); break;
  }
  if (value > max) Overflow();
  return value;
}

double CommExt::ToDouble(const Scalar& s) {
  using K = Scalar::Kind;
  switch (s.kind) {
    case K::Bool: return s.b ? 1 : 0;
    case K::Signed: return static_cast<double>(s.i);
    case K::Unsigned: return static_cast<double>(s.u);
    case K::Floating: return s.d;
    case K::Text: return ParseNumber<double>(s.text);
  }
  return 0;
}

std::string CommExt::ToText(const Scalar& s) {
  using K = Scalar::Kind;
  switch (s.kind) {
    case K::Bool: return s.b ? "True" : "False";
    case K::Signed: return std::to_string(s.i);
    case K::Unsigned: return std::to_string(s.u);
    case K::Floating: return fmt::format("{}", s.d);
    case K::Text: return s.text;
  }
  return {};
}

Task<bool> CommExt::CheckTimeout(std::function<void()> proc, int seconds) {
  TaskCompletionSource<bool> source;
  Task<bool> task = source.task();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  if (seconds <= 0) source.TrySetResult(true);
  const bool posted = platform::ThreadPool::Shared().Post([proc = std::move(proc), finished] {
    try {
      if (proc) proc();
    } catch (...) {
      // Not observed: a failing proc counts as finished.
    }
    finished->store(true, std::memory_order_release);
  });
  if (!posted) finished->store(true, std::memory_order_release);
  if (task.IsCompleted()) return task;

  const double due = platform::Time::realtimeSinceStartup() + seconds;
  auto hookId = std::make_shared<int>(0);
  *hookId = platform::FrameHooks::Add(platform::FramePhase::EarlyUpdate, [source, finished, due, hookId]() mutable {
    if (finished->load(std::memory_order_acquire)) {
      source.TrySetResult(false);
    } else if (platform::Time::realtimeSinceStartup() >= due) {
      source.TrySetResult(true);
    } else {
      return;
    }
    platform::FrameHooks::Remove(*hookId);
  });
  return task;
}

}  // namespace fv::QNSDK::Plugin

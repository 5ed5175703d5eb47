#include "platform/core/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "platform/core/application.h"
#include "platform/core/console.h"

namespace fv::platform {

namespace {

constexpr char kMagic[8] = {'F', 'V', 'P', 'R', 'E', 'F', 'S', '1'};
// Far above what a game keeps; a bigger file is not ours.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;

enum class EntryType : std::uint8_t { Int = 1, Float = 2, String = 3 };

using Value = std::variant<int, float, std::string>;
using Entries = std::map<std::string, Value, std::less<>>;

struct PrefsState {
  std::mutex lock;  // guards everything below
  std::optional<std::string> loadedFrom;  // none: nothing read yet
  Entries entries;
  bool dirty = false;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

// ---- Encoding ----

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutU32(out, static_cast<std::uint32_t>(bytes.size()));
  out.append(bytes);
}

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string Encode(const Entries& entries) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    const auto type = static_cast<EntryType>(value.index() + 1);
    out.push_back(static_cast<char>(type));
    PutBytes(out, key);
    if (const int* i = std::get_if<int>(&value)) {
      PutU32(out, static_cast<std::uint32_t>(*i));
    } else if (const float* f = std::get_if<float>(&value)) {
      std::uint32_t bits;
      std::memcpy(&bits, f, sizeof bits);
      PutU32(out, bits);
    } else {
      PutBytes(out, std::get<std::string>(value));
    }
  }
  PutU32(out, Crc(out));
  return out;
}

// Reads from untrusted bytes: every length is checked against what is left.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}
  bool U32(std::uint32_t& v) {
    if (m_Bytes.size() - m_Pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_Bytes[m_Pos++])) << (8 * i);
    return true;
  }
  bool U8(std::uint8_t& v) {
    if (m_Pos >= m_Bytes.size()) return false;
    v = static_cast<std::uint8_t>(m_Bytes[m_Pos++]);
    return true;
  }
  bool Bytes(std::string& out) {
    std::uint32_t size;
    if (!U32(size) || m_Bytes.size() - m_Pos < size) return false;
    out.assign(m_Bytes.substr(m_Pos, size));
    m_Pos += size;
    return true;
  }
  bool AtEnd() const { return m_Pos == m_Bytes.size(); }

 private:
  std::string_view m_Bytes;
  std::size_t m_Pos = 0;
};

// Returns the entries, or the reason the bytes are not a preference file.
std::variant<Entries, std::string> Decode(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic + 8 || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
    return std::string("not a preference file");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  std::uint32_t storedCrc;
  Reader(bytes.substr(bytes.size() - 4)).U32(storedCrc);
  if (Crc(body) != storedCrc) return std::string("checksum mismatch");

  Reader r(body.substr(sizeof kMagic));
  std::uint32_t count;
  if (!r.U32(count)) return std::string("truncated");
  Entries entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t type;
    std::string key;
    if (!r.U8(type) || !r.Bytes(key)) return std::string("truncated entry");
    switch (static_cast<EntryType>(type)) {
      case EntryType::Int: {
        std::uint32_t v;
        if (!r.U32(v)) return std::string("truncated entry");
        entries[std::move(key)] = static_cast<int>(v);
        break;
      }
      case EntryType::Float: {
        std::uint32_t bits;
        if (!r.U32(bits)) return std::string("truncated entry");
        float f;
        std::memcpy(&f, &bits, sizeof f);
        entries[std::move(key)] = f;
        break;
      }
      case EntryType::String: {
        std::string text;
        if (!r.Bytes(text)) return std::string("truncated entry");
        entries[std::move(key)] = std::move(text);
        break;
      }
      default: return std::string("unknown entry type");
    }
  }
  if (!r.AtEnd()) return std::string("trailing bytes");
  return entries;
}

// ---- Files ----

Entries LoadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::string reason;
  if (ec) {
    reason = ec.message();
  } else if (size > kMaxFileSize) {
    reason = "too large";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      reason = "unreadable";
    } else {
      auto decoded = Decode(bytes);
      if (auto* entries = std::get_if<Entries>(&decoded)) return std::move(*entries);
      reason = std::get<std::string>(decoded);
    }
  }
  Console::Warning("PlayerPrefs: the preference file " + path + " is damaged (" + reason +
                   "); starting with no preferences");
  return {};
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Temporary file, fsync, rename, fsync of the folder: the old file stays whole until the
// new one is on disk.
bool WriteAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    error = std::strerror(savedErrno);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // the rename itself reaches the disk
    ::close(dir);
  }
  return true;
}

// The store for the current preference file, read on first use. The caller holds the lock.
Entries& Loaded(PrefsState& s) {
  const std::string path = Application::preferencesFile();
  if (!s.loadedFrom || *s.loadedFrom != path) {
    s.entries = LoadFile(path);
    s.loadedFrom = path;
    s.dirty = false;
  }
  return s.entries;
}

template <class F>
auto WithStore(F&& f) {
  PrefsState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return f(s, Loaded(s));
}

template <class T>
T GetTyped(std::string_view key, T defaultValue) {
  return WithStore([&](PrefsState&, Entries& entries) {
    const auto it = entries.find(key);
    if (it == entries.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
  });
}

template <class T>
void SetTyped(std::string_view key, T value) {
  WithStore([&](PrefsState& s, Entries& entries) {
    const auto it = entries.find(key);
    if (it != entries.end()) {
      it->second = std::move(value);
    } else {
      entries.emplace(std::string(key), std::move(value));
    }
    s.dirty = true;
  });
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { SetTyped<int>(key, value); }
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return GetTyped<int>(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { SetTyped<float>(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return GetTyped<float>(key, defaultValue); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  SetTyped<std::string>(key, std::string(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return GetTyped<std::string>(key, std::string(defaultValue));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  return WithStore([&](PrefsState&, Entries& entries) { return entries.find(key) != entries.end(); });
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  WithStore([&](PrefsState& s, Entries& entries) {
    const auto it = entries.find(key);
    if (it == entries.end()) return;
    entries.erase(it);
    s.dirty = true;
  });
}

void PlayerPrefs::DeleteAll() {
  WithStore([](PrefsState& s, Entries& entries) {
    if (entries.empty()) return;
    entries.clear();
    s.dirty = true;
  });
}

bool PlayerPrefs::Save() {
  return WithStore([](PrefsState& s, Entries& entries) {
    if (!s.dirty) return true;
    std::string error;
    if (!WriteAtomically(*s.loadedFrom, Encode(entries), error)) {
      Console::Error("PlayerPrefs: could not save " + *s.loadedFrom + ": " + error);
      return false;
    }
    s.dirty = false;
    return true;
  });
}

void PlayerPrefs::Reload() {
  PrefsState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.loadedFrom.reset();
  s.entries.clear();
  s.dirty = false;
}

}  // namespace fv::platform

/*
 * Turns the preference map into the file's bytes and back. The encoder appends header, count and
 * entries to one string and ends with a checksum over all of it. The decoder verifies header and
 * checksum first, then walks the entries with `Reader`, whose reads return false instead of
 * passing the end. The two must change together, since one expects the tags and field order the
 * other writes.
 */
#include "platform/core/player_prefs_format.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace fv::platform::detail {

namespace {

constexpr char kMagic[8] = {'F', 'V', 'P', 'R', 'E', 'F', 'S', '1'};

enum class EntryType : std::uint8_t { Int = 1, Float = 2, String = 3 };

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

class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}
  bool U32(std::uint32_t& v) {
    // `m_Pos` never exceeds the size, so the subtraction cannot wrap.
    if (m_Bytes.size() - m_Pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      // Through `unsigned char` first: where `char` is signed, a byte such as 0xFF would
      // sign-extend and set the higher bits too.
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_Bytes[m_Pos++])) << (8 * i);
    }
    return true;
  }
  bool U8(std::uint8_t& v) {
    if (m_Pos >= m_Bytes.size()) return false;
    v = static_cast<std::uint8_t>(m_Bytes[m_Pos++]);
    return true;
  }
  bool Bytes(std::string& out) {
    std::uint32_t size;
    // Checked before `assign`, so a corrupt length cannot ask for a huge buffer. The length is
    // already consumed when this fails, so reading must not go on afterwards.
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

bool Fail(std::string& reason, const char* why) {
  reason = why;
  return false;
}

}  // namespace

// A single int entry "hp" = 5 takes 1 + 4 + 2 + 4 = 11 bytes, and the whole result 8 + 4 + 11 + 4
// = 27.
std::string EncodePreferences(const PrefEntries& entries) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    out.push_back(static_cast<char>(value.index() + 1));  // the variant's order is EntryType's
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

bool DecodePreferences(std::string_view bytes, PrefEntries& entries, std::string& reason) {
  // After a failure the map may hold the entries decoded so far; use it only when the result is
  // true.
  entries.clear();
  const std::string_view magic(kMagic, sizeof kMagic);
  // The smallest file is an empty store: 8 header bytes, 4 of count and 4 of checksum. The test
  // also keeps the subtractions below from wrapping.
  if (bytes.size() < magic.size() + 8 || bytes.substr(0, magic.size()) != magic) {
    return Fail(reason, "not a preference file");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  std::uint32_t storedCrc = 0;
  Reader(bytes.substr(bytes.size() - 4)).U32(storedCrc);
  if (Crc(body) != storedCrc) return Fail(reason, "checksum mismatch");

  Reader r(body.substr(magic.size()));
  std::uint32_t count;
  if (!r.U32(count)) return Fail(reason, "truncated");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t type;
    std::string key;
    if (!r.U8(type) || !r.Bytes(key)) return Fail(reason, "truncated entry");
    switch (static_cast<EntryType>(type)) {
      case EntryType::Int: {
        std::uint32_t v;
        if (!r.U32(v)) return Fail(reason, "truncated entry");
        // With `[]` a repeated key takes its last value; the encoder, walking a map, writes no
        // repeats.
        entries[std::move(key)] = static_cast<int>(v);
        break;
      }
      case EntryType::Float: {
        std::uint32_t bits;
        if (!r.U32(bits)) return Fail(reason, "truncated entry");
        float f;
        std::memcpy(&f, &bits, sizeof f);
        entries[std::move(key)] = f;
        break;
      }
      case EntryType::String: {
        std::string text;
        if (!r.Bytes(text)) return Fail(reason, "truncated entry");
        entries[std::move(key)] = std::move(text);
        break;
      }
      default: return Fail(reason, "unknown entry type");
    }
  }
  // A count lower than the entries present ends the loop early and is caught here.
  if (!r.AtEnd()) return Fail(reason, "trailing bytes");
  return true;
}

}  // namespace fv::platform::detail

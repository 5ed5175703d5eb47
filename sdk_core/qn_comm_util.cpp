/*
 * Compares dotted versions by walking both texts in step, one part at a time, without copying
 * them.
 */
#include "sdk_core/qn_comm_util.h"

#include "sdk_core/int32_text_private.h"

#include <cstdint>
#include <limits>
#include <string>

namespace fv::QNSDK::Plugin {
namespace {

// The parts of a "."-separated text one by one, empty parts kept; nullopt after the last.
class Parts {
 public:
  explicit Parts(std::string_view text) : m_Rest(text) {}
  // "1..2" gives "1", "" and "2", and a trailing dot gives a last empty part. m_Done tells that
  // last part from the end.
  std::optional<std::string_view> Next() {
    if (m_Done) return std::nullopt;
    std::size_t dot = m_Rest.find('.');
    if (dot == std::string_view::npos) {
      m_Done = true;
      return m_Rest;
    }
    std::string_view part = m_Rest.substr(0, dot);
    m_Rest.remove_prefix(dot + 1);
    return part;
  }

 private:
  std::string_view m_Rest;
  bool m_Done = false;
};

}  // namespace

int QNCommUtil::CompareVersion(NullableText curVer, NullableText targetVer) {
  if (curVer == targetVer) return 0;
  bool curEmpty = !curVer || curVer->empty();
  bool targetEmpty = !targetVer || targetVer->empty();
  if (curEmpty || targetEmpty) {
    if (curEmpty && targetEmpty) return 0;
    return curEmpty ? -1 : 1;
  }
  Parts cur(*curVer);
  Parts target(*targetVer);
  // "1.10" against "1.9" ties on 1, then 10 > 9 gives 1. Lengths are checked before parsing, so in
  // "2.x" against "2" the extra part decides and is never parsed.
  for (;;) {
    std::optional<std::string_view> a = cur.Next();
    std::optional<std::string_view> b = target.Next();
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    std::int32_t x = detail::ParseInt32(*a);
    std::int32_t y = detail::ParseInt32(*b);
    if (x != y) return x < y ? -1 : 1;
  }
}


}  // namespace fv::QNSDK::Plugin

/*
 * Joins a form's fields into one body string, escaping names and values so that a separator inside
 * them cannot split a field.
 */
#include "platform/io/web_form.h"

#include <cctype>

namespace fv::platform {

std::string WebForm::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, because isalnum and the table index below need a non-negative value.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string WebForm::data() const {
  std::string out;
  for (const auto& [name, value] : m_Fields) {
    // Even a field with an empty name leaves "=" behind, so this test fails only for the first.
    if (!out.empty()) out += '&';
    out += Escape(name);
    out += '=';
    out += Escape(value);
  }
  return out;
}

}  // namespace fv::platform

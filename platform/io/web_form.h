#pragma once
// Fields of a form POST, encoded as "application/x-www-form-urlencoded" in the order added.
// An empty form posts an empty body.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fv::platform {

class WebForm {
 public:
  void AddField(std::string name, std::string value) { m_Fields.emplace_back(std::move(name), std::move(value)); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return m_Fields; }

  // "name=value&..." with names and values percent-encoded.
  std::string data() const;
  static constexpr std::string_view kContentType = "application/x-www-form-urlencoded";

  // Percent-encodes everything but unreserved characters; space becomes "+".
  static std::string Escape(std::string_view text);

 private:
  std::vector<std::pair<std::string, std::string>> m_Fields;
};

}  // namespace fv::platform

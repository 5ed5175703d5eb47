#include "engine/core/resolution.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/engine_config.h"
#include "engine/core/integer_text.h"
#include "engine/containers/string_key_map.h"

namespace fv {

namespace {

struct ResolutionTable {
  StringKeyMap<ResolutionPtr> s_AllResolution;
  ResolutionPtr s_Autofit;

  ResolutionTable() {
    s_Autofit = std::make_shared<const Resolution>(EngineConfig::Autofit_Resolution_Width,
                                                   EngineConfig::Autofit_Resolution_Height);
    s_AllResolution.emplace(s_Autofit->ToString(), s_Autofit);
  }
};

ResolutionTable& Table() {
  static ResolutionTable table;
  return table;
}

}  // namespace

Resolution::Resolution(int width, int height) {
  if (width >= 0 && height >= 0) {
    m_Width = std::max(width, height);
    m_Height = std::min(width, height);
  }
}

ResolutionPtr Resolution::FromString(std::string_view text) {
  if (text.empty()) return nullptr;
  ResolutionTable& table = Table();
  if (auto it = table.s_AllResolution.find(text); it != table.s_AllResolution.end()) {
    return it->second;
  }
  int width = 0, height = 0;
  if (!IsResolution(text, width, height)) return nullptr;
  auto made = std::make_shared<const Resolution>(width, height);
  table.s_AllResolution.emplace(std::string(text), made);
  return made;
}

bool Resolution::IsResolution(std::string_view text, int& width, int& height) {
  int parts[2] = {0, 0};
  const bool ok = !text.empty() && TryParseDottedNonNegative(text, parts);
  width = parts[0];
  height = parts[1];
  return ok;
}

const ResolutionPtr& Resolution::Autofit() { return Table().s_Autofit; }
bool Resolution::IsAutofit(const ResolutionPtr& resolution) { return resolution == Autofit(); }
bool Resolution::IsNullOrAutofit(const ResolutionPtr& resolution) {
  return resolution == nullptr || resolution == Autofit();
}

std::string Resolution::ToString() const { return ToString(m_Width, m_Height); }
std::string Resolution::ToString(int width, int height) {
  return fmt::format("{0}.{1}", width, height);
}

}  // namespace fv

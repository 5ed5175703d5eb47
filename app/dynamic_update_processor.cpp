#include "app/dynamic_update_processor.h"

#include "engine/engine_system.h"

namespace fv {

// Not built yet: the check and the update arrive in the next change; until then the
// processor reports "nothing to do".
struct DynamicUpdateProcessorAsync::State {};

DynamicUpdateProcessorAsync::DynamicUpdateProcessorAsync(std::string url, EngineSystem* engine,
                                                         platform::ACTION_BOOL onFinished,
                                                         InfoCallbackDelegate onInformation)
    : m_hostUrl(std::move(url)),
      m_EngineSystem(engine),
      m_OnFinishedCbk(std::move(onFinished)),
      m_OnInformation(std::move(onInformation)) {}

DynamicUpdateProcessorAsync::~DynamicUpdateProcessorAsync() = default;

void DynamicUpdateProcessorAsync::Start() {
  if (m_OnFinishedCbk) m_OnFinishedCbk(true);
}

std::vector<BundleFileInfoPtr> DynamicUpdateProcessorAsync::FilterDownload(
    const std::vector<BundleFileInfoPtr>&) const {
  return {};
}

VersionPtr DynamicUpdateProcessorAsync::TargetVersion() const { return Version::Empty(); }

}  // namespace fv

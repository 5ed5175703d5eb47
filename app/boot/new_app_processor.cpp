#include "app/boot/new_app_processor.h"

#include "app/config/local_storage.h"
#include "app/hub/main_application.h"
#include "engine/core/engine_system.h"
#include "engine/files/file_util.h"
#include "platform/core/console.h"
#include "platform/core/player_prefs.h"

namespace fv {

NewAppProcessor::NewAppProcessor(EngineSystem* engine, const std::string& version)
    : m_EngineSystem(engine), m_curBundleVersion(Version::FromString(version)) {}

void NewAppProcessor::Start() {
  try {
    const std::string stored = LocalStorage::GetString(LocalStorage::StorageKey::kAppBundle, "0.0.0");
    if (stored == "0.0.0") MainApplication::firstLaunch = true;
    const std::string current = (m_curBundleVersion ? m_curBundleVersion : Version::Empty())->ToString();
    if (stored != current && OnVersionFirstLaunch()) {
      LocalStorage::SetString(LocalStorage::StorageKey::kAppBundle, current);
      // At once: a device that dies before the next save would read as new and be wiped
      // again, downloaded content and all.
      if (!platform::PlayerPrefs::Save()) platform::Console::Error("NewAppProcessor: saving the preferences failed");
    }
  } catch (...) {
    // Whatever failed, the preference and the folder stay as they were for the next start.
  }
}

bool NewAppProcessor::OnVersionFirstLaunch() {
  return m_EngineSystem != nullptr && FileUtil::DeleteDirectory(m_EngineSystem->PersisDataPath());
}

void NewAppProcessor::ClearDynamicCahce() { LocalStorage::DeleteKey(LocalStorage::StorageKey::kAppBundle); }

}  // namespace fv

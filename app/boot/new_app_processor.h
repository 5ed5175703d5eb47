#pragma once
// First-launch processing: the first run after an install or after a new app build starts
// from the shipped content, with no downloaded or staged file left in the persistent data
// folder.
//
//   NewAppProcessor(engine, "18.1.0").Start();   // the launcher's creation step
//
// The preference "kAppBundle" holds the build version of the last run ("0.0.0" when
// missing, which also marks `MainApplication::firstLaunch`). When it differs from this
// build's version (compared as texts) the persistent data folder is deleted, and only when
// that worked is the new version stored: a failed wipe is tried again next start. Every
// failure is swallowed. Main thread only.

#include <string>

#include "engine/files/version.h"

namespace fv {

class EngineSystem;

class NewAppProcessor {
 public:
  NewAppProcessor(EngineSystem* engine, const std::string& version);

  void Start();
  // Deletes the engine context's persistent data folder with everything in it; false when
  // that failed.
  bool OnVersionFirstLaunch();
  // Deletes the preference "kAppBundle", so that the next start counts as a new build.
  static void ClearDynamicCahce();

 private:
  EngineSystem* m_EngineSystem;
  VersionPtr m_curBundleVersion;
};

}  // namespace fv

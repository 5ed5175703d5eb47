#pragma once
// The shell's recording delegates live in the app library (app/hub/recording_delegates.h);
// the tests keep reaching them under their old names.

#include "app/hub/recording_delegates.h"

namespace fv::test {

using fv::AllRecordingFactories;
using fv::JoinParameters;
using fv::RecordingCrashPlatform;
using fv::RecordingDcManager;
using fv::RecordingFactories;
using fv::RecordingFirebaseDelegate;
using fv::RecordingQnDelegate;
using fv::RecordingThinkingDataDelegate;

}  // namespace fv::test

/*
 * Forwards visibility questions to one process-wide callback, and answers true while none is
 * installed.
 */
#include "platform/core/visibility.h"

namespace fv::platform {

namespace {
Visibility::Query g_Query = nullptr;
}  // namespace

void Visibility::SetQuery(Query query) { g_Query = query; }

bool Visibility::AnyRendererVisible(const SceneObject& root) { return g_Query == nullptr || g_Query(root); }

}  // namespace fv::platform

/*
 * Registers the extension classes with the type system and keeps the one shared extension
 * instance. RuntimeExt finds the class by name, creates it through its TypeInfo and caches it, and
 * IsBuildWithDebugTool asks that instance.
 */
#include "sdk_core/loom/plugin_runtime_ext.h"

#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin {

const TypeInfo& IPluginRuntimeExt::StaticType() {
  static const TypeInfo type({.fullName = "QNSDK.Plugin.IPluginRuntimeExt",
                              .create = [] { return std::unique_ptr<QNObject>(new IPluginRuntimeExt()); }});
  return type;
}

// The static is built on the first call, and naming the base's StaticType() builds the base entry
// first, so the stored pointer is valid in any call order.
const TypeInfo& PluginRuntimeExt::StaticType() {
  static const TypeInfo type({.fullName = "QNSDK.Plugin.PluginRuntimeExt",
                              .base = &IPluginRuntimeExt::StaticType(),
                              .create = [] { return std::unique_ptr<QNObject>(new PluginRuntimeExt()); }});
  return type;
}

const TypeInfo* PluginRuntimeExt::GetCommonSettingType() const { return &CommSettings::CommonSetting::StaticType(); }

namespace {
// Main thread only, as every user of the extension.
std::shared_ptr<IPluginRuntimeExt> s_RuntimeExt;
}  // namespace

std::shared_ptr<IPluginRuntimeExt> PluginRuntimeExtMgr::RuntimeExt() {
  if (s_RuntimeExt) return s_RuntimeExt;
  const TypeInfo* type = TypeUtil::GetType("QNPluginHandlerRuntime", "QNSDK.Plugin.PluginRuntimeExt");
  // No such type (never in a shipped build): no extension, looked up again next time.
  if (type == nullptr || !TypeUtil::IsType<IPluginRuntimeExt>(type)) return nullptr;
  std::unique_ptr<QNObject> object = type->CreateInstance();
  auto* ext = dynamic_cast<IPluginRuntimeExt*>(object.get());
  // `object` still owns the instance here, so a failed cast frees it. Ownership moves to
  // s_RuntimeExt only after release(), which prevents a double delete.
  if (ext == nullptr) return nullptr;
  object.release();
  s_RuntimeExt.reset(ext);
  return s_RuntimeExt;
}

bool QNCommUtil::IsBuildWithDebugTool() {
  const auto ext = PluginRuntimeExtMgr::RuntimeExt();
  return ext && ext->IsBuildWithDebug();
}

void PluginRuntimeExtMgr::SetRuntimeExt(std::shared_ptr<IPluginRuntimeExt> ext) { s_RuntimeExt = std::move(ext); }

}  // namespace fv::QNSDK::Plugin

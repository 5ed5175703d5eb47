#pragma once
// The runtime extension: how the SDK core learns, without a compile-time dependency on the
// handler module, which class the common settings asset has, which platform a run in the
// editor stands for and whether the build carries debugging tools. The extension class is
// found by name through the type registry ("QNSDK.Plugin.PluginRuntimeExt" in the module
// "QNPluginHandlerRuntime") and made once.
//
// Main thread.

#include <memory>

#include "sdk_core/settings/comm_setting.h"
#include "sdk_core/types/type_util.h"

namespace fv::QNSDK::Plugin {

// A plain base class (not an interface), with defaults.
class IPluginRuntimeExt : public QNObject {
 public:
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  // The class of the common settings asset; none by default.
  virtual const TypeInfo* GetCommonSettingType() const { return nullptr; }
  // The platform an editor run stands for; unknownPlatform by default.
  virtual CommSettings::AppPlatform GetCurPlatform() const { return CommSettings::AppPlatform::unknownPlatform; }
  virtual bool IsBuildWithDebug() const { return false; }
};

// The shipped extension: `CommonSetting`, Android, no debugging tools.
class PluginRuntimeExt : public IPluginRuntimeExt {
 public:
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  const TypeInfo* GetCommonSettingType() const override;
  CommSettings::AppPlatform GetCurPlatform() const override { return CommSettings::AppPlatform::Android; }
  bool IsBuildWithDebug() const override { return false; }
};

class PluginRuntimeExtMgr {
 public:
  // The cached extension; made on first use from the registry. Null when the type is
  // missing or does not derive from IPluginRuntimeExt (the lookup runs again next time).
  static std::shared_ptr<IPluginRuntimeExt> RuntimeExt();
  // Replaces the cached extension (tests); null makes the next use look it up again.
  static void SetRuntimeExt(std::shared_ptr<IPluginRuntimeExt> ext);
};

}  // namespace fv::QNSDK::Plugin

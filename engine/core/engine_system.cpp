/*
 * Sets up the engine context and keeps its derived state consistent. Init publishes the first
 * context through s_ins, which Instance returns, and then builds the managers. Changing the
 * relative path recomputes the streaming and persistent locations at once, so they are not to be
 * set separately. Versions are stored by way of OrEmpty, because IsDynValidate dereferences them
 * without a null check.
 */
#include "engine/core/engine_system.h"

#include "engine/files/file_util.h"
#include "engine/bundles/resource_manager.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"

namespace fv {

namespace {
EngineSystem* s_ins = nullptr;

VersionPtr OrEmpty(VersionPtr version) { return version ? std::move(version) : Version::Empty(); }
}  // namespace

EngineSystem::EngineSystem()
    : m_Language(fv::Language::Invariant()),
      m_Resolution(fv::Resolution::Autofit()),
      m_AppBundleVersion(Version::Empty()),
      m_DynamicUpdatedVersion(Version::Empty()),
      m_RequiredVersion(Version::Empty()) {
  // The argument type selects the overload that stores and derives. Passing nullptr would select
  // the const char* one, which returns at once and leaves the locations empty.
  SetRelativePath(std::string_view());
}

EngineSystem::~EngineSystem() {
  // Only the published context clears the pointer, so destroying a second one leaves the first
  // reachable.
  if (s_ins == this) s_ins = nullptr;
}

EngineSystem* EngineSystem::Instance() { return s_ins; }

void EngineSystem::Init(platform::Component* behaviour, bool developMode,
                        VersionPtr requiredVersion) {
  // Tests for any published context, this one included: a second Init on the same object logs the
  // error too, then replaces its managers if the host is not null.
  if (s_ins != nullptr) {
    platform::Console::Error("Repeat Init");
  } else {
    // Happens before the host check, so after a null host Instance returns this context while its
    // managers are still null.
    s_ins = this;
  }
  if (behaviour == nullptr) {
    platform::Console::Error("Empty Behaviour");
    return;
  }
  m_behaviour = behaviour;
  m_DevelopMode = developMode;
  m_RequiredVersion = OrEmpty(std::move(requiredVersion));

  // Each manager is stored before its Init runs, so that Init can already reach it and the earlier
  // ones through the context.
  m_TaskMgr = std::make_unique<fv::TaskManager>(behaviour);
  m_TaskMgr->Init(this);
  m_ResMgr = std::make_unique<fv::ResourceManager>();
  m_ResMgr->Init(this);
  m_FileMgr = std::make_unique<fv::FileManager>();
  m_FileMgr->Init(this);
}

void EngineSystem::SetResourceManager(std::unique_ptr<BaseResourceManager> manager) {
  // Destroys the previous manager. Init is not called on the new one, so its Engine() stays as the
  // caller left it.
  m_ResMgr = std::move(manager);
}

void EngineSystem::SetRequiredVersion(VersionPtr version) {
  m_RequiredVersion = OrEmpty(std::move(version));
}
void EngineSystem::SetAppBundleVersion(VersionPtr version) {
  m_AppBundleVersion = OrEmpty(std::move(version));
}
void EngineSystem::SetDynamicUpdatedVersion(VersionPtr version) {
  m_DynamicUpdatedVersion = OrEmpty(std::move(version));
}

void EngineSystem::SetRelativePath(const char* path) {
  if (path != nullptr) SetRelativePath(std::string_view(path));
}

void EngineSystem::SetRelativePath(std::string_view path) {
  // The temporary string makes it fine for path to view m_ReletivePath itself.
  m_ReletivePath = std::string(path);
  UpdateDefaultUrl();
}

void EngineSystem::UpdateDefaultUrl() {
  const std::string streaming = platform::Application::streamingAssetsPath();
  const std::string persistent = platform::Application::persistentDataPath();
  if (platform::Application::platform() == platform::RuntimePlatform::Android) {
    m_StreamAssetsUrl = FileUtil::PathCombine(streaming, m_ReletivePath);
  } else {
    m_StreamAssetsUrl = FileUtil::PathCombine("file://", streaming, m_ReletivePath);
  }
  m_PersisDataUrl = FileUtil::PathCombine("file://", persistent, m_ReletivePath);
  m_PersisDataPath = FileUtil::PathCombine(persistent, m_ReletivePath);
}

std::string EngineSystem::GetFullPath(std::string_view id) const {
  return FileUtil::PathCombine("Assets", m_ReletivePath, id);
}

void EngineSystem::AddPersistObject(platform::Object* object) {
  if (object == nullptr) return;
  // Stores ids rather than pointers, so the set keeps no object alive. insert reports false for a
  // known id, which ends a repeated call here.
  if (!m_PersisObjects.insert(object->GetInstanceID()).second) return;
  platform::SceneObject::DontDestroyOnLoad(object);
}

bool EngineSystem::IsDynValidate() const { return *m_DynamicUpdatedVersion >= *m_AppBundleVersion; }

}  // namespace fv

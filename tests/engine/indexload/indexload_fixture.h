#pragma once
// An engine context whose streaming and persistent folders are temporary folders, with
// helpers to write file indices and stored bundle files into them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "platform/core/application.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace fv::test {

class IndexLoadFixture : public EngineFixture {
 protected:
  void SetUp() override {
    platform::Application::ResetToDefaults();
    // Not Android: there the streaming location is a package URL, not a file:// one.
    platform::Application::set_platform(platform::RuntimePlatform::LinuxPlayer);
    platform::Application::set_streamingAssetsPath((m_Dir / "streaming").string());
    platform::Application::set_persistentDataPath((m_Dir / "persistent").string());
    EngineFixture::SetUp();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    platform::Application::ResetToDefaults();
  }

  std::string Streaming(std::string_view relative = {}) const {
    return FileUtil::PathCombine((m_Dir / "streaming").string(), relative);
  }
  std::string Persistent(std::string_view relative = {}) const {
    return FileUtil::PathCombine((m_Dir / "persistent").string(), relative);
  }

  static BundleFileInfoPtr Entry(std::string name, std::string hash, std::string md5 = {},
                                 std::vector<std::string> assets = {}, std::vector<std::string> deps = {}) {
    auto entry = std::make_shared<BundleFileInfo>(std::move(name));
    entry->SetContentHash(std::move(hash));
    entry->SetFileMd5(std::move(md5));
    for (auto& asset : assets) entry->AssetNames().Add(std::move(asset));
    for (auto& dep : deps) entry->Dependences().Add(std::move(dep));
    return entry;
  }
  static std::string IndexText(const std::vector<BundleFileInfoPtr>& entries) {
    FileIndices indices;
    indices.FileList() = entries;
    return indices.ToText();
  }
  void WriteFile(const std::string& path, std::string_view bytes) const {
    ASSERT_TRUE(FileUtil::CreateDirectory(path));
    ASSERT_TRUE(FileUtil::SafeReplace(path, bytes).ok) << path;
  }
  // Writes the stored file of `name` with `hash` in the persistent folder; its MD5.
  std::string WriteStored(const std::string& name, const std::string& hash, std::string_view bytes) const {
    WriteFile(Persistent(StoredFileName(name, hash)), bytes);
    return FileUtil::StringMD5(bytes);
  }

  // Steps frames until `done` holds (pool threads finish meanwhile); fails after many.
  void StepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200000 && !done(); ++i) {
      Step();
      std::this_thread::yield();
    }
    ASSERT_TRUE(done()) << "gave up waiting";
  }

  TempDir m_Dir;
};

}  // namespace fv::test

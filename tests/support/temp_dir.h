#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes away. Tests that touch files use one each, so runs never share state.

#include <filesystem>
#include <string>
#include <string_view>

namespace fv::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_Path; }
  // `path() / relative`, as a path.
  std::filesystem::path operator/(std::string_view relative) const { return m_Path / relative; }

  // Writes `bytes` to `relative` (parent folders made as needed) and returns the full path.
  std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;
  // The whole file, or "" when it cannot be read.
  static std::string Read(const std::filesystem::path& file);

 private:
  std::filesystem::path m_Path;
};

}  // namespace fv::test

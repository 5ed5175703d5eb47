/*
 * Makes a uniquely named folder on construction, writes and reads files for the test, and deletes
 * the whole tree on destruction.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fv::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fv-test-XXXXXX").string();
  // `mkdtemp` replaces the X characters in place, so it needs a writable buffer, and `pattern`
  // holds the real name only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("TempDir: mkdtemp failed");
  m_Path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error-code overload does not throw when a file cannot be removed; an exception leaving a
  // destructor would end the program.
  std::filesystem::remove_all(m_Path, ignored);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view bytes) const {
  const std::filesystem::path file = m_Path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("TempDir: cannot write " + file.string());
  return file;
}

std::string TempDir::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace fv::test

// A writer process killed at any moment of a safe replacement leaves the old or the new
// content in full. The child is killed where it stands: at a chosen step (held there by the
// fault seam), or at an arbitrary point of a long run of replacements.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/file_util.h"
#include "tests/support/temp_dir.h"

namespace fv {
namespace {

using test::TempDir;
using Step = FileUtil::ReplaceStep;

// Content that shows whether it is whole: `size` copies of one letter.
std::string Content(char letter, std::size_t size) { return std::string(size, letter); }

bool IsWhole(const std::string& bytes, std::size_t size) {
  return bytes.size() == size && bytes.find_first_not_of(bytes.empty() ? 'a' : bytes[0]) == std::string::npos;
}

// Reads one byte from the child; false when it ended or stayed silent far beyond any need
// (a safety net against a hung child, not a timing check).
bool ReadSignal(int fd) {
  pollfd waitFor{fd, POLLIN, 0};
  if (::poll(&waitFor, 1, 60'000) != 1) return false;
  char byte = 0;
  return ::read(fd, &byte, 1) == 1;
}

void KillAndReap(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(SafeReplaceKilled, AtEachStepOldOrNewReadsBack) {
  constexpr std::size_t kSize = 1 << 20;
  struct Row {
    Step step;
    char readsBack;
  } rows[] = {{Step::CreateFolder, 'o'}, {Step::WriteTemp, 'o'}, {Step::SyncTemp, 'o'}, {Step::Backup, 'o'},
              {Step::Rename, 'o'},       {Step::SyncFolder, 'n'}, {Step::DeleteBackup, 'n'}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.step));
    TempDir temp;
    const std::string path = temp.Write("Version/FileIndex.bytes", Content('o', kSize)).string();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      const Step holdAt = row.step;
      const int signalFd = pipeFds[1];
      FileUtil::SetReplaceFaultForTest([holdAt, signalFd](Step step) {
        if (step == holdAt) {
          (void)!::write(signalFd, "s", 1);
          for (;;) ::pause();
        }
        return true;
      });
      FileUtil::SafeReplace(path, Content('n', kSize));
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    const bool held = ReadSignal(pipeFds[0]);
    KillAndReap(child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(held);

    const auto read = FileUtil::ReadWithBackup(path);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(IsWhole(read.bytes, kSize));
    EXPECT_EQ(read.bytes[0], row.readsBack);
    EXPECT_TRUE(std::filesystem::exists(path));  // never a moment without the file

    // A left-over temporary or backup file does not stop the next writer.
    ASSERT_TRUE(FileUtil::SafeReplace(path, Content('x', 10)).ok);
    EXPECT_EQ(TempDir::Read(path), Content('x', 10));
  }
}

// The child replaces the file over and over and reports each finished replacement; it is
// killed right after the k-th report, somewhere inside a later one.
TEST(SafeReplaceKilled, AnywhereInARunOfReplacements) {
  constexpr std::size_t kSize = 256 * 1024;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TempDir temp;
    const std::string path = temp.Write("Version/Version.bytes", Content('a', kSize)).string();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      for (int i = 1;; ++i) {
        if (!FileUtil::SafeReplace(path, Content(static_cast<char>('a' + i % 26), kSize)).ok) ::_exit(1);
        (void)!::write(pipeFds[1], "r", 1);
      }
    }
    ::close(pipeFds[1]);
    bool reported = true;
    for (int k = 0; k < 1 + round && reported; ++k) reported = ReadSignal(pipeFds[0]);
    KillAndReap(child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(reported);

    const auto read = FileUtil::ReadWithBackup(path);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(IsWhole(read.bytes, kSize));
  }
}

}  // namespace
}  // namespace fv

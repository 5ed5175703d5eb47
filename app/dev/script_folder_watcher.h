#pragma once
// Watches a script folder and every folder below it (folders made later included) for
// changed Lua files, on a thread of its own, through inotify. A file counts as changed when
// a writer closes it or it is moved in (editors save by writing a temporary file and renaming
// it over the old one). Each change of a "*.lua" file is reported as its module name: the
// path relative to the watched folder without one trailing ".lua", with "/" and "\" both
// becoming ".". A queue overflow of the kernel is a warning (changes may have been lost).
//
// Threads: `onChange` runs on the watcher's thread. The destructor stops it: set the stop
// flag, wake the thread, join it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace fv {

class ScriptFolderWatcher {
 public:
  // Starts watching; `ok()` is false (with an error line) when the folder cannot be watched.
  ScriptFolderWatcher(std::string folder, std::function<void(const std::string& moduleName)> onChange);
  ~ScriptFolderWatcher();
  ScriptFolderWatcher(const ScriptFolderWatcher&) = delete;
  ScriptFolderWatcher& operator=(const ScriptFolderWatcher&) = delete;

  bool ok() const { return m_Thread.joinable(); }
  const std::string& folder() const { return m_Folder; }

  // The module name of a path relative to the watched folder; nothing for a path that is no
  // Lua file or would leave the folder.
  static std::optional<std::string> ModuleName(std::string_view relativePath);

  // Changes reported so far (Lua files only), and a wait for the count to reach `count`: the
  // watcher's own signal, for tools and tests that act once a change was seen. False when
  // `limit` passed first.
  std::uint64_t reported() const;
  bool WaitForReported(std::uint64_t count, std::chrono::milliseconds limit) const;
  // Folders watched so far (the root and every folder below it that was seen), and a wait.
  std::size_t watchedFolders() const;
  bool WaitForWatchedFolders(std::size_t count, std::chrono::milliseconds limit) const;

  // The buffer the thread reads events into.
  static constexpr std::size_t kBufferSize = 10240;

 private:
  void Run();
  void AddTree(const std::string& relative);
  void Report(const std::string& relative);

  std::string m_Folder;
  std::function<void(const std::string&)> m_OnChange;
  int m_Inotify = -1;
  int m_Wake = -1;  // eventfd that wakes the thread to stop
  std::atomic<bool> m_Stop{false};
  std::map<int, std::string> m_Dirs;  // watch descriptor → folder relative to the root ("" for it); watcher thread
  mutable std::mutex m_CountLock;
  mutable std::condition_variable m_Counted;
  std::uint64_t m_Reported = 0;
  std::size_t m_Watched = 0;
  std::thread m_Thread;
};

}  // namespace fv

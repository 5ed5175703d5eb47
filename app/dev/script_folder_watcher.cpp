/*
 * Follows a folder tree through inotify and passes changed Lua files on as module names. The
 * constructor sets up the descriptors, registers the folders that exist and starts the thread
 * last; Run then turns kernel events into paths, handing folders to AddTree and files to Report.
 * The map from watch descriptor to relative folder makes this possible, since an event carries
 * just a descriptor and a bare name. Counters under their own lock let other threads wait for
 * progress.
 */
#include "app/dev/script_folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/console.h"

namespace fv {

namespace {
// IN_CREATE is here for new folders; for a file it is ignored in Run, as the content is complete
// only at the later close. IN_ONLYDIR makes adding a watch fail on a path that is no folder.
constexpr std::uint32_t kDirMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR;
}  // namespace

// "ui/main.lua" gives "ui.main". A bare ".lua" fails the length test, and "../x.lua" or
// "ui//x.lua" fails on its ".." or empty segment.
std::optional<std::string> ScriptFolderWatcher::ModuleName(std::string_view relativePath) {
  constexpr std::string_view kExt = ".lua";
  if (relativePath.size() <= kExt.size() || relativePath.substr(relativePath.size() - kExt.size()) != kExt) {
    return std::nullopt;
  }
  std::string name(relativePath.substr(0, relativePath.size() - kExt.size()));
  // Segment by segment: an empty one, "." or ".." is no module below the folder.
  std::size_t start = 0;
  // The loop goes one past the last character so that the final segment, which has no separator
  // after it, is checked as well. Each segment is tested before its separator becomes a dot.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      const std::string_view seg(name.data() + start, i - start);
      if (seg.empty() || seg == "." || seg == "..") return std::nullopt;
      if (i < name.size()) name[i] = '.';
      start = i + 1;
    }
  }
  return name;
}

ScriptFolderWatcher::ScriptFolderWatcher(std::string folder, std::function<void(const std::string&)> onChange)
    : m_Folder(std::move(folder)), m_OnChange(std::move(onChange)) {
  // Non-blocking is required: Run reads until nothing is left, and a blocking read there would
  // hang without noticing the stop signal.
  m_Inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_Inotify < 0 || m_Wake < 0) {
    platform::Console::Error(std::string("LuaFileWatcher: cannot watch files: ") + std::strerror(errno));
    return;
  }
  const int root = inotify_add_watch(m_Inotify, m_Folder.c_str(), kDirMask);
  if (root < 0) {
    platform::Console::Error("LuaFileWatcher: cannot watch " + m_Folder + ": " + std::strerror(errno));
    return;
  }
  // The empty string for the root lets Run use a name in it as it is, without a leading slash.
  m_Dirs[root] = "";
  {
    std::lock_guard<std::mutex> lock(m_CountLock);
    ++m_Watched;
  }
  // Folders below the root, before the thread starts; later ones are added as they come.
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(m_Folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    const std::string rel = std::filesystem::relative(it->path(), m_Folder, ec).generic_string();
    // A folder below the root that cannot be watched is left out and the walk goes on; only a
    // failure at the root gives up.
    const int wd = inotify_add_watch(m_Inotify, it->path().c_str(), kDirMask);
    if (wd >= 0) {
      m_Dirs[wd] = rel;
      std::lock_guard<std::mutex> lock(m_CountLock);
      ++m_Watched;
    }
  }
  // Started last because the code above fills m_Dirs without a lock; from here on the map belongs
  // to the thread. The early returns above leave m_Thread unstarted, which is what ok() reports.
  m_Thread = std::thread([this] { Run(); });
}

ScriptFolderWatcher::~ScriptFolderWatcher() {
  // The flag is set before the wake-up, so the thread finds it when poll returns. The descriptors
  // are closed only after the join, since the thread still uses them until then; the checks
  // against zero cover a constructor that stopped early.
  m_Stop.store(true, std::memory_order_release);
  if (m_Wake >= 0) {
    const std::uint64_t one = 1;
    (void)!write(m_Wake, &one, sizeof one);
  }
  if (m_Thread.joinable()) m_Thread.join();
  if (m_Inotify >= 0) close(m_Inotify);
  if (m_Wake >= 0) close(m_Wake);
}

std::uint64_t ScriptFolderWatcher::reported() const {
  std::lock_guard<std::mutex> lock(m_CountLock);
  return m_Reported;
}

bool ScriptFolderWatcher::WaitForReported(std::uint64_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(m_CountLock);
  // The condition is tested before sleeping, so a count reached earlier returns true at once.
  return m_Counted.wait_for(lock, limit, [&] { return m_Reported >= count; });
}

std::size_t ScriptFolderWatcher::watchedFolders() const {
  std::lock_guard<std::mutex> lock(m_CountLock);
  return m_Watched;
}

bool ScriptFolderWatcher::WaitForWatchedFolders(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(m_CountLock);
  return m_Counted.wait_for(lock, limit, [&] { return m_Watched >= count; });
}

void ScriptFolderWatcher::Report(const std::string& relative) {
  std::optional<std::string> module = ModuleName(relative);
  if (!module) return;
  // Called before the count rises and outside the lock: whoever sees the new count knows that the
  // callback has returned, and the callback may itself read the counters.
  if (m_OnChange) m_OnChange(*module);
  {
    std::lock_guard<std::mutex> lock(m_CountLock);
    ++m_Reported;
  }
  m_Counted.notify_all();
}

void ScriptFolderWatcher::AddTree(const std::string& relative) {
  const std::filesystem::path full = std::filesystem::path(m_Folder) / relative;
  // Watching comes before listing. In the other order, a file made between the two steps would be
  // missed; this way it may be reported twice instead.
  const int wd = inotify_add_watch(m_Inotify, full.c_str(), kDirMask);
  if (wd < 0) return;
  // inotify returns the same descriptor for a folder it already watches, so after a rename inside
  // the tree this replaces the old path with the new one.
  m_Dirs[wd] = relative;
  {
    std::lock_guard<std::mutex> lock(m_CountLock);
    ++m_Watched;
  }
  m_Counted.notify_all();
  // What was made in the folder before its watch took hold is reported now.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string child = relative + "/" + it->path().filename().string();
    if (it->is_directory(ec)) {
      AddTree(child);
    } else {
      Report(child);
    }
  }
}

void ScriptFolderWatcher::Run() {
  // The events are read in place through a cast pointer, so the buffer needs their alignment.
  alignas(inotify_event) char buffer[kBufferSize];
  pollfd fds[2] = {{m_Inotify, POLLIN, 0}, {m_Wake, POLLIN, 0}};
  while (!m_Stop.load(std::memory_order_acquire)) {
    // Sleeps without a time limit; a file event or the eventfd written by the destructor ends the
    // wait.
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      platform::Console::Error(std::string("LuaFileWatcher: the watch failed: ") + std::strerror(errno));
      return;
    }
    if (m_Stop.load(std::memory_order_acquire)) return;
    for (;;) {
      // One wake-up may stand for several buffers of events. The read fails once the queue is
      // empty, which ends this loop and returns to poll.
      const ssize_t n = read(m_Inotify, buffer, sizeof buffer);
      if (n <= 0) break;
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        // Events vary in size with the name that follows them. Stepping ahead here lets each
        // continue below go on with the next event.
        p += sizeof(inotify_event) + e->len;
        // Must come before the map lookup: an overflow event has descriptor -1, which is no key,
        // and would be dropped without the warning.
        if (e->mask & IN_Q_OVERFLOW) {
          platform::Console::Warning("LuaFileWatcher: too many file changes at once; some were not seen");
          continue;
        }
        auto dir = m_Dirs.find(e->wd);
        if (dir == m_Dirs.end()) continue;
        // The kernel sends this once a watch is gone, for instance after the folder was deleted,
        // so its entry is dropped.
        if (e->mask & IN_IGNORED) {
          m_Dirs.erase(dir);
          continue;
        }
        // An event without a name is about the watched folder itself.
        if (e->len == 0) continue;
        const std::string name(e->name);
        const std::string relative = dir->second.empty() ? name : dir->second + "/" + name;
        if (e->mask & IN_ISDIR) {
          if (e->mask & (IN_CREATE | IN_MOVED_TO)) AddTree(relative);
        } else if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
          Report(relative);
        }
      }
    }
  }
}

}  // namespace fv

#pragma once
// Live reload of changed Lua modules in development mode. When first enabled the component
// watches the script folder of the development script cache (the project data path joined
// with "FernVale/LuaScript" when no such cache is set) and runs the reload chunk in the VM;
// the watcher's thread queues the module names of changed "*.lua" files, and every frame the
// main thread hands each queued name, in sorted order, to the Lua global "hotfix" and writes
// "Reload:" + name. Outside development mode it writes one info line and does nothing.
//
// The reload chunk defines `hotfix(name)`, `update_func(new, old)` and
// `update_table(new, old, visited)`: a module never required is reported and left alone; a
// module whose new text fails keeps its old table; otherwise the new functions (taking over
// the old upvalues of the same names) go into the old table, nested tables and metatables
// are merged the same way, the old table's `OnReload` runs and the old table stays the
// loaded module, so every holder of it sees the new code.
//
// Threads: the watcher's thread only adds names to the set under its lock; the main thread
// swaps the set out under the lock and calls Lua outside it.

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

class ScriptFolderWatcher;

class LuaFileWatcher : public platform::Component {
 public:
  LuaFileWatcher();
  ~LuaFileWatcher() override;

  // The Lua global "hotfix", looked up once the chunk ran.
  platform::ACTION_STRING ReloadFunction;
  // The folder to watch; empty (the default): the development script cache's folder.
  std::string watchFolder;

  // The reload chunk, run under the chunk name "hotfix".
  static const std::string_view _hotfix;

  // Adds a module name to the queue (the watcher's thread calls this; any thread may).
  void Queue(const std::string& moduleName);
  // The names waiting for the next frame, sorted.
  std::vector<std::string> Pending() const;
  // Null until started in development mode (and when the folder cannot be watched).
  const ScriptFolderWatcher* watcher() const { return _watcher.get(); }

  std::unique_ptr<platform::Component> Clone() const override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::set<std::string> _changedFiles;  // guarded by m_Lock
  mutable std::mutex m_Lock;
  std::atomic<std::size_t> m_Count{0};  // size of _changedFiles, read without the lock
  std::unique_ptr<ScriptFolderWatcher> _watcher;
  bool m_WarnedNoHotfix = false;
};

}  // namespace fv

/*
 * Turns names queued by a folder watcher on another thread into reload calls on the main thread.
 * Start creates the watcher, runs the Lua reload chunk and keeps its entry function; Queue
 * collects names in a locked set, and Update takes that set over and reloads the names one by one.
 * An atomic count beside the set lets an idle frame pass without taking the lock. OnDestroy ends
 * the watcher, and with it the calls that reach back into the component.
 */
#include "app/dev/lua_file_watcher.h"

#include <filesystem>
#include <utility>

#include "app/dev/script_folder_watcher.h"
#include "engine/bundles/base_resource_manager.h"
#include "engine/bundles/text_file_cache.h"
#include "engine/core/engine_system.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/lua/lua_env.h"

namespace fv {

// Written for this system; the printed texts are what developers look for in the log.
const std::string_view LuaFileWatcher::_hotfix = R"lua(
function update_func(new_func, old_func)
  local old_upvalues = {}
  for i = 1, math.huge do
    local name, value = debug.getupvalue(old_func, i)
    if not name then break end
    old_upvalues[name] = value
  end
  for i = 1, math.huge do
    local name = debug.getupvalue(new_func, i)
    if not name then break end
    print("set up value: name:", name)
    local old_value = old_upvalues[name]
    if old_value then
      debug.setupvalue(new_func, i, old_value)
    end
  end
end

function update_table(new_table, old_table, visited)
  -- Marked before recursing, so a table reached again (itself, its own metatable) stops.
  visited[new_table] = true
  for key, value in pairs(new_table) do
    local old_value = rawget(old_table, key)
    if type(value) == "function" then
      if type(old_value) == "function" then
        update_func(value, old_value)
      end
      rawset(old_table, key, value)
    elseif type(value) == "table" then
      if not visited[value] then
        visited[value] = true
        if type(old_value) == "table" then
          update_table(value, old_value, visited)
        end
      end
    end
  end
  local new_meta = debug.getmetatable(new_table)
  local old_meta = debug.getmetatable(old_table)
  if type(new_meta) == "table" and type(old_meta) == "table" and not visited[new_meta] then
    update_table(new_meta, old_meta, visited)
  end
end

function hotfix(filename)
  local old_module = package.loaded[filename]
  if old_module == nil then
    print("this file nevev loaded: ", filename)
    return
  end
  package.loaded[filename] = nil
  local ok, err = pcall(require, filename)
  if not ok then
    package.loaded[filename] = old_module
    print("reload lua file failed.", err)
    return
  end
  local new_module = package.loaded[filename]
  if type(new_module) == "table" and type(old_module) == "table" then
    update_table(new_module, old_module, {})
    if old_module.OnReload ~= nil then
      old_module:OnReload()
    end
  end
  print("replaced succeed")
  package.loaded[filename] = old_module
end
)lua";

namespace {

// The development script cache's folder, or the project's script folder.
std::string DefaultFolder() {
  // Each test falls through to the project path: no engine yet, no resource manager, or a Lua
  // cache of another type, for which the cast gives null.
  if (EngineSystem* engine = EngineSystem::Instance()) {
    if (BaseResourceManager* resources = engine->ResourceManager()) {
      if (auto* dev = dynamic_cast<const DevTextFileCache*>(resources->LuaCache().get())) return dev->DiskPath();
    }
  }
  return (std::filesystem::path(platform::Application::dataPath()) / "FernVale" / "LuaScript").string();
}

}  // namespace

LuaFileWatcher::LuaFileWatcher() = default;
LuaFileWatcher::~LuaFileWatcher() = default;

// Copies the setting alone. The queue, the watcher and the looked-up function belong to one
// instance, because the watcher's callback holds that instance's address; the copy makes its own
// in Start.
std::unique_ptr<platform::Component> LuaFileWatcher::Clone() const {
  auto copy = std::make_unique<LuaFileWatcher>();
  copy->watchFolder = watchFolder;
  return copy;
}

void LuaFileWatcher::Queue(const std::string& moduleName) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // A name already in the set leaves the count as it is, so an editor that saves "ui.main" twice
  // within a frame causes one reload. The count is stored under the lock to stay equal to the
  // set's size.
  if (_changedFiles.insert(moduleName).second) m_Count.store(_changedFiles.size(), std::memory_order_release);
}

std::vector<std::string> LuaFileWatcher::Pending() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return {_changedFiles.begin(), _changedFiles.end()};
}

void LuaFileWatcher::Start() {
  EngineSystem* engine = EngineSystem::Instance();
  if (!engine || !engine->DevelopMode()) {
    platform::Console::Info("LuaFileWatcher: live reload runs in development mode only");
    return;
  }
  const std::string folder = watchFolder.empty() ? DefaultFolder() : watchFolder;
  // The callback holds a bare this, so the watcher must end before the members that Queue uses.
  // _watcher is declared after the set, the lock and the count, so plain destruction keeps that
  // order too.
  auto watcher = std::make_unique<ScriptFolderWatcher>(folder, [this](const std::string& name) { Queue(name); });
  // On failure _watcher stays null and the local object ends with Start. The chunk below still
  // runs, so names passed to Queue by hand can be reloaded without a watched folder.
  if (watcher->ok()) _watcher = std::move(watcher);
  platform::LuaEnv& env = LuaScriptMgr::Instance()->Env();
  // The chunk defines the global that the lookup below asks for, so it must run first. Changes
  // seen meanwhile by the watcher's thread wait in the set until Update.
  platform::LuaStatus status = env.DoString(_hotfix, "hotfix");
  if (!status.ok) platform::Console::Error("LuaFileWatcher: the reload chunk failed: " + status.ToString());
  ReloadFunction = env.GetFunction<platform::ACTION_STRING>("hotfix");
}

void LuaFileWatcher::Update() {
  // Runs each frame without the lock. A name added just after this read keeps the count above zero
  // and is picked up a frame later.
  if (m_Count.load(std::memory_order_acquire) == 0) return;
  std::set<std::string> changed;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Swapping empties the shared set at once, so the lock is free again before Lua runs and the
    // watcher's thread never waits for a reload. The count is cleared under the same lock; cleared
    // after it, the zero could overwrite the count of a name queued in between, which would then
    // sit unnoticed until another change.
    changed.swap(_changedFiles);
    m_Count.store(0, std::memory_order_release);
  }
  for (const std::string& name : changed) {
    if (ReloadFunction) {
      ReloadFunction(name);
    } else if (!m_WarnedNoHotfix) {
      m_WarnedNoHotfix = true;
      platform::Console::Warning("LuaFileWatcher: no Lua function \"hotfix\" to reload modules with");
    }
    platform::Console::Info("Reload:" + name);
  }
}

// Ending the watcher joins its thread, so no Queue call can arrive once this returns.
void LuaFileWatcher::OnDestroy() { _watcher.reset(); }

}  // namespace fv

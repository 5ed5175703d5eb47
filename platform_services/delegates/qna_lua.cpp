/*
 * Gives Lua the account delegate's share calls. Each bound lambda passes its arguments straight
 * on, and script callbacks first go through FromScript, which turns them into the delegate's own
 * callback type.
 */
#include "platform_services/delegates/qna_lua.h"

#include <string>
#include <utility>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/delegates/qna_delegate.h"

namespace fv::services {
namespace {

// A nil function hands on nothing.
QNADelegate::ScriptCallback FromScript(platform::ACTION_STRING fn) {
  // Wrapping an empty function would give a callback that tests as set, so emptiness must be
  // passed on as nullptr.
  if (!fn) return nullptr;
  return [fn = std::move(fn)](const std::string& result) { fn(result); };
}

}  // namespace

void BindAccount(platform::LuaEnv& env) {
  using S = std::string;
  platform::LuaClass<QNADelegate>(env, "QNADelegate")
      .Base<platform::Component>()
      .Method("CanShareMessage", [](QNADelegate& d) { return d.CanShareMessage(); })
      .Method("Share", [](QNADelegate& d, const S& content, const S& url,
                          platform::ACTION_STRING cb) { d.Share(content, url, FromScript(std::move(cb))); })
      .Method("ShareMessage", [](QNADelegate& d, const S& url, platform::ACTION_STRING cb) {
        d.ShareMessage(url, FromScript(std::move(cb)));
      });
}

}  // namespace fv::services

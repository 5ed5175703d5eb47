#pragma once
// Registration of the list and paging components: their content type names with the
// component factory ("ScrollListRenderer", "ScrollListItem", "GridPageView",
// "ScrollViewItemSeeker"; fields in docs/content-format.md) and their script classes
// ("CorvinaGame.UI.ScrollListRenderer", "CorvinaGame.UI.ScrollListItem",
// "CorvinaGame.UI.ScrollListItemRect", "CorvinaGame.UI.GridPageView",
// "ScrollViewItemSeeker"; docs/scripting.md). Start-up work on the main thread.

namespace fv {

namespace platform {
class LuaEnv;
}

void RegisterScrollComponents();
void BindScrollComponents(platform::LuaEnv& env);

}  // namespace fv

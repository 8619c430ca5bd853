/*
 * Collects the pages of the shell's tabs and, once per frame, builds the page list and its
 * selected index from them, emptying the collected lists for the next round.
 */
#include <opc_ui/state/view_list.hpp>

#include <algorithm>
#include <utility>

namespace opc_ui::state {

void note_tab_view(ViewsState& state, ViewKey key) { state.tab_views.push_back(std::move(key)); }

void update_view_list(ViewsState& state, const std::optional<ViewKey>& active) {
    std::vector<ViewKey> tabs = std::exchange(state.tab_views, {});
    tabs.erase(std::unique(tabs.begin(), tabs.end()), tabs.end());
    state.views = std::move(tabs);
    for (auto& opened : std::exchange(state.opened_views, {}))
        if (std::find(state.views.begin(), state.views.end(), opened) == state.views.end())
            state.views.push_back(std::move(opened));
    if (!active) {
        state.active_view = state.views.size();
        return;
    }
    const auto found = std::find(state.views.begin(), state.views.end(), *active);
    // When the key is missing this index is the old size, exactly where push_back then puts it.
    state.active_view = std::size_t(found - state.views.begin());
    if (found == state.views.end()) state.views.push_back(*active);
}

}  // namespace opc_ui::state

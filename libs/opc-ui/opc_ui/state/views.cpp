#include <opc_ui/state/views.hpp>

#include <algorithm>
#include <utility>

namespace opc_ui::state {

void open_view(ViewsState& state, ViewKey key) {
    state.tab_requests.push_back(key);
    state.opened_views.push_back(key);
    const auto found = std::find(state.views.begin(), state.views.end(), key);
    state.active_view = std::size_t(found - state.views.begin());
    if (found == state.views.end()) state.views.push_back(std::move(key));
}

const ViewKey* active_key(const ViewsState& state) {
    return state.active_view < state.views.size() ? &state.views[state.active_view] : nullptr;
}

}  // namespace opc_ui::state

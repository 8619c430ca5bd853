/*
 * Works out which pane an items page shows and turns the active page into the flags the live link
 * carries, touching the revision and the wake callback only when a flag really differs.
 */
#include <opc_ui/subscriptions/view_flags.hpp>

namespace opc_ui::subscriptions {

state::ItemsPane pane_of(const state::ItemsViews& items, const ViewKey::Items& key) {
    const auto found = items.views.find(key);
    if (found != items.views.end() && found->second.pane) return *found->second.pane;
    // Reached both for a page without stored view state and for one that never chose a pane.
    return items.default_pane.value_or(state::ItemsPane::Items);
}

bool follow_active_view(live::LiveLink& live, const state::ViewsState& views, const state::ItemsViews& items) {
    const ViewKey* active = views.active_view < views.views.size() ? &views.views[views.active_view] : nullptr;
    std::set<opc_engine::SubId> charted;
    const auto* page = active ? active->as<ViewKey::Items>() : nullptr;
    if (page && pane_of(items, *page) == state::ItemsPane::Chart) charted.insert(page->subscription);
    const bool simulator = active && active->as<ViewKey::Simulator>();
    // Without this comparison a call per frame would keep requesting further frames.
    if (charted == live.charted_subscriptions && simulator == live.simulator_shown) return false;
    live.charted_subscriptions = std::move(charted);
    live.simulator_shown = simulator;
    ++live.ui_revision;
    if (live.wake) live.wake();
    return true;
}

}  // namespace opc_ui::subscriptions

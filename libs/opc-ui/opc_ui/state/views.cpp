/*
 * Implements the hash of page keys and the upkeep of the open-page list. open_view queues a key
 * for the shell and for the upkeep and selects it at once, note_tab_view collects reported tabs,
 * and update_view_list merges both collections into a new list. The selection is an index into
 * that list, so both functions that change the list set it again.
 */
#include <opc_ui/state/views.hpp>

#include <hvx_core/overloaded.hpp>

#include <algorithm>
#include <string_view>
#include <utility>

namespace opc_ui::state {

// The pointer leads into this key, so it ends with the key or when another kind is assigned. The
// generic last case answers null, so a new kind that has a connection needs its own line here.
const std::string* ViewKey::connection() const {
    return std::visit(hvx_core::overloaded{
                          [](const Node& k) -> const std::string* { return &k.connection; },
                          [](const Items& k) -> const std::string* { return &k.connection; },
                          [](const Trace& k) -> const std::string* { return &k.connection; },
                          [](const Server& k) -> const std::string* { return &k.connection; },
                          [](const Alarms& k) -> const std::string* { return &k.connection; },
                          [](const History& k) -> const std::string* { return &k.connection; },
                          [](const Simulator& k) -> const std::string* { return &k.connection; },
                          [](const auto&) -> const std::string* { return nullptr; },
                      },
                      kind);
}

namespace {

// Shifting the seed makes the order count: connection "a" with node "b" is mixed differently from
// "b" with "a".
std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

}  // namespace opc_ui::state

std::size_t std::hash<opc_ui::state::ViewKey::Items>::operator()(
    const opc_ui::state::ViewKey::Items& key) const noexcept {
    using namespace opc_ui::state;
    return mix(text_hash(key.connection), key.subscription.value);
}

std::size_t std::hash<opc_ui::state::ViewKey>::operator()(const opc_ui::state::ViewKey& key) const noexcept {
    using namespace opc_ui::state;
    // The generic case reads `connection`, so a new kind without that field needs its own case to
    // compile.
    const std::size_t parts = std::visit(
        hvx_core::overloaded{
            [](const ViewKey::Items& k) { return std::hash<ViewKey::Items>{}(k); },
            [](const ViewKey::Node& k) { return mix(text_hash(k.connection), text_hash(k.node)); },
            [](const ViewKey::Watch& k) { return text_hash(k.path); },
            [](const ViewKey::Recording& k) { return text_hash(k.name); },
            [](const ViewKey::Decoder&) { return std::size_t{0}; },
            [](const ViewKey::Certificates&) { return std::size_t{0}; },
            [](const auto& k) { return text_hash(k.connection); },
        },
        key.kind);
    // Trace and Alarms of one connection have equal parts, and Decoder and Certificates both give
    // 0; the kind's index is what tells them apart.
    return mix(key.kind.index(), parts);
}

namespace opc_ui::state {

// The key is copied into both queues and searched for before it may be moved into the list, so the
// move has to stay last.
void open_view(ViewsState& state, ViewKey key) {
    state.tab_requests.push_back(key);
    state.opened_views.push_back(key);
    const auto found = std::find(state.views.begin(), state.views.end(), key);
    // With views A and B, opening B selects 1 and leaves the list alone; opening C selects 2, the
    // slot C is then appended to.
    state.active_view = std::size_t(found - state.views.begin());
    if (found == state.views.end()) state.views.push_back(std::move(key));
}

// The pointer leads into `views`, so it must not be kept across a call that changes the list.
const ViewKey* active_key(const ViewsState& state) {
    return state.active_view < state.views.size() ? &state.views[state.active_view] : nullptr;
}

void note_tab_view(ViewsState& state, ViewKey key) { state.tab_views.push_back(std::move(key)); }

void update_view_list(ViewsState& state, const std::optional<ViewKey>& active) {
    std::vector<ViewKey> tabs = std::exchange(state.tab_views, {});
    tabs.erase(std::unique(tabs.begin(), tabs.end()), tabs.end());
    state.views = std::move(tabs);
    // Each opened page is checked against the list as it grows, so one opened twice, or already
    // reported as a tab, is added once.
    for (auto& opened : std::exchange(state.opened_views, {}))
        if (std::find(state.views.begin(), state.views.end(), opened) == state.views.end())
            state.views.push_back(std::move(opened));
    if (!active) {
        // One past the last page, which active_key answers with null.
        state.active_view = state.views.size();
        return;
    }
    const auto found = std::find(state.views.begin(), state.views.end(), *active);
    state.active_view = std::size_t(found - state.views.begin());
    if (found == state.views.end()) state.views.push_back(*active);
}

}  // namespace opc_ui::state

#include <opc_ui/items/view_state.hpp>

#include <opc_ui/proto/view_tab.hpp>

#include <array>
#include <utility>

namespace opc_ui::items {

namespace {

struct PaneName {
    std::string_view text;
    ItemsPane pane;
};

constexpr std::array pane_names{
    PaneName{"items", ItemsPane::Items},
    PaneName{"chart", ItemsPane::Chart},
    PaneName{"publishing", ItemsPane::Publishing},
    PaneName{"trace", ItemsPane::Trace},
};

}  // namespace

std::optional<ItemsPane> items_pane(std::string_view text) {
    for (const auto& name : pane_names)
        if (name.text == text) return name.pane;
    return std::nullopt;
}

ItemsView& items_view_state(ItemsViews& items, const ViewKey::Items& key) { return items.views[key]; }

void set_items_pane(ItemsViews& items, const ViewKey::Items& key, std::string_view pane) {
    if (const auto chosen = items_pane(pane)) items_view_state(items, key).pane = *chosen;
}

void apply_tab_pane(ItemsViews& items, const halvex::TabKey& tab) {
    if (!tab.hint) return;
    const auto key = proto::parse_view_key(tab);
    const auto* page = key ? key->as<ViewKey::Items>() : nullptr;
    if (!page) return;
    auto [applied, fresh] = items.applied_panes.try_emplace(*page, *tab.hint);
    if (!fresh && applied->second == *tab.hint) return;
    applied->second = *tab.hint;
    set_items_pane(items, *page, *tab.hint);
}

void apply_read_results(ItemsViews& items, std::vector<ReadResult>& results, double now) {
    for (auto& result : std::exchange(results, {})) {
        auto& view = items_view_state(items, ViewKey::Items{std::move(result.connection), result.subscription});
        for (auto& row : result.rows) {
            view.read_over.insert_or_assign(
                row.handle, ReadOverEntry{std::move(row.value), row.status, row.source_time_ms, row.server_time_ms,
                                          unseen_stamp, now});
            if (auto highlight = view.highlights.find(row.handle); highlight != view.highlights.end())
                highlight->second.changed_at = now;
        }
    }
}

}  // namespace opc_ui::items

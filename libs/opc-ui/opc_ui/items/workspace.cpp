#include <opc_ui/items/workspace.hpp>

#include <opc_ui/items/items_tab.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/subscriptions/publishing/pane.hpp>
#include <opc_ui/views/chart/chart_view.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace opc_ui::items {
namespace {

using tessel_ui::Ui;

std::optional<std::string> watch_path_of(const WatchLinks& links, const state::ViewKey::Items& key) {
    const auto found = links.find({key.connection, key.subscription});
    return found == links.end() ? std::nullopt : std::optional(found->second);
}

void row_actions(const TabRowChoice& choice, const live::ConnSnapshot& conn, const SubscriptionRow& sub,
                 const std::optional<std::string>& watch_path, std::vector<action::UiAction>& queue) {
    if (choice.toggle_publishing) queue.emplace_back(action::TogglePublishing{});
    if (choice.save_new_watch_list) queue.emplace_back(action::SaveSubscriptionAsWatchList{sub.sub_id, conn.id});
    if (choice.open_watch_list) queue.emplace_back(action::OpenWatchListFile{});
    if (choice.copy_endpoint) queue.emplace_back(action::CopyText{"Endpoint URL", conn.endpoint_url});
    if (choice.add_items) queue.emplace_back(action::OpenAddItemsDialog{sub.sub_id, conn.id});
    if (!choice.watch) return;
    if (watch_path)
        queue.emplace_back(action::OpenView{state::ViewKey{state::ViewKey::Watch{*watch_path}}});
    else
        queue.emplace_back(action::SaveSubscriptionAsWatchList{sub.sub_id, conn.id});
}

// Two minutes of the subscription's items, one point a second.
constexpr std::size_t chart_points = 120;
constexpr std::int64_t chart_period_ms = 1000;
constexpr views::chart::ChartLabels chart_labels{"last 120 s \u00b7 by ServerTimestamp",
                                                 "Up to four series, each one value per second", "now"};

void draw_pane(Ui& ui, ItemsPane pane, const ItemsPageContext& page, const live::ConnSnapshot& conn,
               const SubscriptionRow& sub, ItemsView& view) {
    switch (pane) {
    case ItemsPane::Publishing:
        return subscriptions::publishing::show(ui, *page.queue, page.live, conn, sub, view.publishing_selection);
    case ItemsPane::Trace:
        return opc_ui::trace::trace_tab(ui, {page.live, page.traces}, *page.queue, conn.id, sub.sub_id);
    case ItemsPane::Chart:
        return views::chart::show(ui, {conn.id, sub.sub_id.value}, sub.items, view.chart, chart_points, chart_period_ms,
                                  chart_labels);
    case ItemsPane::Items: break;
    }
    items_tab(ui, {&conn, &sub, page.notation, page.publishing}, view, {*page.queue, *page.ops});
}

}  // namespace

ItemsPane shown_pane(const ItemsView& view, const ItemsViews& store) {
    return view.pane.value_or(store.default_pane.value_or(ItemsPane::Items));
}

void show(Ui& ui, const ItemsPageContext& page, const state::ViewKey::Items& key, ItemsViews& store) {
    const live::ConnSnapshot* conn = page.snapshot->connection(key.connection);
    if (!conn) return;
    const SubscriptionRow* sub = live::subscription(*conn, key.subscription);
    if (!sub) {
        // Without a session the server page's header tells why; only an active one is still creating it.
        if (conn->is_connected) subscription_pending(ui, proto::view_title(state::ViewKey{key}, page.snapshot->connections));
        return;
    }
    if (sub->live != 0 && sub->items.empty()) {
        subscription_without_items(ui, *sub, conn->id, *page.queue);
        return;
    }
    ItemsView& view = items_view_state(store, key);
    const read_over::Merged merged = read_over::merge(view.read_over, *sub, ui.ctx().time());
    if (merged.recheck)
        ui.ctx().request_repaint_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(read_over::recheck_seconds)));
    const SubscriptionRow& shown = merged.row ? *merged.row : *sub;

    const std::optional<std::string> watch_path = watch_path_of(*page.watch_links, key);
    const TabRowChoice choice = tab_row(ui, {shown_pane(view, store), &watch_path, page.publishing});
    row_actions(choice, *conn, shown, watch_path, *page.queue);
    view.pane = choice.tab.value_or(shown_pane(view, store));
    draw_pane(ui, *view.pane, page, *conn, shown, view);
}

namespace {

using tessel_ui::Rect;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

constexpr float chip_row_height = 30 + 14;  // the chips and the gap above them
constexpr float chip_gap = 8;

widgets::ButtonSpec chip(std::string_view icon, std::string_view label, bool primary) {
    widgets::ButtonSpec spec;
    spec.icon = icon;
    spec.label = label;
    spec.kind = primary ? widgets::ButtonKind::Primary : widgets::ButtonKind::Default;
    return spec;
}

}  // namespace

void subscription_pending(Ui& ui, std::string_view title) {
    widgets::empty_state(ui, icons::loader_2, title, "CreateSubscription is on its way to the server.");
}

void subscription_without_items(Ui& ui, const SubscriptionRow& sub, const std::string& conn,
                                std::vector<action::UiAction>& queue) {
    const Rect area = ui.max_rect();
    // The placeholder centres itself in what it is given: keep the chips' room out of it.
    Rect panel;
    ui.child(Rect{area.min, {area.max.x, area.max.y - chip_row_height}}, [&](Ui& top) {
        panel = widgets::empty_state(top, icons::list, fmt::format("{} has no items yet", proto::subscription_title(sub)),
                                     "Add the nodes it monitors by NodeId, from the Address space (a node's menu, Add to), "
                                     "or open a watch list as a new subscription.");
    });
    if (panel.empty()) return;
    const widgets::ButtonSpec add = chip(icons::plus, "Add items\u2026", true);
    const widgets::ButtonSpec open = chip(icons::folder_open, "Open watch list\u2026", false);
    const float width = widgets::button_width(ui, add) + chip_gap + widgets::button_width(ui, open);
    const float left = std::floor(panel.centre().x - width / 2);
    ui.child(Rect{{left, panel.max.y + 14}, {left + width, panel.max.y + chip_row_height}}, [&](Ui& chips) {
        chips.horizontal([&](Ui& row) {
            row.set_spacing({chip_gap, 0});
            if (widgets::button(row, add).clicked_or_activated()) queue.emplace_back(action::OpenAddItemsDialog{sub.sub_id, conn});
            if (widgets::button(row, open).clicked_or_activated()) queue.emplace_back(action::OpenWatchListFile{});
        });
    });
}

}  // namespace opc_ui::items

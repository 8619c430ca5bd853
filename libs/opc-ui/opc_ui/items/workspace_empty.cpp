#include <opc_ui/items/workspace_empty.hpp>

#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_ui::items {
namespace {

using tessel_ui::Rect;
using tessel_ui::Ui;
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
                                std::vector<UiAction>& queue) {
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

#include <opc_ui/node_page/header.hpp>

#include <opc_ui/nodes/node_class.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/bars.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <cmath>
#include <ranges>

namespace opc_ui::node_page {
namespace {

using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

constexpr float pad_left = 10;
constexpr float pad_right = 8;
constexpr float header_button_gap = 4;
constexpr float toolbar_margin = 12;
constexpr float path_from = 80;  // less room than this and the browse path is left out
constexpr float path_size = 11;
constexpr float seg_height = 28;  // the section switch's track, the row's tallest item

std::vector<widgets::seg::Segment<std::uint8_t>> sections(bool method) {
    std::vector<widgets::seg::Segment<std::uint8_t>> out{
        {"Attributes", std::string(icons::panels_top_bottom), {}, {}, attributes_section},
        {"References", std::string(icons::share_2), {}, {}, references_section},
    };
    if (method) out.push_back({"Call", std::string(icons::function_square), {}, {}, call_section});
    return out;
}

widgets::ButtonSpec spec_of(const NodeButton& button) {
    widgets::ButtonSpec spec;
    spec.icon = button.glyph;
    spec.label = button.label;
    spec.icon_only = button.icon_only;
    spec.small = true;
    return spec;
}

// A row's id comes from its label, and two subscriptions may share a name: each row is drawn in an
// id scope of its subscription, or a click on the second of one name would reach neither.
void subscription_menu(Ui& menu, std::span<const items::SubscriptionRow> subscriptions, NodeMenuResult& out) {
    for (const items::SubscriptionRow& sub : subscriptions) {
        const tessel_ui::IdScope scope(static_cast<int>(sub.sub_id.value));
        if (tessel_ui::popup::chosen(widgets::menu_item(menu, icons::list, proto::subscription_title(sub), std::nullopt, false, true, 2)))
            out.chosen_subscription = sub.sub_id;
    }
    widgets::separator(menu);
    if (tessel_ui::popup::chosen(widgets::menu_item(menu, icons::plus, "New subscription\u2026", std::nullopt, false, true, 2)))
        out.new_subscription = true;
}

void press(const NodeButton& button, std::span<const items::SubscriptionRow> subscriptions, NodeMenuResult& out) {
    switch (button.kind) {
    case NodeButtonKind::AddTag: out.add_tag = true; return;
    case NodeButtonKind::CopyNodeId: out.copy_node_id = true; return;
    case NodeButtonKind::History: out.history = true; return;
    case NodeButtonKind::AddToSubscription:
        if (subscriptions.size() == 1) out.chosen_subscription = subscriptions.front().sub_id;
        return;
    }
}

// Right to left, so the last button sits at the right edge.
void toolbar(Ui& end, const NodeHeaderInput& in, NodeMenuResult& out) {
    end.set_spacing({header_button_gap, 0});
    end.add_space(toolbar_margin - pad_right);
    for (const NodeButton& button : std::views::reverse(in.buttons)) {
        const tessel_ui::Response r = widgets::button(end, spec_of(button));
        if (button.kind == NodeButtonKind::AddToSubscription && in.subscriptions.size() > 1) {
            tessel_ui::popup::menu_below(
                end, r, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(end.colours()),
                [&](Ui& menu) { subscription_menu(menu, in.subscriptions, out); }, tessel_ui::Anchor::End);
            continue;
        }
        if (r.clicked_or_activated()) press(button, in.subscriptions, out);
    }
}

float toolbar_width(Ui& ui, std::span<const NodeButton> buttons) {
    float width = toolbar_margin - pad_right;
    for (const NodeButton& button : buttons) width += widgets::button_width(ui, spec_of(button)) + header_button_gap;
    return width;
}

void browse_path(Ui& row, std::string_view path, float room) {
    if (room <= path_from || path.empty()) return;
    const auto galley = widgets::one_line(row.fonts(), path, tessel_ui::FontId::proportional(path_size),
                                          row.colours().text_muted, room);
    const tessel_ui::Response r = row.allocate(galley->size, tessel_ui::Sense::Hover, "node-browse-path");
    if (r.visible) row.painter().galley(r.rect.min, *galley, row.colours().text_muted);
}

}  // namespace

std::vector<items::SubscriptionRow> active_subscriptions(std::span<const items::SubscriptionRow> subscriptions) {
    std::vector<items::SubscriptionRow> out;
    for (const items::SubscriptionRow& sub : subscriptions)
        if (sub.live != 0 && sub.is_events == 0) out.push_back(sub);
    return out;
}

NodeHeaderChoice node_page_header(Ui& ui, const NodeHeaderInput& in) {
    NodeHeaderChoice out{in.section, {}};
    const float tools = toolbar_width(ui, in.buttons);
    views::ruled_strip(ui, node_header_height, pad_left, pad_right, [&](Ui& area) {
        area.add_space(std::floor((area.max_rect().height() - seg_height) / 2));
        area.horizontal([&](Ui& row) {
            const auto segments = sections(in.method);
            widgets::seg::show<std::uint8_t>(row, segments, out.section);
            row.add_space(12);
            browse_path(row, in.browse_path, row.available_width() - tools - 12);
            row.right_to_left([&](Ui& end) { toolbar(end, in, out.menu); });
        });
    });
    return out;
}

namespace {

constexpr std::uint8_t access_history_read = 0x04;

bool history_readable(const NodeButtonFacts& facts) {
    return facts.historizing || (facts.access_level && (*facts.access_level & access_history_read) != 0);
}

std::string subscription_label(std::span<const items::SubscriptionRow> subscriptions) {
    return subscriptions.size() == 1 ? fmt::format("Add to {}", subscriptions.front().name)
                                     : std::string("Add to subscription");
}

}  // namespace

std::vector<NodeButton> node_buttons(const NodeButtonFacts& facts) {
    const bool variable = facts.node_class == nodes::class_variable;
    const bool narrow = facts.available_width < node_menu_narrow_below;
    std::vector<NodeButton> shown;
    if (variable) shown.push_back({NodeButtonKind::AddTag, icons::tag, "Add tag", true});
    shown.push_back({NodeButtonKind::CopyNodeId, icons::copy, "Copy NodeId", narrow});
    if (variable && !facts.subscriptions.empty())
        shown.push_back({NodeButtonKind::AddToSubscription, icons::plus, subscription_label(facts.subscriptions), narrow});
    if (variable && history_readable(facts))
        shown.push_back({NodeButtonKind::History, icons::rotate_ccw_clock, "History", narrow});
    return shown;
}

std::optional<std::string> node_button_hover(const NodeButton& button) {
    if (button.kind == NodeButtonKind::AddTag) return "Add tag…";
    if (button.icon_only) return button.label;
    return std::nullopt;
}

std::vector<action::UiAction> node_menu_actions(const NodeMenuResult& result, const NodeMenuTarget& target) {
    std::vector<action::UiAction> queued;
    if (result.add_tag) queued.emplace_back(action::AddProjectTag{target.node, target.conn, target.label});
    if (result.copy_node_id) queued.emplace_back(action::CopyText{"NodeId (Namespace URI)", target.nsu_text});
    if (result.chosen_subscription)
        queued.emplace_back(
            action::AddNodeToSubscription{*result.chosen_subscription, target.conn, target.ns_text, target.label});
    if (result.new_subscription) queued.emplace_back(action::OpenNewSubscriptionDialog{target.conn, {target.node}});
    if (result.history) queued.emplace_back(action::OpenHistory{target.conn, target.ns_text});
    return queued;
}

}  // namespace opc_ui::node_page

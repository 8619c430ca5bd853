/*
 * Decides which header buttons a node gets and turns the reported clicks into actions.
 * node_buttons works from the node's facts and the available width, and node_button_hover names
 * what an icon-only button hides. node_menu_actions takes a frame's results and the shown node;
 * nothing is kept between calls.
 */
#include <opc_ui/node_page/actions_row.hpp>

#include <opc_ui/nodes/node_class.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace opc_ui::node_page {

namespace {

namespace icons = tessel_ui::icons;

constexpr std::uint8_t access_history_read = 0x04;

// Either source is enough. An access level of 0x05 has the bit and 0x03 does not; one not read yet
// counts as no, so the button can appear once the value arrives.
bool history_readable(const NodeButtonFacts& facts) {
    return facts.historizing || (facts.access_level && (*facts.access_level & access_history_read) != 0);
}

// With a single subscription the label can name the target, since there is nothing to choose.
std::string subscription_label(std::span<const items::SubscriptionRow> subscriptions) {
    return subscriptions.size() == 1 ? fmt::format("Add to {}", subscriptions.front().name)
                                     : std::string("Add to subscription");
}

}  // namespace

// The push order is the drawing order. "Add tag" is icon-only at any width, while the others lose
// their labels only below node_menu_narrow_below; exactly 760 still shows them.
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

// The tests are independent, so one frame may queue several actions. The clipboard gets the URI
// form, while the subscription and history actions carry the index form.
std::vector<UiAction> node_menu_actions(const NodeMenuResult& result, const NodeMenuTarget& target) {
    std::vector<UiAction> queued;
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

// The node page's header buttons: which of "Add tag", "Copy NodeId", "Add to subscription" and
// "History" a node gets, how wide they are drawn, and the actions the page queues for the clicks
// the row reports. Pure; the row only draws these and reports clicks.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/item_rows.hpp>

#include <opc_core/node_id.hpp>
#include <opc_engine/ids.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::node_page {

// Below this available width the row keeps only the buttons' icons.
inline constexpr float node_menu_narrow_below = 760.0F;

enum class NodeButtonKind : std::uint8_t { AddTag, CopyNodeId, AddToSubscription, History };

struct NodeButton {
    NodeButtonKind kind = NodeButtonKind::CopyNodeId;
    std::string_view glyph;
    std::string label;
    bool icon_only = false;
};

struct NodeButtonFacts {
    std::uint8_t node_class = 0;              // 0 Unspecified, 1 Object ... 8 View
    bool historizing = false;
    std::optional<std::uint8_t> access_level; // as read; absent until then
    std::span<const items::SubscriptionRow> subscriptions;  // the connection's, in the page's order
    float available_width = 0;
};

// The shown buttons in drawing order.
std::vector<NodeButton> node_buttons(const NodeButtonFacts& facts);

// The hover text: "Add tag…" for the tag button, the label of any other icon-only button.
std::optional<std::string> node_button_hover(const NodeButton& button);

// What the row reports after a frame.
struct NodeMenuResult {
    bool add_tag = false;
    bool copy_node_id = false;
    std::optional<opc_engine::SubId> chosen_subscription;
    bool new_subscription = false;
    bool history = false;
};

// The node the page shows, in the texts its actions carry.
struct NodeMenuTarget {
    std::string conn;
    opc_core::NodeId node;
    std::string ns_text;   // index form, as the dispatcher parses it back
    std::string nsu_text;  // URI form, what the clipboard receives
    std::string label;     // the node's display name
};

// The actions for a frame's results, in the order of the buttons.
std::vector<UiAction> node_menu_actions(const NodeMenuResult& result, const NodeMenuTarget& target);

}  // namespace opc_ui::node_page

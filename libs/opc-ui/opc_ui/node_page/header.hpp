// The node page's header row: the section switch on the left, the toolbar on the right and, in
// the room left between them, the node's browse path. The toolbar's buttons are worked out apart
// from the drawing: which of "Add tag", "Copy NodeId", "Add to subscription" and "History" a node
// gets, how wide they are drawn, and the actions the page queues for the clicks the row reports.
// The row only draws them and reports what was clicked.
//
// And the row that opens the attributes and the references panes: how many there are, what they
// are, how they were obtained and, when the pane offers one, a button to fetch them again.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/nodes/node_meta.hpp>

#include <opc_core/node_id.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/ui.hpp>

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
    nodes::EngineClass node_class = nodes::EngineClass::Unspecified;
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
std::vector<action::UiAction> node_menu_actions(const NodeMenuResult& result, const NodeMenuTarget& target);

// The sections of the switch at the row's left, and the row's height.
inline constexpr std::uint8_t attributes_section = 0;
inline constexpr std::uint8_t references_section = 1;
inline constexpr std::uint8_t call_section = 2;

inline constexpr float node_header_height = 38;

// The data subscriptions a node can be added to: those the engine holds, without the alarms one.
std::vector<items::SubscriptionRow> active_subscriptions(std::span<const items::SubscriptionRow> subscriptions);

struct NodeHeaderInput {
    std::uint8_t section = attributes_section;  // the one drawn current
    bool method = false;                        // offers the Call section
    std::string_view browse_path;
    std::span<const NodeButton> buttons;  // in drawing order, left to right
    std::span<const items::SubscriptionRow> subscriptions;  // the active ones, for the Add to menu
};

struct NodeHeaderChoice {
    std::uint8_t section = attributes_section;  // as clicked, else as given
    NodeMenuResult menu;
};

NodeHeaderChoice node_page_header(tessel_ui::Ui& ui, const NodeHeaderInput& in);

// The header's one button; `clicked` is set when the user pressed it this frame.
struct CountAction {
    std::string_view label;
    bool* clicked = nullptr;
};

// "one Read, 12 ReadValueIds · 3.25 ms"; without a duration the text ends after "ReadValueIds".
std::string read_subtitle(std::uint64_t read_value_ids, std::optional<double> duration_ms);

// A 32 px row under a hairline: count and title, subtitle, then the action at the right end.
// Recorded as "count-header"; the button under its label.
void count_header(tessel_ui::Ui& ui, std::uint64_t count, std::string_view title, std::string_view subtitle,
                  std::optional<CountAction> action);

}  // namespace opc_ui::node_page

// The node page's header row: the section switch on the left, the toolbar on the right and, in
// the room left between them, the node's browse path. It only draws and reports what was clicked.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/node_page/actions_row.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace opc_ui::node_page {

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

}  // namespace opc_ui::node_page

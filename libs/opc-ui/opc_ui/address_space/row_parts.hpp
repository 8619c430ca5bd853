// What the address-space tree and its search results share: what the rows read from the panel,
// a node's page, its icon and the drawing of one row with its menu.
//
// The rows of the address-space tree: each node with its icon, label, browse name and note, its
// expander while it can expand, selected while its page is the active view. A click expands or
// collapses a node that can expand and opens the page of any other.
//
// The rows of the address-space search: each browsed node that matches, with its browse name and
// the name of its parent, the query marked in its label and its browse path as the tooltip. A
// click opens the node's page.
//
// The panel's scrolling list of rows of one height: only the rows in view are drawn, whatever the
// length of the list, and the area is as tall as its rows up to a limit.
//
// The context menu of a row of the tree and of the search results: open the node's page, call it,
// subscribe to it, make a project tag of it, open its history, and copy its NodeId in each
// notation. The entries are data, built from the connection's row and what the browse cache knows
// of the node; drawing them only appends the chosen entry's action.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/subscriptions/menu.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::address_space {

// What the rows of both lists read, and where they put what the user asks for.
struct RowContext {
    const live::ConnSnapshot& row;
    const BrowseTree& expanded;
    bool show_properties = false;  // Variables may expand to their properties
    const state::ViewKey* active = nullptr;  // the plug-in's active view; null for none
    std::vector<action::UiAction>& actions;
};

// The node's page: the connection and the node's NodeId text ("ns=2;s=Pump", "i=85").
state::ViewKey node_view_key(std::string_view conn, const opc_core::NodeId& node);

// The icon by node class; a folder for an Object of type "FolderType"; a plain object without facts.
std::string_view node_icon(const NodeSummary* browsed);

// The facts the row's node index holds of `node`; null for none.
const NodeSummary* browsed_node(const live::ConnSnapshot& row, const opc_core::NodeId& node);

// Draws the row, selected while `node`'s page is the active view, with the node menu on a
// secondary click; returns the row's interaction. The row's id is "space:" and the node's NodeId
// text, with "#" and `place` after it for any but a node's first line (`TreeRow::place`), so that
// each line of a node shown twice answers on its own.
tessel_ui::chrome::tree::TreeRowResponse show_node_row(tessel_ui::Ui& ui, const RowContext& ctx,
                                                       const opc_core::NodeId& node, const NodeSummary* browsed,
                                                       tessel_ui::chrome::tree::TreeRow& row, std::uint32_t place = 1);

// What one tree line shows, before it is drawn.
struct TreeFace {
    std::string_view icon;
    std::string label;
    std::optional<std::string> alternative;  // the browse name, when it differs from the label
    std::optional<std::string> note;         // "loading", or the type definition's name
    tessel_ui::chrome::tree::Expander expander = tessel_ui::chrome::tree::Expander::Leaf;
};

// The face of `node`; `browsed` null when the node index has no facts of it.
TreeFace tree_face(const opc_core::NodeId& node, const NodeSummary* browsed, bool expanded, bool show_properties);

// Draws the given lines of the flattened tree.
void tree_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const TreeRow> rows);

// What one result line shows besides its icon and label.
struct HitFace {
    std::optional<std::string> alternative;  // the browse name, when it differs from the label
    std::optional<std::string> parent;       // the next-to-last segment's name of the browse path
    std::optional<std::string> path;         // the browse path's text, for the tooltip
};
HitFace hit_face(const NodeSummary& browsed);

// Draws the given hits; a node that left the node index is skipped. `query` is marked in the labels.
void search_rows(tessel_ui::Ui& ui, const RowContext& ctx, std::span<const opc_core::NodeId> hits,
                 std::string_view query);

// The rows [first, end) that overlap the span from `from` to `to` below the list's top.
struct RowRange {
    std::size_t first = 0;
    std::size_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};
RowRange rows_in_view(float pitch, std::size_t count, float from, float to);

// A scroll area named `id` over the available width, min(count x pitch, max_height) high, the pitch
// being `row_height` + `gap`; `rows` draws the rows in view one under the other, `gap` apart, into a
// ui whose top is the first one's.
void row_list(tessel_ui::Ui& ui, const char* id, float row_height, float gap, std::size_t count, float max_height,
              const std::function<void(tessel_ui::Ui&, RowRange)>& rows);

// --- The row's context menu

// The node's label, else (nothing cached about it) its NodeId text ("ns=2;s=Pump", "i=85").
std::string node_menu_caption(const opc_core::NodeId& node, const NodeSummary* browsed);

// The entries below the caption in menu order; the first copy entry carries the separator. A node
// the cache knows nothing of gets "Open" and the copy entries only: there is no node class to go by.
std::vector<subscriptions::MenuEntry> node_menu_entries(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                                   const NodeSummary* browsed);

// The menu of a node's row; a clicked entry's action goes to `actions`.
void node_menu(tessel_ui::Ui& ui, const live::ConnSnapshot& row, const opc_core::NodeId& node,
               const NodeSummary* browsed, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::address_space

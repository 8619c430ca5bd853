// The browse panel's expanded nodes, and the two lists of the address-space panel as data: the
// expanded part of a connection's tree laid out line by line from the Objects folder, and the
// browsed nodes that match a search, sorted. Both lists are pure functions of the connection's node
// index; the panel keeps their last results and builds them again only when what they were built
// from moved (a large tree off the window's thread).
#pragma once

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/thread.hpp>

#include <tessel_ui/memory.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::address_space {

// The nodes shown expanded in the browse panel, per connection id.
using BrowseTree = std::set<std::pair<std::string, opc_core::NodeId>, std::less<>>;

// Collapses an expanded node, expands any other; true when it is now expanded.
bool toggle_browse_node(BrowseTree& tree, std::string_view conn, const opc_core::NodeId& node);

// The expanded nodes of one connection, in the tree's order.
std::vector<opc_core::NodeId> browse_nodes_of(const BrowseTree& tree, std::string_view conn);

// One line of the flattened tree. `node` points into the node index the rows were made from (or at
// `objects_folder()`), so the rows live as long as that index. `place` tells the lines of a
// node that shows more than once apart: 1 for its first line from the top, 2 for the next, and so on.
struct TreeRow {
    const opc_core::NodeId* node = nullptr;
    std::uint32_t depth = 0;  // 0 for the Objects folder
    std::uint32_t place = 1;
};

// A reference back to a node on the path from the Objects folder is not followed, so a looped
// address space ends; a node reached by two parents shows under both. The depth and the number of
// lines are bounded as well, so that no address space can make the window hang.
inline constexpr std::uint32_t deepest_tree_row = 64;
inline constexpr std::size_t most_tree_rows = 1'000'000;

// The pre-order of the expanded part of the tree, children in the index's order: a node's
// children follow it when (conn, node) is expanded and the index holds the node. A null index
// gives the Objects folder alone.
std::vector<TreeRow> flatten_tree(const NodeIndex* index, const BrowseTree& expanded,
                                  std::string_view conn);
// The same with the expanded nodes of the one connection given as a list.
std::vector<TreeRow> flatten_tree(const NodeIndex* index, std::span<const opc_core::NodeId> expanded);

// One change of an expanded set: `node` of connection `conn` was expanded or collapsed.
struct TreeToggle {
    std::string conn;
    opc_core::NodeId node;
};

// The rows of `flatten_tree` once `node` of `conn` has been expanded or collapsed, made from the rows
// before the change: the node's lines below each of its rows are added or dropped, and nothing else
// is walked again; the lines of the nodes added or dropped are given their places anew.
std::vector<TreeRow> toggled_rows(const std::vector<TreeRow>& rows, const NodeIndex& index,
                                  const BrowseTree& expanded, std::string_view conn,
                                  const opc_core::NodeId& node);

// A flattening made off the window's thread, with the index its rows point into and the count of
// the expanded set's changes it was made at. A job that ended without one gives a null index.
struct Flattening {
    SharedNodeIndex index;
    std::uint64_t tree_changes = 0;
    std::vector<TreeRow> rows;
};

// How the memo flattens a large tree off the window's thread: the thread starter, the call that
// asks the window for a frame once the rows are in, and the bound under which an index is still
// flattened at once (both its nodes and the kept lines under it: the indexer's own bound). The
// starter runs the flattenings on "opc-tree-rows" threads, and lets a large index the memo no
// longer needs go on "opc-index-free" ones.
inline constexpr std::string_view tree_rows_thread = "opc-tree-rows";
inline constexpr std::string_view index_release_thread = "opc-index-free";
struct TreeJobs {
    hvx_core::DetachedSpawn start = hvx_core::spawn_detached;
    std::function<void()> wake;
    std::size_t inline_below = small_index_nodes;
};

// The last flattening and what it was made from; the panel keeps it between frames.
struct TreeMemo {
    std::string conn;
    SharedNodeIndex index;  // keeps the rows' NodeIds alive
    std::uint64_t tree_changes = 0;
    bool built = false;
    std::vector<TreeRow> rows;
    TreeJobs jobs;
    std::optional<hvx_core::Receiver<Flattening>> pending;  // the one flattening under way
};

// The memo's rows, brought to the connection, its index and its expanded set (`tree_changes`
// counts the set's changes). When the set moved by one change and `last_toggle` names it, the kept
// rows are changed in place of a new flattening. Another connection, a first build, a null index
// and a small tree are flattened at once. A large tree's new index is flattened by one job at a
// time while the kept rows, over their own index, show and follow the expanded set; its rows are
// taken in when they were made from the set as it stands, and a job is started again for the
// newest index while the rows lag behind it. A job that could not start or ended without rows is
// made up for by a flattening at once.
const std::vector<TreeRow>& tree_rows_of(TreeMemo& memo, const live::ConnSnapshot& row,
                                         const BrowseTree& expanded, std::uint64_t tree_changes,
                                         const TreeToggle* last_toggle = nullptr);

// The search's result list holds at most this many nodes.
inline constexpr std::size_t shown_hits = 300;

// The matches of one query over one state of a connection's node index, in display order.
struct SearchHits {
    std::string conn;
    std::uint64_t change_counter = 0;  // the index's generation
    std::size_t namespace_count = 0;
    std::string query;  // the stored search text, untrimmed
    std::vector<opc_core::NodeId> nodes;
};

// Whether `query` (trimmed, lower case, not empty) is in the lower-cased browse name, label,
// NodeId text or namespace-URI NodeId text of the node.
bool node_matches(std::span<const std::string> namespaces, const opc_core::NodeId& id,
                  const NodeSummary& node, std::string_view query);

// Every matching node of the row's index, sorted by browse path text, label, NodeId text and then
// the index's order. `text` is the search field's text as stored.
SearchHits search_hits(const live::ConnSnapshot& row, std::string_view text);

// The hits kept in the toolkit's memory under "space-search" and the connection id, built again
// when the connection, the index's generation, the namespace count or the text differ.
std::shared_ptr<const SearchHits> remembered_hits(tessel_ui::Memory& memory, const live::ConnSnapshot& row,
                                                  std::string_view text);

// The search's query: the text trimmed and lower-cased; empty for blank text (the tree shows).
std::string search_query(std::string_view text);

}  // namespace opc_ui::address_space

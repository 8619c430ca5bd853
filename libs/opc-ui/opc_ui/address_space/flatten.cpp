/*
 * Turns the index of browsed nodes and the set of expanded ones into the flat list of lines the
 * tree draws, and finds the nodes that match a search. flatten_tree builds the list from the
 * Objects folder; toggled_rows derives it from the previous list after one node was toggled. Both
 * walk with append_below, which bounds depth and row count. Rows hold pointers to nodes, mostly
 * the index's own, so a list must not outlive its index. Search results are copies, and
 * remembered_hits keeps the last ones per connection in the UI's memory.
 */
#include <opc_ui/address_space/flatten.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <variant>

namespace opc_ui::address_space {

namespace {

// Folds only the text, so the query must already be lower-cased, as search_query returns it. An
// empty query would match everything; search_hits leaves before that.
bool contains(const std::string& text, std::string_view query) {
    return hvx_core::unicode::lower(text).find(query) != std::string::npos;
}

std::size_t bytes_hash(const void* data, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
}

// Hashes the node behind the pointer, not the address. Together with SameNodeId this lets equal
// ids stored in different places find the same entry.
struct NodeIdHash {
    std::size_t operator()(const opc_core::NodeId* node) const {
        const std::size_t id = std::visit(
            hvx_core::overloaded{
                [](std::uint32_t n) { return std::hash<std::uint32_t>{}(n); },
                [](const std::string& text) { return std::hash<std::string_view>{}(text); },
                [](const opc_core::Guid& g) {
                    return bytes_hash(g.data4.data(), g.data4.size()) ^ (std::size_t(g.data1) << 1) ^
                           (std::size_t(g.data2) << 7) ^ (std::size_t(g.data3) << 13);
                },
                [](const opc_core::ByteString& bytes) { return bytes_hash(bytes.data(), bytes.size()); },
            },
            node->identifier);
        // Mixes in the namespace so that the same identifier in namespaces 1 and 2 hashes
        // differently; the multiplication spreads the small index over the high bits.
        return id ^ (std::size_t(node->namespace_index) * 0x9e3779b97f4a7c15ull);
    }
};

struct SameNodeId {
    bool operator()(const opc_core::NodeId* a, const opc_core::NodeId* b) const { return *a == *b; }
};

// The order of a hit: path, label, id text, then the place in the walk over the index, which
// settles ties because std::sort does not keep equal elements in order. `label` and `node` borrow
// from the index, so keys live no longer than the search.
struct SortKey {
    std::string path;
    std::string_view label;
    std::string node_text;
    std::size_t walk = 0;
    const opc_core::NodeId* node = nullptr;
};

}  // namespace

namespace {

bool on_path(const std::vector<const opc_core::NodeId*>& path, const opc_core::NodeId& node) {
    return std::any_of(path.begin(), path.end(), [&](const opc_core::NodeId* p) { return *p == node; });
}

// Appends, in pre-order, the lines below `top` (already in `rows`, with `path` its ancestors and
// itself) whose children `children_of` gives (null: the line shows none, collapsed or not in the
// index): a child already on the path is not followed.
template <typename Children>
void append_below(std::vector<TreeRow>& rows, const TreeRow& top, const std::vector<opc_core::NodeId>* top_children,
                  std::vector<const opc_core::NodeId*>& path, const Children& children_of) {
    // Keeps the children found when the line was pushed, so they are not looked up again when it
    // is popped.
    struct Pending {
        TreeRow row;
        const std::vector<opc_core::NodeId>* children;
    };
    std::vector<Pending> stack;
    const auto push_children = [&](const TreeRow& parent, const std::vector<opc_core::NodeId>& children) {
        // A parent at the deepest level still has its line, but its children are left out even
        // when it is expanded.
        if (parent.depth + 1 > deepest_tree_row) return;
        // Pushed last to first so that the first child is popped first. With children A and B, A
        // comes off the stack, its own children go on above B, and the lines come out in
        // pre-order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            // Only an expanded node can be on the path (every line above it is expanded), so a
            // collapsed child is never looked for there.
            const std::vector<opc_core::NodeId>* grandchildren = children_of(*child);
            // Ends reference loops: if A holds B and B holds A, the A under B gets no line. The
            // path must end with the parent at this point.
            if (grandchildren && on_path(path, *child)) continue;
            stack.push_back({{&*child, parent.depth + 1}, grandchildren});
        }
    };
    if (top_children) push_children(top, *top_children);
    while (!stack.empty() && rows.size() < most_tree_rows) {
        // A copy, because pushing the children below can reallocate the stack.
        const Pending next = stack.back();
        stack.pop_back();
        rows.push_back(next.row);
        // Cuts the path back to the line's ancestors: a line at depth 3 keeps entries 0 to 2 and
        // becomes entry 3.
        path.resize(next.row.depth);
        path.push_back(next.row.node);
        if (next.children) push_children(next.row, *next.children);
    }
}

// The lines counted so far per node, by which a line's place is given.
using LineCounts = std::unordered_map<const opc_core::NodeId*, std::uint32_t, NodeIdHash, SameNodeId>;

bool is_expanded(const BrowseTree& expanded, std::string_view conn, const opc_core::NodeId& node) {
    return expanded.contains(std::pair{std::string(conn), node});
}

}  // namespace

namespace {

// The children of each expanded node the index holds, found by hash: the flattening asks this of
// every line, and most lines are not expanded.
using OpenNodes =
    std::unordered_map<const opc_core::NodeId*, const std::vector<opc_core::NodeId>*, NodeIdHash, SameNodeId>;

void open_node(OpenNodes& open, const NodeIndex& index, const opc_core::NodeId& node) {
    // Stores pointers to the index's own key and children, not to the argument. An expanded node
    // the index does not hold is skipped and so appears like a collapsed one.
    if (const auto found = index.nodes.find(node); found != index.nodes.end())
        open.emplace(&found->first, &found->second.children);
}

std::vector<TreeRow> flatten_open(const OpenNodes& open) {
    const auto children_of = [&](const opc_core::NodeId& node) -> const std::vector<opc_core::NodeId>* {
        const auto found = open.find(&node);
        return found == open.end() ? nullptr : found->second;
    };
    // The Objects folder is the first line even without an index; its children follow only if it
    // is itself expanded.
    const TreeRow top{&objects_folder(), 0};
    std::vector<TreeRow> rows{top};
    std::vector<const opc_core::NodeId*> path{top.node};
    append_below(rows, top, children_of(*top.node), path, children_of);
    LineCounts counts;
    for (TreeRow& row : rows) row.place = ++counts[row.node];
    return rows;
}

}  // namespace

std::vector<TreeRow> flatten_tree(const NodeIndex* index, const BrowseTree& expanded,
                                  std::string_view conn) {
    OpenNodes open;
    if (index)
        for (const auto& [id, node] : expanded)
            if (id == conn) open_node(open, *index, node);
    return flatten_open(open);
}

std::vector<TreeRow> flatten_tree(const NodeIndex* index, std::span<const opc_core::NodeId> expanded) {
    OpenNodes open;
    if (index)
        for (const opc_core::NodeId& node : expanded) open_node(open, *index, node);
    return flatten_open(open);
}

// `expanded` must already include the toggle, while `rows` is the list from before it.
std::vector<TreeRow> toggled_rows(const std::vector<TreeRow>& rows, const NodeIndex& index,
                                  const BrowseTree& expanded, std::string_view conn,
                                  const opc_core::NodeId& node) {
    // Below the toggled node only: its own expanded descendants are few next to the whole tree.
    const auto children_of = [&](const opc_core::NodeId& child) -> const std::vector<opc_core::NodeId>* {
        if (!is_expanded(expanded, conn, child)) return nullptr;
        const auto found = index.nodes.find(child);
        return found == index.nodes.end() ? nullptr : &found->second.children;
    };
    // Null when the node is now collapsed or not in the index; then its old lines are dropped and
    // none are added.
    const std::vector<opc_core::NodeId>* children = children_of(node);
    std::vector<TreeRow> out;
    out.reserve(rows.size());
    std::vector<const opc_core::NodeId*> path;
    // Only the nodes of the lines that go or come change places; the others keep theirs.
    LineCounts moved;
    for (std::size_t i = 0; i < rows.size() && out.size() < most_tree_rows; ++i) {
        const TreeRow& row = rows[i];
        out.push_back(row);
        path.resize(row.depth);
        path.push_back(row.node);
        // The loop goes on after a match, since a node reached by several references has several
        // lines and each must open or close.
        if (!(*row.node == node)) continue;
        // The lines that were below this one go: collapsed, they stay gone; expanded, they are made anew.
        for (; i + 1 < rows.size() && rows[i + 1].depth > row.depth; ++i) moved.emplace(rows[i + 1].node, 0);
        const std::size_t added = out.size();
        if (children) append_below(out, row, children, path, children_of);
        // The new lines have no place yet; recording their nodes here gets them numbered in the
        // last pass.
        for (std::size_t k = added; k < out.size(); ++k) moved.emplace(out[k].node, 0);
    }
    // No line came or went, so the places copied from the old rows still hold.
    if (moved.empty()) return out;
    // Runs over the whole list because a moved node can have lines elsewhere too. If the first of
    // its two lines was collapsed away, the other goes from place 2 to 1.
    for (TreeRow& row : out)
        if (const auto found = moved.find(row.node); found != moved.end()) row.place = ++found->second;
    return out;
}

std::string search_query(std::string_view text) { return hvx_core::unicode::lower(hvx_core::unicode::trim(text)); }

// Tries the names first, then the id's text, and only then the form with the namespace URI. An id
// with no such form simply does not match there.
bool node_matches(std::span<const std::string> namespaces, const opc_core::NodeId& id,
                  const NodeSummary& node, std::string_view query) {
    if (contains(node.browse_name, query) || contains(node.label, query)) return true;
    if (contains(opc_core::nodeid::text::node_id_text(id), query)) return true;
    const std::optional<std::string> uri_form = opc_core::nodeid::text::namespace_uri_text(namespaces, id);
    return uri_form && contains(*uri_form, query);
}

SearchHits search_hits(const live::ConnSnapshot& row, std::string_view text) {
    SearchHits hits;
    hits.conn = row.id;
    // These fields are the key remembered_hits compares, so they are set before the early return
    // and an empty result can be reused too. The query is kept as typed, not folded.
    hits.change_counter = row.node_index ? row.node_index->generation : 0;
    hits.namespace_count = live::namespaces_of(row).size();
    hits.query = std::string(text);
    const std::string query = search_query(text);
    if (!row.node_index || query.empty()) return hits;
    const std::span<const std::string> namespaces = live::namespaces_of(row);
    std::vector<SortKey> keys;
    for (const auto& [id, node] : row.node_index->nodes) {
        if (!node_matches(namespaces, id, node, query)) continue;
        // A node without a path sorts under the empty string, ahead of those with one. The key
        // count before the push serves as the walk number.
        keys.push_back({node.path ? browse_path_text(*node.path) : std::string(), node.label,
                        opc_core::nodeid::text::node_id_text(id), keys.size(), &id});
    }
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        return std::tie(a.path, a.label, a.node_text, a.walk) < std::tie(b.path, b.label, b.node_text, b.walk);
    });
    hits.nodes.reserve(keys.size());
    // Copies the ids, so the hits stay valid after the index they came from is gone.
    for (const SortKey& key : keys) hits.nodes.push_back(*key.node);
    return hits;
}

std::shared_ptr<const SearchHits> remembered_hits(tessel_ui::Memory& memory, const live::ConnSnapshot& row,
                                                  std::string_view text) {
    const tessel_ui::Id id = tessel_ui::Id::global("space-search").with(row.id);
    using Shared = std::shared_ptr<const SearchHits>;
    if (const Shared* kept = memory.get<Shared>(id); kept && *kept) {
        const SearchHits& hits = **kept;
        // Uses 0 for a missing index, as search_hits does, or such results would never compare
        // equal.
        const std::uint64_t generation = row.node_index ? row.node_index->generation : 0;
        // The namespace count belongs to the key because ids are also matched by their URI form,
        // which depends on the namespace table.
        if (hits.conn == row.id && hits.change_counter == generation &&
            hits.namespace_count == live::namespaces_of(row).size() && hits.query == text)
            return *kept;
    }
    Shared built = std::make_shared<const SearchHits>(search_hits(row, text));
    // Replaces the connection's earlier result under the same id; a caller still holding the old
    // pointer keeps that one alive.
    memory.put(id, built);
    return built;
}

bool toggle_browse_node(BrowseTree& tree, std::string_view conn, const opc_core::NodeId& node) {
    auto entry = std::pair(std::string(conn), node);
    // Erasing first tells the two cases apart; the entry is moved into the set only if it was
    // absent.
    if (tree.erase(entry)) return false;
    tree.insert(std::move(entry));
    return true;
}

std::vector<opc_core::NodeId> browse_nodes_of(const BrowseTree& tree, std::string_view conn) {
    std::vector<opc_core::NodeId> nodes;
    // The set sorts by connection and then node, so the nodes come out in ascending order without
    // duplicates.
    for (const auto& [id, node] : tree)
        if (id == conn) nodes.push_back(node);
    return nodes;
}

}  // namespace opc_ui::address_space

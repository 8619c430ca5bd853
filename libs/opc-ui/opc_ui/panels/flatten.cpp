/*
 * Turns the node index of a connection into the rows a panel shows, either as the expanded tree or
 * as sorted search hits. Both results are kept between frames and rebuilt only when the
 * connection, its index or the user's input changes. Tree rows point into the index, whereas
 * search hits hold copies of the node ids.
 */
#include <opc_ui/panels/flatten.hpp>

#include <opc_ui/live/namespaces.hpp>
#include <opc_ui/live/tag_proposal.hpp>

#include <opc_core/nodeid/browse_path.hpp>
#include <opc_core/nodeid/text.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace opc_ui::panels {

namespace {

// Only `text` is lowered here; `query` must already have gone through search_query.
bool contains(const std::string& text, std::string_view query) {
    return hvx_core::unicode::lower(text).find(query) != std::string::npos;
}

// `label` and `node` refer into the node index, so keys must not outlive it.
struct SortKey {
    std::string path;
    std::string_view label;
    std::string node_text;
    std::size_t walk = 0;
    const opc_core::NodeId* node = nullptr;
};

}  // namespace

// The static node gives the root row a pointer that stays valid without any index.
const opc_core::NodeId& objects_folder() {
    static const opc_core::NodeId node{0, std::uint32_t{85}};
    return node;
}

// Walks depth first with an explicit stack. The rows point into `index`, which must outlive them;
// without an index only the Objects row comes out.
std::vector<TreeRow> flatten_tree(const live::NodeIndex* index, const action::BrowseTree& expanded,
                                  std::string_view conn) {
    const std::vector<opc_core::NodeId> open = action::browse_nodes_of(expanded, conn);  // sorted
    const auto is_open = [&](const opc_core::NodeId& node) { return std::binary_search(open.begin(), open.end(), node); };
    std::vector<TreeRow> rows;
    std::vector<TreeRow> stack{{&objects_folder(), 0}};
    std::vector<const opc_core::NodeId*> path;  // the popped row's ancestors, then the row itself
    while (!stack.empty() && rows.size() < most_tree_rows) {
        const TreeRow row = stack.back();
        stack.pop_back();
        rows.push_back(row);
        // Cuts the path back to the row's ancestors. After Objects, A and A1 at depths 0, 1 and 2,
        // popping B at depth 1 leaves just Objects, and B is then added.
        path.resize(row.depth);
        path.push_back(row.node);
        if (!index || row.depth + 1 > deepest_tree_row || !is_open(*row.node)) continue;
        const auto found = index->nodes.find(*row.node);
        if (found == index->nodes.end()) continue;
        const std::vector<opc_core::NodeId>& children = found->second.children;
        // Pushed in reverse, so that the first child is popped first and the rows keep the index's
        // order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            // References can form loops, so a child that is its own ancestor is left out: with A >
            // B > A the second A gets no row. A node under two different parents still shows under
            // both.
            const bool on_path = std::any_of(path.begin(), path.end(), [&](const opc_core::NodeId* p) { return *p == *child; });
            if (!on_path) stack.push_back({&*child, row.depth + 1});
        }
    }
    return rows;
}

const std::vector<TreeRow>& tree_rows_of(TreeMemo& memo, const live::ConnSnapshot& row,
                                         const action::BrowseTree& expanded, std::uint64_t tree_changes) {
    // The memo holds the index itself, which keeps the nodes its rows point to alive and lets a
    // replaced index be noticed by pointer. Changes to `expanded` are seen only through
    // `tree_changes`.
    if (!memo.built || memo.conn != row.id || memo.index != row.node_index || memo.tree_changes != tree_changes) {
        memo.rows = flatten_tree(row.node_index.get(), expanded, row.id);
        memo.conn = row.id;
        memo.index = row.node_index;
        memo.tree_changes = tree_changes;
        memo.built = true;
    }
    return memo.rows;
}

std::string browse_path_text(std::span<const live::PathStep> path) {
    std::vector<opc_core::QualifiedName> segments;
    segments.reserve(path.size());
    for (const live::PathStep& step : path) segments.push_back({step.namespace_index, step.name});
    std::string out;
    opc_core::nodeid::text::write_browse_path(segments, out);
    return out;
}

std::string search_query(std::string_view text) { return hvx_core::unicode::lower(hvx_core::unicode::trim(text)); }

// The query may match the browse name, the label or either text form of the id; the cheaper name
// checks come first.
bool node_matches(std::span<const std::string> namespaces, const opc_core::NodeId& id,
                  const live::NodeSummary& node, std::string_view query) {
    if (contains(node.browse_name, query) || contains(node.label, query)) return true;
    if (contains(opc_core::nodeid::text::node_id_text(id), query)) return true;
    const std::optional<std::string> uri_form = node_id_nsu_text(namespaces, id);
    return uri_form && contains(*uri_form, query);
}

SearchHits search_hits(const live::ConnSnapshot& row, std::string_view text) {
    SearchHits hits;
    hits.conn = row.id;
    hits.change_counter = row.node_index ? row.node_index->generation : 0;
    hits.namespace_count = live::namespaces_of(row).size();
    hits.query = std::string(text);
    const std::string query = search_query(text);
    // An empty query would match every node, so it ends here with no hits; the fields used to
    // recognise the result are already filled in.
    if (!row.node_index || query.empty()) return hits;
    const std::span<const std::string> namespaces = live::namespaces_of(row);
    std::vector<SortKey> keys;
    for (const auto& [id, node] : row.node_index->nodes) {
        if (!node_matches(namespaces, id, node, query)) continue;
        // `keys.size()` is the node's place among the matches so far. As the last sort field it
        // settles ties, which std::sort alone would leave in no fixed order.
        keys.push_back({node.path ? browse_path_text(*node.path) : std::string(), node.label,
                        opc_core::nodeid::text::node_id_text(id), keys.size(), &id});
    }
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        return std::tie(a.path, a.label, a.node_text, a.walk) < std::tie(b.path, b.label, b.node_text, b.walk);
    });
    hits.nodes.reserve(keys.size());
    for (const SortKey& key : keys) hits.nodes.push_back(*key.node);
    return hits;
}

std::shared_ptr<const SearchHits> remembered_hits(tessel_ui::Memory& memory, const live::ConnSnapshot& row,
                                                  std::string_view text) {
    const tessel_ui::Id id = tessel_ui::Id::global("space-search").with(row.id);
    using Shared = std::shared_ptr<const SearchHits>;
    if (const Shared* kept = memory.get<Shared>(id); kept && *kept) {
        const SearchHits& hits = **kept;
        const std::uint64_t generation = row.node_index ? row.node_index->generation : 0;
        // The text is compared as typed, so "Pump" and "pump" are searched separately though they
        // find the same nodes. The namespace count matters because the URI form of an id depends
        // on the namespaces.
        if (hits.conn == row.id && hits.change_counter == generation &&
            hits.namespace_count == live::namespaces_of(row).size() && hits.query == text)
            return *kept;
    }
    Shared built = std::make_shared<const SearchHits>(search_hits(row, text));
    memory.put(id, built);
    return built;
}

}  // namespace opc_ui::panels

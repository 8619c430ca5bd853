/*
 * Answers the write editor's questions about one node from the operations' state, a connection's
 * write history and the node's record. `editor_state` is the one function here that changes that
 * state, by adding and filling an entry on first use; the others only read what they are given.
 * Nothing here starts a read or a write: a node without facts is merely reported as pending or not
 * known.
 */
#include <opc_ui/value_entry/write_lookups.hpp>

#include <opc_ui/value_entry/entry.hpp>

#include <opc_core/nodeid/browse_path.hpp>
#include <opc_core/nodeid/text.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::views {

std::string node_label(const ValueRecord& record) {
    // An empty path, or a last step without a name, falls back to the display name.
    if (!record.browse_path.empty() && record.browse_path.back().name) return *record.browse_path.back().name;
    return record.display_name;
}

}  // namespace opc_ui::views

namespace opc_ui::value_entry {

MetaLookup write_meta_lookup(const operations::OperationState& ops, const operations::NodeKey& key) {
    using Facts = operations::WriteTargetFacts;
    // An entry here wins over the queue, so a node that is queued again still shows the facts or
    // the error it has. An entry that is neither complete nor failed counts as pending.
    if (const auto found = ops.write_targets.find(key); found != ops.write_targets.end()) {
        return std::visit(hvx_core::overloaded{
                              [](const Facts::Complete& c) -> MetaLookup { return WriteMeta{c.range, c.facts}; },
                              [](const Facts::Failed& f) -> MetaLookup { return f.text; },
                              [](const auto&) -> MetaLookup { return MetaPending{}; },
                          },
                          found->second.state);
    }
    if (std::ranges::find(ops.write_target_requests, key) != ops.write_target_requests.end()) return MetaPending{};
    return MetaNotKnown{};
}

operations::WriteEditorState& editor_state(operations::OperationState& ops, const operations::NodeKey& key, const opc_core::Value& current) {
    // The lookup inserts an empty entry for a new key. The flag, not the text, marks the first
    // use, so a text the user has emptied is not filled again when the value changes.
    operations::WriteEditorState& state = ops.write_editors[key];
    if (!state.initialized) {
        state.value_text = value_entry::editor_text(current);
        state.initialized = true;
    }
    return state;
}

std::vector<const operations::WriteRecord*> recent_writes(std::span<const operations::WriteRecord> history, const opc_core::NodeId& node,
                                                   std::size_t n) {
    std::vector<const operations::WriteRecord*> out;
    // Walks back from the newest write and stops at `n` matches: for writes to A, B, A, A and `n`
    // = 2, asking for A gives the fourth and then the third. The pointers point into `history`, so
    // they hold only as long as its records stay in place.
    for (auto it = history.rbegin(); it != history.rend() && out.size() < n; ++it)
        if (it->node == node) out.push_back(&*it);
    return out;
}

NodeTexts node_texts(const views::ValueRecord& record, std::span<const std::string> namespaces) {
    NodeTexts texts;
    texts.index_form = opc_core::nodeid::text::node_id_text(record.node);
    texts.uri_form = opc_core::nodeid::text::namespace_uri_text(namespaces, record.node).value_or(texts.index_form);
    opc_core::nodeid::text::write_browse_path(record.browse_path, texts.browse_path);
    return texts;
}

std::string widget_id(std::string_view text, std::string_view connection, std::uint64_t number) {
    return fmt::format("{}/{}/{}", text, connection, number);
}

std::string widget_id(std::string_view text, std::string_view connection, const opc_core::NodeId& node) {
    return fmt::format("{}/{}/{}", text, connection, opc_core::nodeid::text::node_id_text(node));
}

}  // namespace opc_ui::value_entry

// What the write editor looks up in the operations' state for one node: its write facts, its
// editor texts, the writes made to it, its NodeId texts and the ids of its widgets.
#pragma once

#include <opc_ui/operations/state.hpp>
#include <opc_ui/views/value_record.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::value_entry {

// The node's write facts, read once per node.
struct WriteMeta {
    std::optional<value_entry::EngineeringRange> eu_range;
    operations::NodeFacts facts;
    friend bool operator==(const WriteMeta&, const WriteMeta&) = default;
};
struct MetaNotKnown {
    friend bool operator==(const MetaNotKnown&, const MetaNotKnown&) = default;
};
struct MetaPending {
    friend bool operator==(const MetaPending&, const MetaPending&) = default;
};
// Not asked for yet, being read, read, or why the read failed.
using MetaLookup = std::variant<MetaNotKnown, MetaPending, WriteMeta, std::string>;

// The facts first (complete, failed, or still being read), then the queue of nodes to read.
MetaLookup write_meta_lookup(const operations::OperationState& ops, const operations::NodeKey& key);

// The node's editor texts, made on first use; the first use sets the value text to the current
// value's editable text.
operations::WriteEditorState& editor_state(operations::OperationState& ops, const operations::NodeKey& key, const opc_core::Value& current);

// The newest `n` writes of `node` in a connection's history (oldest first), newest first.
std::vector<const operations::WriteRecord*> recent_writes(std::span<const operations::WriteRecord> history, const opc_core::NodeId& node,
                                                   std::size_t n);

struct NodeTexts {
    std::string index_form;  // "ns=2;s=Pump.Speed"; no "ns=0;" for namespace 0
    std::string uri_form;    // "nsu=urn:plant;s=Pump.Speed", the index form when the URI is not known
    std::string browse_path;
};
NodeTexts node_texts(const views::ValueRecord& record, std::span<const std::string> namespaces);

// The id text of a widget of one connection: its name, the connection and a number or a node.
std::string widget_id(std::string_view text, std::string_view connection, std::uint64_t number);
std::string widget_id(std::string_view text, std::string_view connection, const opc_core::NodeId& node);

}  // namespace opc_ui::value_entry

// The views never talk to the engine while they draw: they leave what they want written, called or
// looked up here, and the operation pass of the next frame sends it and takes up the answers.
#pragma once

#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/operations/write_state.hpp>

#include <opc_core/node_id.hpp>

#include <halvex/plugin_ctx.hpp>

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::operations {

// The key of every per-node table of the operations: a saved connection's profile id and a node of
// its server.
struct NodeKey {
    std::string profile;
    opc_core::NodeId node;
    friend bool operator==(const NodeKey&, const NodeKey&) = default;
    friend auto operator<=>(const NodeKey& a, const NodeKey& b) {
        if (auto c = a.profile <=> b.profile; c != 0) return c;
        if (a.node < b.node) return std::strong_ordering::less;
        if (b.node < a.node) return std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }
};

// Another view's request that a node's write editor replace its value text once.
struct WritePrefill {
    NodeKey key;
    std::string text;
    friend bool operator==(const WritePrefill&, const WritePrefill&) = default;
};

inline constexpr std::size_t write_history_bound = 200;  // records per key, oldest first

struct OperationState {
    std::vector<NodeKey> write_target_requests;
    std::vector<NodeKey> method_requests;
    std::vector<halvex::request::ShowToast> notices;
    std::optional<WriteDialogState> write_dialog;
    std::optional<CallDialogState> call_dialog;
    std::map<NodeKey, WriteTargetFacts> write_targets;
    std::map<NodeKey, MethodFacts> method_facts;
    std::map<NodeKey, CallForm> call_forms;
    std::map<std::string, std::vector<WriteRecord>> write_history;  // the write editor files by profile id
    std::map<NodeKey, WriteEditorState> write_editors;
    std::optional<NodeKey> write_focus_request;  // that node's editor takes the keyboard focus once
    std::optional<WritePrefill> write_prefill_request;
    // A call of that method asked for now by another part of the plug-in: the method's call view
    // takes it out and treats it as a press of its Call button.
    std::optional<NodeKey> call_request;
    bool close_after_write = false;
};

}  // namespace opc_ui::operations

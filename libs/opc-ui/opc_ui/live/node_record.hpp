// What the plug-in asked about one node the user opened, and what came back. The requests side
// (actions/node_requests) appends to `pending`; the answers side matches each answer by its id.
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::live {

inline constexpr std::uint8_t class_unknown = 255;  // until read or found in the engine's cache

enum class NodeRequestKind : std::uint8_t { ClassRead = 0, AttributesRead = 1, ReferencesBrowse = 2, Other = 255 };

struct NodeRequest {
    opc_engine::RequestId request;
    NodeRequestKind kind = NodeRequestKind::Other;
    std::optional<std::chrono::steady_clock::time_point> sent_at;  // for an attributes read
};

struct NodeRecord {
    std::uint8_t node_class = class_unknown;  // 0 Unspecified, 1 Object ... 8 View
    std::vector<NodeRequest> pending;          // in sending order
    std::optional<std::string> message;        // the answers side's word on the node
    std::uint8_t result_mark = 0;              // the answers side's; a load clears it
    std::optional<std::vector<opc_engine::engine::shared::ReadValue>> attributes;
    std::optional<std::vector<opc_engine::engine::shared::ReferenceRow>> references;

    // A class read, an attributes read or a references browse is still unanswered.
    bool outstanding() const {
        for (const NodeRequest& r : pending)
            if (r.kind != NodeRequestKind::Other) return true;
        return false;
    }
};

}  // namespace opc_ui::live

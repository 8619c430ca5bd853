// Writing a project tag on an OPC UA connection: the checks that decide whether the tag may be
// written, and where the write goes on: the node page of the tag's node, whose write editor starts
// from the value the application hands in. The write itself happens in that editor, behind its
// own guards; nothing here talks to a server.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/compare_values.hpp>
#include <halvex/project_records.hpp>
#include <hvx_core/result.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::proto {

inline constexpr std::uint8_t current_write_bit = 0x02;  // of a node's AccessLevel

struct TagWriteTarget {
    std::string connection;
    opc_core::NodeId node;
    std::optional<std::string> start_text;  // the write editor's value text; none: the editor's own
};

// The first check that fails, in this order, as the sentence shown under "{label} cannot be
// written": another protocol's address, a connection the snapshot does not list, no session, a
// read-only connection, text that names no node of the server, and a node whose attributes read
// so far lack CurrentWrite (attributes not read yet do not refuse).
hvx_core::Result<TagWriteTarget> tag_write_target(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag,
                                                  const halvex::TagValue& value);

// The write editor's value text for `value`: none for bytes and for an empty text (the
// application's "no value"), which leave the editor to start from the node's own value; the
// monitored item's own text when `value` is what the item reads (so a Float keeps its short
// text); else the value written as the editor reads a typed text ("true", "42", "0.5").
std::optional<std::string> write_start_text(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                            const halvex::TagValue& value);

}  // namespace opc_ui::proto

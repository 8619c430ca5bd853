// A node's NodeId as the node views show it: in the user's notation (by namespace index, by
// namespace URI, or by its browse path below the Objects folder), and in all three notations at
// once, the chosen one marked, with a warning that a namespace index only holds for this session;
// the latter opens the inspector's body for every node.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::views {

// "ns=2;s=Pump" (no "ns=0;"); "nsu=urn:plant;s=Pump" through the connection's namespace array, the
// index form when it has no URI for the index; "/Objects/2:Plant/2:Pump" from the connection's
// node index, the URI form when the index has no path for the node.
std::string node_id_text(const live::ConnSnapshot& conn, const opc_core::NodeId& node, proto::Notation notation);

// The node in each notation, built once a frame by the inspector.
struct NotationTexts {
    std::string ns;    // "ns=2;s=Pump", the identifier alone in namespace 0
    std::string nsu;   // by namespace URI; the ns text when the session has no URI for the index
    std::string path;  // by browse path; falls back as `views::node_id_text` does
};

NotationTexts notation_texts(const live::ConnSnapshot& conn, const opc_core::NodeId& node);

// What a copy of the nsu text is called, also when the session knew no URI for the namespace and
// the text fell back to the index form.
inline constexpr std::string_view copy_label = "NodeId (Namespace URI)";

// Section "NodeId", one row per notation (label, tag, wrapped text; the current one tinted),
// then, outside namespace 0, the hint that the index may change. Rows recorded as
// "notation-row-0" to "notation-row-2".
void node_identity(tessel_ui::Ui& ui, std::uint16_t namespace_index, const NotationTexts& texts,
                   proto::Notation current);

}  // namespace opc_ui::views

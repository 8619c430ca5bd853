// A node the user offers to the project as a tag, from the node page or the browse tree. The
// project belongs to the application shell; this side only proposes the tag, and the shell's form
// takes it from there. The address names the namespace by URI, as the project file stores it, so
// that the tag means the same node on every server that serves that namespace.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <halvex/project_records.hpp>

#include <opc_core/node_id.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::live {

struct TagProposal {
    std::string connection;  // the profile id
    std::string id;
    std::string units;      // the monitored item's engineering units, else empty
    std::string node_text;  // namespace-index form: "ns=2;s=Pump.Speed"
    halvex::project::OpcUaAddress address;
};

// ASCII letters lowered and digits kept; any other character separates, and runs of separators
// become one "_" with none at either end: "Intake P101 / Speed" gives "intake_p101_speed". May be
// empty.
std::string tag_slug(std::string_view text);

// The proposal for `node` of connection `conn`, named `text` as the view shows it. A node that one
// of the connection's subscriptions monitors lends its units, and the owner it sits in prefixes
// the id ("intake_p101.speed"). None when the connection has no row or its namespace list does not
// reach the node's namespace.
std::optional<TagProposal> propose_tag(std::span<const ConnSnapshot> rows, std::string_view conn,
                                       const opc_core::NodeId& node, std::string_view text);

// The application's prefill for its new-tag form; the label is the id until the user names it.
halvex::project::ProjectTag project_tag(const TagProposal& proposal);

}  // namespace opc_ui::live

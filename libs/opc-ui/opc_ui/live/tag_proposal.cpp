/*
 * Turns a node the user picked into a tag the project can take. The connection's snapshot row
 * supplies both the namespace list for the address and the monitored item for units and owner;
 * project_tag then reshapes the finished proposal without another lookup.
 */
#include <opc_ui/live/tag_proposal.hpp>

#include <opc_ui/live/text.hpp>

#include <opc_core/nodeid/text.hpp>

#include <algorithm>

namespace opc_ui::live {

namespace {

// Owner and text are slugged apart, so the joining dot is the only one in the id. An owner that
// slugs to nothing, such as "--", is dropped instead of leaving a leading dot.
std::string proposed_id(const items::ItemRow* item, std::string_view text) {
    std::string own = tag_slug(text);
    if (!item || !item->owner) return own;
    const std::string owner = tag_slug(*item->owner);
    return owner.empty() ? own : owner + "." + own;
}

}  // namespace

std::string tag_slug(std::string_view text) {
    // The site slug's rule, joined with "_" as tag ids are.
    std::string out = slug(text);
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

std::optional<TagProposal> propose_tag(std::span<const ConnSnapshot> rows, std::string_view conn,
                                       const opc_core::NodeId& node, std::string_view text) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ConnSnapshot& r) { return r.id == conn; });
    if (row == rows.end()) return std::nullopt;
    auto address = opc_core::nodeid::text::namespace_uri_text(namespaces_of(*row), node);
    if (!address) return std::nullopt;
    const items::SnapshotItem* monitor = monitored_item(*row, node);
    // A node that is not monitored is no failure: the null item gives empty units and an id
    // without owner.
    const items::ItemRow* item = monitor ? monitor->row.get() : nullptr;
    return TagProposal{std::string(conn), proposed_id(item, text), item ? item->units : std::string(),
                       opc_core::nodeid::text::node_id_text(node), {std::move(*address)}};
}

halvex::project::ProjectTag project_tag(const TagProposal& proposal) {
    return {.id = proposal.id,
            .label = proposal.id,
            .connection = proposal.connection,
            .eu = proposal.units,
            .address = proposal.address};
}

}  // namespace opc_ui::live

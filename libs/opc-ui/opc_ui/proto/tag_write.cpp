/*
 * Turns a project tag and a value into the place where its write goes on, or into the sentence
 * that refuses it. tag_write_target runs its checks from the cheapest fact to the most specific:
 * each later one relies on the row or node that an earlier one produced. write_start_text then
 * picks the editor's opening text, preferring the monitored item's own wording over one built from
 * the value.
 */
#include <opc_ui/proto/tag_write.hpp>

#include <opc_ui/address_space/namespaces.hpp>
#include <opc_ui/proto/tag_address.hpp>
#include <opc_ui/proto/tag_reading.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/value_entry/texts.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <variant>

namespace opc_ui::proto {
namespace {

// The node's AccessLevel as its page last read it; none before the attributes are read.
std::optional<std::uint8_t> read_access_level(const live::ConnSnapshot& row, const opc_core::NodeId& node) {
    if (!row.live_share) return std::nullopt;
    const auto found = row.live_share->nodes.find(node);
    if (found == row.live_share->nodes.end()) return std::nullopt;
    // The body can hold something other than a summary, and access_known tells an unread level
    // from a level of 0: the unread one lets the write go on, while 0 refuses it.
    const auto* summary = std::get_if<nodes::NodeSummary>(&found->second.body);
    if (!summary || !summary->access_known) return std::nullopt;
    return summary->access_level;
}

std::optional<opc_core::Variant> variant_of(const halvex::TagValue& value) {
    // The string and byte overloads win over the generic one, which takes the remaining scalars
    // unchanged, so true becomes a Boolean variant.
    return std::visit(hvx_core::overloaded{
                          [](const std::string& text) -> std::optional<opc_core::Variant> {
                              if (text.empty()) return std::nullopt;
                              return opc_core::Variant{opc_core::NullableString{text}};
                          },
                          [](const std::vector<std::uint8_t>&) -> std::optional<opc_core::Variant> { return std::nullopt; },
                          [](const auto& scalar) -> std::optional<opc_core::Variant> { return opc_core::Variant{scalar}; },
                      },
                      value);
}

}  // namespace

hvx_core::Result<TagWriteTarget> tag_write_target(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag,
                                                  const halvex::TagValue& value) {
    const auto* address = std::get_if<halvex::project::OpcUaAddress>(&tag.address);
    if (!address) return hvx_core::fail("Not an OPC UA address");
    const live::ConnSnapshot* row = snapshot.connection(tag.connection);
    if (!row) return hvx_core::fail(fmt::format("{} is not an OPC UA connection", tag.connection));
    if (!row->is_connected) return hvx_core::fail(fmt::format("Connect {} first", row->name));
    if (row->guard == live::Guard::ReadOnly)
        return hvx_core::fail(fmt::format("{} is read-only: writes are hidden for this connection", row->name));
    auto node = parse_node_id(live::namespaces_of(*row), address->node);
    if (!node) return hvx_core::fail(unresolved_address(*row, address->node));
    // An AccessLevel of 1 gives 1 & 2 = 0 and refuses; 3 gives 2 and passes. An unknown level
    // skips the test.
    if (const auto access = read_access_level(*row, *node); access && (*access & current_write_bit) == 0)
        return hvx_core::fail(fmt::format("{} is not writable: its AccessLevel lacks CurrentWrite", tag.label));
    // Must run before the return below, which moves the node out: a braced list is evaluated left
    // to right, so a call placed there would see the moved-from node.
    std::optional<std::string> start = write_start_text(*row, *node, value);
    return TagWriteTarget{row->id, std::move(*node), std::move(start)};
}

std::optional<std::string> write_start_text(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                            const halvex::TagValue& value) {
    const std::optional<opc_core::Variant> typed = variant_of(value);
    if (!typed) return std::nullopt;
    // Both sides are compared in the project's value type, where a Float 0.1 has become a double
    // near 0.1000000015. On a match the text comes from the item's original value, not from that
    // widened double.
    if (const live::SnapshotItem* item = live::monitored_item(row, node); item && typed_value(**item) == value)
        return value_entry::editor_text((*item)->value);
    return value_entry::plain_variant_text(*typed);
}

}  // namespace opc_ui::proto

// A project tag's current reading on an OPC UA connection, taken from what its subscriptions
// already deliver, and where a write of the tag goes on. Nothing here talks to a server.
#include <opc_ui/proto/tags.hpp>

#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/overloaded.hpp>

#include <opc_core/codec/text/status.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace opc_ui::proto {

namespace {

using halvex::Quality;
using halvex::Reading;
using halvex::TagValue;

// An item in this state exists but has delivered nothing yet. read_tag tests for it so that the
// tag reads as subscribing and not as a bad value.
constexpr std::uint32_t waiting_for_initial_data = 0x8032'0000;
constexpr std::string_view subscribing = "Subscribing\u2026";

// Keyed by the exact name status_code_text gives; an entry spelled otherwise is never found. The
// size must follow the entries: one too large leaves an empty pair at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> reasons{{
    {"Bad_NotReadable", "the node's AccessLevel lacks CurrentRead"},
    {"Bad_NodeIdUnknown", "the server has no such node"},
    {"Bad_NodeIdInvalid", "the server does not take this NodeId"},
    {"Bad_NoCommunication", "the server has lost the device"},
    {"Bad_CommunicationError", "the server has lost the device"},
    {"Bad_UserAccessDenied", "this session's user may not read it"},
    {"Bad_AttributeIdInvalid", "this node has no Value: it is not a Variable"},
}};

// The empty string stands for no value, and variant_of reads it so. A negative time is raised to
// 0.
Reading without_value(std::string detail, std::int64_t now_ms) {
    Reading out;
    out.detail = std::move(detail);
    out.value = std::string();
    out.read_at = std::max<std::int64_t>(now_ms, 0);
    out.quality = Quality::Idle;
    return out;
}

// Integers pass through a double, as the project compares them; NaN cannot occur for an integer
// but is 0 should it, and the range saturates.
std::int64_t integer_of(double v) {
    // Must come first: NaN fails both range tests below, and casting it to an integer is
    // undefined.
    if (std::isnan(v)) return 0;
    constexpr double top = 9223372036854775808.0;  // 2^63
    // 2^63 is exact as a double while the largest 64-bit integer is not, hence the test against
    // 2^63 with >=. The largest UInt64 thus gives 9223372036854775807. Above 2^53 the double has
    // already lost low digits: 9007199254740993 arrives as 9007199254740992.
    if (v >= top) return std::numeric_limits<std::int64_t>::max();
    // Strict, because -2^63 itself fits.
    if (v < -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

TagValue scalar_value(const opc_core::Variant& v) {
    // An arm for the exact type wins over the generic one. Float and Double need theirs: 2.5 would
    // otherwise be cut to 2 by integer_of.
    return std::visit(
        hvx_core::overloaded{
            [](bool b) -> TagValue { return b; },
            [](float f) -> TagValue { return double(f); },
            [](double d) -> TagValue { return d; },
            [](const opc_core::NullableString& s) -> TagValue { return s.value_or(std::string()); },
            [](const opc_core::NullableByteString& b) -> TagValue { return b.value_or(std::vector<std::uint8_t>{}); },
            [&](const auto&) -> TagValue {
                if (auto number = opc_core::numeric_value(v)) return integer_of(*number);
                return views::variant_text(v);
            },
        },
        static_cast<const opc_core::VariantData&>(v));
}

// What is neither good nor uncertain counts as bad.
Quality quality_of(std::uint32_t status) {
    if (opc_core::is_good(status)) return Quality::Good;
    return opc_core::is_uncertain(status) ? Quality::Uncertain : Quality::Bad;
}

Reading item_reading(const items::SnapshotItem& item) {
    Reading out;
    // Only the value is put in the wrapper, so the raw bytes are made without the item's status or
    // time.
    opc_core::DataValue value;
    value.value = item->value;
    const std::vector<std::uint8_t> bytes = views::value_bytes(value);
    out.raw = hvx_core::hex::spaced(bytes);
    if (!opc_core::is_good(item->status)) out.detail = status_explanation(item->status);
    out.value_text = item->value_text;
    out.value = typed_value(*item);
    out.read_at = item->time_ms;
    out.stale = item.stale;
    out.quality = quality_of(item->status);
    // A null or an array has no scalar to type: no value to compare (never a made-up false), while
    // the text still shows what the items view shows. A Bad status stays the reading's quality.
    if (!item->value.scalar()) {
        out.value = std::string();
        // A Good or Uncertain array therefore becomes Idle, while a Bad one stays Bad and keeps
        // its explanation in the detail.
        if (out.quality != Quality::Bad) out.quality = Quality::Idle;
    }
    return out;
}

}  // namespace

// Shared by item_reading and write_start_text, which compares a tag value with an item's. Both
// must convert the same way, or an unchanged value would no longer be recognised.
TagValue typed_value(const items::ItemRow& item) {
    if (const opc_core::Variant* scalar = item.value.scalar()) return scalar_value(*scalar);
    return item.value_text;  // null and arrays: as the items view shows them
}

std::string status_explanation(std::uint32_t status) {
    const std::string name = opc_core::codec::text::status_code_text(status).str();
    // The search uses a view into `name`, which therefore has to be a string that lives through
    // it.
    const auto reason = std::ranges::find(reasons, std::string_view(name), &std::pair<std::string_view, std::string_view>::first);
    return reason == reasons.end() ? name : fmt::format("{}: {}", name, reason->second);
}

hvx_core::Result<Reading> read_tag(const live::Snapshot& snapshot, const halvex::project::ProjectTag& tag,
                                  std::int64_t now_ms) {
    const auto* address = std::get_if<halvex::project::OpcUaAddress>(&tag.address);
    const live::ConnSnapshot* row = address ? snapshot.connection(tag.connection) : nullptr;
    // Covers both a foreign address and an unknown connection, so `address` is not null from here
    // on.
    if (!row) return hvx_core::fail(std::string());
    // Comes before the item lookup, so that a value left from an earlier session is not given as
    // the current one.
    if (!row->is_connected) return without_value(row->state_text, now_ms);
    const auto node = parse_node_id(live::namespaces_of(*row), address->node);
    if (!node) return without_value(unresolved_address(*row, address->node), now_ms);
    const items::SnapshotItem* item = live::monitored_item(*row, *node);
    if (!item || (*item)->status == waiting_for_initial_data) return without_value(std::string(subscribing), now_ms);
    return item_reading(*item);
}

namespace {

// The node's AccessLevel as its page last read it; none before the attributes are read.
std::optional<std::uint8_t> read_access_level(const live::ConnSnapshot& row, const opc_core::NodeId& node) {
    // None means not known, not that access is denied; tag_write_target lets such a node through.
    if (!row.live_share) return std::nullopt;
    const auto found = row.live_share->nodes.find(node);
    if (found == row.live_share->nodes.end()) return std::nullopt;
    const auto* summary = std::get_if<nodes::NodeSummary>(&found->second.body);
    if (!summary || !summary->access_known) return std::nullopt;
    return summary->access_level;
}

// An empty string gives none because readings use it for no value, so a String that really is
// empty has no start text either. Bytes have none as well.
std::optional<opc_core::Variant> variant_of(const halvex::TagValue& value) {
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

// The tests run from the address to the node, each relying on the ones before it, and the first
// that fails supplies the message. Nothing is written here: the result only names the connection,
// the node and the text to start from.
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
    if (const auto access = read_access_level(*row, *node); access && (*access & current_write_bit) == 0)
        return hvx_core::fail(fmt::format("{} is not writable: its AccessLevel lacks CurrentWrite", tag.label));
    // Must precede the return, which moves the node away.
    std::optional<std::string> start = write_start_text(*row, *node, value);
    return TagWriteTarget{row->id, std::move(*node), std::move(start)};
}

std::optional<std::string> write_start_text(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                            const halvex::TagValue& value) {
    const std::optional<opc_core::Variant> typed = variant_of(value);
    if (!typed) return std::nullopt;
    // While the value still equals the item's, the text is made from the item's own variant, which
    // keeps the server's type. A UInt16 of 42 is only a 64-bit 42 as a tag value, so any other
    // value is written from that wider type.
    if (const items::SnapshotItem* item = live::monitored_item(row, node); item && typed_value(**item) == value)
        return value_entry::editor_text((*item)->value);
    return views::plain_variant_text(*typed);
}

}  // namespace opc_ui::proto

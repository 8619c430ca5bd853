// The one-line summary of one traced OPC UA message: what it carries in a few words ("ns=2;s=Pump
// · Value", "sub 5 · seq 18 · 7 values"), its request handle, the status a response reports, the
// subscriptions it concerns, and whether it shows a problem or is a Publish keep-alive. The trace
// list shows the text and filters and colours its rows by the rest. Below it, the reading of the
// decoded body it is made from, and the texts by service.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

struct MessageSummary {
    std::string text;                             // empty for a service without a summary of its own
    std::vector<std::uint32_t> subscription_ids;  // of a PublishResponse, or the acknowledged ones of a PublishRequest
    std::optional<std::string> decode_error;      // the decoder's sentence when the message does not decode
    std::optional<std::uint32_t> request_handle;
    std::optional<std::uint32_t> status;          // responses only: the status the response reports (0 Good)
    std::optional<std::uint32_t> sequence_number; // PublishResponse only: its NotificationMessage's number
    bool problem = false;     // does not decode, a status in the body is not Good, or one carries Overflow
    bool keep_alive = false;  // a PublishResponse without notification data

    friend bool operator==(const MessageSummary&, const MessageSummary&) = default;
};

// Decodes `bytes` (one chunk, or the joined chunks of one message) and summarises it; `is_request`
// tells a message the client sent from one it received. Never fails: a problem becomes the text.
MessageSummary message_summary(std::span<const std::uint8_t> bytes, bool is_request);

// Reading the decoded body of a traced message for its summary: fields by name and kind, the
// elements of an array field, and the short texts of ids, NodeIds, queue sizes and DataValues.
// A field that is missing or of another kind than asked counts as missing.

// The first field of that name, or null.
const opc_core::Variant* find_field(const opc_core::Structure& structure, std::string_view name);

// The first field of that name when it holds a T, else null.
template <class T>
const T* field_as(const opc_core::Structure& structure, std::string_view name) {
    const opc_core::Variant* value = find_field(structure, name);
    return value ? std::get_if<T>(value) : nullptr;
}

std::optional<std::uint32_t> uint32_field(const opc_core::Structure& structure, std::string_view name);

// The elements of the first field of that name when it is a non-null array, else none.
std::optional<std::span<const opc_core::Variant>> array_items(const opc_core::Structure& structure,
                                                              std::string_view name);
// The element count of such an array; 0 for a missing or null one.
std::size_t array_count(const opc_core::Structure& structure, std::string_view name);

// The NodeId text ("ns=2;s=Pump", "i=2258") of the first element's "NodeId", when the list is not
// empty and that element is a structure holding one.
std::optional<std::string> first_node_id_text(std::span<const opc_core::Variant> items);

// The decimal text, "?" when missing.
std::string optional_number_text(std::optional<std::uint32_t> number);

// "queue {}" for each element that is a structure with a UInt32 "RevisedQueueSize", in order.
std::vector<std::string> revised_queue_sizes(std::span<const opc_core::Variant> items);

// A DataValue as one short text: its status name when not Good, else "null", the scalar's text,
// or "{type}[{count}]" for an array; "?" for anything that is no DataValue.
std::string data_value_text(const opc_core::Variant& value);

// The worst status met while walking decoded values, and how many carried Overflow.
struct StatusScan {
    std::optional<std::uint32_t> worst;  // the first not-Good code; a Bad one replaces an Uncertain
    std::uint64_t overflows = 0;
};

// Walks structures, non-null arrays and decoded extension-object bodies; of a DataValue only its
// status is read, not its value.
void scan_statuses(const opc_core::Variant& value, StatusScan& scan);

using opc_core::is_bad;
using opc_core::is_good;

// The summary text of a decoded service body, by its service type name: a few words on what the
// message carries. Publish messages also fill in their subscriptions, sequence number and
// keep-alive mark.

// Empty for a service without a text of its own. `scan` is the body's status walk (for the
// overflow count of a PublishResponse).
std::string service_text(std::string_view service, const opc_core::Structure& body, const StatusScan& scan,
                         MessageSummary& out);

// The standard name of AttributeId 1 to 27, "?" for any other.
std::string_view attribute_name(std::optional<std::uint32_t> id);

}  // namespace opc_ui::trace

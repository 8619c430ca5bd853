// The one-line summary of one traced OPC UA message: what it carries in a few words ("ns=2;s=Pump
// · Value", "sub 5 · seq 18 · 7 values"), its request handle, the status a response reports, the
// subscriptions it concerns, and whether it shows a problem or is a Publish keep-alive. The trace
// list shows the text and filters and colours its rows by the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

}  // namespace opc_ui::trace

// The Sparkplug B payload reader: a protobuf reader written for this schema so that every field it reads
// has a byte range, every violation a sentence with the byte it happened at, and a payload that breaks
// off still yields what came before the break.
#pragma once

#include <mqtt_core/sparkplug/payload.hpp>
#include <mqtt_core/wire_field.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mqtt_core::sparkplug::pb {

// A read failure: the sentence and the byte offset from the start of the payload.
struct PbError {
    std::string message;
    std::size_t at = 0;
    friend bool operator==(const PbError&, const PbError&) = default;
};

struct PayloadRead {
    Payload payload;              // every field completed before an error
    std::vector<WireField> rows;  // the explanation, offsets from the payload's first byte
    std::optional<PbError> error;
};

// Templates inside metrics inside templates can nest without end; deeper than this the nested value
// stays bytes (and its explanation says why) instead of exhausting the stack.
inline constexpr int max_nesting = 64;

PayloadRead read_payload(std::span<const std::uint8_t> bytes);

// The payload, or the error when the reading stopped early (even after some metrics were read).
std::expected<Payload, PbError> decode_payload(std::span<const std::uint8_t> bytes);

// DataSet and Template messages on their own (the bytes of a dataset_value or template_value).
std::expected<DataSet, PbError> decode_dataset(std::span<const std::uint8_t> bytes);
std::expected<Template, PbError> decode_template(std::span<const std::uint8_t> bytes);

}  // namespace mqtt_core::sparkplug::pb

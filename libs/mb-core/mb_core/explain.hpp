// The field-by-field explanation of a Modbus PDU for the frame inspector: each field is a label,
// a value text and the byte range it covers, so the hex view can light up the bytes of a row.
// Every input is explained, however malformed; nothing here reads outside the frame.
#pragma once

#include <mb_core/pdu.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_core::frame {

struct Field {
    std::string value;
    std::string label;
    std::size_t start = 0;  // offsets into the whole frame; `end` exclusive
    std::size_t end = 0;    // start == end marks a position
    friend bool operator==(const Field&, const Field&) = default;
};

// The frame being explained and the fields found so far.
struct ExplainContext {
    std::span<const std::uint8_t> frame;
    std::vector<Field> fields;
};

// "Read holding registers"; "Unknown function" for codes this program does not name.
std::string_view function_name(std::uint8_t code);

// Appends the fields of the PDU at frame[start, end) (end excludes any CRC). `request` is the
// request the frame answers when it is a reply, and null when the frame is a request.
void parse_frame(ExplainContext& ctx, std::size_t start, std::size_t end, const pdu::Request* request);

// A "Truncated" field: the bytes position..end as unexpected bytes, or when there are none, a
// zero-width "frame ends early" mark at `position`.
void note_length(ExplainContext& ctx, std::size_t position, std::size_t end);

// A big-endian 16-bit field at offset..offset+2 when it fits before `end`; otherwise the
// note_length mark and nothing.
std::optional<std::uint16_t> field_u16(ExplainContext& ctx, std::size_t offset, std::size_t end,
                                       std::string_view label);

}  // namespace mb_core::frame

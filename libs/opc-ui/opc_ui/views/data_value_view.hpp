// A node's current value: what the node views keep of it, as far as the write editor reads it, and
// its view as the server reported it: value, StatusCode, both timestamps and its encoding on the
// wire, with what a status that is not Good means and a warning when the device clock and the
// server clock disagree. The view only reads. And the line that shows a prepared write's encoded
// Variant (its first byte, the encoding byte, emphasised, a preview of the rest, and the type
// label), which the write box and the write dialog both draw.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::views {

struct ValueRecord {
    opc_core::NodeId node;
    opc_core::Value value;     // the current value; Null before it was read
    std::string display_text;  // the prepared display text; may be empty
    std::string unit;          // the engineering-unit text; may be empty
    std::vector<opc_core::QualifiedName> browse_path;  // from the Objects folder
    std::string display_name;
    std::uint64_t widget_number = 0;      // tells the record's widgets apart
    std::optional<std::string> extra_text;  // carried along with a write
};

// The last browse-path segment's name, else the display name.
std::string node_label(const ValueRecord& record);

// What the read gave besides the value the write editor keeps.
struct ValueReading {
    std::optional<std::string> annotation;  // shown muted after the value
    std::uint32_t status = 0;
    std::int64_t source_ms = 0;  // Unix milliseconds
    std::int64_t server_ms = 0;
    std::optional<std::int64_t> last_change_age_ms;  // how long ago the value last changed
};

enum class Severity : std::uint8_t { Good, Uncertain, Bad };

// From the code's top two bits: 00 Good, 01 Uncertain, 10 and 11 Bad.
Severity severity_of(std::uint32_t status);

// The note after the SourceTimestamp when the source runs ahead of or behind the server by
// 501 ms or more: "+0.5 s", "-3.5 s"; `warning` from 2001 ms on.
struct SkewNote {
    std::string text;
    bool warning = false;
};
std::optional<SkewNote> skew_note(std::int64_t skew_ms);

// Section "DataValue" and the rows "Value", "StatusCode", "SourceTimestamp", "ServerTimestamp",
// the value's encoding as a Variant (recorded as "encoded-value"; none when it cannot be encoded),
// then the status hint (not Good) and the clock hint (skew 2001 ms or more, no last-change age).
void data_value_view(tessel_ui::Ui& ui, const ValueRecord& record, const ValueReading& reading);

// "Variant " at 12 in secondary text; the first byte in "mono-medium" 12 and the preview of the
// rest (at most `max` pairs) in monospace 12, both in the code colour; the type label at 11 muted.
tessel_ui::TextJob variant_bytes_line(std::span<const std::uint8_t> bytes, std::string_view type_label,
                                      const tessel_ui::theme::Colours& palette, std::size_t max);

}  // namespace opc_ui::views

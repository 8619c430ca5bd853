// A node's current value as the server reported it: value, StatusCode, both timestamps and its
// encoding on the wire, with what a status that is not Good means and a warning when the device
// clock and the server clock disagree. It only reads.
#pragma once

#include <opc_ui/views/value_record.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::views {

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

}  // namespace opc_ui::views

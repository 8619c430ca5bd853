// The unit scan's form: the typed range and timeout checked into a scan request, and the worst-case
// duration shown before the user starts it.
#pragma once

#include <mb_engine/scan_types.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb_ui::scan {

// A typed unsigned decimal number within low..high: blanks around it and one leading "+" allowed.
std::optional<std::uint32_t> number_in(std::string_view text, std::uint32_t low, std::uint32_t high);

// The request of the typed form, or the message of its first wrong field.
std::expected<mb_engine::scanner::UnitScan, std::string> read_unit_form(std::string_view from, std::string_view to,
                                                                        std::string_view timeout,
                                                                        bool exception_counts);
// "247 × 50 ms ≈ 12.4 s": every unit timing out, truncated to tenths of a second.
std::string estimate_text(const mb_engine::scanner::UnitScan& scan);

// The warning that a serial adapter's latency timer makes the units answer slower than the typed
// timeout allows: given the adapter's latency (when known), the devices' mean response times in
// µs and the form's timeout (none when the form is wrong). None when the adapter is fast (under
// 3 ms) or no device answers in half a millisecond or more.
std::optional<std::string> latency_hint(std::optional<std::uint32_t> adapter_latency_ms,
                                        std::span<const std::uint32_t> response_us,
                                        std::optional<std::uint32_t> timeout_ms);

}  // namespace mb_ui::scan

// The unit scan's form: the typed range and timeout checked into a scan request, and the worst-case
// duration shown before the user starts it.
#pragma once

#include <mb_engine/scan_types.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace mb_ui::scan {

// The request of the typed form, or the message of its first wrong field.
std::expected<mb_engine::scanner::UnitScan, std::string> read_unit_form(std::string_view from, std::string_view to,
                                                                        std::string_view timeout,
                                                                        bool exception_counts);
// "247 × 50 ms ≈ 12.4 s": every unit timing out, truncated to tenths of a second.
std::string estimate_text(const mb_engine::scanner::UnitScan& scan);

}  // namespace mb_ui::scan

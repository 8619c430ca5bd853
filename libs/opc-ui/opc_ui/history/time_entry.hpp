// The UTC times the history view's range is typed in: "2026-10-13", "2026-10-13 14:30",
// "2026-10-13T14:30:05.250Z", as Unix milliseconds. None for a text that is no valid UTC time; the
// history view words the message.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace opc_ui::history {

std::optional<std::int64_t> parse_utc(std::string_view text);

}  // namespace opc_ui::history

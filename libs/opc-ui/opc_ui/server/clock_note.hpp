// The note the server page shows about a server whose clock is off from this computer's by more
// than a second: harmless for values, but certificate checks and history time ranges run on the
// server's clock.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::server {

// Below this the offset is measuring noise and gets no note.
inline constexpr std::int64_t clock_note_from_ms = 1001;

// The size of an offset in seconds with one decimal, without its sign: "12.3" for -12345.
std::string skew_seconds(std::int64_t offset_ms);

// "The server clock is 1.0 s ahead of this computer." for an offset (the server's clock minus
// ours) of at least `clock_note_from_ms` either way; none below that or while no offset is known.
std::optional<std::string> clock_note_title(std::optional<std::int64_t> offset_ms);

// The info callout with `title` and the sentence on what a skew breaks.
void clock_note(tessel_ui::Ui& ui, std::string_view title);

}  // namespace opc_ui::server

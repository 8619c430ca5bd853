// Small helpers that several Modbus pages share: an address range in the user's notation, a number
// as the simulator's value grid shows it, text anchored at a point, grid ids and a muted note.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mb_ui::views {

// "100", or "100–109" for a count of 10 (an en dash between). A range that would run past 65535
// ends there; a count of 0 or 1 gives the first address alone.
void push_address_range(std::uint16_t first, std::uint16_t count, mb_core::RegisterKind table,
                        mb_core::Notation notation, std::string& out);

// Paints one line of text centred vertically on `y`: starting at `x` (alignment 0), centred on it
// (1) or ending there (any other value). Returns the text's rectangle.
tessel_ui::Rect paint_text_at(const tessel_ui::Painter& painter, std::uint8_t alignment, std::string_view text,
                              tessel_ui::FontId font, tessel_ui::Colour colour, float x, float y);

// The same id for the same three values in every frame, so a grid keeps its scroll and memory per
// subject ("scan-ranges", the connection, the unit).
tessel_ui::Id grid_id(std::string_view first, std::string_view second, std::uint8_t byte);

// A muted 12 px note wrapped at `width`; the ui allocates exactly its size.
tessel_ui::Response wrapped_note(tessel_ui::Ui& ui, std::string_view text, const tessel_ui::theme::Colours& palette, float width);

namespace sim {
// Whole values without decimals, else two below 10 and one from 10 on (NaN and infinities: one);
// a minus sign is U+2212 and a negative zero reads 0.
void push_number(std::string& out, double value);
}  // namespace sim

}  // namespace mb_ui::views

// The column of sections beside a connection dialog's page: the panel-coloured column closed by a
// 1 point border on its right, and inside it, inset 8 points left and right and 10 top and bottom,
// one 32 point row per section 2 points apart. A row shows its glyph (14 points, centred 17 from
// the left), its title (13 points, 34 from the left), a subtitle (11 points, muted, right-aligned
// 10 from the right) and, when the form has a problem there, a dot in the failure colour above
// the glyph's right side. The current row is filled with the selection colour, a hovered one
// with the hover colour; the current and hovered rows draw glyph and title in the text colour, the
// others in the secondary text colour. A focused row has the focus ring. `SectionRailLook` changes
// what a dialog draws differently. Clicking a row chooses it; on a focused row Down and Up move to
// the next and previous row (wrapping around), Home and End to the ends, and the focus follows in
// the next frame. Rows are recorded as "nc-nav0", "nc-nav1", ... inside the child "nc-nav-column".
#pragma once

#include <tessel_ui/keys.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tessel_ui::form {

struct RailRow {
    std::string_view title{};
    std::string_view glyph{};
    std::string_view subtitle{};  // empty: none
    bool marked = false;          // a problem of the form belongs to the section
};

struct SectionRailLook {
    float mark_offset = 6;  // how far right of the glyph's centre the problem dot sits
    float glyph_x = 17;     // the glyph's centre, from the row's left edge
    Colour theme::Colours::*current_fill = &theme::Colours::selection;
    // Off: every glyph in the secondary text colour and every title in the text colour, whatever
    // the row's state.
    bool state_ink = true;
    // Off: no column behind the rows, which fill `area` from its top-left corner.
    bool column = true;
};

// Where a navigation key moves from row `from` of `count` rows: Down and Up wrap around, Home and
// End go to the first and last row; none for any other key (and for an empty rail).
std::optional<std::size_t> rail_key_target(std::size_t from, std::size_t count, Key key);

// Draws the rail over `area` with `current` as the current row and returns the row the user chose
// this frame. `focus_slot` names the context memory that carries a key's move to the next frame.
std::optional<std::size_t> section_rail(Ui& ui, const Rect& area, std::span<const RailRow> rows, std::size_t current,
                                        std::string_view focus_slot, SectionRailLook look = {});

}  // namespace tessel_ui::form

// The row of the OPC UA callouts: an icon glyph, a short title and a longer detail after it ("The
// disk refused a write." and what the disk said), the container that places it in a rectangle, and
// the tinted callout that arranges it by the width available.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace opc_ui::views {

// The inputs of one row, borrowed for the call.
struct IconLabelRow {
    std::uint8_t icon = 0;  // 0 information, 1 warning, 2 error
    tessel_ui::Colour icon_colour;
    std::string_view title;  // may be empty
    const tessel_ui::theme::Colours* palette = nullptr;
    std::string_view detail;
};

inline constexpr std::uint8_t icon_info = 0;
inline constexpr std::uint8_t icon_warning = 1;
inline constexpr std::uint8_t icon_error = 2;

// The glyph of an icon index (an index past the table draws the error glyph).
std::string_view icon_label_glyph(std::uint8_t icon);
// The title at 12 points in "inter-medium" and strong text, then the detail in secondary text 4
// points after it (right after the icon without a title), wrapped at `wrap_width`.
tessel_ui::TextJob icon_label_text(const IconLabelRow& row, float wrap_width);

// Draws the row at the ui's cursor, wrapping the texts to the width left when `wrap` is set, and
// gives the text label's response (id "icon-label-text").
tessel_ui::Response icon_label_row(const IconLabelRow& row, tessel_ui::Ui& ui, bool wrap);
// The row in a child area over `rect`; the parent's cursor does not move. Gives the rectangle the
// child used.
tessel_ui::Rect icon_label_row_at(tessel_ui::Ui& parent, const tessel_ui::Rect& rect, const IconLabelRow& row,
                                  std::optional<bool> wrap);

// The row in a frame filled with `fill`: inner margins 12 left, 8 right and 4 above and below, 20
// points narrower than the available width and at least 28 high. From `callout_wide_from` on the
// texts wrap inside it; below it they keep one line.
void callout(tessel_ui::Ui& ui, const IconLabelRow& row, tessel_ui::Colour fill);
// The fill of an error callout: the error colour mixed 9 % into the page background.
tessel_ui::Colour error_callout_fill(const tessel_ui::theme::Colours& colours);

}  // namespace opc_ui::views

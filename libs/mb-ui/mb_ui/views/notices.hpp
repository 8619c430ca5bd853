// The notices of the Modbus views: the icon note (a tone glyph, an optional strong title and a
// sentence), the notice strip that says above a view why its values are not live, with its button
// rows, and the headline that turns a connection error into a few words. Nothing here keeps state;
// a click comes back to the caller in the frame it happens.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb_ui::views {

enum class Tone : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

// info, alert-triangle, circle-x.
std::string_view tone_glyph(Tone tone);
// link blue, amber, red of the theme.
tessel_ui::Colour tone_colour(const tessel_ui::theme::Colours& colours, Tone tone);

// "Connection refused", "Connection timed out", "Permission denied", "Port not found" (a serial
// target) or "Host not found" (a network target), else "Connection failed"; a blank and the target
// follow when there is one.
std::string connection_error_headline(std::string_view error, std::optional<std::string_view> target,
                                      bool network_target = false);

// The glyph of `tone` in a 14 px square in `glyph_colour`, 8 px, then the title at 12 px in medium
// weight and strong text and the body in secondary text, 4 px after a title.
struct IconNote {
    Tone tone = Tone::Info;
    tessel_ui::Colour glyph_colour;
    std::string_view title;  // empty: none
    std::string_view body;
};
// Into the current layout, the text wrapped at the available width (or by `wrap`).
tessel_ui::Response icon_note(tessel_ui::Ui& ui, const IconNote& note, std::optional<tessel_ui::TextWrap> wrap = std::nullopt);
// Into a child region over `rect`; returns the part of it the note used.
tessel_ui::Response icon_note_in(tessel_ui::Ui& ui, const tessel_ui::Rect& rect, const IconNote& note,
                                 std::optional<tessel_ui::TextWrap> wrap = std::nullopt);

// One button of a notice's action row.
struct NoticeButton {
    std::optional<std::string_view> icon;
    std::string_view label;
    bool primary = false;
};
// The rows of buttons the notices use, first button first.
std::span<const NoticeButton> connect_button();         // "Connect"
std::span<const NoticeButton> try_now_button();         // "Bus", "Try now"
std::span<const NoticeButton> edit_connection_button();  // "Edit connection", "Retry"

// Below this width a strip puts its buttons under the text.
inline constexpr float notice_wide_from = 480;

// A strip across the available width tinted with 9 % of the tone's colour, a 1 px separator along
// its bottom: the icon note and the buttons (small, glyphs at 14 pt). From 480 px of width the
// buttons sit at the right end, the first one rightmost, and the text wraps in what remains; below
// it they go on a row of their own 22 px in, first one leftmost. Returns the index of the button
// clicked in this frame.
std::optional<std::size_t> notice_strip(tessel_ui::Ui& ui, Tone tone, std::string_view title, std::string_view detail,
                                        std::span<const NoticeButton> buttons = {});

// The "Not connected." warning with its Connect button: `name` and " is not connected: nothing is
// polled, and the values below are the last read, if any."; true when Connect was clicked.
bool not_connected_notice(tessel_ui::Ui& ui, std::string_view name);

// The failed-connection banner's buttons, "Retry" (primary) then "Edit connection", centred under a
// text column `text_width` wide.
struct BannerClicks {
    bool retry = false;
    bool edit = false;
};
BannerClicks connection_banner_actions(tessel_ui::Ui& ui, float text_width);

}  // namespace mb_ui::views

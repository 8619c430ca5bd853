// The drawing pieces every page of the connection dialog is built from: field labels and text
// fields with their check message, hint lines with inline `code` and **bold** markup, section
// headings, two-column rows, drop-down choices, notices with a copyable command, status pills, the
// protocol row and the colour swatches.
#pragma once

#include <mb_ui/connection_dialog/dialog.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/markup.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace mb_ui::connection_dialog {

inline constexpr float full_width = std::numeric_limits<float>::infinity();

// The first message standing under `field`, and the removal of all of them.
std::optional<std::string_view> first_message(const NewConnDialog& dialog, FieldId field);
void drop_messages(NewConnDialog& dialog, FieldId field);

void field_label(tessel_ui::Ui& ui, std::string_view text);
// A labelled single-line field; the message, when given, frames it in red and stands under it.
// True when the text changed this frame.
bool text_field(tessel_ui::Ui& ui, std::string_view label, std::string& text, std::string_view placeholder, bool mono,
                std::optional<std::string_view> message, bool masked = false);

// The text with its markup laid out: `code` in monospace, **bold** in the medium face, both in
// `emphasis`; a lone asterisk, and asterisks inside code, stay as they are.
inline tessel_ui::TextJob hint_text(std::string_view text, float size, tessel_ui::Colour plain, tessel_ui::Colour emphasis,
                                    float wrap_width) {
    return tessel_ui::form::markup_job(text, size, plain, emphasis, wrap_width);
}
// The form's hint paragraph with its glyph on the paragraph's middle, in `colour` (the muted colour
// by default); code and bold in the secondary text colour.
void hint_line(tessel_ui::Ui& ui, std::string_view glyph, std::string_view text, std::optional<tessel_ui::Colour> colour = {});
// A section title, with the note "optional" when asked; 4 points above it, and the next item 6
// points closer than the page's spacing.
void section_heading(tessel_ui::Ui& ui, std::string_view title, bool optional_badge = false);

// Two columns 14 points apart, as high as the taller one: equal, or the right one `right_width` wide.
using tessel_ui::form::two_columns;

// A drop-down; the index picked this frame, if any. `shown` that matches no option marks none.
std::optional<std::size_t> choice_box(tessel_ui::Ui& ui, std::string_view id, std::string_view shown,
                                      std::span<const std::string> options);

// What a notice may show under its body: a command the user can copy (the plug-in shows the toast
// of the copy) and a muted footnote with markup. Empty texts show nothing.
struct NoticeExtras {
    std::string_view command;
    std::string_view footnote;
    plugin::ViewCtx* view = nullptr;  // needed with a command
};
// A framed notice: info (blue) or warning (red) accent, a glyph, a title and a body with markup.
void notice(tessel_ui::Ui& ui, bool warning, std::string_view glyph, std::string_view title, std::string_view body,
            const NoticeExtras& extras = {});
// A command in monospace with a "Copy" button: a click on either puts exactly the command on the
// clipboard and queues the toast "Copied" with the command as its body.
void command_line(tessel_ui::Ui& ui, plugin::ViewCtx& view, std::string_view command);

// A small rounded label right-aligned at `right` and centred on `centre_y`, led by a dot of a colour
// or by a glyph; without a fill, the theme's text colour faded to 7 %. Returns its left edge.
using PillMark = std::variant<std::monostate, tessel_ui::Colour, std::string_view>;
float status_pill(tessel_ui::Ui& ui, const PillMark& mark, std::string_view text, tessel_ui::Colour ink,
                  std::optional<tessel_ui::Colour> fill, float right, float centre_y);
// The dot colour of a connection's colour text: "#RRGGBB" (white space around it ignored), opaque;
// any other text gives the neutral grey of the last swatch.
tessel_ui::Colour connection_dot(std::string_view colour_text);

// The protocol row on top of every page: Modbus, OPC UA or MQTT (0, 1, 2). Only a new connection can
// switch; a saved one shows the row fixed. Sets `protocol` when another enabled segment is picked.
void protocol_row(tessel_ui::Ui& ui, std::uint8_t& protocol, bool editing);

// The eight connection colours (tessel_ui::form::connection_colours); a click stores the swatch's
// colour packed as 0xAABBGGRR.
void colour_swatches(tessel_ui::Ui& ui, std::uint32_t& colour);

}  // namespace mb_ui::connection_dialog

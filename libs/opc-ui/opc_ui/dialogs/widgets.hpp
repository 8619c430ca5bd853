// The frame every OPC UA dialog is drawn in: the application's dialog frame (backdrop, header with
// icon, title and close button, body, footer of buttons from the right edge), named once per frame
// by the dialog that uses it; and the label-and-value rows that summarise what a dialog will send.
//
// The "Server" value of the dialogs that send something: the connection's coloured tile with its
// initials, its name and, where the dialog names it, the endpoint after a middle dot.
//
// The progress and result lines of a write as its dialog lists them: one quiet frame with a row per
// line, each the glyph of its tone and the line's spans.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/write_state.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/form/line_text.hpp>
#include <tessel_ui/form/markup.hpp>
#include <tessel_ui/form/trailing_row.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::dialogs::ui {

struct DialogShell {
    std::string id;
    std::string title;
    std::string_view icon;
    std::optional<tessel_ui::Colour> icon_colour{};  // none: the theme's link blue
    float width = 448;                             // never wider than the window less 32 points
};

// The shell of the dialog `id_salt` ("confirm", "acknowledge"): the OPC UA side's own id space,
// so that it never shares the remembered place and focus of another plug-in's dialog.
DialogShell dialog_shell(std::string_view id_salt, std::string title, std::string_view icon);

// One frame; true when the user dismissed it (close button, Escape while top-most with no popup
// open, a click on the backdrop).
bool show_shell(tessel_ui::Context& ctx, const DialogShell& shell, const std::function<void(tessel_ui::Ui&)>& body,
                const std::function<void(tessel_ui::Ui&)>& footer);
// Forgets what the frame remembered of a dialog that closed, so it opens fresh next time.
void forget_shell(tessel_ui::Context& ctx, const DialogShell& shell);

// A paragraph whose `backtick` spans are code and whose **double-star** spans are emphasised, both
// in `emphasis` (tessel_ui/form/markup.hpp), wrapped at `wrap_width`.
using tessel_ui::form::markup_job;
inline tessel_ui::TextJob code_spans_job(std::string_view text, float size, tessel_ui::Colour normal,
                                         tessel_ui::Colour emphasis, float wrap_width) {
    return markup_job(text, size, normal, emphasis, wrap_width);
}

// A row of an 84 x 20 point label (12 points, secondary text), 6 points, then the value.
void label_row(tessel_ui::Ui& ui, std::string_view label, const std::function<void(tessel_ui::Ui&)>& value);
// A value that is one text job, painted where the row puts it.
void text_value(tessel_ui::Ui& ui, const tessel_ui::TextJob& job);

// A full-width box tinted with `colour` scaled by `strength` in all four channels (warnings 0.12,
// failures and notes 0.1), the glyph and a wrapped 12 point message in `colour` itself. Recorded as
// "notice-box".
void notice_box(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour, std::string_view icon,
                float strength);
// The fill of that box: each channel times `strength`, rounded.
tessel_ui::Colour notice_fill(tessel_ui::Colour colour, float strength);

// A form's field label: one unwrapped line in a box as wide as the text and 1.45 font sizes high,
// the text centred in it. Senses hover only.
using tessel_ui::form::line_text;
// A field label of the connection form in the regular weight (tessel-ui's `field_label` is medium):
// `line_text` at 12 points in the text colour.
void regular_label(tessel_ui::Ui& ui, std::string_view text);

// Option rows one under the other, `current` marked; a click on row i sets `clicked` to i. Nothing is
// drawn and `clicked` is untouched without choices.
void choice_list(tessel_ui::Ui& ui, std::span<const std::string> choices, std::optional<std::size_t> current,
                 std::optional<std::size_t>& clicked);

// One hint paragraph: the glyph (12 points) at the left, on the middle of the first line, then 11
// point text whose `code` and **emphasis** spans are set in the secondary text colour, wrapped with
// every line 15.95 points high. Text and glyph in `colour`, else the muted text colour.
tessel_ui::Response hint(tessel_ui::Ui& ui, std::string_view icon, std::string_view text,
                         std::optional<tessel_ui::Colour> colour = std::nullopt);

// A 32 point row over the available width split into a field area and, 8 points after it, a
// `button_width` area ending at the right edge.
using FieldButtonRow = tessel_ui::form::TrailingRow;
inline FieldButtonRow field_button_row(tessel_ui::Ui& ui, float button_width) {
    return tessel_ui::form::trailing_row(ui, button_width);
}

struct PathFieldResult {
    tessel_ui::Response field;
    bool browse = false;  // "Browse…" was clicked this frame; opening a chooser is the caller's
};
// A file-path text field with a "Browse…" button after it; with an `error`, the field is marked
// and the error is shown under the row as a danger hint.
PathFieldResult path_field(tessel_ui::Ui& ui, std::string& text, std::string_view hint_text,
                           std::optional<std::string_view> error);

// The add-items dialog's NodeId list: a monospace 12.5 multi-line field over `text`, in `colour`,
// the available width and at least five rows high, without a frame of its own (the caller's box
// is the frame). `changed` and `has_focus` of the result tell what the user did this frame. With
// `take_focus` it starts being edited, the cursor after the last character.
tessel_ui::Response node_list_editor(tessel_ui::Ui& ui, std::string& text, tessel_ui::Colour colour,
                                     bool take_focus = false);

}  // namespace opc_ui::dialogs::ui

namespace opc_ui::dialogs {

// How a dialog names the connection it asks about.
struct ConnectionBadge {
    std::uint32_t color = 0;  // RGBA, red in the low byte
    std::string_view initials{};
    std::string_view name{};
    std::string_view endpoint{};  // shown after the name when not empty
};

// The connection `id` as the snapshot names it; one gone from the snapshot keeps `name` alone.
ConnectionBadge badge_of(const live::Snapshot& snapshot, std::string_view id, std::string_view name);

tessel_ui::Colour connection_colour(std::uint32_t rgba);

// A 14 x 14 tile (corner radius 3) in the connection's colour with the initials at 7.5 points, the
// name at 12 points in strong text, then " · {endpoint}" in secondary text when there is one.
void server_cell(tessel_ui::Ui& row, const ConnectionBadge& badge);

// The spans of one line, wrapped at `width`: plain text proportional 12, a value monospace 11.5, a
// verdict "inter-medium" 12, all in strong text; code monospace 11.5 in the muted colour.
tessel_ui::TextJob notice_spans_job(const operations::ResultLine& line, const tessel_ui::theme::Colours& palette, float width);

// Nothing for no lines; otherwise the frame (raised fill, corner radius 6, margin 10) with the lines
// 6 points apart, each after a 14 x 18 cell holding its tone's glyph. Recorded as `id`.
void notice_list(tessel_ui::Ui& ui, std::span<const operations::ResultLine> lines, std::string_view id);

}  // namespace opc_ui::dialogs

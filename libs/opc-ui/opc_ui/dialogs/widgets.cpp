/*
 * Shared building blocks of the dialogs: the shell around a dialog, labelled rows, notices, path
 * and node fields, the server cell and the list of result lines. The widgets keep no state of
 * their own; edited texts and clicks go back through references and return values. Those that
 * paint text themselves follow one order: lay the text out, allocate a box from its size, then
 * paint into the box the layout returned.
 */
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/form/hint.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_area.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace opc_ui::dialogs::ui {

// The salt becomes part of the id, "site-prompt" giving "opc-dialog-site-prompt", so two dialogs
// need different salts. Fields not set here keep their defaults until the caller changes them, as
// the site prompt does with the width.
DialogShell dialog_shell(std::string_view id_salt, std::string title, std::string_view icon) {
    return DialogShell{.id = fmt::format("opc-dialog-{}", id_salt), .title = std::move(title), .icon = icon};
}

// Passes the shell on as a dialog frame and returns that frame's answer, which the site prompt
// reads as dismissed when true.
bool show_shell(tessel_ui::Context& ctx, const DialogShell& shell, const std::function<void(tessel_ui::Ui&)>& body,
                const std::function<void(tessel_ui::Ui&)>& footer) {
    const tessel_ui::chrome::DialogFrame frame{
        .id = shell.id, .title = shell.title, .icon = shell.icon, .width = shell.width, .icon_colour = shell.icon_colour};
    return tessel_ui::chrome::show_dialog(ctx, frame, body, footer);
}

// Finds the dialog by id alone, so the shell must carry the same id it was shown with.
void forget_shell(tessel_ui::Context& ctx, const DialogShell& shell) { tessel_ui::chrome::forget_dialog(ctx, shell.id); }

void label_row(tessel_ui::Ui& ui, std::string_view label, const std::function<void(tessel_ui::Ui&)>& value) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        // With the fixed 84 point label cell, the 6 point gap starts each value 90 points in, so
        // the values of stacked rows line up.
        row.set_spacing({6, 0});
        const tessel_ui::Response cell = row.allocate({84, 20}, tessel_ui::Sense::Hover);
        const tessel_ui::GalleyRef text =
            row.fonts().layout(tessel_ui::TextJob::simple(label, tessel_ui::FontId::proportional(12), c.text_secondary));
        // Text is painted from its top left corner, so half its height is taken off the cell's
        // centre.
        row.painter().galley({cell.rect.min.x, cell.rect.centre().y - text->size.y / 2}, *text, c.text_secondary);
        value(row);
    });
}

void text_value(tessel_ui::Ui& ui, const tessel_ui::TextJob& job) {
    const tessel_ui::GalleyRef text = ui.fonts().layout(job);
    // At least as high as the 20 point label cell, so a one-line value lines up with its label; a
    // wrapped value makes the row taller.
    const tessel_ui::Response box = ui.allocate({text->size.x, std::max(text->size.y, 20.0f)}, tessel_ui::Sense::Hover);
    // Text 14 points high starts 3 points down; text over 20 points starts at the top, as the
    // clamp keeps the shift from going negative.
    ui.painter().galley({box.rect.min.x, box.rect.min.y + std::max(0.0f, (20 - text->size.y) / 2)}, *text, ui.colours().text);
}

tessel_ui::Colour notice_fill(tessel_ui::Colour colour, float strength) { return colour.multiply(strength); }

void notice_box(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour, std::string_view icon,
                float strength) {
    constexpr float margin_x = 12;
    constexpr float margin_y = 8;
    constexpr float text_left = 22;  // 14 points of glyph and an 8 point gap
    constexpr float size = 12;
    // With 400 points available, 376 remain inside the margins and 354 for the text. Both widths
    // are clamped at 0 for a very narrow parent.
    const float inner_width = std::max(0.0f, ui.available_width() - 2 * margin_x);
    tessel_ui::TextJob job = tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(size), colour);
    job.wrap.max_width = std::max(0.0f, inner_width - text_left);
    // Lines are set 17.4 points apart (1.45 x 12). The returned offset belongs to this layout and
    // has to be added to the text's y when it is painted.
    const auto [galley, offset] = tessel_ui::widgets::layout_with_line_height(ui.fonts(), std::move(job), 1.45f * size);
    const tessel_ui::Response box =
        ui.allocate({inner_width + 2 * margin_x, galley->size.y + 2 * margin_y}, tessel_ui::Sense::Hover, "notice-box");
    // Checked after the allocation, so a notice out of view still takes up its space and only the
    // painting is saved.
    if (!ui.is_rect_visible(box.rect)) return;
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(box.rect, tessel_ui::Rounding(6), notice_fill(colour, strength));
    const ImVec2 inner{box.rect.min.x + margin_x, box.rect.min.y + margin_y};
    // The position is the glyph's centre: 7 points in, a 14 point glyph fills the first 14 of the
    // 22 points left of the text.
    p.glyph({inner.x + 7, inner.y + 8}, tessel_ui::FontId{14, tessel_ui::FontFamily::Icons}, icon, colour);
    // An empty text still leaves the box and its icon.
    if (!text.empty()) p.galley({inner.x + text_left, inner.y + offset}, *galley, colour);
}

// `clicked` is written only on a click and otherwise keeps what the caller had in it, so clear it
// before the call to tell a new click from an old one.
void choice_list(tessel_ui::Ui& ui, std::span<const std::string> choices, std::optional<std::size_t> current,
                 std::optional<std::size_t>& clicked) {
    // Comparing the optional with an index is false when `current` is none, so then no option is
    // marked as selected.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (tessel_ui::widgets::select_option(ui, choices[i], current == i).clicked) clicked = i;
}

tessel_ui::Response hint(tessel_ui::Ui& ui, std::string_view icon, std::string_view text,
                         std::optional<tessel_ui::Colour> colour) {
    return tessel_ui::form::hint(ui, icon, text, colour, tessel_ui::form::GlyphPlace::FirstLine);
}

PathFieldResult path_field(tessel_ui::Ui& ui, std::string& text, std::string_view hint_text,
                           std::optional<std::string_view> error) {
    const tessel_ui::widgets::ButtonSpec browse{.icon = tessel_ui::icons::folder_open, .label = "Browse…"};
    // The button is measured before anything is drawn, because the row is divided by its width.
    const tessel_ui::widgets::ButtonLayout measured = tessel_ui::widgets::button_layout(ui, browse);
    const FieldButtonRow row = field_button_row(ui, measured.width);
    PathFieldResult result;
    ui.child(row.field, [&](tessel_ui::Ui& field) {
        result.field = tessel_ui::widgets::text_input(field, text, hint_text, false, tessel_ui::widgets::all_width, false,
                                                      error.has_value());
    });
    // Field and button each draw in their own part of the row, and both results reach the caller
    // in one struct.
    ui.child(row.button, [&](tessel_ui::Ui& button) {
        // Moves the button down by half the spare height, to centre it in its part.
        button.add_space((row.button.height() - measured.height) / 2);
        result.browse = tessel_ui::widgets::button(button, browse).clicked;
    });
    // Drawn in the parent and not in a part of the row, so the message comes below the field and
    // button.
    if (error) hint(ui, tessel_ui::icons::alert_circle, *error, ui.colours().bad);
    return result;
}

tessel_ui::Response node_list_editor(tessel_ui::Ui& ui, std::string& text, tessel_ui::Colour colour, bool take_focus) {
    constexpr float field_padding = 16;  // the multi-line field's own 8 points above and below its text
    const tessel_ui::FontId font = tessel_ui::FontId::monospace(12.5f);
    // Five sample rows are measured in the editor's own font, so the height follows the font's
    // real line height. If they take 80 points, the editor becomes 96 high with the padding.
    const float five_rows = ui.fonts().layout(tessel_ui::TextJob::simple("0\n1\n2\n3\n4", font, colour))->size.y;
    return tessel_ui::widgets::text_area(ui, "opc-node-list", text, "ns=2;s=Storage.T301.Level", tessel_ui::widgets::all_width,
                                         five_rows + field_padding, true,
                                         {.text = colour, .framed = false, .take_focus = take_focus});
}

void regular_label(tessel_ui::Ui& ui, std::string_view text) {
    line_text(ui, text, tessel_ui::FontId::proportional(12), ui.colours().text);
}

}  // namespace opc_ui::dialogs::ui

namespace opc_ui::dialogs {

namespace {

constexpr float tile_side = 14;
constexpr float tile_radius = 3;
constexpr float initials_size = 7.5f;
constexpr float name_size = 12;
constexpr std::uint32_t initials_ink = 0x15161a;

}  // namespace

// Red is in the lowest byte and alpha in the highest, so 0xFFF07435 is the opaque colour with red
// 35, green 74 and blue F0. Each cast keeps just the low eight bits of the shifted value.
tessel_ui::Colour connection_colour(std::uint32_t rgba) {
    return tessel_ui::Colour::from_unmultiplied(std::uint8_t(rgba), std::uint8_t(rgba >> 8), std::uint8_t(rgba >> 16),
                                                std::uint8_t(rgba >> 24));
}

// Returns views and copies no text, so use the badge while the snapshot and `name` are still
// alive.
ConnectionBadge badge_of(const live::Snapshot& snapshot, std::string_view id, std::string_view name) {
    const live::ConnSnapshot* conn = snapshot.connection(id);
    // The caller's `name` matters only here; a connection that is still present supplies its own.
    if (!conn) return {.name = name};
    return {conn->color, conn->initials, conn->name, conn->endpoint_url};
}

// Paints the tile first, then the initials over it, and leaves name and endpoint to text_value as
// one job.
void server_cell(tessel_ui::Ui& row, const ConnectionBadge& badge) {
    const tessel_ui::theme::Colours& c = row.colours();
    const tessel_ui::Response tile = row.allocate({tile_side, tile_side}, tessel_ui::Sense::Hover);
    row.painter().rect_filled(tile.rect, tile_radius, connection_colour(badge.color));
    const tessel_ui::Colour ink = tessel_ui::Colour::rgb(initials_ink);
    const tessel_ui::GalleyRef initials =
        row.fonts().layout(tessel_ui::TextJob::simple(badge.initials, tessel_ui::theme::semibold(initials_size), ink));
    const ImVec2 centre = tile.rect.centre();
    row.painter().galley({centre.x - initials->size.x / 2, centre.y - initials->size.y / 2}, *initials, ink);
    tessel_ui::TextJob job;
    job.append(badge.name, 0, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(name_size), c.text));
    // Without an endpoint the separator is left out too, so the name does not end in a stray dot.
    if (!badge.endpoint.empty())
        job.append(std::string(" \u00b7 ") + std::string(badge.endpoint), 0,
                   tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(name_size), c.text_secondary));
    ui::text_value(row, job);
}

namespace {

using operations::LineTone;
using operations::SpanStyle;
using tessel_ui::FontFamily;
using tessel_ui::FontId;

constexpr float margin = 10;
constexpr float row_gap = 6;
constexpr float glyph_width = 14;
constexpr float glyph_height = 18;
constexpr float glyph_gap = 8;
constexpr float notice_text_size = 12;
constexpr float code_size = 11.5f;
constexpr float corner_radius = 6;

struct ToneLook {
    std::string_view glyph;
    tessel_ui::Colour colour;
};

ToneLook tone_look(LineTone tone, const tessel_ui::theme::Colours& c) {
    namespace icons = tessel_ui::icons;
    switch (tone) {
    case LineTone::Success: return {icons::check_circle_2, c.good};
    case LineTone::Warning: return {icons::alert_triangle, c.warn};
    case LineTone::Failure: return {icons::x_circle, c.bad};
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case LineTone::Neutral: break;
    }
    return {icons::refresh_cw, c.link};
}

// Each style differs from plain text in font, ink or both; only code is muted.
tessel_ui::TextFormat span_format(SpanStyle style, const tessel_ui::theme::Colours& c) {
    switch (style) {
    case SpanStyle::Value: return tessel_ui::TextFormat::simple(FontId::monospace(code_size), c.text);
    case SpanStyle::Code: return tessel_ui::TextFormat::simple(FontId::monospace(code_size), c.text_muted);
    case SpanStyle::Verdict: return tessel_ui::TextFormat::simple(FontId{notice_text_size, FontFamily::InterMedium}, c.text);
    case SpanStyle::Plain: break;
    }
    return tessel_ui::TextFormat::simple(FontId::proportional(notice_text_size), c.text);
}

}  // namespace

tessel_ui::TextJob notice_spans_job(const operations::ResultLine& line, const tessel_ui::theme::Colours& palette, float width) {
    tessel_ui::TextJob job;
    // notice_list can pass a negative width when the parent is narrower than its margins and glyph
    // cell.
    job.wrap.max_width = std::max(0.0f, width);
    for (const operations::ResultSpan& span : line.spans) job.append(span.text, 0, span_format(span.style, palette));
    return job;
}

void notice_list(tessel_ui::Ui& ui, std::span<const operations::ResultLine> lines, std::string_view id) {
    // An empty list allocates nothing, and it also keeps size() - 1 below from wrapping.
    if (lines.empty()) return;
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    // Of 300 points, 258 are left for the text after both margins, the glyph and its gap.
    const float text_width = width - 2 * margin - glyph_width - glyph_gap;
    std::vector<tessel_ui::GalleyRef> galleys;
    // There is one gap fewer than there are rows: two rows of 18 make 20 + 6 + 36 = 62 in all.
    float height = 2 * margin + row_gap * static_cast<float>(lines.size() - 1);
    for (const operations::ResultLine& line : lines) {
        // One galley per line, in the order of the lines; the painting loop relies on sharing the
        // index.
        galleys.push_back(ui.fonts().layout(notice_spans_job(line, c, text_width)));
        height += std::max(glyph_height, galleys.back()->size.y);
    }
    const tessel_ui::Response box = ui.allocate({width, height}, tessel_ui::Sense::Hover, id);
    // Comes after allocate, so the content below does not shift when the list scrolls out of view.
    if (!ui.is_rect_visible(box.rect)) return;
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(box.rect, tessel_ui::Rounding(corner_radius), c.surface);
    float y = box.rect.min.y + margin;
    const float x = box.rect.min.x + margin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ToneLook look = tone_look(lines[i].tone, c);
        p.glyph({x + glyph_width / 2, y + glyph_height / 2}, FontId{glyph_width, FontFamily::Icons}, look.glyph, look.colour);
        // Only text lower than the 18 point cell is moved down; wrapped text begins level with the
        // top of the cell.
        const float text_y = y + std::max(0.0f, (glyph_height - galleys[i]->size.y) / 2);
        p.galley({x + glyph_width + glyph_gap, text_y}, *galleys[i], c.text);
        // Has to advance by the height counted during layout, or the last row would miss the
        // bottom margin.
        y += std::max(glyph_height, galleys[i]->size.y) + row_gap;
    }
}

}  // namespace opc_ui::dialogs

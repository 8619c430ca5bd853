/*
 * Draws the connection dialog's shared controls on top of tessel_ui: labelled inputs, hints,
 * choice boxes, notices and status pills. The functions run anew for each drawing pass and keep no
 * state here; edits go back through references or return values, and the caller decides what a
 * change invalidates. Field errors live in `dialog.messages`: a page looks one up, hands it to
 * `text_field` and drops it after an edit. A notice can embed a command line, whose copy action
 * reports through the view's toast.
 */
#include <mb_ui/connection_dialog/widgets.hpp>

#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/fields.hpp>

#include <halvex/protocol_segments.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/colour.hpp>
#include <tessel_ui/desktop.hpp>
#include <tessel_ui/form/callout.hpp>
#include <tessel_ui/form/heading.hpp>
#include <tessel_ui/form/hint.hpp>
#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/form/swatches.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/icon.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace mb_ui::connection_dialog {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Red sits in the lowest byte and alpha in the highest: 0xFF0080C0 gives red 0xC0, green 0x80,
// blue 0x00 and alpha 0xFF.
Colour from_abgr(std::uint32_t c) {
    return Colour::from_unmultiplied(std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24));
}

// The space is allocated even when the row is out of view, so what follows keeps its place.
void galley_row(Ui& ui, const TextJob& job, std::string_view id = {}) {
    const auto g = ui.fonts().layout(job);
    const auto r = id.empty() ? ui.allocate(g->size, Sense::Hover) : ui.allocate(g->size, Sense::Hover, id);
    if (r.visible) ui.painter().galley(r.rect.min, *g, ui.colours().text);
}

}  // namespace

// With several messages on one field only the earliest is shown. The text is borrowed from the
// dialog, so use it before `drop_messages`.
std::optional<std::string_view> first_message(const NewConnDialog& dialog, FieldId field) {
    for (const auto& m : dialog.messages)
        if (m.field == field) return m.text;
    return std::nullopt;
}

// Removes all of the field's messages, not just the one on display; otherwise the next one would
// appear after an edit.
void drop_messages(NewConnDialog& dialog, FieldId field) {
    std::erase_if(dialog.messages, [&](const FieldMessage& m) { return m.field == field; });
}

void field_label(Ui& ui, std::string_view text) {
    galley_row(ui, TextJob::simple(text, tessel_ui::theme::medium(12), ui.colours().text_secondary));
    ui.add_space(-2);
}

bool text_field(Ui& ui, std::string_view label, std::string& text, std::string_view placeholder, bool mono,
                std::optional<std::string_view> message, bool masked) {
    // The label doubles as the id scope, so two fields under the same parent need different
    // labels.
    const tessel_ui::IdScope scope(label);
    field_label(ui, label);
    // A message has two effects: it puts the input into its error look and adds the red line
    // underneath.
    const bool changed = tessel_ui::widgets::text_input(ui, text, placeholder, mono, full_width, masked, message.has_value()).changed;
    if (message) hint_line(ui, tessel_ui::icons::alert_circle, *message, ui.colours().bad);
    return changed;
}

void hint_line(Ui& ui, std::string_view glyph, std::string_view text, std::optional<Colour> colour) {
    tessel_ui::form::hint(ui, glyph, text, colour, tessel_ui::form::GlyphPlace::Middle);
}

void section_heading(Ui& ui, std::string_view title, bool optional_badge) {
    tessel_ui::form::subheading(ui, title, optional_badge ? std::optional<std::string_view>("optional") : std::nullopt,
                                {.before = 4, .after = -6});
}

std::optional<std::size_t> choice_box(Ui& ui, std::string_view id, std::string_view shown, std::span<const std::string> options) {
    const auto it = std::find(options.begin(), options.end(), shown);
    // `options.size()` stands for "nothing selected", as when the shown text is not an option. The
    // range check below keeps that value from reaching callers, which use the result as an index.
    std::size_t selected = it == options.end() ? options.size() : std::size_t(it - options.begin());
    // The select draws its label in the box: the id goes on the id stack instead.
    const tessel_ui::IdScope scope(id);
    if (tessel_ui::widgets::select(ui, "", options, selected, full_width) && selected < options.size()) return selected;
    return std::nullopt;
}

void notice(Ui& ui, bool warning, std::string_view glyph, std::string_view title, std::string_view body, const NoticeExtras& extras) {
    const auto& c = ui.colours();
    const Colour accent = warning ? c.bad : c.link;
    const tessel_ui::form::CardLook look =
        warning ? tessel_ui::form::tinted_card(c, accent)
                : tessel_ui::form::CardLook{.fill = tessel_ui::chrome::mix(c.accent, c.panel, 0.06f), .stroke = c.border};
    // The id comes from the title, so notices shown together need different titles.
    const std::string id = "nc-notice:" + std::string(title);
    tessel_ui::form::callout_card(ui, id, look, [&](Ui& inner) {
        const float inner_width = inner.available_width();
        const float width = tessel_ui::form::callout_column_width(inner_width);
        const auto column = [&](Ui& col) {
            galley_row(col, TextJob::simple(title, FontId::proportional(13), c.text, width));
            tessel_ui::form::callout_paragraph(col, body, width, c.text_secondary, c.text);
            // The command needs a view as well, because copying it raises a toast there; without
            // one it is left out.
            if (!extras.command.empty() && extras.view) command_line(col, *extras.view, extras.command);
            if (!extras.footnote.empty()) tessel_ui::form::callout_paragraph(col, extras.footnote, width, c.text_muted, c.text_secondary);
        };
        tessel_ui::form::callout_body(inner, id, glyph, accent, inner_width, column, 5);
    });
}

void command_line(Ui& ui, plugin::ViewCtx& view, std::string_view command) {
    const auto& c = ui.colours();
    // Keeps 74 units free for the gap and the Copy button, but never shrinks the box below 40.
    const float box_width = std::max(40.0f, ui.available_width() - 74);
    bool copy = false;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        const auto box = row.allocate({box_width, 26}, Sense::Click, "nc-command");
        if (box.hovered) tessel_ui::show_hand_pointer();
        tessel_ui::chrome::tooltip(box, "Click to copy", tessel_ui::chrome::TooltipPlacement::above());
        copy = box.clicked_or_activated();
        if (box.visible) {
            // Cut anywhere, not at a space: as much of the command shows as fits.
            const auto g = tessel_ui::widgets::one_line(row.fonts(), command, FontId::monospace(12), c.text, box_width - 16);
            row.painter().rect_filled(box.rect, 4, c.text.multiply(0.07f));
            row.painter().galley({box.rect.min.x + 8, box.rect.centre().y - g->size.y / 2}, *g, c.text);
        }
        tessel_ui::widgets::ButtonSpec spec;
        spec.icon = tessel_ui::icons::copy;
        spec.label = "Copy";
        spec.small = true;
        spec.kind = tessel_ui::widgets::ButtonKind::Quiet;
        if (tessel_ui::widgets::button(row, spec).clicked_or_activated()) copy = true;
    });
    if (!copy) return;
    // The box and the button only set a flag, so the copy happens once, here. It takes the whole
    // command, even when the box shows it cut short.
    tessel_ui::copy_text(command);
    view.sink.toast("Copied", command, tessel_ui::icons::copy);
}

float status_pill(Ui& ui, const PillMark& mark, std::string_view text, Colour ink, std::optional<Colour> fill, float right,
                  float centre_y) {
    const auto& c = ui.colours();
    const auto g = ui.fonts().layout(TextJob::simple(text, FontId::proportional(11), ink));
    const bool marked = !std::holds_alternative<std::monostate>(mark);
    // 6 units of padding on each side, plus 13 for a mark. A text 50 wide with a mark gives 75:
    // with `right` at 390 the pill starts at 315 and the text at 334. The pill is only painted,
    // not allocated; its left edge is returned so that the caller can fit other content beside it.
    const float width = g->size.x + 12 + (marked ? 13 : 0);
    const Rect box({right - width, centre_y - 9}, {right, centre_y + 9});
    const auto painter = ui.painter();
    painter.rect_filled(box, 4, fill.value_or(c.text.multiply(0.07f)));
    float x = box.min.x + 6;
    if (const auto* dot = std::get_if<Colour>(&mark)) painter.circle_filled({x + 3.5f, centre_y}, 3.5f, *dot);
    else if (const auto* glyph = std::get_if<std::string_view>(&mark)) tessel_ui::widgets::paint_icon(painter, *glyph, {x + 5, centre_y}, 12, ink);
    if (marked) x += 13;
    painter.galley({x, centre_y - g->size.y / 2}, *g, ink);
    return box.min.x;
}

Colour connection_dot(std::string_view colour_text) {
    const std::string_view t = hvx_core::unicode::trim(colour_text);
    const auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
    // Only "#" and six hex digits pass, so `stoul` below cannot throw. "#1A2B3C" becomes 0x1A2B3C,
    // while "#FFF" or an empty text gets the grey. The size test comes first and guards `t[0]`.
    if (t.size() != 7 || t[0] != '#' || !std::all_of(t.begin() + 1, t.end(), hex)) return Colour::rgb(0x6E7380);
    return Colour::rgb(std::uint32_t(std::stoul(std::string(t.substr(1)), nullptr, 16)));
}

void protocol_row(Ui& ui, std::uint8_t& protocol, bool editing) {
    // When editing, only Modbus stays selectable; a new connection may pick any protocol.
    const auto enabled = [&](halvex::ProtocolKind k) { return k == halvex::ProtocolKind::Modbus || !editing; };
    tessel_ui::form::protocol_row(ui, halvex::protocol_segments(halvex::SegmentGlyph::Shown, enabled), protocol, editing);
}

void colour_swatches(Ui& ui, std::uint32_t& colour) {
    const auto& palette = tessel_ui::form::connection_colours;
    // The packed form is ImGui's byte order.
    if (const auto picked = tessel_ui::form::colour_swatches(ui, palette, from_abgr(colour), ui.colours().panel))
        colour = palette[*picked].to_imgui();
}

}  // namespace mb_ui::connection_dialog

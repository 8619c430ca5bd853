/*
 * Draws the pieces that the connection dialog's pages are built from: labelled inputs, hints,
 * notices, columns, pills and pickers. Where a piece's size depends on its text, the text is laid
 * out first, space of the measured size is taken, and painting is skipped if that space is out of
 * view. Edited values are written straight through the caller's references, and nothing is kept
 * here between calls. Field messages live in the dialog: they are looked up by field, passed to
 * the input that shows them, and dropped by field.
 */
#include <mb_ui/dialogs/new_conn_widgets.hpp>

#include <mb_ui/view_ctx.hpp>
#include <mb_ui/views/fields.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/colour.hpp>
#include <tessel_ui/desktop.hpp>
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

namespace mb_ui::dialogs {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// The lowest byte is red and the highest is alpha, unlike Colour::rgb's hex values: 0xFF2A63D6
// gives red D6, green 63, blue 2A, alpha FF.
Colour from_abgr(std::uint32_t c) {
    return Colour::from_unmultiplied(std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24));
}

// Space is taken even when the text is out of view, so what follows keeps its place. An empty id
// picks the overload that takes none.
void galley_row(Ui& ui, const TextJob& job, std::string_view id = {}) {
    const auto g = ui.fonts().layout(job);
    const auto r = id.empty() ? ui.allocate(g->size, Sense::Hover) : ui.allocate(g->size, Sense::Hover, id);
    if (r.visible) ui.painter().galley(r.rect.min, *g, ui.colours().text);
}

}  // namespace

// Use the result before dialog.messages changes, since the view may point into an entry's text.
std::optional<std::string_view> first_message(const NewConnDialog& dialog, FieldId field) {
    for (const auto& m : dialog.messages)
        if (m.field == field) return m.text;
    return std::nullopt;
}

// Removes every message of the field, not just the first; otherwise first_message would bring up
// the next one.
void drop_messages(NewConnDialog& dialog, FieldId field) {
    std::erase_if(dialog.messages, [&](const FieldMessage& m) { return m.field == field; });
}

void field_label(Ui& ui, std::string_view text) {
    galley_row(ui, TextJob::simple(text, tessel_ui::theme::medium(12), ui.colours().text_secondary));
    // The negative space pulls the control closer to its label than the usual item spacing.
    ui.add_space(-2);
}

// The label doubles as the id scope, so two fields with the same label under one parent would
// share their ids. A message does two things: it marks the input as faulty and adds a line in the
// error colour below it. The result tells whether this call changed `text`.
bool text_field(Ui& ui, std::string_view label, std::string& text, std::string_view placeholder, bool mono,
                std::optional<std::string_view> message, bool masked) {
    const tessel_ui::IdScope scope(label);
    field_label(ui, label);
    const bool changed = tessel_ui::widgets::text_input(ui, text, placeholder, mono, full_width, masked, message.has_value()).changed;
    if (message) hint_line(ui, tessel_ui::icons::alert_circle, *message, ui.colours().bad);
    return changed;
}

// Turns light markup into styled runs: backticks switch monospace on and off, double asterisks
// switch the medium weight. "Use `id` **now**" becomes "Use " plain, "id" monospace, " " plain and
// "now" medium. Inside backticks asterisks are ordinary text, as is a single asterisk anywhere. A
// marker that is never closed styles the rest of the text.
TextJob hint_text(std::string_view text, float size, Colour plain, Colour emphasis, float wrap_width) {
    TextJob job;
    job.wrap.max_width = wrap_width;
    bool code = false, bold = false;
    std::string run;
    // Takes the style from the flags as they stand, so it has to run before a marker flips one.
    // Empty runs are skipped, so a pair of backticks with nothing between them adds nothing.
    const auto flush = [&] {
        if (run.empty()) return;
        const TextFormat format = code   ? TextFormat::simple(FontId::monospace(size + 0.5f), emphasis)
                                  : bold ? TextFormat::simple(tessel_ui::theme::medium(size), emphasis)
                                         : TextFormat::simple(FontId::proportional(size), plain);
        job.append(run, 0, format);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '`') {
            flush();
            code = !code;
        } else if (!code && text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            flush();
            bold = !bold;
            // Skips the second asterisk, which would otherwise be read as text or as the start of
            // another marker.
            ++i;
        } else {
            run += text[i];
        }
    }
    // The last run has no marker after it to flush it.
    flush();
    return job;
}

void hint_line(Ui& ui, std::string_view glyph, std::string_view text, std::optional<Colour> colour) {
    const auto& c = ui.colours();
    const Colour ink = colour.value_or(c.text_muted);
    // The 20 taken off is the icon's column, which the text starts after; the floor of 40 keeps a
    // wrap width in very narrow places.
    const float width = std::max(40.0f, ui.available_width() - 20);
    // A given colour inks the emphasised runs too, so an error line is all one colour.
    const auto g = ui.fonts().layout(hint_text(text, 12, ink, colour ? ink : c.text_secondary, width));
    // At least 16 high, because the icon is centred 8 below the top, beside the first line of text
    // however many lines follow.
    const auto r = ui.allocate({ui.available_width(), std::max(16.0f, g->size.y)}, Sense::Hover);
    if (!r.visible) return;
    tessel_ui::widgets::paint_icon(ui.painter(), glyph, {r.rect.min.x + 7, r.rect.min.y + 8}, 13, ink);
    ui.painter().galley({r.rect.min.x + 20, r.rect.min.y}, *g, ink);
}

void section_heading(Ui& ui, std::string_view title, bool optional_badge) {
    const auto& c = ui.colours();
    ui.add_space(4);
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        galley_row(row, TextJob::simple(title, tessel_ui::theme::semibold(13), c.text));
        if (!optional_badge) return;
        const auto g = row.fonts().layout(TextJob::simple("optional", FontId::proportional(10.5f), c.text_muted));
        const auto r = row.allocate({g->size.x + 12, 16}, Sense::Hover);
        if (!r.visible) return;
        row.painter().rect_filled(r.rect, 4, c.faint);
        row.painter().galley({r.rect.min.x + 6, r.rect.centre().y - g->size.y / 2}, *g, c.text_muted);
    });
}

// Lays two bodies side by side with a gap of 14. With 414 available, 400 is shared as 200 and 200,
// or as 280 and 120 when `right_width` is 120. An empty `right` leaves its column blank without
// widening the left one.
void two_columns(Ui& ui, std::string_view id, const std::function<void(Ui&)>& left, const std::function<void(Ui&)>& right,
                 std::optional<float> right_width) {
    const float total = ui.available_width() - 14;
    const float second = right_width.value_or(total * 0.5f);
    const float first = total - second;
    // Read once, before either body is drawn, so that both columns start at the same height.
    const ImVec2 at = ui.cursor();
    float height = 0;
    auto column = [&](float x, float width, std::string_view side, const std::function<void(Ui&)>& body) {
        // The 4096 is only room to grow into; the height that counts is measured from what the
        // body used. Spacing and the enabled state are handed on explicitly, so a disabled parent
        // also disables both columns.
        ui.child(Rect::from_min_size({x, at.y}, {width, 4096}), ui.make_id(std::string(id) + std::string(side)), [&](Ui& inner) {
            inner.set_spacing(ui.spacing());
            inner.set_enabled(ui.enabled());
            body(inner);
            height = std::max(height, inner.min_rect().max.y - at.y);
        });
    };
    column(at.x, first, ":left", left);
    if (right) column(at.x + first + 14, second, ":right", right);
    // Moves the parent past the taller column, so that the next item starts below both.
    ui.advance({ui.available_width(), height});
}

// Returns the picked index, or nothing while the choice stands. A `shown` text that is not among
// the options is represented by the index one past the end, and the bounds check below keeps that
// index from being returned as a pick.
std::optional<std::size_t> choice_box(Ui& ui, std::string_view id, std::string_view shown, std::span<const std::string> options) {
    const auto it = std::find(options.begin(), options.end(), shown);
    std::size_t selected = it == options.end() ? options.size() : std::size_t(it - options.begin());
    // The select draws its label in the box: the id goes on the id stack instead.
    const tessel_ui::IdScope scope(id);
    if (tessel_ui::widgets::select(ui, "", options, selected, full_width) && selected < options.size()) return selected;
    return std::nullopt;
}

void notice(Ui& ui, bool warning, std::string_view glyph, std::string_view title, std::string_view body, const NoticeExtras& extras) {
    const auto& c = ui.colours();
    const bool dark = c.dark;
    const Colour accent = warning ? (dark ? Colour::rgb(0xE5675F) : Colour::rgb(0xC9372C))
                                  : (dark ? Colour::rgb(0x6B9BFA) : Colour::rgb(0x2A63D6));
    const float width = ui.available_width();
    // Left padding 12, icon 16, gap 9 and right padding 12: a notice 449 wide leaves 400 for text.
    const float text_width = std::max(40.0f, width - 12 - 16 - 9 - 12);
    const auto head = ui.fonts().layout(TextJob::simple(title, FontId::proportional(13), c.text, text_width));
    const auto text = ui.fonts().layout(hint_text(body, 12, c.text_secondary, c.text, text_width));
    // The plugin is needed as well as the command, because command_line is given it by reference.
    const bool command = !extras.command.empty() && extras.plugin;
    const auto foot = extras.footnote.empty() ? nullptr : ui.fonts().layout(hint_text(extras.footnote, 12, c.text_muted, c.text_secondary, text_width));
    // Must add up to the same steps that `y` takes below, or text would run past the frame. A
    // title 16 high and a body 30 high give 9 + 16 + 5 + 30 + 9 = 69; a command line adds 31.
    const float height = 9 + head->size.y + 5 + text->size.y + (command ? 5 + 26 : 0) + (foot ? 5 + foot->size.y : 0) + 9;
    const auto r = ui.allocate({width, height}, Sense::Hover);
    // The command line inside takes the pointer from the frame.
    tessel_ui::let_later_items_take_pointer();
    if (!r.visible) return;
    const auto painter = ui.painter();
    const Colour fill = tessel_ui::chrome::mix(warning ? accent : Colour::rgb(0x3574F0), c.panel, warning ? 0.09f : 0.06f);
    const Colour border = warning ? tessel_ui::chrome::mix(accent, c.border, 0.35f) : c.border;
    painter.rect_filled(r.rect, 6, fill);
    painter.rect_stroke(r.rect, 6, {1, border});
    tessel_ui::widgets::paint_icon(painter, glyph, {r.rect.min.x + 12 + 8, r.rect.min.y + 9 + 9}, 16, accent);
    const float x = r.rect.min.x + 12 + 16 + 9;
    float y = r.rect.min.y + 9;
    painter.galley({x, y}, *head, c.text);
    y += head->size.y + 5;
    painter.galley({x, y}, *text, c.text_secondary);
    y += text->size.y;
    if (command) {
        y += 5;
        // The id is fixed, so two notices with a command under the same parent would ask for the
        // same one.
        ui.child(Rect::from_min_size({x, y}, {text_width, 26}), ui.make_id("nc-notice-command"),
                 [&](Ui& line) { command_line(line, *extras.plugin, extras.command); });
        y += 26;
    }
    if (foot) painter.galley({x, y + 5}, *foot, c.text_muted);
}

// Both the box and the button only set a flag, so the copy and its toast happen once, after the
// row is laid out.
void command_line(Ui& ui, ModbusPlugin& plugin, std::string_view command) {
    const auto& c = ui.colours();
    // Keeps 74 free for the gap and the Copy button.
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
    // Copies the whole command, even when the box shows it cut short.
    tessel_ui::copy_text(command);
    ViewSink(plugin).toast("Copied", command, tessel_ui::icons::copy);
}

// Paints at the given place without taking layout space. The pill grows leftwards from `right`,
// and its left edge is returned so a caller can put something beside it. Text 40 wide with a mark
// makes 40 + 12 + 13 = 65, so `right` at 300 returns 235.
float status_pill(Ui& ui, const PillMark& mark, std::string_view text, Colour ink, std::optional<Colour> fill, float right,
                  float centre_y) {
    const auto& c = ui.colours();
    const auto g = ui.fonts().layout(TextJob::simple(text, FontId::proportional(11), ink));
    const bool marked = !std::holds_alternative<std::monostate>(mark);
    const float width = g->size.x + 12 + (marked ? 13 : 0);
    const Rect box({right - width, centre_y - 9}, {right, centre_y + 9});
    const auto painter = ui.painter();
    painter.rect_filled(box, 4, fill.value_or(c.text.multiply(0.07f)));
    float x = box.min.x + 6;
    // The dot is 7 wide and the icon 12; both fit the 13 reserved for a mark, so the text starts
    // at the same offset after either.
    if (const auto* dot = std::get_if<Colour>(&mark)) painter.circle_filled({x + 3.5f, centre_y}, 3.5f, *dot);
    else if (const auto* glyph = std::get_if<std::string_view>(&mark)) tessel_ui::widgets::paint_icon(painter, *glyph, {x + 5, centre_y}, 12, ink);
    if (marked) x += 13;
    painter.galley({x, centre_y - g->size.y / 2}, *g, ink);
    return box.min.x;
}

// Accepts "#" and exactly six hex digits once trimmed: "#2A63D6" gives that colour, while "#fff"
// or an empty text gives the grey. The check comes first because std::stoul throws on text without
// digits.
Colour connection_dot(std::string_view colour_text) {
    const std::string_view t = hvx_core::unicode::trim(colour_text);
    // The cast matters: std::isxdigit is undefined for negative values, which a plain char may
    // hold.
    const auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
    if (t.size() != 7 || t[0] != '#' || !std::all_of(t.begin() + 1, t.end(), hex)) return Colour::rgb(0x6E7380);
    return Colour::rgb(std::uint32_t(std::stoul(std::string(t.substr(1)), nullptr, 16)));
}

void protocol_row(Ui& ui, std::uint8_t& protocol, bool editing) {
    namespace seg = tessel_ui::widgets::seg;
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({10, 0});
        const auto g = row.fonts().layout(TextJob::simple("Protocol", tessel_ui::theme::medium(12), c.text_secondary));
        // At least 84 wide, and wider if the label's text needs it, so the chips never overlap it.
        const auto label = row.allocate({std::max(84.0f, g->size.x), 28}, Sense::Hover);
        if (label.visible) row.painter().galley({label.rect.min.x, label.rect.centre().y - g->size.y / 2}, *g, c.text_secondary);
        std::array<seg::Segment<std::uint8_t>, 3> kinds;
        const std::array<std::string_view, 3> labels = {"Modbus", "OPC UA", "MQTT"};
        const std::array<std::string_view, 3> glyphs = {tessel_ui::icons::activity, tessel_ui::icons::share_2, tessel_ui::icons::radio_tower};
        for (std::uint8_t k = 0; k < 3; ++k) {
            kinds[k].label = std::string(labels[k]);
            kinds[k].icon = std::string(glyphs[k]);
            kinds[k].value = k;
            // While editing, only the segment with value 0 can be chosen.
            kinds[k].enabled = k == 0 || !editing;
        }
        // The chips get a row of their own so that its bounds can serve as one hover area named
        // "nc-protocol".
        const Ui track = row.horizontal([&](Ui& chips) { seg::show<std::uint8_t>(chips, kinds, protocol); });
        (void)row.interact(track.min_rect(), "nc-protocol", Sense::Hover);
        if (!editing) return;
        const auto fixed = row.fonts().layout(TextJob::simple("fixed once saved", FontId::proportional(11), c.text_muted));
        const auto r = row.allocate({fixed->size.x, 28}, Sense::Hover, "nc-protocol-fixed");
        if (r.visible) row.painter().galley({r.rect.min.x, r.rect.centre().y - fixed->size.y / 2}, *fixed, c.text_muted);
    });
}

void colour_swatches(Ui& ui, std::uint32_t& colour) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        for (std::size_t i = 0; i < std::size(swatch_colours); ++i) {
            const std::uint32_t s = swatch_colours[i];
            const auto r = row.allocate({26, 26}, Sense::Click, "nc-swatch" + std::to_string(i));
            if (r.hovered) tessel_ui::show_hand_pointer();
            // Handled before the visibility check, so activating a swatch counts even if it is not
            // painted.
            if (r.clicked_or_activated()) colour = s;
            if (!r.visible) continue;
            const auto painter = row.painter();
            const Rect swatch = Rect::from_centre_size(r.rect.centre(), {22, 22});
            // The ring is made by painting over: a 30 wide square in the swatch's colour, a 26
            // wide one in the panel's colour, then the 22 wide swatch. That leaves a ring 2 thick
            // and a gap of 2, and works only in this order.
            if (colour == s) {
                painter.rect_filled(swatch.expand(4), 9, from_abgr(s));
                painter.rect_filled(swatch.expand(2), 7, c.panel);
            }
            painter.rect_filled(swatch, 5, from_abgr(s));
        }
    });
}

}  // namespace mb_ui::dialogs

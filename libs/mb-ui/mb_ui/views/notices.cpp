/*
 * Builds the notes, strips and button rows that tell the user about a connection's state.
 * note_text makes the text job, the caller lays it out to learn its height, and paint_note then
 * draws it beside the tone's glyph; icon_note and notice_strip both work this way, because space
 * must be claimed before painting. Buttons are described as NoticeButton values, turned into
 * toolkit specs by spec_of, and reported by their index in the caller's span. Clicks are returned
 * from the call that draws the buttons, so a caller that ignores the result loses them.
 */
#include <mb_ui/views/notices.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mb_ui::views {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float glyph_side = 14;
constexpr float glyph_gap = 8;
constexpr float button_gap = 6;
constexpr float button_row = 28;

// Title and body form one job, so the body continues on the title's line and both wrap together.
// Without a title the body starts flush, without the 4 px gap.
TextJob note_text(const tessel_ui::theme::Colours& c, std::string_view title, std::string_view body) {
    TextJob job;
    if (!title.empty()) job.append(title, 0, tessel_ui::TextFormat::simple({12, FontFamily::InterMedium}, c.text));
    job.append(body, title.empty() ? 0 : 4, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
    return job;
}

tessel_ui::widgets::ButtonSpec spec_of(const NoticeButton& b) {
    tessel_ui::widgets::ButtonSpec spec;
    spec.icon = b.icon;
    spec.label = b.label;
    spec.icon_size = 14;
    spec.kind = b.primary ? tessel_ui::widgets::ButtonKind::Primary : tessel_ui::widgets::ButtonKind::Default;
    spec.small = true;
    return spec;
}

// The glyph and the text of a note, painted with the glyph's square at `at`; the text's galley is
// laid out by the caller so that it knows its height first.
void paint_note(const tessel_ui::Painter& painter, ImVec2 at, Tone tone, tessel_ui::Colour glyph_colour,
                const tessel_ui::Galley& text, tessel_ui::Colour fallback) {
    painter.glyph({at.x + glyph_side / 2, at.y + glyph_side / 2}, FontId{14, FontFamily::Icons}, tone_glyph(tone), glyph_colour);
    painter.galley({at.x + glyph_side + glyph_gap, at.y}, text, fallback);
}

}  // namespace

// Info shares the default case here and in tone_colour, so a new tone looks like Info until both
// switches get a case for it.
std::string_view tone_glyph(Tone tone) {
    switch (tone) {
        case Tone::Warning: return icons::alert_triangle;
        case Tone::Error: return icons::x_circle;
        default: return icons::info;
    }
}

tessel_ui::Colour tone_colour(const tessel_ui::theme::Colours& c, Tone tone) {
    switch (tone) {
        case Tone::Warning: return c.warn;
        case Tone::Error: return c.bad;
        default: return c.link;
    }
}

std::string connection_error_headline(std::string_view error, std::optional<std::string_view> target, bool network_target) {
    std::string lower(error);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // Expects `word` in lower case, since only the error text has been lowered.
    const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    std::string_view headline = "Connection failed";
    if (has("refused")) headline = "Connection refused";
    else if (has("timed out") || has("timeout")) headline = "Connection timed out";
    else if (has("permission denied")) headline = "Permission denied";
    // "host not found" on a network link is not about a port.
    else if (has("no such file") || has("not found")) headline = network_target ? "Host not found" : "Port not found";
    if (!target) return std::string(headline);
    return fmt::format("{} {}", headline, *target);
}

// Lays out the text first, then claims a rectangle that just fits the glyph and the text, so the
// response covers the note and not the whole row.
tessel_ui::Response icon_note(Ui& ui, const IconNote& note, std::optional<tessel_ui::TextWrap> wrap) {
    auto job = note_text(ui.colours(), note.title, note.body);
    // A given wrap replaces the job's whole wrap setting, and its width is then for the text
    // alone: the 22 px of glyph and gap are not taken off.
    if (wrap) job.wrap = *wrap;
    else job.wrap.max_width = std::max(0.0f, ui.available_width() - glyph_side - glyph_gap);
    const auto text = ui.fonts().layout(job);
    // The glyph's height is the minimum, so a note with little or no text still has room for it.
    const ImVec2 size{glyph_side + glyph_gap + text->size.x, std::max(glyph_side, text->size.y)};
    const auto r = ui.allocate(size, tessel_ui::Sense::Hover);
    if (r.visible) {
        // The glyph sits on the first line of the text.
        const float first_line = text->rows.empty() ? glyph_side : text->rows.front().height;
        // Centres the glyph on the first row by moving the whole note down: a 20 px row moves it 3
        // px. Rows lower than the glyph do not move it up, as the offset stops at 0.
        paint_note(ui.painter(), {r.rect.min.x, r.rect.min.y + std::max(0.0f, (first_line - glyph_side) / 2)}, note.tone,
                   note.glyph_colour, *text, ui.colours().text_secondary);
    }
    return r;
}

tessel_ui::Response icon_note_in(Ui& ui, const Rect& rect, const IconNote& note, std::optional<tessel_ui::TextWrap> wrap) {
    // Starts as an empty rectangle at the corner, which stays the answer if the child region does
    // not run its body.
    Rect used(rect.min, rect.min);
    ui.child(rect, ui.make_id(note.body), [&](Ui& area) { used = icon_note(area, note, wrap).rect; });
    // The note's own response belongs to the child region, so the used part is sensed again in
    // `ui` to give the caller a response there.
    return ui.interact(used, ui.make_id(note.body), tessel_ui::Sense::Hover);
}

std::span<const NoticeButton> connect_button() {
    // Static storage keeps the returned span valid after the call; the same holds for the two rows
    // below.
    static constexpr std::array buttons{NoticeButton{icons::plug, "Connect", true}};
    return buttons;
}

std::span<const NoticeButton> try_now_button() {
    // Order matters: notice_strip puts the first button rightmost when wide and leftmost when
    // narrow, and callers get indices into this order, here 0 for "Bus" and 1 for "Try now".
    static constexpr std::array buttons{NoticeButton{std::nullopt, "Bus", false}, NoticeButton{icons::refresh_cw, "Try now", false}};
    return buttons;
}

std::span<const NoticeButton> edit_connection_button() {
    static constexpr std::array buttons{NoticeButton{icons::pencil, "Edit connection", false},
                                        NoticeButton{icons::refresh_cw, "Retry", false}};
    return buttons;
}

// Measures the buttons and the text before claiming any space, since the strip's height depends on
// how the text wraps, and that on the width the buttons leave. Background, note and buttons are
// then placed by hand inside the claimed box.
std::optional<std::size_t> notice_strip(Ui& ui, Tone tone, std::string_view title, std::string_view detail,
                                        std::span<const NoticeButton> buttons) {
    const auto& c = ui.colours();
    const float available = ui.available_width();
    const bool wide = available >= notice_wide_from;
    // The 20 px are 12 before the note and 8 after the content, as `left` below starts 12 px in.
    const float content = std::max(0.0f, available - 20);
    float buttons_width = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons_width += tessel_ui::widgets::button_width(ui, spec_of(buttons[i])) + (i ? button_gap : 0);
    const float gap_to_buttons = wide && !buttons.empty() ? ui.style().item_spacing.x : 0;
    // At 600 px wide with 100 px of buttons and 8 px of spacing the text gets 472 px, of which 450
    // remain after glyph and gap. Buttons wider than the strip would make this negative, hence the
    // clamp on the wrap width.
    const float text_room = wide ? content - buttons_width - gap_to_buttons : content;
    auto job = note_text(c, title, detail);
    job.wrap.max_width = std::max(0.0f, text_room - glyph_side - glyph_gap);
    const auto text = ui.fonts().layout(job);
    const float note_height = std::max(glyph_side, text->size.y);
    // A wide strip shares this line between text and buttons, so it must also hold the toolkit's
    // interactive height. In a narrow strip it holds the note alone.
    const float line = wide ? std::max({28.0f, ui.style().interact_size.y, note_height}) : std::max(28.0f, note_height);
    // Narrow with buttons, a 28 px line becomes 28 + 4 + 28 = 60, and the strip 68 with its 4 px
    // above and below.
    const float inner = wide || buttons.empty() ? line : line + 4 + button_row;
    const auto strip = ui.allocate({available, inner + 8}, tessel_ui::Sense::Hover, ui.make_id(detail));
    const Rect box = strip.rect;
    const auto painter = ui.painter();
    const tessel_ui::Colour tint = tone_colour(c, tone);
    painter.rect_filled(box, 0, tessel_ui::chrome::mix(tint, c.panel, 0.09f));
    painter.hline(box.min.x, box.max.x, box.max.y - 0.5f, {1, c.border});
    const float left = box.min.x + 12, top = box.min.y + 4;
    // Beside buttons the note is centred on the shared line; above them it stays at the top.
    const float note_top = wide ? top + (line - note_height) / 2 : top;
    paint_note(painter, {left, note_top}, tone, tint, *text, c.text_secondary);

    std::optional<std::size_t> clicked;
    if (buttons.empty()) return clicked;
    // Wide, the row is exactly as wide as the measured buttons and centred on the line. Narrow, it
    // starts under the note's text, past the glyph, and runs to the right end of the content.
    const Rect row = wide ? Rect({left + content - buttons_width, top + (line - button_row) / 2},
                                 {left + content, top + (line + button_row) / 2})
                          : Rect({left + glyph_side + glyph_gap, top + line + 4 - 2}, {left + content, top + line + 4 - 2 + button_row});
    ui.child(row, ui.make_id("notice-buttons"), [&](Ui& area) {
        const auto draw = [&](Ui& r, std::size_t i) {
            if (tessel_ui::widgets::button(r, spec_of(buttons[i])).clicked_or_activated()) clicked = i;
        };
        // right_to_left places the first button drawn at the right end, so both branches loop in
        // the same order and the index means the same button in either layout.
        if (wide) {
            area.right_to_left([&](Ui& r) {
                r.set_spacing({button_gap, 0});
                for (std::size_t i = 0; i < buttons.size(); ++i) draw(r, i);
            });
        } else {
            area.horizontal([&](Ui& r) {
                r.set_spacing({button_gap, 0});
                for (std::size_t i = 0; i < buttons.size(); ++i) draw(r, i);
            });
        }
    });
    return clicked;
}

bool not_connected_notice(Ui& ui, std::string_view name) {
    const std::string detail =
        fmt::format("{} is not connected: nothing is polled, and the values below are the last read, if any.", name);
    // connect_button has a single entry, so any index at all means Connect.
    return notice_strip(ui, Tone::Warning, "Not connected.", detail, connect_button()).has_value();
}

BannerClicks connection_banner_actions(Ui& ui, float text_width) {
    BannerClicks out;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        // Centres a 190 px span under the text: a 420 px column gives 115 px of space, and one of
        // 190 px or less gives none. The result is rounded to 1/32 px.
        row.add_space(std::round(std::max(0.0f, (text_width - 190) / 2) * 32) / 32);
        tessel_ui::widgets::ButtonSpec retry;
        retry.icon = icons::refresh_cw;
        retry.label = "Retry";
        retry.kind = tessel_ui::widgets::ButtonKind::Primary;
        out.retry = tessel_ui::widgets::button(row, retry).clicked_or_activated();
        tessel_ui::widgets::ButtonSpec edit;
        edit.icon = icons::pencil;
        edit.label = "Edit connection";
        out.edit = tessel_ui::widgets::button(row, edit).clicked_or_activated();
    });
    return out;
}

}  // namespace mb_ui::views

/*
 * Measures first and paints second: a topic is laid out as a galley so its height can be claimed
 * before it is drawn, and a caption strip gets a fixed rectangle. The pills go through one helper
 * that turns a click into a caller's flag. Nothing is kept between frames, so what was clicked
 * lives in those flags alone.
 */
#include <mqtt_ui/sparkplug/pieces.hpp>

#include <mqtt_ui/views/labels.hpp>

#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace mqtt_ui::sparkplug {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

// The inset at either side, shared by the topic line and the caption strip so that their text
// lines up.
constexpr float side = 12;

// A quiet pill; the flag is set only in the frame of a click (or a keyboard activation).
tessel_ui::Response pill(Ui& ui, std::optional<std::string_view> glyph, std::string_view label, bool& flag) {
    // The badge takes an empty glyph where there is none; the icon is then set from the optional
    // itself, so "Show" has no icon at all rather than an empty one.
    widgets::ButtonSpec spec = views::badge(glyph.value_or(std::string_view()), label);
    spec.icon = glyph;
    const tessel_ui::Response r = widgets::button(ui, spec);
    // The flag is raised here and never lowered, so the caller must clear it once it has acted on
    // it.
    if (r.clicked_or_activated()) flag = true;
    return r;
}

}  // namespace

tessel_ui::Response topic_line(Ui& ui, std::string_view topic) {
    const auto& c = ui.colours();
    const float w = ui.available_width();
    // Twice the inset comes off the width; the floor of 1 keeps a pane under 25 points wide from
    // asking for a zero or negative wrap width.
    const auto galley = ui.fonts().layout(TextJob::simple(topic, FontId::monospace(12), c.text_secondary, std::max(w - 2 * side, 1.0f)));
    // Space is claimed even when the line is scrolled out of view, and only the painting is
    // skipped, so the content below doesn't move while scrolling.
    const tessel_ui::Response r = ui.allocate({w, galley->size.y + 6 + 2}, tessel_ui::Sense::Hover);
    if (ui.is_rect_visible(r.rect)) ui.painter().galley({r.rect.min.x + side, r.rect.min.y + 6}, *galley, c.text_secondary);
    return r;
}

TextJob state_text(bool online, bool dead, const tessel_ui::theme::Colours& colours) {
    if (online) return TextJob::simple("\u25CF Online", FontId::proportional(12), colours.good);
    if (dead) return TextJob::simple("\u2620 Dead", FontId::proportional(12), colours.warn);
    return TextJob::simple("Offline", FontId::proportional(12), colours.text_secondary);
}

tessel_ui::Response rebirth_pill(Ui& ui, std::string_view node, bool& flag) {
    return pill(ui, "\uE146", fmt::format("Rebirth {}\u2026", node), flag);
}

tessel_ui::Response show_cell(bool& flag, Ui& ui) { return pill(ui, std::nullopt, "Show", flag); }

void caption_row(Ui& ui, const std::function<void(Ui&)>& items) {
    const float top = ui.cursor().y;
    const Rect area{{ui.max_rect().min.x + side, top}, {ui.max_rect().max.x - side, top + 24}};
    ui.child(area, [&](Ui& strip) {
        strip.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            items(row);
        });
    });
    // Moves on by the full width and the fixed 24 points, not by what the items measured.
    ui.advance({ui.max_rect().width(), 24});
}

void namespace_caption(Ui& ui, std::string_view text) {
    const auto muted = ui.colours().text_muted;
    caption_row(ui, [&](Ui& row) {
        views::text_label(row, "Sparkplug B \u00b7 spBv1.0", FontId::proportional(11), muted);
        views::text_label_owned(row, std::string(text), FontId::monospace(11), muted);
    });
}

// The order of the tests matters: the bound before the indexing, the pointer before its use. A
// null record is simply not highlighted.
bool sequence_row_highlighted(std::span<const mqtt_engine::PacketRecord* const> rows, std::size_t index) {
    return index < rows.size() && rows[index] && rows[index]->seq_gap.has_value();
}

}  // namespace mqtt_ui::sparkplug

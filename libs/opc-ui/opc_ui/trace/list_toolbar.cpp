/*
 * Draws the strip of controls for the trace list and the status line that reports what is listed,
 * and measures filter items for both densities. The toolbar first builds its items and buttons,
 * measures them with full labels, and lets toolbar_fit choose a layout before anything is drawn.
 * Clicks change the view state directly: the problems filter, the pause and the cutoff. The status
 * line only reads the store and that state.
 */
#include <opc_ui/trace/list_view.hpp>

#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace opc_ui::trace {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace icons = tessel_ui::icons;

// The toggle glyph width and item gap feed toolbar_fit as well as the drawing, so the fit decision
// depends on them matching what the controls really take.
constexpr float toolbar_height = 38;
constexpr float status_height = 32;
constexpr float toggle_glyph_width = 28;
constexpr float item_gap = 4;

struct GroupItem {
    const char* label;
    std::uint8_t group;
};
// "All" has to stay first and the others in the order of the counts: filter_items gives the first
// entry no badge and reads counts[i - 1] for the rest.
constexpr std::array<GroupItem, 4> group_items = {{
    {"All", all_groups}, {"Publish", 0}, {"Read / Write", 1}, {"Browse / Call", 2},
}};

// Labels and badges are filled once here and used both for measuring and for the segments drawn,
// so the two cannot disagree.
std::array<FilterItem, 4> filter_items(const std::array<std::uint64_t, 3>& counts) {
    std::array<FilterItem, 4> items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].label = group_items[i].label;
        if (i > 0) items[i].badge = views::format_grouped(double(counts[i - 1]), 0);
    }
    return items;
}

float seg_width(Ui& ui, const std::array<FilterItem, 4>& items, bool compact) {
    float width = 10;  // the control's margins and the gaps between its items
    for (const FilterItem& item : items) width += item_label_width(ui, item, compact, ui.colours()).width;
    return width;
}

// Takes exactly the size of the laid-out text, so neighbours are separated only by the spacing set
// on the row.
void text_item(Ui& row, std::string_view text, tessel_ui::Colour colour, FontId font = FontId::proportional(12)) {
    const auto g = row.fonts().layout(TextJob::simple(text, font, colour));
    const tessel_ui::Response r = row.allocate(g->size, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().galley(r.rect.min, *g, colour);
}

void glyph_item(Ui& row, std::string_view glyph, tessel_ui::Colour colour) {
    const tessel_ui::Response r = row.allocate({12, 14}, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().glyph(r.rect.centre(), FontId{12, tessel_ui::FontFamily::Icons}, glyph, colour);
}

// Both views must refer to text that outlives the frame's drawing; security_chip returns literals
// and icon constants.
struct SecurityChip {
    std::string_view glyph;
    std::string_view text;
};

// Any mode other than 1 or 2 is shown as no security.
SecurityChip security_chip(std::uint8_t mode) {
    if (mode == 1) return {icons::lock, "signed, not encrypted"};
    if (mode == 2) return {icons::lock, "bytes on the wire, encrypted · shown as the client encoded them"};
    return {icons::unlock, "no security: this is the wire"};
}

}  // namespace

// Gives up space in two steps: the toggles lose their text first, and the filter turns compact
// only if that is not enough. With widths 300, 110 and 70, full needs 480 + 8 + 12 = 500 and the
// glyph layout 300 + 56 + 8 + 12 = 376, so 400 gives Glyphs and 370 gives Compact.
ToolbarFit toolbar_fit(const ToolbarWidths& w, float available) {
    // A control of width 0 is absent and must not add a gap; the count less one is the number of
    // gaps, held at 0 when there are none.
    const int n = int(w.seg > 0) + int(w.problems > 0) + int(w.pause > 0);
    const float full = w.seg + w.problems + w.pause + item_gap * float(std::max(n - 1, 0)) + 12;
    if (available >= full) return ToolbarFit::Full;
    // Two glyph toggles are assumed here, with two gaps of 4 beside a filter and one without it.
    const float compact = w.seg + 2 * toggle_glyph_width + (w.seg > 0 ? 8 : 4) + 12;
    return available < compact ? ToolbarFit::Compact : ToolbarFit::Glyphs;
}

// With a subscription the group filter is left out, both from the measured widths and from the
// row, since the two tests of has_subscription must agree.
void toolbar(Ui& ui, TraceStore& store, TraceViewState& state, bool has_subscription, const std::array<std::uint64_t, 3>& counts) {
    const auto items = filter_items(counts);
    const widgets::ButtonSpec problems = views::toolbar_toggle(icons::alert_triangle, "Problems only", state.problems_only);
    const widgets::ButtonSpec pause =
        state.paused ? views::toolbar_toggle(icons::play, "Follow", true) : views::toolbar_toggle(icons::pause, "Pause", false);
    // Measured before icon_only is set on any button, because the choice starts from the full
    // widths.
    const ToolbarWidths widths{has_subscription ? 0 : seg_width(ui, items, false), widgets::button_width(ui, problems),
                               widgets::button_width(ui, pause)};
    const ToolbarFit fit = toolbar_fit(widths, ui.available_width());
    const bool glyphs = fit != ToolbarFit::Full;
    views::ruled_strip(ui, toolbar_height, 10, 8, [&](Ui& area) {
        // Centres a row 28 points high; rounding down keeps it on whole points, so an area of 37
        // gives 4 rather than 4.5, and a lower area gives 0.
        const float top = std::floor(std::max(0.0f, (area.max_rect().height() - 28) / 2));
        area.add_space(top);
        area.horizontal([&](Ui& row) {
            row.set_spacing({item_gap, 0});
            if (!has_subscription) {
                std::array<widgets::seg::Segment<std::uint8_t>, 4> segments;
                for (std::size_t i = 0; i < segments.size(); ++i) {
                    segments[i].label = items[i].label;
                    segments[i].count = items[i].badge;
                    segments[i].value = group_items[i].group;
                }
                widgets::seg::show<std::uint8_t>(row, segments, state.group,
                                                 fit == ToolbarFit::Compact ? widgets::seg::Density::Compact
                                                                            : widgets::seg::Density::Regular);
            }
            // A copy, so the button measured above stays unchanged; the pause button is copied for
            // the same reason.
            widgets::ButtonSpec p = problems;
            p.icon_only = glyphs;
            if (widgets::button(row, p).clicked_or_activated()) state.problems_only = !state.problems_only;
            row.right_to_left([&](Ui& end) {
                widgets::ButtonSpec f = pause;
                f.icon_only = glyphs;
                if (widgets::button(end, f).clicked_or_activated()) {
                    state.paused = !state.paused;
                    // The total is stored on pausing and on following alike, so the cutoff always
                    // dates from the latest toggle.
                    state.cutoff = store.messages.total();
                }
            });
        });
    });
}

// The first number is the caller's count of listed rows, the second what the store holds, so a
// filter can make the first smaller.
void status_line(Ui& ui, const TraceStore& store, const TraceViewState& state, std::optional<opc_engine::SubId> subscription,
                 std::size_t listed) {
    const auto& c = ui.colours();
    views::ruled_strip(ui, status_height, 12, 12, [&](Ui& area) {
        area.add_space(9);
        area.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            row.horizontal([&](Ui& count) {
                count.set_spacing({4, 0});
                text_item(count, views::format_grouped(double(listed), 0), c.text, tessel_ui::theme::semibold(12));
                text_item(count, subscription ? fmt::format("messages for subscription {}", subscription->value) : "messages",
                          c.text_secondary);
            });
            text_item(row, fmt::format("{} kept · newest first", views::format_grouped(double(store.messages.messages().size()), 0)),
                      c.text_secondary);
            if (state.paused)
                row.horizontal([&](Ui& paused) {
                    paused.set_spacing({4, 0});
                    glyph_item(paused, icons::pause, c.warn);
                    text_item(paused, "paused", c.warn);
                });
            // Items are placed from the right edge inwards, so the text comes first in code and
            // the glyph ends up to its left.
            row.right_to_left([&](Ui& end) {
                const SecurityChip chip = security_chip(store.messages.mode());
                end.set_spacing({4, 0});
                text_item(end, chip.text, c.text_muted);
                glyph_item(end, chip.glyph, c.text_muted);
            });
        });
    });
}

namespace {

constexpr float text_size = 13;
constexpr float icon_width = 20;
constexpr float icon_only_width = 26;
constexpr float badge_gap = 5;
constexpr float icon_badge_gap = 4;

std::string label_text(const FilterItem& item, bool compact) {
    if (!compact) return item.label;
    if (item.short_label) return *item.short_label;
    return item.icon ? std::string() : item.label;
}

}  // namespace

// The label's measured width, not the mode, decides the icon-only case, so an empty label beside
// an icon counts as icon-only in full mode too.
ItemLayout item_label_width(tessel_ui::Ui& ui, const FilterItem& item, bool compact, const tessel_ui::theme::Colours& c) {
    const float padding = compact ? 16 : 20;
    const auto font = tessel_ui::FontId::proportional(text_size);
    ItemLayout out;
    out.label = ui.fonts().layout(tessel_ui::TextJob::simple(label_text(item, compact), font, c.text));
    const float l = out.label->size.x;
    const bool icon = item.icon.has_value();
    if (!item.badge) {
        out.width = !icon ? padding + l : l == 0 ? icon_only_width : icon_width + padding + l;
        return out;
    }
    out.badge = ui.fonts().layout(tessel_ui::TextJob::simple(*item.badge, font, c.text_muted));
    const float b = out.badge->size.x;
    // An icon alone with a badge 14 points wide gives 26 + 4 + 14 = 44. With a 40-point label in
    // compact mode it is 20 + 16 + 40 + 5 + 14 = 95.
    if (icon && l == 0) out.width = icon_only_width + icon_badge_gap + b;
    else out.width = (icon ? icon_width + padding + l : padding + l) + badge_gap + b;
    return out;
}

}  // namespace opc_ui::trace

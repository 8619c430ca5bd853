/*
 * Lays out and paints a one-line status bar and reports the pointer's response to each item.
 * show() measures the items as text galleys, arrange() drops those the window is too narrow for
 * and places the rest from left to right, and fit_widths() shrinks them or stretches the spacer to
 * fill the bar. Painting then uses the placed widths and shortens text that no longer fits.
 * Results stay aligned with the caller's items, with nothing for an item that was not placed.
 * choice_menu() opens a list of options below an item, given the response from show().
 */
#include <tessel_ui/chrome/statusbar.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>

namespace tessel_ui::chrome {

// Waits for the rest of the current second, plus the predicted frame time and 2 ms so that the
// frame falls after the change. At 12.25 s with a predicted 0.016 s the delay is 0.768 s. Rounding
// up to whole nanoseconds keeps it from falling short.
void repaint_at_next_second(Context& ctx) {
    const double now = ctx.time();
    const double predicted = std::chrono::duration<double>(ctx.predicted_frame_time()).count();
    const double delay = std::max(1 - (now - std::floor(now)), 0.0) + std::max(predicted, 0.0) + 0.002;
    ctx.request_repaint_after(std::chrono::nanoseconds(std::int64_t(std::ceil(delay * 1e9))));
}

}  // namespace tessel_ui::chrome

namespace tessel_ui::chrome::statusbar {
namespace {

constexpr float gap = 2;
constexpr float inset = 8;
constexpr FontId metric_font{11, FontFamily::InterMedium};
constexpr FontId caption_font = FontId::proportional(11);

// Each channel times `factor` (rounded half up, clamped), with the given alpha.
Colour scaled(Colour c, float factor, std::uint8_t alpha) {
    auto ch = [factor](std::uint8_t v) { return std::uint8_t(std::clamp(float(v) * factor + 0.5f, 0.0f, 255.0f)); };
    return Colour{ch(c.r), ch(c.g), ch(c.b), alpha};
}

// Rounds to the nearest 1/32 point, so tiny float errors in the screen edges do not tip a
// comparison with an item's minimum window width.
float snap32(float v) { return std::round(v * 32) / 32; }

// What measuring leaves for painting. An item hidden by the window width keeps null galleys, so
// they may be used only where a placement exists.
struct Laid {
    std::size_t index = 0;   // into the caller's items
    GalleyRef text;          // Label, Button, Status: the text; Metric: the value
    GalleyRef label;         // Metric: the caption
    float width = 0;
};

FontId text_font(const StatusItem& item) {
    if (item.mono) return FontId::monospace(12);
    return FontId::proportional(item.large ? 12 : 11);
}

// The item's galleys and measured width.
Laid lay(Fonts& fonts, const theme::Colours& c, const StatusItem& item) {
    Laid l;
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Label> || std::is_same_v<K, Button>) {
                l.text = fonts.layout(TextJob::simple(item.text, text_font(item), c.text_secondary));
                // 7 points of padding on each side, and 18 more for an icon. These must match the
                // offsets in item_content, where text starts at 7 or, after an icon, at 25.
                l.width = l.text->size.x + 14 + (item.icon ? 18.0f : 0.0f) + item.extra;
            } else if constexpr (std::is_same_v<K, Status>) {
                l.text = fonts.layout(TextJob::simple(item.text, text_font(item), c.text_secondary));
                // The text starts 19 points in, after the dot, and 7 points follow it.
                l.width = l.text->size.x + 26 + item.extra;
            } else if constexpr (std::is_same_v<K, Metric>) {
                l.text = fonts.layout(TextJob::simple(item.text, metric_font, c.text));
                if (kind.label) l.label = fonts.layout(TextJob::simple(*kind.label, caption_font, c.text_secondary));
                // Padding of 14, the value, a 6-point gap before the label, and 14 for an 8-point
                // swatch with its gap. A value of 30 with a label of 40 and a swatch takes 104.
                l.width = 14 + l.text->size.x + (l.label ? l.label->size.x + 6 : 0.0f) + (kind.swatch ? 14.0f : 0.0f) +
                          item.extra;
            } else {
                l.width = item.extra;
            }
        },
        item.kind);
    return l;
}

}  // namespace

// Widths 100, 80 and 60 with spacing 2 need 244. With 200 available the deficit is 44: if the
// second may shrink to 50 at priority 0 and the third to 40 at priority 1, the second gives its
// full 30 and the third the other 14, which leaves 100, 50 and 46.
std::vector<float> fit_widths(std::span<const float> widths, std::span<const std::optional<Shrink>> shrink,
                              std::optional<std::size_t> spacer, float available, float spacing) {
    std::vector<float> out(widths.begin(), widths.end());
    // Must come before the subtraction below, as size() - 1 would wrap around for an empty list.
    if (out.empty()) return out;
    float needed = spacing * float(out.size() - 1);
    for (float w : out) needed += w;
    if (needed > available) {
        float deficit = needed - available;
        // A set holds each priority once in ascending order, so the lowest number shrinks first.
        std::set<std::uint8_t> priorities;
        for (std::size_t i = 0; i < out.size() && i < shrink.size(); ++i)
            if (shrink[i]) priorities.insert(shrink[i]->priority);
        for (std::uint8_t priority : priorities) {
            if (deficit <= 0) break;
            float room = 0;
            for (std::size_t i = 0; i < out.size() && i < shrink.size(); ++i)
                if (shrink[i] && shrink[i]->priority == priority) room += std::max(out[i] - shrink[i]->min_width, 0.0f);
            // Nothing left to give at this priority; going on would divide by zero below.
            if (room <= 0) continue;
            const float take = std::min(room, deficit);
            // Each item gives in proportion to its room, so none drops below its minimum: rooms of
            // 30 and 10 with 20 to take give up 15 and 5.
            for (std::size_t i = 0; i < out.size() && i < shrink.size(); ++i)
                if (shrink[i] && shrink[i]->priority == priority)
                    out[i] -= take * std::max(out[i] - shrink[i]->min_width, 0.0f) / room;
            // A deficit left after the last priority stays, and the row is then wider than the
            // bar.
            deficit -= take;
        }
    } else {
        // The spacer takes the slack: if the rest needs 150 of 200, it becomes 50 wide.
        if (spacer && *spacer < out.size()) out[*spacer] = available - needed;
    }
    return out;
}

// Works on a compact list of the items that are shown, and `kept` maps its positions back to the
// caller's indices. An entry of the result stays empty for an item that is hidden or would start
// beyond the bar.
std::vector<std::optional<Placement>> arrange(std::span<const StatusItem> items, std::span<const float> measured,
                                              float bar_left, float bar_right, float window_width) {
    std::vector<std::optional<Placement>> out(items.size());
    std::vector<std::size_t> kept;
    std::vector<float> widths;
    std::vector<std::optional<Shrink>> shrink;
    std::optional<std::size_t> spacer;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const StatusItem& item = items[i];
        if (item.min_window_width && *item.min_window_width > window_width) continue;
        // The index counts shown items only, so it is taken before this item's width is added.
        // Later spacers do not stretch.
        if (!spacer && std::holds_alternative<Spacer>(item.kind)) spacer = widths.size();
        kept.push_back(i);
        widths.push_back(i < measured.size() ? measured[i] : 0.0f);
        shrink.push_back(item.shrink);
    }
    const std::vector<float> fitted = fit_widths(widths, shrink, spacer, bar_right - bar_left - 2 * inset, gap);
    float x = bar_left + inset;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Tests the start only: an item that begins inside the bar is placed even if it runs past
        // the right edge.
        if (x > bar_right) break;
        // The 0.01 keeps float rounding from marking an item as narrowed.
        out[kept[k]] = Placement{x, fitted[k], fitted[k] + 0.01f < widths[k]};
        x += fitted[k] + gap;
    }
    return out;
}

void item_content(const Painter& painter, const Rect& rect, std::optional<std::pair<std::string_view, Colour>> icon,
                  const Galley& text, Colour text_colour) {
    const float cy = rect.centre().y;
    if (icon) painter.glyph({rect.min.x + 13, cy}, 12, icon->first, icon->second);
    painter.galley_in({rect.min.x + (icon ? 25.0f : 7.0f), cy - text.size.y / 2}, text, text_colour);
}

std::vector<std::optional<Response>> show(Ui& ui, std::span<const StatusItem> items) {
    std::vector<std::optional<Response>> results(items.size());
    Context& ctx = ui.ctx();
    const theme::Colours& c = ui.colours();
    Fonts& fonts = ui.fonts();
    const Rect bar = ui.max_rect();
    const Painter bar_painter = ui.painter();
    bar_painter.rect_filled(bar, 0, c.surface);
    // On the first whole pixel row of the bar.
    const float ppp = ctx.viewport().pixels_per_point;
    // Half a pixel is added back after rounding so the line is centred on a pixel row: at one
    // pixel per point, a bar that starts at 700 gets its line at 700.5.
    bar_painter.hline(bar.min.x, bar.max.x, (std::round((bar.min.y + 0.5f) * ppp - 0.5f) + 0.5f) / ppp,
                      Stroke{1, c.sunken});

    const Rect screen = ctx.screen_rect();
    const float window_width = snap32(screen.max.x) - snap32(screen.min.x);

    // Measure what is shown.
    std::vector<Laid> laid(items.size());
    std::vector<float> measured(items.size(), 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const StatusItem& item = items[i];
        // The same test as in arrange(), so an item skipped here gets no placement and its empty
        // galleys are never read.
        if (item.min_window_width && *item.min_window_width > window_width) continue;
        laid[i] = lay(fonts, c, item);
        laid[i].index = i;
        measured[i] = laid[i].width;
    }
    const std::vector<std::optional<Placement>> placed = arrange(items, measured, bar.min.x, bar.max.x, window_width);

    // Segments never paint over the line along the top edge.
    const Painter painter = bar_painter.with_clip(Rect({bar.min.x, bar.min.y + 1}, bar.max));
    const float cy = bar.centre().y + 0.5f;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!placed[k]) continue;
        Laid& l = laid[k];
        const StatusItem& item = items[l.index];
        const float width = placed[k]->width;
        const Rect slot({placed[k]->x, cy - 11}, {placed[k]->x + width, cy + 11});
        const auto* as_metric = std::get_if<Metric>(&item.kind);
        const bool clickable = std::holds_alternative<Button>(item.kind) || std::holds_alternative<Status>(item.kind) ||
                               (as_metric && as_metric->clickable);
        // An item with its own id keeps it when items are added or moved; the others get one from
        // their position.
        const ImGuiID id = item.id ? ui.make_id(*item.id) : Id(ui.make_id("status")).with(std::uint64_t(l.index)).value();
        const Response r = ui.interact(slot, id, clickable ? Sense::Click : Sense::Hover);
        ctx.record(item.id ? *item.id : "status-" + std::to_string(l.index), r);
        results[l.index] = r;
        // A spacer still gets a response, but paints nothing.
        if (std::holds_alternative<Spacer>(item.kind)) continue;
        if (item.fill) painter.rect_filled(slot, 4, *item.fill);
        const bool narrowed = placed[k]->narrowed;
        const Colour base = item.text_colour.value_or(c.text_secondary);

        if (const auto* metric = as_metric) {
            // A value that keeps its room paints inside its own box only.
            const Painter inner = metric->keep_value ? painter.with_clip(slot) : painter;
            const float swatch = metric->swatch ? 14.0f : 0.0f;
            if (metric->swatch) inner.rect_filled(Rect::from_min_size({slot.min.x + 7, cy - 4}, {8, 8}), 2,
                                                    *metric->swatch);
            const float left = slot.min.x + 7 + swatch;
            const Colour value_colour = item.text_colour.value_or(c.text);
            const float label_part = l.label ? l.label->size.x + 6 : 0.0f;
            // Normally the label keeps its room and the value gives way: at width 60 with a label
            // part of 36 the value gets 10. With keep_value the label is not subtracted, and the
            // value gets 46.
            const float value_room = std::max(width - 14 - swatch - (metric->keep_value ? 0.0f : label_part), 0.0f);
            if (l.text->size.x > value_room) l.text = widgets::one_line(fonts, item.text, metric_font, value_colour, value_room);
            inner.galley_in({left, cy - l.text->size.y / 2}, *l.text, value_colour);
            if (l.label) {
                const float label_left = left + l.text->size.x + 6;
                if (metric->keep_value) {
                    const float room = slot.max.x - 7 - label_left;
                    // With 24 points or less the label is left out entirely rather than cut to a
                    // stub.
                    if (room > 24) {
                        GalleyRef label = l.label;
                        if (label->size.x > room)
                            label = widgets::one_line(fonts, *metric->label, caption_font, c.text_secondary, room);
                        inner.galley_in({label_left, cy - label->size.y / 2}, *label, c.text_secondary);
                    }
                } else {
                    inner.galley_in({label_left, cy - l.label->size.y / 2}, *l.label, c.text_secondary);
                }
            }
            continue;
        }

        const bool is_status = std::holds_alternative<Status>(item.kind);
        if (narrowed) {
            // A status item's dot takes 26 points before its text, the others 14 (18 more with an icon).
            const float room = width - (is_status ? 26.0f : 14.0f + (item.icon ? 18.0f : 0.0f)) - item.extra;
            l.text = widgets::one_line(fonts, item.text, text_font(item), base, room);
        }
        bool lit = false;
        if (clickable && !as_metric) {
            // Stays lit while the item's menu is open, even when the pointer has moved into the
            // menu.
            lit = r.hovered || popup::is_open(popup::menu_below_id(r));
            if (lit) painter.rect_filled(slot, 4, c.hover);
        }
        const Colour text_colour = lit ? c.text : base;
        if (const auto* status = std::get_if<Status>(&item.kind)) {
            const ImVec2 dot{slot.min.x + 10, cy};
            // The halo is painted before the dot so the dot lies on top. Colour and alpha are
            // scaled alike: 0.35 of 255 is about 89, and 0.6 of 255 is 153.
            if (status->pulse) painter.circle_filled(dot, 5.5f, scaled(c.good, 0.35f, 89));
            painter.circle_filled(dot, 3, status->live ? c.good : scaled(c.text_muted, 0.6f, 153));
            painter.galley_in({slot.min.x + 19, cy - l.text->size.y / 2}, *l.text, text_colour);
            continue;
        }
        std::optional<std::pair<std::string_view, Colour>> icon;
        // Without a colour of its own the icon follows the text, so it brightens along with it.
        if (item.icon) icon = std::pair<std::string_view, Colour>(*item.icon, item.icon_colour.value_or(text_colour));
        item_content(painter, slot, icon, *l.text, text_colour);
    }
    return results;
}

// Returns an index only in the frame in which a row is picked, and nothing otherwise, so the
// caller must act on it at once. `current` only affects how its row is drawn.
std::optional<std::size_t> choice_menu(Ui& ui, const Response& item, std::string_view title,
                                       std::span<const std::string> options, std::size_t current) {
    std::optional<std::size_t> chosen;
    popup::menu_below(ui, item, 4, menu_frame(ui.colours()), [&](Ui& body) {
        body.set_spacing({body.spacing().x, 0});
        widgets::caption(body, title);
        for (std::size_t i = 0; i < options.size(); ++i) {
            // The index goes on the ImGui id stack so that options with equal text can still have
            // different ids.
            ImGui::PushID(int(i));
            const Response row =
                widgets::menu_item(body, std::nullopt, options[i], std::nullopt, false, true, i == current ? 1 : 0);
            ImGui::PopID();
            if (row.clicked_or_activated()) {
                chosen = i;
                popup::close_current();
            }
        }
    });
    return chosen;
}

}  // namespace tessel_ui::chrome::statusbar

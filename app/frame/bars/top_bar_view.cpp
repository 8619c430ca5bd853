#include "frame/bars/top_bar_view.hpp"

#include "app_helpers/colour.hpp"
#include "frame/bars/bar_metrics.hpp"
#include "frame/bars/breadcrumb.hpp"
#include "frame/menus.hpp"
#include "mark.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/statusbar.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/gradient.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/icon_button.hpp>
#include <tessel_ui/widgets/key_cap.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace halvex::frame {
namespace {

using bar_metrics::glyph_size;
using bar_metrics::half_slot;
using bar_metrics::slot_height;

namespace icons = tessel_ui::icons;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;

constexpr FontId medium(float size) { return {size, tessel_ui::FontFamily::InterMedium}; }
constexpr FontId semibold(float size) { return {size, tessel_ui::FontFamily::InterSemibold}; }
constexpr Colour initials_ink = Colour::rgb(0x15161a);

// The search field; true when it was clicked.
bool search_field(tessel_ui::Ui& bar, const Rect& field) {
    const auto& c = bar.colours();
    tessel_ui::Fonts& fonts = bar.fonts();
    const tessel_ui::Response r = bar.interact(field, "top-search", tessel_ui::Sense::Click);
    if (r.hovered) tessel_ui::show_text_pointer();
    const tessel_ui::Painter painter = bar.painter();
    painter.rect(field, 6, c.field, tessel_ui::Stroke{1, r.hovered ? c.field_border : c.border});
    const float cy = field.centre().y;
    painter.glyph({field.min.x + 18, cy}, glyph_size, icons::search, c.text_muted);
    const tessel_ui::GalleyRef keys = fonts.layout(TextJob::simple("Ctrl K", medium(10.5f), c.text_secondary));
    const ImVec2 cap = tessel_ui::widgets::key_cap_size(*keys);
    const ImVec2 cap_at{field.max.x - 7 - cap.x, std::round(cy - 9)};
    tessel_ui::theme::Colours cap_colours = c;
    cap_colours.panel = c.field;
    tessel_ui::widgets::paint_key_cap(painter, cap_at, *keys, c.text_secondary, false, cap_colours);
    const float room = cap_at.x - 8 - (field.min.x + 33);
    if (room > 0) {
        const tessel_ui::GalleyRef hint = tessel_ui::widgets::one_line(
            fonts, "Search devices, nodes, topics, tags", FontId::proportional(13), c.text_muted, room);
        if (hint->text != "…" && !hint->text.empty())
            painter.galley_in({field.min.x + 33, cy - hint->size.y / 2}, *hint, c.text_muted);
    }
    return r.clicked_or_activated();
}

// The workspace chip at `left`; returns its response.
tessel_ui::Response workspace_chip(tessel_ui::Ui& bar, float left, float cy, const TopBarInputs& in) {
    const auto& c = bar.colours();
    tessel_ui::Fonts& fonts = bar.fonts();
    const std::string label = chip_label(in.active);
    const tessel_ui::GalleyRef text = fonts.layout(TextJob::simple(label, medium(13), c.text));
    const float s = in.active ? 24 : 20;
    const Rect chip({left, cy - half_slot}, {left + text->size.x + s + 34, cy + half_slot});
    const tessel_ui::Response r = bar.interact(chip, "workspace-chip", tessel_ui::Sense::Click);
    const tessel_ui::Painter painter = bar.painter();
    if (r.hovered || tessel_ui::popup::is_open(tessel_ui::popup::menu_below_id(r))) painter.rect_filled(chip, 6, c.hover);
    const float x = chip.min.x + 8;
    if (!in.active) {
        painter.glyph({x + 7, cy}, glyph_size, icons::layout_grid, c.text_secondary);
    } else {
        const Rect swatch({x, cy - 9}, {x + 18, cy + 9});
        painter.rect_filled(swatch, 4, Colour::argb(parse_hex_colour(in.active->color)));
        const tessel_ui::GalleyRef initials = fonts.layout(TextJob::simple(in.active->initials, semibold(9), initials_ink));
        painter.galley_in({swatch.centre().x - initials->size.x / 2, cy - initials->size.y / 2}, *initials, initials_ink);
    }
    painter.galley_in({x + s, cy - text->size.y / 2}, *text, c.text);
    painter.glyph({x + s + text->size.x + 12, cy}, 12, icons::chevron_down, c.text_muted);
    return r;
}

// The record button with its right edge at `right`; true when clicked.
bool record_button(tessel_ui::Ui& bar, float right, float cy, const TopBarInputs& in) {
    const auto& c = bar.colours();
    tessel_ui::Fonts& fonts = bar.fonts();
    const tessel_ui::Painter painter = bar.painter();
    if (!in.recording) {
        const tessel_ui::GalleyRef text = fonts.layout(TextJob::simple("Record", FontId::proportional(13), c.text));
        const Rect rect({right - text->size.x - 36, cy - half_slot}, {right, cy + half_slot});
        const tessel_ui::Response r = bar.interact(rect, "record", tessel_ui::Sense::Click);
        const Colour ink = r.hovered ? c.text : c.text_secondary;
        if (r.hovered) painter.rect_filled(rect, 6, c.hover);
        painter.glyph({rect.min.x + 15, cy}, glyph_size, icons::circle_dot, ink);
        painter.galley_in({rect.min.x + 28, cy - text->size.y / 2}, *text, ink);
        tessel_ui::chrome::tooltip(r, "Record every value and every frame, packet or service call of this connection",
                                   tessel_ui::chrome::TooltipPlacement::below());
        return r.clicked_or_activated();
    }
    const std::string label = record_text(elapsed_seconds(*in.recording, in.now_ms));
    const tessel_ui::GalleyRef text = fonts.layout(TextJob::simple(label, FontId::monospace(12), c.bad));
    const Rect rect({right - text->size.x - 48, cy - half_slot}, {right, cy + half_slot});
    const tessel_ui::Response r = bar.interact(rect, "record", tessel_ui::Sense::Click);
    painter.rect_filled(rect, 6, c.bad.multiply(r.hovered ? 0.20f : 0.13f));
    painter.circle_filled({rect.min.x + 11, cy}, 3, c.bad);
    painter.glyph({rect.min.x + 27, cy}, glyph_size, icons::square, c.bad);
    painter.galley_in({rect.min.x + 40, cy - text->size.y / 2}, *text, c.bad);
    // The clock moves on the second without continuous repaints.
    tessel_ui::chrome::repaint_at_next_second(bar.ctx());
    tessel_ui::chrome::tooltip(r, "Stop recording", tessel_ui::chrome::TooltipPlacement::below());
    return r.clicked_or_activated();
}

}  // namespace

std::string chip_label(const std::optional<ConnectionSummary>& active) {
    return active ? active->name : std::string("Workspace");
}

std::uint64_t elapsed_seconds(std::uint64_t start_ms, std::uint64_t now_ms) {
    return now_ms > start_ms ? (now_ms - start_ms) / 1000 : 0;
}

std::string record_text(std::uint64_t elapsed) {
    return ::fmt::format("REC {:02}:{:02}", elapsed / 60, elapsed % 60);
}

float search_width(float window_width) { return std::min(0.28f * window_width, 320.0f); }

void show_top_bar(tessel_ui::Ui& bar, const TopBarInputs& in, const BarMenus& menus, std::vector<AppAction>& actions) {
    const auto& c = bar.colours();
    const Rect area = bar.max_rect();
    const float x0 = area.min.x, x1 = area.max.x, y0 = area.min.y, y1 = area.max.y;
    const float cy = (y0 + y1) / 2;
    const tessel_ui::Painter painter = bar.painter();

    painter.rect_filled(area, 0, c.surface);
    if (in.active) {
        // 26 % of the connection's colour at the left end, fading into the bar.
        const Colour tint = tessel_ui::chrome::mix(Colour::argb(parse_hex_colour(in.active->color)), c.surface, 0.26f);
        const float xg = std::min(x0 + bar_metrics::tint_length, x1);
        tessel_ui::fill_horizontal_gradient(painter, Rect({x0, y0}, {xg, y1}), tint, c.surface);
    }
    const float p = bar.ctx().viewport().pixels_per_point;
    painter.hline(x0, x1, (std::round((y1 - 0.5f) * p - 0.5f) + 0.5f) / p, tessel_ui::Stroke{1, c.sunken});

    // The search field, centred between a 10-point left and a 6-point right margin.
    const float field_w = search_width(in.width);
    const float field_cx = (x0 + 10 + x1 - 6) / 2;
    const Rect field({field_cx - field_w / 2, cy - half_slot}, {field_cx + field_w / 2, cy + half_slot});
    const bool search_clicked = search_field(bar, field);

    // The left row: mark, chip, breadcrumb, clipped 12 points before the search field so that a
    // long connection name never runs into it.
    const float left_end = field.min.x - 12;
    const float row_cy = (y0 + y1 - 1) / 2;
    tessel_ui::Response chip;
    bar.child(Rect({x0 + 10, y0}, {left_end, y1 - 1}), [&](tessel_ui::Ui& left) {
        const Rect mark({x0 + 10, row_cy - 9}, {x0 + 10 + 18, row_cy + 9});
        left.interact(mark, "top-mark", tessel_ui::Sense::Hover);
        paint_mark(left.painter(), mark);
        chip = workspace_chip(left, mark.max.x + 4 + 6, row_cy, in);
        if (in.width >= 960 && !in.breadcrumb.empty()) {
            // A row as high as its slots, centred like the chip.
            left.child(Rect({chip.rect.max.x + 4, row_cy - half_slot}, {left_end, row_cy + half_slot}), [&](tessel_ui::Ui& child) {
                child.horizontal([&](tessel_ui::Ui& row) { breadcrumb_row(row, in.breadcrumb, left_end); });
            });
        }
    });

    // The right row, from the right edge leftwards: settings, then record.
    const Rect settings_rect({x1 - 6 - slot_height, row_cy - half_slot}, {x1 - 6, row_cy + half_slot});
    tessel_ui::Response settings;
    bar.child(settings_rect, [&](tessel_ui::Ui& slot) {
        settings = tessel_ui::widgets::icon_button(slot, icons::settings, "Settings", slot_height);
    });
    const bool record_clicked = record_button(bar, settings_rect.min.x - 4, row_cy, in);

    if (record_clicked) actions.push_back(act::ToggleRecording{std::nullopt});
    if (search_clicked) actions.push_back(act::TogglePalette{});

    bar_menu(
        bar, settings,
        [&](tessel_ui::Ui& menu) {
            const bool dark = in.dark;
            if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, dark ? icons::sun : icons::moon,
                                                     dark ? "Switch to light theme" : "Switch to dark theme",
                                                     std::string_view("Ctrl Shift L"), false, true, 2)))
                actions.push_back(act::ToggleTheme{});
            tessel_ui::widgets::separator(menu);
            if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icons::info, "About Halvex", std::nullopt, false, true, 2)))
                actions.push_back(act::ShowAbout{});
        },
        tessel_ui::Anchor::End);
    bar_menu(bar, chip, [&](tessel_ui::Ui& menu) {
        if (in.active) {
            if (menus.connection) menus.connection(menu, in.active->id, in.active->name);
        } else if (menus.switch_connection) {
            menus.switch_connection(menu);
        }
    });
}

}  // namespace halvex::frame

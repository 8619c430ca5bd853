/*
 * Draws one strip with the item count, the figures and the rate from the left, and the export
 * button and notation picker from the right edge. The notation comes in by value, may be changed
 * by the popup and goes back in the returned StatusTools, so the caller has to keep it for the
 * next frame. A click on the export button is only reported, not carried out.
 */
#include <opc_ui/items/status_line.hpp>

#include <opc_ui/subscriptions/durations.hpp>
#include <opc_ui/views/ruled_strip.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/select.hpp>

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace opc_ui::items {
namespace {

using proto::Notation;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

constexpr float line_height = 32;
constexpr FontId line_font = FontId::proportional(12);
constexpr FontId picker_font = FontId::proportional(11);
constexpr float picker_height = 22;
constexpr std::array<Notation, 3> notations{Notation::Index, Notation::Uri, Notation::Path};

// The text is laid out first so that the space taken is exactly its measured size. Text out of
// view still takes its space, which keeps the items after it in place, but is not painted.
void text_item(Ui& row, std::string_view text, tessel_ui::Colour colour) {
    const auto g = row.fonts().layout(TextJob::simple(text, line_font, colour));
    const tessel_ui::Response r = row.allocate(g->size, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().galley(r.rect.min, *g, colour);
}

// A box as wide as the notation's name plus 30 px, the name at the left and a chevron at the right.
tessel_ui::Response notation_box(Ui& end, Notation notation) {
    const auto& c = end.colours();
    const auto name = end.fonts().layout(TextJob::simple(notation_name(notation), picker_font, c.text_secondary));
    // The 30 px hold the 7 px before the name and the chevron, centred 11 px from the right edge.
    // A name 80 px wide gives a box of 110 px: the name ends at 87 and the chevron is centred at
    // 99.
    const tessel_ui::Response r = end.allocate({name->size.x + 30, picker_height}, tessel_ui::Sense::Click, "notation-picker");
    // The response goes back even when nothing is painted, because the caller hangs the popup menu
    // on it.
    if (!r.visible) return r;
    const tessel_ui::Painter p = end.painter();
    p.rect(r.rect, tessel_ui::Rounding(4), c.panel, tessel_ui::Stroke{1, r.hovered ? c.field_border : c.border});
    p.galley({r.rect.min.x + 7, std::round(r.rect.centre().y - name->size.y / 2)}, *name, c.text_secondary);
    p.glyph({r.rect.max.x - 11, r.rect.centre().y}, FontId{12, tessel_ui::FontFamily::Icons}, icons::chevron_down,
            c.text_secondary);
    return r;
}

widgets::ButtonSpec export_button(bool enabled) {
    widgets::ButtonSpec spec;
    spec.enabled = enabled;
    spec.icon = icons::download;
    spec.label = "Export CSV";
    spec.kind = widgets::ButtonKind::Quiet;
    spec.small = true;
    return spec;
}

}  // namespace

// Index leaves the switch and shares the final return with any value that has no case of its own,
// so the result is never empty.
std::string_view notation_name(Notation notation) {
    switch (notation) {
    case Notation::Uri: return "Namespace URI";
    case Notation::Path: return "Browse path";
    case Notation::Index: break;
    }
    return "Namespace index";
}

// Shows the revised interval, which a server may set differently from the requested one that the
// toolbar's picker is built from.
std::string subscription_figures(const SubscriptionRow& sub) {
    std::string out = fmt::format("subscription {} \u00b7 {} \u00b7 seq {}", sub.sub_id.value, subscriptions::format_ms(sub.revised_ms),
                                  sub.last_sequence_number);
    if (sub.republished != 0) out += fmt::format(" \u00b7 {} republished", sub.republished);
    return out;
}

std::string values_rate(const SubscriptionRow& sub) { return fmt::format("{:.1f} values/s", sub.notifications_per_s); }

// The nested row has its own 4 px spacing, so the number and its word sit close together without
// changing the 10 px spacing of the status line around them.
void item_count_label(Ui& row, std::size_t shown) {
    row.horizontal([&](Ui& count) {
        count.set_spacing({4, 0});
        text_item(count, fmt::format("{}", shown), count.colours().text);
        text_item(count, "items", count.colours().text_secondary);
    });
}

// Without a choice `notation` keeps the value it came in with.
void notation_choices(Ui& menu, Notation& notation) {
    for (const Notation choice : notations)
        if (tessel_ui::popup::chosen(widgets::select_option(menu, notation_name(choice), choice == notation)))
            notation = choice;
}

StatusTools status_tools(Ui& end, Notation notation, bool rows_shown) {
    StatusTools out{false, notation};
    end.set_spacing({8, 0});
    out.export_csv = widgets::button(end, export_button(rows_shown)).clicked_or_activated();
    // The box is painted with the old notation before the menu can change `out.notation`. A new
    // choice therefore shows in the box only once the caller passes it back in.
    const tessel_ui::Response box = notation_box(end, notation);
    tessel_ui::popup::menu_below(end, box, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(end.colours()),
                                 [&](Ui& menu) { notation_choices(menu, out.notation); }, tessel_ui::Anchor::End);
    end.add_space(-4);  // the glyph sits closer to the picker than the row's spacing
    const tessel_ui::Response hash = end.allocate({12, 12}, tessel_ui::Sense::Hover);
    if (hash.visible)
        end.painter().glyph(hash.rect.centre(), FontId{12, tessel_ui::FontFamily::Icons}, icons::hash, end.colours().text_muted);
    return out;
}

StatusTools status_line(Ui& ui, const SubscriptionRow& sub, std::size_t shown, Notation notation) {
    StatusTools out{false, notation};
    views::ruled_strip(ui, line_height, 12, 10, [&](Ui& area) {
        area.add_space(std::floor((area.max_rect().height() - picker_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({10, 0});
            item_count_label(row, shown);
            text_item(row, subscription_figures(sub), row.colours().text_secondary);
            text_item(row, values_rate(sub), row.colours().text_secondary);
            row.right_to_left([&](Ui& end) { out = status_tools(end, notation, shown > 0); });
        });
    });
    return out;
}

}  // namespace opc_ui::items

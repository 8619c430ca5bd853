/*
 * Draws the two strips around the items list: a toolbar with the publishing interval, a filter and
 * the Pause and Read buttons, and a status line with the item count, subscription figures, export
 * button and notation picker. Neither acts on the subscription itself. Each frame they return a
 * ToolbarChoice or StatusTools saying what the user asked for, and the caller carries it out; the
 * filter text alone is edited in place.
 */
#include <opc_ui/items/bars.hpp>

#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::items {
namespace {

using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

// Must stay in ascending order, because interval_choices finds the place of an extra value with
// upper_bound.
constexpr std::array<std::uint32_t, 5> standard_intervals{100, 250, 500, 1000, 5000};
constexpr float toolbar_height = 46;
constexpr float picker_width = 138;
constexpr float field_height = 32;
constexpr float icon_buttons_width = 56;
// Equals the picker's 138, the filter's full 212 and the 24 px of margin in filter_width. The
// labels are thus given up before the filter starts to shrink; a change to one of these numbers
// means adjusting this one.
constexpr float labelled_buttons_slack = 374;

// Icon and label name what a press will do, not the current state: while publishing it offers
// "Pause", otherwise a primary "Resume".
widgets::ButtonSpec pause_button(bool publishing, bool icon_only) {
    widgets::ButtonSpec spec;
    spec.icon = publishing ? icons::pause : icons::play;
    spec.label = publishing ? "Pause" : "Resume";
    spec.kind = publishing ? widgets::ButtonKind::Default : widgets::ButtonKind::Primary;
    spec.icon_only = icon_only;
    return spec;
}

widgets::ButtonSpec read_button(bool icon_only) {
    widgets::ButtonSpec spec;
    spec.icon = icons::refresh_cw;
    spec.label = "Read now";
    // Only the hint drawn on the button; the Enter key itself is handled at the end of
    // items_toolbar.
    spec.shortcut = "\u23ce";
    spec.kind = widgets::ButtonKind::Primary;
    spec.icon_only = icon_only;
    return spec;
}

// Returns a value only when the user picks an interval other than the one shown, so an idle frame
// or picking the same entry again sends no change.
std::optional<std::uint32_t> interval_picker(Ui& row, std::uint32_t requested_ms) {
    const IntervalChoices choices = interval_choices(requested_ms);
    std::size_t picked = choices.shown;
    // The field shows no label of its own: the id scope tells it apart.
    const tessel_ui::IdScope scope{"publish"};
    if (!widgets::select(row, "", choices.texts, picked, picker_width) || picked == choices.shown) return std::nullopt;
    return choices.ms[picked];
}

}  // namespace

// Offers the standard intervals plus the requested one if it is not among them, so the picker can
// show the interval in force. A request of 300 gives 100, 250, 300, 500, 1000, 5000 with shown at
// 2; a request of 500 adds nothing.
IntervalChoices interval_choices(std::uint32_t requested_ms) {
    IntervalChoices out;
    out.ms.assign(standard_intervals.begin(), standard_intervals.end());
    if (std::ranges::find(out.ms, requested_ms) == out.ms.end())
        out.ms.insert(std::ranges::upper_bound(out.ms, requested_ms), requested_ms);
    out.shown = static_cast<std::size_t>(std::ranges::find(out.ms, requested_ms) - out.ms.begin());
    // Built after the insertion so that texts and ms share their indexes.
    for (const std::uint32_t ms : out.ms) out.texts.push_back(views::format_ms(ms));
    return out;
}

// Keeps the filter between 96 and 212 px. A row of 600 with 200 px of buttons would leave 238 and
// is capped at 212; a row of 350 with the 56 px icon buttons leaves 132.
float filter_width(float row_width, float buttons_width) {
    return std::min(212.0f, std::max(96.0f, row_width - picker_width - buttons_width - 24));
}

ToolbarChoice items_toolbar(Ui& ui, const ToolbarInput& in, std::string& filter) {
    ToolbarChoice out;
    views::ruled_strip(ui, toolbar_height, 12, 12, [&](Ui& area) {
        const float row_width = area.max_rect().width();
        // Measured with labels whatever is drawn in the end; measuring the current form would make
        // the choice depend on itself.
        const float labelled = widgets::button_width(area, pause_button(in.publishing, false)) +
                               widgets::button_width(area, read_button(false));
        const bool icon_only = row_width < labelled + labelled_buttons_slack;
        const float buttons = icon_only ? icon_buttons_width : labelled;
        area.add_space(std::floor((area.max_rect().height() - field_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            out.interval_ms = interval_picker(row, in.requested_ms);
            widgets::text_input(row, filter, "Display name, NodeId, status", false, filter_width(row_width, buttons), false,
                                false);
            // The row fills from the right, so Read, added first, sits at the edge and Pause to
            // its left.
            row.right_to_left([&](Ui& end) {
                end.set_spacing({8, 0});
                out.read_now = widgets::button(end, read_button(icon_only)).clicked_or_activated();
                out.toggle_publishing = widgets::button(end, pause_button(in.publishing, icon_only)).clicked_or_activated();
            });
        });
    });
    // Enter reads only while nothing holds the keyboard, so pressing it in the filter does not.
    if (tessel_ui::page_keys_free(ui.ctx()) && ui.ctx().consume_key(tessel_ui::mods::none, tessel_ui::Key::Enter)) out.read_now = true;
    return out;
}

namespace {

using proto::Notation;
using tessel_ui::FontId;
using tessel_ui::TextJob;

constexpr float line_height = 32;
constexpr FontId line_font = FontId::proportional(12);
constexpr FontId picker_font = FontId::proportional(11);
constexpr float picker_height = 22;
// The entries and order of the picker's menu. A new notation must be added here to be offered, and
// in notation_name to get its own text.
constexpr std::array<Notation, 3> notations{Notation::Index, Notation::Uri, Notation::Path};

void text_item(Ui& row, std::string_view text, tessel_ui::Colour colour) {
    const auto g = row.fonts().layout(TextJob::simple(text, line_font, colour));
    // Space is claimed even when the text is out of view, so the items after it keep their places;
    // only the painting is skipped.
    const tessel_ui::Response r = row.allocate(g->size, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().galley(r.rect.min, *g, colour);
}

// A box as wide as the notation's name plus 30 px, the name at the left and a chevron at the right.
tessel_ui::Response notation_box(Ui& end, Notation notation) {
    const auto& c = end.colours();
    const auto name = end.fonts().layout(TextJob::simple(notation_name(notation), picker_font, c.text_secondary));
    // The 30 px hold the 7 px left margin and the chevron, centred 11 px from the right edge. The
    // response goes back even for an unseen box, since status_tools anchors the menu to it.
    const tessel_ui::Response r = end.allocate({name->size.x + 30, picker_height}, tessel_ui::Sense::Click, "notation-picker");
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

std::string_view notation_name(Notation notation) {
    switch (notation) {
    case Notation::Uri: return "Namespace URI";
    case Notation::Path: return "Browse path";
    case Notation::Index: break;
    }
    // Index shares this return with any value outside the enumeration, so the function has a text
    // for every input.
    return "Namespace index";
}

std::string subscription_figures(const SubscriptionRow& sub) {
    std::string out = fmt::format("subscription {} \u00b7 {} \u00b7 seq {}", sub.sub_id.value, views::format_ms(sub.revised_ms),
                                  sub.last_sequence_number);
    // Left out at zero, so the part appears only once something was republished, as in "3
    // republished".
    if (sub.republished != 0) out += fmt::format(" \u00b7 {} republished", sub.republished);
    return out;
}

std::string values_rate(const SubscriptionRow& sub) { return fmt::format("{:.1f} values/s", sub.notifications_per_s); }

void item_count_label(Ui& row, std::size_t shown) {
    row.horizontal([&](Ui& count) {
        count.set_spacing({4, 0});
        text_item(count, fmt::format("{}", shown), count.colours().text);
        text_item(count, "items", count.colours().text_secondary);
    });
}

void notation_choices(Ui& menu, Notation& notation) {
    // All choices are drawn even after one is picked, because the loop does not stop early.
    for (const Notation choice : notations)
        if (tessel_ui::popup::chosen(widgets::select_option(menu, notation_name(choice), choice == notation)))
            notation = choice;
}

// Expects a right-to-left row: export comes out rightmost, then the picker, then the hash glyph.
StatusTools status_tools(Ui& end, Notation notation, bool rows_shown) {
    // Starts from the current notation, so without a pick the caller gets back what it passed in.
    StatusTools out{false, notation};
    end.set_spacing({8, 0});
    out.export_csv = widgets::button(end, export_button(rows_shown)).clicked_or_activated();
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
        // Centres the 22 px controls in the 32 px strip, 5 px from the top.
        area.add_space(std::floor((area.max_rect().height() - picker_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({10, 0});
            item_count_label(row, shown);
            text_item(row, subscription_figures(sub), row.colours().text_secondary);
            text_item(row, values_rate(sub), row.colours().text_secondary);
            // Export is enabled by the number of rows shown, so a filter that hides every item
            // disables it too.
            row.right_to_left([&](Ui& end) { out = status_tools(end, notation, shown > 0); });
        });
    });
    return out;
}

}  // namespace opc_ui::items

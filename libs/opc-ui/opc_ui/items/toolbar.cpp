/*
 * Draws the interval picker, the filter field and the two buttons in one strip, then checks the
 * Enter key. Widths are settled before anything is drawn: the buttons drop their labels in a
 * narrow row, and the filter gets what remains within its limits. The filter text is edited in
 * place, while everything else comes back as a choice that the caller has to apply.
 */
#include <opc_ui/items/toolbar.hpp>

#include <opc_ui/subscriptions/durations.hpp>
#include <opc_ui/views/ruled_strip.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace opc_ui::items {
namespace {

using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

// Must stay in ascending order, as interval_choices finds the place for an extra interval by
// binary search.
constexpr std::array<std::uint32_t, 5> standard_intervals{100, 250, 500, 1000, 5000};
constexpr float toolbar_height = 46;
constexpr float picker_width = 138;
constexpr float field_height = 32;
constexpr float icon_buttons_width = 56;
constexpr float labelled_buttons_slack = 374;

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
    spec.shortcut = "\u23ce";
    spec.kind = widgets::ButtonKind::Primary;
    spec.icon_only = icon_only;
    return spec;
}

// Gives a value only for a real change: picking the interval already shown returns nothing, so no
// request follows from it.
std::optional<std::uint32_t> interval_picker(Ui& row, std::uint32_t requested_ms) {
    const IntervalChoices choices = interval_choices(requested_ms);
    std::size_t picked = choices.shown;
    // The field shows no label of its own: the id scope tells it apart.
    const tessel_ui::IdScope scope{"publish"};
    if (!widgets::select(row, "", choices.texts, picked, picker_width) || picked == choices.shown) return std::nullopt;
    return choices.ms[picked];
}

}  // namespace

// For 300 the list becomes 100, 250, 300, 500, 1000, 5000 with `shown` at 2. For 250 it keeps its
// five entries with `shown` at 1.
IntervalChoices interval_choices(std::uint32_t requested_ms) {
    IntervalChoices out;
    out.ms.assign(standard_intervals.begin(), standard_intervals.end());
    if (std::ranges::find(out.ms, requested_ms) == out.ms.end())
        out.ms.insert(std::ranges::upper_bound(out.ms, requested_ms), requested_ms);
    // Searched again because an insertion shifts positions. The value is in the list by now, so
    // the search always finds it.
    out.shown = static_cast<std::size_t>(std::ranges::find(out.ms, requested_ms) - out.ms.begin());
    // Built after the insertion, so that `texts` and `ms` share their indexes; interval_picker
    // relies on this to turn the picked text into milliseconds.
    for (const std::uint32_t ms : out.ms) out.texts.push_back(subscriptions::format_ms(ms));
    return out;
}

// With buttons of 56 px, a row of 500 leaves 282 and is held to 212, a row of 400 gives 182, and a
// row of 300 leaves 82 and is raised to 96.
float filter_width(float row_width, float buttons_width) {
    return std::min(212.0f, std::max(96.0f, row_width - picker_width - buttons_width - 24));
}

ToolbarChoice items_toolbar(Ui& ui, const ToolbarInput& in, std::string& filter) {
    ToolbarChoice out;
    views::ruled_strip(ui, toolbar_height, 12, 12, [&](Ui& area) {
        const float row_width = area.max_rect().width();
        const float labelled = widgets::button_width(area, pause_button(in.publishing, false)) +
                               widgets::button_width(area, read_button(false));
        // Labels stay only while the filter can have its full width: 374 - 138 - 24 is 212, the
        // upper limit in filter_width. Changing one of these numbers means changing the others.
        // Labelled buttons of 200 px together need a row of at least 574 px.
        const bool icon_only = row_width < labelled + labelled_buttons_slack;
        const float buttons = icon_only ? icon_buttons_width : labelled;
        area.add_space(std::floor((area.max_rect().height() - field_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            out.interval_ms = interval_picker(row, in.requested_ms);
            widgets::text_input(row, filter, "Display name, NodeId, status", false, filter_width(row_width, buttons), false,
                                false);
            row.right_to_left([&](Ui& end) {
                end.set_spacing({8, 0});
                // Placed first and therefore at the right edge, with the pause button to its left.
                out.read_now = widgets::button(end, read_button(icon_only)).clicked_or_activated();
                out.toggle_publishing = widgets::button(end, pause_button(in.publishing, icon_only)).clicked_or_activated();
            });
        });
    });
    // Enter reads only while nothing holds the keyboard, so pressing it in the filter does not.
    if (tessel_ui::page_keys_free(ui.ctx()) && ui.ctx().consume_key(tessel_ui::mods::none, tessel_ui::Key::Enter)) out.read_now = true;
    return out;
}

}  // namespace opc_ui::items
